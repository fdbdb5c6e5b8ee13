// The in-place roads of an instance node: the edits of the instanced
// graph's outputs and inputs heard one by one, and the description's
// outputs and the output connectors brought up to date from them without
// a whole build.
#include "mvxdatacontrol/graph/CompInstanceNodeController.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <unordered_map>
#include <unordered_set>

#include <QCoreApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>

#include "core/ComponentsTable.h"
#include "core/LifeGuard.h"
#include "data/DataMessage.h"
#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/OutputBridging.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdatacontrol/behavior/ReferenceArrivals.h"
#include "mvxdatacontrol/content/ParamInputStruct.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/graph/ChainedWork.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/GraphInstanceContext.h"
#include "mvxdatacontrol/graph/GraphRenderCacheListener.h"
#include "mvxdatacontrol/graph/GraphSettings.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/InstanceDescription.h"
#include "mvxdatacontrol/graph/InvalidationContext.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/graph/SubGraphListener.h"
#include "mvxdatacontrol/package/PackageEntry.h"
#include "mvxdatacontrol/package/PackagesListManager.h"
#include "mvxdatacontrol/params/EntryInputController.h"
#include "mvxdatacontrol/params/InputsController.h"
#include "mvxdatacontrol/params/OutputController.h"
#include "mvxdatacontrol/params/ParametersController.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::CompInstance;
using Ptv::MVXData::Content::Graph;
using Ptv::MVXData::Desc::Filter;

namespace {

/// Whether a message heard on a list of the watched graph, the one the
/// description was built from, tells of edits that can be followed: edits
/// of its elements, the list not ending.
bool followableListMessage(const Ptv::Data::DataMessage& message, const Graph* watched, const Graph* indexed,
                           const Ptv::Data::BaseObject* list)
{
    return watched && watched == indexed && message.object.get() == list && !message.items.empty()
           && !message.has(Ptv::Data::MessageKind::AboutToBeDeleted);
}

/// The element of the list an item heard on it is about: the one put in or
/// taken out (from or to another list as well), or the one an attribute
/// inside it changed; null for any other item. An attribute changed inside
/// an element that has left the list since (an edit and the element's
/// removal taken back or made again in one undo or redo) is about the
/// nearest `Element` holding it: the list heard of the change while that
/// element was its own, and its removal comes in the same delivery.
template <typename Element>
Element* listElementOf(const Ptv::Data::ModificationItem* item, const Ptv::Data::BaseObject* list)
{
    if (!item || !item->object)
        return nullptr;
    if (item->object == list)
        return item->type == Ptv::Data::ModificationItem::Removed || item->type == Ptv::Data::ModificationItem::Inserted
                   ? dynamic_cast<Element*>(item->child)
                   : nullptr;
    if (item->type != Ptv::Data::ModificationItem::AttributeChanged)
        return nullptr;
    Element* nearest = nullptr;
    for (Ptv::Data::BaseObject* at = item->object; at; at = at->parent()) {
        if (at->parent() == list)
            return dynamic_cast<Element*>(at);
        if (!nearest)
            nearest = dynamic_cast<Element*>(at);
    }
    return nearest;
}

} // namespace

