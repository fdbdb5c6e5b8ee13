// The parameters of an instance node: the description's parameters kept
// in step with the instanced graph's inputs, the primary input's marks, and
// the input connectors that follow the graph's entry inputs.
#include "mvxdatacontrol/graph/CompInstanceNodeController.h"

#include <algorithm>
#include <functional>
#include <memory>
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

using Ptv::MVXData::Content::Graph;
using Ptv::MVXData::Desc::Filter;

namespace {

/// COLOR (1) or GRAYSCALE (2): the types of the inputs that may be the
/// primary one.
bool primaryInputType(std::uint32_t type)
{
    return type == 1 || type == 2;
}

} // namespace

void CompInstanceNodeController::indexDescribedParameters(const Graph* graph)
{
    m_parameterOfInput.clear();
    m_inputOfUid.clear();
    m_primaryInputUid = 0;
    m_namedPrimaryUid = graph ? graph->primaryInput.value() : 0;
    const auto main = graph && m_description ? m_description->getMainParametersSet() : nullptr;
    if (!main || main->parameters.size() != graph->paramInputs.size())
        return;
    std::size_t position = 0;
    bool distinct = true;
    for (const Ptv::Data::BaseObject* child : graph->paramInputs) {
        const auto* input = static_cast<const Ptv::MVXData::Content::ParamInput*>(child);
        const Ptv::MVXData::Desc::Parameter* parameter = main->parameters[position++];
        m_parameterOfInput.emplace(input, parameter);
        distinct = distinct && input->uid.value() != 0 && m_inputOfUid.emplace(input->uid.value(), input).second;
        // The primary input's parameter is flagged (no input is, without
        // an image input, and the primary uid is then 0).
        if (parameter->flags & InstancePrimaryInput)
            m_primaryInputUid = input->uid.value();
    }
    // Inputs sharing a uid (or of uid 0) leave every input edit to the
    // whole build.
    if (!distinct)
        m_parameterOfInput.clear();
}