void CompInstanceNodeController::onOutputsListChanged(const Ptv::Data::DataMessage& message)
{
    // Outputs removed, and nothing else, since the description was last
    // brought up to date: the next refresh takes their outputs out of it
    // instead of building it again. Outputs added, removed or edited
    // inside are followed in the outputs index, for a refresh that changes
    // the description where it stands.
    const bool fresh = !m_pendingUpdate;
    const bool onlyRemovals = fresh || m_onlyOutputsRemoved;
    const bool known = fresh || m_outputEditsKnown;
    m_pendingUpdate = true;
    if (fresh)
        m_inputEditsKnown = true;
    Graph* graph = m_watchedGraph.get();
    const Ptv::Data::BaseObject* outputs = graph ? &graph->graphOutputs : nullptr;
    if (!known || !followableListMessage(message, graph, m_indexedGraph.get(), outputs)) {
        markDescriptionOutOfDate();
        return;
    }
    bool removal = onlyRemovals && message.kind == Ptv::Data::MessageKind::ChildrenRemoved;
    std::vector<std::string> identifiers;
    std::vector<const Ptv::MVXData::Content::GraphOutput*> touched;
    for (const Ptv::Data::ModificationItem* item : message.items) {
        // An output put in, taken out or moved inside the list, or an
        // attribute of one (or of a part of one). A move changes no
        // description but the first of an identifier's outputs.
        const bool moved = item && item->object == outputs && item->type == Ptv::Data::ModificationItem::Moved;
        const auto* output = moved ? dynamic_cast<const Ptv::MVXData::Content::GraphOutput*>(item->child)
                                   : listElementOf<Ptv::MVXData::Content::GraphOutput>(item, outputs);
        if (!output) {
            markDescriptionOutOfDate();
            return;
        }
        if (item->object == outputs && item->type == Ptv::Data::ModificationItem::Removed)
            identifiers.push_back(output->identifier.value());
        else
            removal = false;
        touched.push_back(output);
    }
    m_outputEditsKnown = true;
    for (const Ptv::MVXData::Content::GraphOutput* output : touched)
        fileGraphOutput(output);
    m_onlyOutputsRemoved = removal;
    if (removal)
        m_removedOutputs.insert(m_removedOutputs.end(), identifiers.begin(), identifiers.end());
}

void CompInstanceNodeController::onInputsListChanged(const Ptv::Data::DataMessage& message)
{
    if (!isNodeAlive())
        return;
    // Inputs added, removed or edited inside since the description was last
    // brought up to date are kept for the next refresh, which describes
    // only theirs again; the outputs side stands as it was.
    beginFollowedEdits();
    using Ptv::MVXData::Content::ParamInput;
    Graph* graph = m_watchedGraph.get();
    const Ptv::Data::BaseObject* inputs = graph ? &graph->paramInputs : nullptr;
    if (!m_inputEditsKnown || !followableListMessage(message, graph, m_indexedGraph.get(), inputs)) {
        markDescriptionOutOfDate();
        return;
    }
    for (const Ptv::Data::ModificationItem* item : message.items) {
        // An input put in, taken out or moved inside the list, or an
        // attribute of one (or of a part of one) but its uid, which names
        // the primary input. Its type decides whether it may be the primary
        // one.
        const bool moved = item && item->object == inputs && item->type == Ptv::Data::ModificationItem::Moved;
        auto* input = moved ? dynamic_cast<ParamInput*>(item->child) : listElementOf<ParamInput>(item, inputs);
        if (!input || item->object == &input->uid) {
            markDescriptionOutOfDate();
            return;
        }
        if (moved) {
            m_inputsMoved.emplace_back(Ptv::Data::DataPointerBox<ParamInput>(input), item->oldIndex);
        } else if (item->object != inputs) {
            m_inputsEdited.emplace_back(input);
            m_inputTypeChanged = m_inputTypeChanged || item->object == &input->type;
        } else if (item->type == Ptv::Data::ModificationItem::Removed) {
            m_inputsRemoved.push_back({input, item->oldIndex, input->uid.value()});
        } else {
            m_inputsAdded.emplace_back(Ptv::Data::DataPointerBox<ParamInput>(input), item->newIndex);
        }
    }
}

void CompInstanceNodeController::indexGraphOutputs(const Graph* graph)
{
    m_indexedGraph.reset(const_cast<Graph*>(graph));
    m_graphOutputsNamed.clear();
    m_graphOutputKeys.clear();
    m_touchedIdentifiers.clear();
    if (!graph)
        return;
    for (const Ptv::Data::BaseObject* child : graph->graphOutputs) {
        const auto* output = static_cast<const Ptv::MVXData::Content::GraphOutput*>(child);
        m_graphOutputsNamed[output->identifier.value()].push_back(output);
        m_graphOutputKeys.emplace(output, output->identifier.value());
    }
}