bool CompInstanceNodeController::updateDescribedParameters(
    std::vector<ParameterChange>& changes, std::vector<std::unique_ptr<Ptv::MVXData::Desc::Parameter>>& retired)
{
    using Ptv::MVXData::Content::ParamInput;
    using Ptv::MVXData::Desc::Parameter;
    Graph* graph = getInstancedGraph();
    const std::uint32_t named = graph ? graph->primaryInput.value() : 0;
    if (m_inputsAdded.empty() && m_inputsRemoved.empty() && m_inputsMoved.empty() && m_inputsEdited.empty()
        && named == m_namedPrimaryUid)
        return true;
    // Changed where it stands only while this controller alone holds the
    // description (its parameters controller aside), for the graph it was
    // built from.
    const std::shared_ptr<Ptv::MVXData::Desc::ParametersSet> main =
        m_description ? m_description->getMainParametersSet() : nullptr;
    if (!main || m_ghost || !graph || graph != m_indexedGraph.get()
        || m_description.use_count() != (m_indexedDescription == m_description ? 2 : 1) || main.use_count() > 3
        || m_parameterOfInput.size() != main->parameters.size()
        || m_inputOfUid.size() != main->parameters.size()
        || main->byIdentifier.size() != main->parameters.size())
        return false;
    const auto& inputs = graph->paramInputs;
    // Each input that comes, goes or moves moves the parameters and
    // controllers after it: many of them in one go are left to the whole
    // build, whose cost is that of the inputs once.
    if (m_inputsAdded.size() + m_inputsRemoved.size() + m_inputsMoved.size() > 16)
        return false;
    // Whether an image input came, went or moved, or an input's type
    // changed: the primary input (the image input the graph names, else the
    // first image input) is then looked for again, as it is when the graph
    // names another.
    bool primaryMayChange = named != m_namedPrimaryUid || m_inputTypeChanged;
    std::unordered_set<const ParamInput*> removed;
    for (const RemovedInput& gone : m_inputsRemoved) {
        const auto described = m_parameterOfInput.find(gone.input);
        if (described == m_parameterOfInput.end() || !removed.insert(gone.input).second)
            return false;
        primaryMayChange = primaryMayChange || primaryInputType(std::uint32_t(described->second->type));
    }
    std::vector<std::pair<std::int64_t, ParamInput*>> added;
    std::unordered_set<const ParamInput*> adding;
    // A single input added, and none removed or moved, stands where it was
    // put (a move would have left the edits unknown): its place is not
    // looked for in a list whose record of places the insertion made stale.
    const bool single = m_inputsAdded.size() == 1 && m_inputsRemoved.empty() && m_inputsMoved.empty();
    for (const auto& [box, put] : m_inputsAdded) {
        ParamInput* input = box.get();
        const std::int64_t index = !input ? -1 : single ? std::int64_t(put) : inputs.indexOf(input);
        if (index < 0 || removed.count(input) || m_parameterOfInput.count(input) || input->uid.value() == 0
            || !adding.insert(input).second)
            return false;
        primaryMayChange = primaryMayChange || primaryInputType(input->type.value());
        added.emplace_back(index, input);
    }
    // What moved and stays: its parameter goes and comes at its place now
    // (an input removed or added in the same time is seen there).
    std::vector<std::pair<ParamInput*, std::uint64_t>> moving;
    std::unordered_set<const ParamInput*> movedOnce;
    for (const auto& [box, place] : m_inputsMoved) {
        ParamInput* input = box.get();
        if (!input || removed.count(input) || adding.count(input) || !movedOnce.insert(input).second)
            continue;
        const std::int64_t index = inputs.indexOf(input);
        if (index < 0 || !m_parameterOfInput.count(input))
            return false;
        primaryMayChange = primaryMayChange || primaryInputType(input->type.value());
        moving.emplace_back(input, place);
        added.emplace_back(index, input);
    }
    std::sort(added.begin(), added.end());
    for (const RemovedInput& gone : m_inputsRemoved) {
        if (const auto found = m_inputOfUid.find(gone.uid); found != m_inputOfUid.end() && found->second == gone.input)
            m_inputOfUid.erase(found);
    }
    for (const ParamInput* input : adding) {
        if (!m_inputOfUid.emplace(input->uid.value(), input).second)
            return false;
    }
    // The primary input now: the one the graph names when it is an image
    // input, else the first image input (none: 0).
    const std::uint32_t formerPrimary = m_primaryInputUid;
    if (primaryMayChange) {
        const auto namedInput = named != 0 ? m_inputOfUid.find(named) : m_inputOfUid.end();
        if (namedInput != m_inputOfUid.end() && primaryInputType(namedInput->second->type.value())) {
            m_primaryInputUid = named;
        } else {
            m_primaryInputUid = 0;
            for (const Ptv::Data::BaseObject* child : inputs) {
                const auto* input = static_cast<const ParamInput*>(child);
                if (primaryInputType(input->type.value())) {
                    m_primaryInputUid = input->uid.value();
                    break;
                }
            }
        }
    }
    m_namedPrimaryUid = named;
    // The inputs described again: those edited inside, and those that
    // became or ceased to be the primary one (one that went is seen there,
    // one that came is described anew).
    std::unordered_set<const ParamInput*> redescribed;
    for (const auto& box : m_inputsEdited) {
        ParamInput* input = box.get();
        // Edited and then removed: seen there.
        if (!input || removed.count(input))
            return false;
        redescribed.insert(input);
    }
    if (m_primaryInputUid != formerPrimary) {
        for (const std::uint32_t uid : {formerPrimary, m_primaryInputUid}) {
            if (const auto found = uid != 0 ? m_inputOfUid.find(uid) : m_inputOfUid.end(); found != m_inputOfUid.end())
                redescribed.insert(found->second);
        }
    }
    std::vector<ParamInput*> edited;
    std::unordered_set<const ParamInput*> editing;
    for (const auto& box : m_inputsEdited) {
        ParamInput* input = box.get();
        if (!adding.count(input) && !movedOnce.count(input) && editing.insert(input).second)
            edited.push_back(input);
    }
    for (const ParamInput* input : redescribed) {
        auto* held = const_cast<ParamInput*>(input);
        if (!adding.count(held) && !movedOnce.count(held) && editing.insert(held).second)
            edited.push_back(held);
    }
    auto describe = [this](ParamInput* input) {
        return buildParameterDescFromInput(ParamInputStruct(Ptv::Data::DataPointerBox<ParamInput>(input)),
                                           m_primaryInputUid);
    };
    const bool indexed = m_indexedDescription == m_description;
    auto unindexImage = [this, indexed](const Parameter* parameter) {
        if (!indexed)
            return;
        if (const auto found = m_imageParameters.find(parameter->identifier);
            found != m_imageParameters.end() && found->second == parameter)
            m_imageParameters.erase(found);
    };
    // The parameter of the input leaves its place (given first by where
    // the edit found it). That of an input only moved is kept, to be put
    // back at its new place: its controller goes and comes with it.
    std::unordered_map<const ParamInput*, std::unique_ptr<Parameter>> kept;
    auto takeOut = [&](const ParamInput* input, std::uint64_t place, bool moved) {
        const Parameter* parameter = m_parameterOfInput[input];
        std::size_t at = std::size_t(place);
        if (at >= main->parameters.size() || main->parameters[at] != parameter) {
            const auto found = std::find(main->parameters.begin(), main->parameters.end(), parameter);
            if (found == main->parameters.end())
                return false;
            at = std::size_t(found - main->parameters.begin());
        }
        unindexImage(parameter);
        std::unique_ptr<Parameter> taken = main->takeParameter(at);
        if (moved && !redescribed.count(input))
            kept.emplace(input, std::move(taken));
        else
            retired.push_back(std::move(taken));
        m_parameterOfInput.erase(input);
        changes.push_back({parameter, at, false, moved && !redescribed.count(input)});
        return true;
    };
    for (const RemovedInput& gone : m_inputsRemoved) {
        if (!takeOut(gone.input, gone.place, false))
            return false;
    }
    for (const auto& [input, place] : moving) {
        if (!takeOut(input, place, true))
            return false;
    }
    // Put in the order of their places: each goes where it stands.
    std::vector<ParameterChange> placed;
    for (const auto& [index, input] : added) {
        if (std::size_t(index) > main->parameters.size())
            return false;
        const auto held = kept.find(input);
        Parameter* parameter = held != kept.end() ? held->second.release() : describe(input);
        main->insertParameter(std::size_t(index), parameter);
        m_parameterOfInput.emplace(input, parameter);
        placed.push_back({nullptr, std::size_t(index), true, held != kept.end()});
    }
    for (ParamInput* input : edited) {
        const std::int64_t index = inputs.indexOf(input);
        const auto described = m_parameterOfInput.find(input);
        if (index < 0 || std::size_t(index) >= main->parameters.size() || described == m_parameterOfInput.end()
            || main->parameters[std::size_t(index)] != described->second)
            return false;
        unindexImage(described->second);
        Parameter* parameter = describe(input);
        retired.push_back(main->replaceParameter(std::size_t(index), parameter));
        described->second = parameter;
        changes.push_back({retired.back().get(), std::size_t(index), true});
    }
    changes.insert(changes.end(), placed.begin(), placed.end());
    if (main->parameters.size() != inputs.size() || main->byIdentifier.size() != main->parameters.size()
        || m_inputOfUid.size() != main->parameters.size())
        return false;
    if (indexed) {
        for (const ParameterChange& change : changes) {
            const Parameter* parameter = change.placed ? main->parameters[change.position] : nullptr;
            if (parameter && (parameter->type & 3) != 0)
                m_imageParameters.emplace(parameter->identifier, parameter);
        }
    }
    forgetInputEdits();
    return true;
}

// ---- Connectors ------------------------------------------------------------------------

void CompInstanceNodeController::updatePrimaryInputProperties(const std::vector<ParameterChange>& changes)
{
    const std::shared_ptr<Ptv::MVXData::Desc::Filter> description = m_description;
    const auto main = description ? description->getMainParametersSet() : nullptr;
    if (!main)
        return;
    for (const ParameterChange& change : changes) {
        const Ptv::MVXData::Desc::Parameter* parameter =
            change.placed && change.position < main->parameters.size() ? main->parameters[change.position] : nullptr;
        if (!parameter || !parameter->isConnectable)
            continue;
        if (InputConnectorController* input = getInputConnectorController(parameter->identifier))
            input->setProperty(QStringLiteral("isPrimaryInput"), unsigned(parameter->flags & InstancePrimaryInput));
    }
}

void CompInstanceNodeController::updatePrimaryInputProperties()
{
    const std::shared_ptr<Ptv::MVXData::Desc::Filter> description = m_description;
    if (!description)
        return;
    if (const auto main = description->getMainParametersSet()) {
        for (const Ptv::MVXData::Desc::Parameter* parameter : main->parameters) {
            if (!parameter->isConnectable)
                continue;
            if (InputConnectorController* input = getInputConnectorController(parameter->identifier))
                input->setProperty(QStringLiteral("isPrimaryInput"), unsigned(parameter->flags & InstancePrimaryInput));
        }
    }
}