void CompInstanceNodeController::fileGraphOutput(const Ptv::MVXData::Content::GraphOutput* output)
{
    // Held when it is a child of the outputs list (asked without its
    // place, which a move just made the list record again).
    const Graph* graph = m_indexedGraph.get();
    const bool held = graph && output->parent() == &graph->graphOutputs;
    const auto key = m_graphOutputKeys.find(output);
    if (key != m_graphOutputKeys.end()) {
        m_touchedIdentifiers.insert(key->second);
        if (held && key->second == output->identifier.value())
            return;
        if (const auto named = m_graphOutputsNamed.find(key->second); named != m_graphOutputsNamed.end()) {
            std::erase(named->second, output);
            if (named->second.empty())
                m_graphOutputsNamed.erase(named);
        }
        m_graphOutputKeys.erase(key);
    }
    if (!held)
        return;
    m_touchedIdentifiers.insert(output->identifier.value());
    m_graphOutputsNamed[output->identifier.value()].push_back(output);
    m_graphOutputKeys.emplace(output, output->identifier.value());
}

void CompInstanceNodeController::markBridgingsInStep()
{
    CompInstance* implementation = instance();
    Ptv::Data::BaseObject* bridgings = implementation ? &implementation->outputBridgings : nullptr;
    if (bridgings != m_watchedBridgings.get()) {
        if (Ptv::Data::BaseObject* previous = m_watchedBridgings.get())
            previous->removeListener(&m_bridgingsListener);
        m_watchedBridgings.reset(bridgings);
        if (bridgings)
            bridgings->addListener(m_bridgingsListener);
    }
    m_bridgingsRemoved.clear();
    m_bridgingsAdded.clear();
    m_bridgingsRenamed.clear();
    m_bridgingsMoved.clear();
    m_bridgingsKnown = bridgings != nullptr;
    // What the running modification recorded so far is in the description.
    const Ptv::Data::ModificationContext* running = Ptv::Data::ModificationContext::current();
    m_bridgingsReadContext = running ? running->id() : 0;
    m_bridgingsReadItems = running ? running->items().size() : 0;
}

void CompInstanceNodeController::onBridgingsChanged(const Ptv::Data::DataMessage& message)
{
    // An edit outside a modification, or the list ending, leaves nothing
    // to read: the next removal checks every bridging.
    if (!message.context || message.has(Ptv::Data::MessageKind::AboutToBeDeleted)) {
        m_bridgingsKnown = false;
        return;
    }
    readBridgingEdits(*message.context);
}

void CompInstanceNodeController::readBridgingEdits(const Ptv::Data::ModificationContext& context)
{
    if (!m_bridgingsKnown)
        return;
    const Ptv::Data::BaseObject* bridgings = m_watchedBridgings.get();
    const auto& items = context.items();
    // A later modification recorded everything after what was read of an
    // earlier one: the messages of the earlier one came here while it ran.
    std::size_t from = context.id() == m_bridgingsReadContext ? m_bridgingsReadItems : 0;
    if (!bridgings || from > items.size()) {
        m_bridgingsKnown = false;
        return;
    }
    for (; from < items.size(); ++from) {
        const Ptv::Data::ModificationItem& item = items[from];
        if (item.object == bridgings) {
            auto* bridging = dynamic_cast<Ptv::MVXData::Content::OutputBridging*>(item.child);
            if (item.type == Ptv::Data::ModificationItem::Moved && bridging) {
                m_bridgingsMoved.emplace_back(bridging);
                continue;
            }
            if ((item.type != Ptv::Data::ModificationItem::Removed && item.type != Ptv::Data::ModificationItem::Inserted)
                || item.moved || !bridging) {
                m_bridgingsKnown = false;
                return;
            }
            if (item.type == Ptv::Data::ModificationItem::Removed)
                m_bridgingsRemoved.push_back(bridging->uid.value());
            else
                m_bridgingsAdded.emplace_back(bridging);
            continue;
        }
        // An edit inside a bridging of the list: only a new identifier is
        // followed.
        auto* renamed = item.object ? dynamic_cast<Ptv::MVXData::Content::OutputBridging*>(item.object->parent())
                                    : nullptr;
        if (renamed && renamed->parent() == bridgings && item.type == Ptv::Data::ModificationItem::AttributeChanged
            && item.object == static_cast<const Ptv::Data::BaseObject*>(&renamed->identifier)) {
            m_bridgingsRenamed.emplace_back(renamed);
            continue;
        }
        for (const Ptv::Data::BaseObject* above = item.object ? item.object->parent() : nullptr; above;
             above = above->parent()) {
            if (above == bridgings) {
                m_bridgingsKnown = false;
                return;
            }
        }
    }
    m_bridgingsReadContext = context.id();
    m_bridgingsReadItems = items.size();
}

bool CompInstanceNodeController::bridgingsLostExactly(const std::vector<std::uint32_t>& uids)
{
    CompInstance* implementation = instance();
    if (!implementation || &implementation->outputBridgings != m_watchedBridgings.get())
        return false;
    // The edits of the running modification not yet announced.
    if (const Ptv::Data::ModificationContext* running = Ptv::Data::ModificationContext::current())
        readBridgingEdits(*running);
    if (!m_bridgingsKnown || m_bridgingsRemoved.size() != uids.size() || !m_bridgingsAdded.empty()
        || !m_bridgingsRenamed.empty() || !m_bridgingsMoved.empty())
        return false;
    std::unordered_map<std::uint32_t, std::size_t> leaving;
    for (const std::uint32_t uid : uids)
        ++leaving[uid];
    for (const std::uint32_t uid : m_bridgingsRemoved) {
        const auto found = leaving.find(uid);
        if (found == leaving.end() || found->second == 0)
            return false;
        --found->second;
    }
    return true;
}

bool CompInstanceNodeController::removeDescribedOutputs(const std::vector<std::string>& identifiers,
                                                        std::vector<std::uint32_t>& gone)
{
    // The description is changed where it stands only while this
    // controller alone holds it (and its index): whoever took it keeps
    // what it read.
    CompInstance* implementation = instance();
    if (!m_description || m_ghost || !implementation || !getInstancedGraph()
        || m_description.use_count() != (m_indexedDescription == m_description ? 2 : 1))
        return false;
    indexDescribedOutputs();
    if (!m_distinctUids)
        return false;
    // The outputs of the removed identifiers go (a rebuild makes one output
    // per bridging, and the bridgings of those outputs went with them):
    // what stays is one output per bridging, in the bridgings' order, each
    // described from the graph output it was described from.
    std::unordered_set<std::string> named;
    std::size_t leaving = 0;
    for (const std::string& identifier : identifiers) {
        if (!named.insert(identifier).second)
            continue;
        if (const auto found = m_outputsNamed.find(identifier); found != m_outputsNamed.end())
            leaving += found->second.size();
    }
    if (m_description->outputs.size() - leaving != implementation->outputBridgings.size())
        return false;
    std::vector<std::uint32_t> leavingUids;
    for (const std::string& identifier : named) {
        if (const auto found = m_outputsNamed.find(identifier); found != m_outputsNamed.end()) {
            for (const auto output : found->second)
                leavingUids.push_back(std::uint32_t(output->uid));
        }
    }
    // The outputs that stay stand as the bridgings do, uid and identifier
    // each: a bridging edited or moved in the same delivery leaves the
    // count as it should be, and only a rebuild follows it. When every
    // edit of the bridgings since the description was in step with them
    // removed the bridging of one of these outputs, they do; else each
    // bridging is compared.
    if (!bridgingsLostExactly(leavingUids)) {
        auto bridging = implementation->outputBridgings.items().begin();
        for (const auto& output : m_description->outputs) {
            if (named.count(output.identifier))
                continue;
            const auto* held = *bridging;
            if (std::uint32_t(output.uid) != held->uid.value() || output.identifier != held->identifier.value())
                return false;
            ++bridging;
        }
    }
    for (const std::string& identifier : named) {
        const auto found = m_outputsNamed.find(identifier);
        if (found == m_outputsNamed.end())
            continue;
        for (const auto output : found->second) {
            gone.push_back(std::uint32_t(output->uid));
            m_outputsByUid.erase(std::uint32_t(output->uid));
            m_description->outputs.erase(output);
        }
        m_outputsByIdentifier.erase(identifier);
        m_outputsNamed.erase(found);
    }
    markBridgingsInStep();
    return true;
}