void CompInstanceNodeController::followEntryInputs()
{
    // Read from the graph's inputs, without its controller, which may not
    // be built yet.
    Graph* graph = getInstancedGraph();
    QSharedPointer<InputsController> inputs;
    if (graph)
        inputs = InputsController::getFromGraph(InputsController::InputsBox(&graph->paramInputs));
    // Without a graph the connectors stay, with their links, until another
    // graph is found.
    if (!inputs || inputs == m_followedInputs)
        return;
    clearEntryInputs();
    m_followedInputs = inputs;
    m_inputsConnections.emplace_back(
        inputs->entryInputInserted.connect([this](std::uint32_t position) { onEntryInputInserted(position); }));
    m_inputsConnections.emplace_back(inputs->entryInputMoved.connect(
        [this](std::uint32_t from, std::uint32_t to) { onEntryInputMoved(from, to); }));
    m_inputsConnections.emplace_back(
        inputs->entryInputRemoved.connect([this](std::uint32_t position) { onEntryInputRemoved(position); }));
    for (int i = 0; i < inputs->getEntryInputCount(); ++i)
        onEntryInputInserted(std::uint32_t(i));
}

void CompInstanceNodeController::clearEntryInputs()
{
    m_inputsConnections.clear();
    while (!m_entryInputs.empty())
        onEntryInputRemoved(std::uint32_t(m_entryInputs.size() - 1));
    m_followedInputs.reset();
}

void CompInstanceNodeController::onEntryInputInserted(std::uint32_t position)
{
    EntryInputController* entry = m_followedInputs ? m_followedInputs->getEntryInput(int(position)) : nullptr;
    if (!entry || position > m_entryInputs.size())
        return;
    auto reference = std::make_unique<ReferenceInputStruct>();
    ReferenceInputStruct* record = reference.get();
    record->input = entry;
    record->connector = new InputConnectorController(this, entry->getIdentifierStdString());
    record->connector->setLabel(entry->getLabel());
    record->connector->setDescription(entry->getDescription());
    Graph* graph = getInstancedGraph();
    if (graph && m_followedInputs->findPrimaryEntryInput(graph->primaryInput.value()) == entry)
        record->connector->setProperty(QStringLiteral("isPrimaryInput"), true);
    auto changed = [record](const QString&) {
        record->connector->setIdentifier(record->input->getIdentifierStdString());
        record->connector->setLabel(record->input->getLabel());
        record->connector->setDescription(record->input->getDescription());
    };
    record->connections.emplace_back(entry->identifierChanged.connect(changed));
    record->connections.emplace_back(entry->labelChanged.connect(changed));
    record->connections.emplace_back(entry->descriptionChanged.connect(changed));
    m_entryInputs.insert(m_entryInputs.begin() + std::ptrdiff_t(position), std::move(reference));
    insertInputConnectorController(record->connector, int(position));
}

void CompInstanceNodeController::onEntryInputMoved(std::uint32_t from, std::uint32_t to)
{
    if (from >= m_entryInputs.size() || to >= m_entryInputs.size())
        return;
    // The records between the two places shift by one, in one pass.
    InputConnectorController* connector = m_entryInputs[from]->connector;
    const auto first = m_entryInputs.begin();
    if (from < to)
        std::rotate(first + std::ptrdiff_t(from), first + std::ptrdiff_t(from) + 1, first + std::ptrdiff_t(to) + 1);
    else
        std::rotate(first + std::ptrdiff_t(to), first + std::ptrdiff_t(from), first + std::ptrdiff_t(from) + 1);
    moveInputConnectorController(connector, int(to));
}

void CompInstanceNodeController::onEntryInputRemoved(std::uint32_t position)
{
    if (position >= m_entryInputs.size())
        return;
    std::unique_ptr<ReferenceInputStruct> record = std::move(m_entryInputs[position]);
    m_entryInputs.erase(m_entryInputs.begin() + std::ptrdiff_t(position));
    record->connections.clear();
    deleteInputConnectorController(record->connector);
}

} // namespace Ptv::MVXDataControl