bool CompInstanceNodeController::updateDescribedOutputs(
    std::vector<std::uint32_t>& gone, std::vector<std::pair<std::int64_t, std::uint32_t>>& added,
    std::vector<std::uint32_t>& changed, std::vector<std::pair<std::optional<std::uint32_t>, std::uint32_t>>& moved)
{
    using Ptv::MVXData::Content::GraphOutput;
    using Ptv::MVXData::Content::OutputBridging;
    using Place = std::list<Filter::Output>::iterator;
    // As for removals: changed where it stands only while this controller
    // alone holds it, for the graph it was built from.
    CompInstance* implementation = instance();
    Graph* graph = getInstancedGraph();
    if (!m_description || m_ghost || !implementation || !graph || graph != m_indexedGraph.get()
        || &implementation->outputBridgings != m_watchedBridgings.get()
        || m_description.use_count() != (m_indexedDescription == m_description ? 2 : 1))
        return false;
    if (const Ptv::Data::ModificationContext* running = Ptv::Data::ModificationContext::current())
        readBridgingEdits(*running);
    if (!m_bridgingsKnown)
        return false;
    indexDescribedOutputs();
    if (!m_distinctUids)
        return false;
    const auto& bridgings = implementation->outputBridgings;

    // What came, by place in the list, and what went: a uid that went and
    // came back is left to a rebuild. A bridging added and gone again since
    // (an output made and a listener taking it out in the same edit, that
    // edit undone or redone) leaves nothing, and takes one removal of its
    // uid with it.
    std::vector<std::pair<std::int64_t, OutputBridging*>> arriving;
    std::unordered_set<std::uint32_t> arrivingUids;
    std::unordered_map<std::uint32_t, std::size_t> passedThrough;
    for (const auto& box : m_bridgingsAdded) {
        OutputBridging* bridging = box.get();
        if (!bridging)
            return false;
        if (bridging->parent() != &bridgings) {
            ++passedThrough[bridging->uid.value()];
            continue;
        }
        const std::int64_t index = bridgings.indexOf(bridging);
        if (index < 0 || !arrivingUids.insert(bridging->uid.value()).second)
            return false;
        arriving.emplace_back(index, bridging);
    }
    // What moved inside the list and stays, by its place now (null: moved
    // only); what came or moved goes after what is before it there, in
    // the order of their places.
    std::unordered_set<const OutputBridging*> movedOnce;
    for (const auto& box : m_bridgingsMoved) {
        OutputBridging* bridging = box.get();
        const std::int64_t index = bridging ? bridgings.indexOf(bridging) : -1;
        if (index >= 0 && !arrivingUids.count(bridging->uid.value()) && movedOnce.insert(bridging).second)
            arriving.emplace_back(index, nullptr);
    }
    std::sort(arriving.begin(), arriving.end());
    std::vector<std::uint32_t> removedUids;
    for (const std::uint32_t uid : m_bridgingsRemoved) {
        if (const auto passed = passedThrough.find(uid); passed != passedThrough.end() && passed->second > 0) {
            --passed->second;
            continue;
        }
        if (arrivingUids.count(uid) || !m_outputsByUid.count(uid))
            return false;
        removedUids.push_back(uid);
    }
    for (const auto& [uid, left] : passedThrough) {
        if (left != 0)
            return false;
    }

    // The place of the described output of the uid.
    auto placeOf = [this](std::uint32_t uid, Place& place) {
        const auto found = m_outputsByUid.find(uid);
        if (found == m_outputsByUid.end())
            return false;
        const auto named = m_outputsNamed.find(found->second->identifier);
        if (named == m_outputsNamed.end())
            return false;
        for (const Place candidate : named->second) {
            if (&*candidate == found->second) {
                place = candidate;
                return true;
            }
        }
        return false;
    };
    auto unindex = [this](Place place) {
        m_outputsByUid.erase(std::uint32_t(place->uid));
        const auto named = m_outputsNamed.find(place->identifier);
        if (named == m_outputsNamed.end())
            return;
        std::erase(named->second, place);
        if (named->second.empty()) {
            m_outputsByIdentifier.erase(place->identifier);
            m_outputsNamed.erase(named);
        } else {
            m_outputsByIdentifier[place->identifier] = &*named->second.front();
        }
    };
    // Only an identifier no other output has is indexed here (the order of
    // outputs sharing one is the rebuild's to make).
    auto index = [this](Place place) {
        std::vector<Place>& named = m_outputsNamed[place->identifier];
        if (!named.empty())
            return false;
        named.push_back(place);
        m_outputsByIdentifier[place->identifier] = &*place;
        return m_outputsByUid.emplace(std::uint32_t(place->uid), &*place).second;
    };
    // The graph output a rebuild describes the identifier from (the first
    // of the identifier; several are left to the rebuild).
    bool ambiguous = false;
    auto graphOutput = [this, &ambiguous](const std::string& identifier) -> const GraphOutput* {
        const auto found = m_graphOutputsNamed.find(identifier);
        if (found == m_graphOutputsNamed.end())
            return nullptr;
        ambiguous = ambiguous || found->second.size() != 1;
        return found->second.front();
    };

    for (const std::uint32_t uid : removedUids) {
        Place place;
        if (!placeOf(uid, place))
            return false;
        unindex(place);
        m_description->outputs.erase(place);
        gone.push_back(uid);
    }
    std::unordered_set<std::string> touched = std::move(m_touchedIdentifiers);
    m_touchedIdentifiers.clear();
    // Every renamed output leaves its former identifier before any takes
    // its new one: outputs that swapped their names (or passed them round)
    // in the same time each find theirs free.
    std::vector<Place> renamed;
    std::unordered_set<const OutputBridging*> seen;
    for (const auto& box : m_bridgingsRenamed) {
        OutputBridging* bridging = box.get();
        // Renamed, then removed or added in the same time: seen above.
        if (!bridging || !seen.insert(bridging).second || bridgings.indexOf(bridging) < 0
            || arrivingUids.count(bridging->uid.value()))
            continue;
        Place place;
        if (!placeOf(bridging->uid.value(), place))
            return false;
        if (place->identifier == bridging->identifier.value())
            continue;
        touched.insert(place->identifier);
        unindex(place);
        place->identifier = bridging->identifier.value();
        renamed.push_back(place);
    }
    for (const Place place : renamed) {
        if (!index(place))
            return false;
        touched.insert(place->identifier);
    }
    for (const auto& [position, bridging] : arriving) {
        Place at = m_description->outputs.begin();
        const OutputBridging* before = nullptr;
        if (position > 0) {
            before = static_cast<const OutputBridging*>(bridgings.at(std::size_t(position - 1)));
            if (!before || !placeOf(before->uid.value(), at))
                return false;
            ++at;
        }
        if (!bridging) {
            const auto* movedBridging = static_cast<const OutputBridging*>(bridgings.at(std::size_t(position)));
            Place place;
            // The outputs sharing an identifier are kept in the order of
            // the description: one of them moved is the rebuild's.
            if (!movedBridging || !placeOf(movedBridging->uid.value(), place)
                || m_outputsNamed[place->identifier].size() != 1)
                return false;
            m_description->outputs.splice(at, m_description->outputs, place);
            moved.emplace_back(before ? std::optional<std::uint32_t>(before->uid.value()) : std::nullopt,
                               movedBridging->uid.value());
            continue;
        }
        const Place place =
            m_description->outputs.insert(at, describeInstanceOutput(bridging->uid.value(), bridging->identifier.value(),
                                                                     graphOutput(bridging->identifier.value())));
        if (!index(place))
            return false;
        added.emplace_back(position, bridging->uid.value());
    }
    if (ambiguous || m_description->outputs.size() != bridgings.size())
        return false;
    // The outputs of the identifiers whose graph output came, went, or
    // changed are described again.
    for (const std::string& identifier : touched) {
        const auto named = m_outputsNamed.find(identifier);
        if (named == m_outputsNamed.end())
            continue;
        const GraphOutput* found = graphOutput(identifier);
        for (const Place place : named->second) {
            if (arrivingUids.count(std::uint32_t(place->uid)))
                continue;
            *place = describeInstanceOutput(std::uint32_t(place->uid), place->identifier, found);
            changed.push_back(std::uint32_t(place->uid));
        }
    }
    if (ambiguous)
        return false;
    markBridgingsInStep();
    return true;
}

bool CompInstanceNodeController::removeOutputConnectors(const std::vector<std::uint32_t>& uids,
                                                        std::vector<QPointer<BaseNodeController>>& readers)
{
    std::vector<std::pair<int, OutputConnectorController*>> leaving;
    for (const std::uint32_t uid : uids) {
        const int index = getOutputConnectorIndexByUid(uid);
        if (index >= 0)
            leaving.emplace_back(index, getOutputConnectorControllers().at(index));
    }
    std::sort(leaving.begin(), leaving.end());
    for (const auto& [index, connector] : leaving) {
        for (ConnectorController* linked : connector->getConnectedNodes()) {
            if (BaseNodeController* owner = linked->getNodeController())
                readers.emplace_back(owner);
        }
    }
    // Each connector dropped is announced: a slot may take connectors out,
    // or end this node.
    for (const auto& [index, connector] : leaving) {
        if (holdsConnector(connector) && !deleteOutputConnectorController(connector))
            return false;
    }
    return true;
}

bool CompInstanceNodeController::placeOutputConnectors(
    const std::vector<std::pair<std::int64_t, std::uint32_t>>& added, const std::vector<std::uint32_t>& changed,
    const std::vector<std::pair<std::optional<std::uint32_t>, std::uint32_t>>& moved,
    std::vector<QPointer<BaseNodeController>>& readers)
{
    const std::shared_ptr<Ptv::MVXData::Desc::Filter> description = m_description;
    if (!description || (added.empty() && changed.empty() && moved.empty()))
        return true;
    // Each connector placed or changed is announced: a slot may take
    // connectors out, or end this node. Anything not as expected then is
    // set right by placing every connector.
    const Ptv::Core::LifeGuard alive(this);
    auto describe = [](OutputConnectorController* connector, const Filter::Output& output) {
        connector->setIdentifier(output.identifier);
        connector->setLabel(QString::fromStdString(output.label.empty() ? output.identifier : output.label));
        connector->setDescription(QString::fromStdString(output.description));
    };
    // Outputs that came and moved in one refresh: their places are not
    // known one after the other.
    bool inStep = added.empty() || moved.empty();
    for (std::size_t k = 0; inStep && k < moved.size(); ++k) {
        // Each after the connector now before it, in the order of their
        // places.
        const auto& [before, uid] = moved[k];
        const int current = getOutputConnectorIndexByUid(uid);
        const int previous = before ? getOutputConnectorIndexByUid(*before) : -1;
        if (current < 0 || (before && previous < 0)) {
            inStep = false;
            break;
        }
        moveOutputConnectorController(getOutputConnectorControllers().at(current),
                                      previous < 0 ? 0 : (current > previous ? previous + 1 : previous));
        if (!alive)
            return false;
    }
    for (std::size_t k = 0; inStep && k < added.size(); ++k) {
        const auto& [position, uid] = added[k];
        const Filter::Output* output = describedOutput(uid);
        if (!output || getOutputConnectorControllerByUid(uid)
            || position > std::int64_t(getOutputConnectorControllers().size())) {
            inStep = false;
            break;
        }
        auto* connector = new OutputConnectorController(this, uid);
        connector->setIdentifier(output->identifier);
        insertOutputConnectorController(connector, int(position));
        if (!alive)
            return false;
        if (!holdsConnector(connector)) {
            inStep = false;
            break;
        }
        describe(connector, *output);
    }
    for (std::size_t k = 0; inStep && k < changed.size(); ++k) {
        const Filter::Output* output = describedOutput(changed[k]);
        OutputConnectorController* connector = getOutputConnectorControllerByUid(changed[k]);
        if (!output || !connector) {
            inStep = false;
            break;
        }
        for (ConnectorController* linked : connector->getConnectedNodes()) {
            if (BaseNodeController* owner = linked->getNodeController())
                readers.emplace_back(owner);
        }
        describe(connector, *output);
        if (!alive)
            return false;
    }
    if (!inStep)
        updateConnectors();
    return bool(alive);
}

} // namespace Ptv::MVXDataControl
