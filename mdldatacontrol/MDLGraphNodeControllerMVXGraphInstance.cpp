/*
 * Keeps a node that uses a compositing graph as one MDL node in step with that graph and with its
 * own stored data. Listeners on the parameters, the path and the two bridging lists drive it: each
 * bridging change is replayed step by step into a mirror vector first and into the node's
 * connectors after. The path is resolved anew for each question about types, labels or inputs,
 * while followNamedGraph binds what lasts longer, namely the watch on the named item, the arrival
 * subscription and the label relays. Announcing a connector or a label can run slots that edit the
 * graph again or destroy this controller, which is why mirrors are updated before announcements
 * and several methods hold a LifeGuard.
 */
#include "mdldatacontrol/MDLGraphNodeControllerMVXGraphInstance.h"

#include <QCoreApplication>

#include "core/LifeGuard.h"
#include "data/AttributeBase.h"
#include "data/DataMessage.h"
#include "data/ModificationItem.h"
#include "data/FindParent.h"
#include "data/ModificationContext.h"
#include "iray/runtime/Context.h"
#include "iray/types/MDLNames.h"
#include "iray/types/MDLTypeBoolean.h"
#include "iray/types/MDLTypeColor.h"
#include "iray/types/MDLTypeFloat.h"
#include "iray/types/MDLTypeInteger.h"
#include "iray/types/MDLTypeTextureReference.h"
#include "iray/types/MDLTypeVector.h"
#include "iray/types/TypeMgr.h"
#include "mdldata/content/InputBridging.h"
#include "mdldata/content/Parameter.h"
#include "mdldatacontrol/IRayContextAccess.h"
#include "mdldatacontrol/MDLParameterValues.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/desc/Type.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/CompOutputNodeController.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/graph/UsageController.h"
#include "mvxdatacontrol/graph/UsagesController.h"
#include "mvxdatacontrol/params/EntryInputController.h"
#include "mvxdatacontrol/params/InputsController.h"
#include "mvxdatacontrol/params/OutputController.h"
#include "mvxdatacontrol/params/TweakInputController.h"

namespace Zel::MDLDataControl {

using Ptv::MVXDataControl::ConnectorTypeRecord;
using Zel::MDLData::Content::InputBridging;
using Zel::MDLData::Content::MDLGraphNodeImplementationMVXInstance;

namespace {

// Qt looks texts up by this context string together with the text itself; if either differs from
// the translation catalogue's entry, the untranslated text comes back.
QString mvxInstanceText(const char* text)
{
    return QCoreApplication::translate("Zel::MDLDataControl::MDLGraphNodeControllerMVXGraphInstance", text);
}

/// The MDL type of a compositing type flag; empty for a flag of no row.
Ptv::IRay::Type::SPtr typeOfFlag(std::int32_t flag)
{
    namespace Flags = Ptv::MVXData::Desc::Type;
    // The value is compared as a whole, not bit by bit, so anything but exactly one of the listed
    // constants gives null. getOutputMDLType then goes on to its fallback type.
    switch (flag) {
    case Flags::COLOR:
        return Ptv::IRay::MDLTypeColor::create();
    case Flags::GRAYSCALE:
    case Flags::FLOAT1:
        return Ptv::IRay::MDLTypeFloat::create();
    case Flags::BOOLEAN:
        return Ptv::IRay::MDLTypeBoolean::create();
    case Flags::INTEGER1:
        return Ptv::IRay::MDLTypeInteger::create();
    case Flags::INTEGER2:
        return Ptv::IRay::MDLTypeVector::createInteger(2);
    case Flags::INTEGER3:
        return Ptv::IRay::MDLTypeVector::createInteger(3);
    case Flags::INTEGER4:
        return Ptv::IRay::MDLTypeVector::createInteger(4);
    case Flags::FLOAT2:
        return Ptv::IRay::MDLTypeVector::createFloat(2);
    case Flags::FLOAT3:
        return Ptv::IRay::MDLTypeVector::createFloat(3);
    case Flags::FLOAT4:
        return Ptv::IRay::MDLTypeVector::createFloat(4);
    default:
        return nullptr;
    }
}

/// Where on the node the connector at the mirror position goes after a
/// move: right before the connector that follows it in the mirror, else
/// right after the one before it. "$uvw", and connectors appended out of
/// the mirror's order, keep their places. -1 when it stays.
template <typename Connector>
int neighbourPlace(const QList<Connector*>& node, const std::vector<Connector*>& mirror, std::size_t position)
{
    // A null mirror entry, or a connector that is not on the node, is not found here and so is
    // left where it is.
    const int from = int(node.indexOf(mirror[position]));
    if (from < 0)
        return -1;
    if (position + 1 < mirror.size()) {
        const int next = int(node.indexOf(mirror[position + 1]));
        // The result counts places with the moving connector already taken out. On a node A, B, C,
        // D with A to stand before D, from is 0 and next is 3, so the place is 2 and the node
        // becomes B, C, A, D. Coming from behind its follower, nothing shifts and the follower's
        // own place is right.
        if (next >= 0)
            return from < next ? next - 1 : next;
    }
    // Reached when the entry is the mirror's last one or its direct follower has no connector on
    // the node. With A, B, C and A to follow C, the place is 2, giving B, C, A; with C to follow
    // A, it is 1, giving A, C, B. Unlike insertionPlace, this looks no further than the two direct
    // neighbours.
    if (position > 0) {
        const int previous = int(node.indexOf(mirror[position - 1]));
        if (previous >= 0)
            return from < previous ? previous : previous + 1;
    }
    return -1;
}

/// Where on the node a new connector for the mirror position goes: right
/// before the first connector that follows it in the mirror, else right
/// after the last one before it; -1 (after every connector) when the
/// mirror holds no other connector on the node. The mirror's entries are
/// in the order the replay has reached, not the list's final one.
template <typename Connector>
int insertionPlace(const QList<Connector*>& node, const std::vector<Connector*>& mirror, std::size_t position)
{
    // Null entries stand for children without a connector and are skipped. For a mirror of A,
    // null, new, B and a node holding A, B, the search passes over the new connector, finds B at 1
    // and returns 1, which puts the new one between them.
    for (std::size_t next = position + 1; next < mirror.size(); ++next) {
        const int place = mirror[next] ? int(node.indexOf(mirror[next])) : -1;
        if (place >= 0)
            return place;
    }
    // The test comes before the decrement, so the loop visits position - 1 down to 0 and does not
    // run at all for position 0, where the unsigned index would otherwise wrap around.
    for (std::size_t previous = position; previous-- > 0;) {
        const int place = mirror[previous] ? int(node.indexOf(mirror[previous])) : -1;
        if (place >= 0)
            return place + 1;
    }
    return -1;
}

// Null, and a value that is not an attribute, give an empty text. Equal texts alone therefore do
// not prove equal values, and prepareForEditing compares the classes as well.
std::string storedValueText(const Ptv::Data::BaseObject* value)
{
    const auto* attribute = dynamic_cast<const Ptv::Data::AttributeBase*>(value);
    return attribute ? attribute->toString() : std::string();
}

/// The local identifier of an input bridging, which names its connector.
const Ptv::Data::Attribute<std::string>* bridgingLocalIdentifier(const Ptv::Data::BaseObject& child)
{
    // Hands out the attribute itself rather than its text, null for a child of another class;
    // renameChildConnectors receives this function to learn which attribute names a connector.
    const auto* bridging = dynamic_cast<const InputBridging*>(&child);
    return bridging ? &bridging->localIdentifier : nullptr;
}

} // namespace

// The two sequences get their steps up front, but these run no earlier than the first fill in the
// body. Without an implementation of the expected kind the controller stays without connectors and
// listeners.
MDLGraphNodeControllerMVXGraphInstance::MDLGraphNodeControllerMVXGraphInstance(
    const MDLNodeBox& node, Zel::ModuleDataControl::ModuleGraphController* graphController)
    : MDLGraphNodeController(node, graphController)
    , m_outputSequence(outputBridgingSteps())
    , m_inputSequence(inputBridgingSteps())
{
    MDLGraphNodeImplementationMVXInstance* instance = implementation();
    if (!instance)
        return;
    // Comes before the input bridgings are filled, so that the "$uvw" connectors lead the node's
    // inputs and the bridgings' connectors are appended behind them. The direct call covers the
    // parameters already there; the listener reports later changes.
    onParametersChanged();
    m_parametersListener.connect([this](const Ptv::Data::DataMessage&) { onParametersChanged(); });
    instance->parameters.addListener(m_parametersListener);
    m_pathListener.connect([this](const Ptv::Data::DataMessage&) { onPathChanged(); });
    instance->path.addListener(m_pathListener);
    // A message without an object makes the handler build the mirror from the whole list instead
    // of replaying changes. The listener is added after that, so the mirror it replays onto is
    // already filled.
    onInputBridgingsChanged(Ptv::Data::DataMessage());
    m_inputsListener.connect(this, &MDLGraphNodeControllerMVXGraphInstance::onInputBridgingsChanged);
    instance->inputBridgings.addListener(m_inputsListener);
    m_inputNamesListener.connect(this, &MDLGraphNodeControllerMVXGraphInstance::onInputBridgingRenamed);
    instance->inputBridgings.addListener(m_inputNamesListener);
    onOutputBridgingsChanged(Ptv::Data::DataMessage());
    m_outputsListener.connect(this, &MDLGraphNodeControllerMVXGraphInstance::onOutputBridgingsChanged);
    instance->outputBridgings.addListener(m_outputsListener);
    m_outputNamesListener.connect(this, &MDLGraphNodeControllerMVXGraphInstance::onOutputBridgingRenamed);
    instance->outputBridgings.addListener(m_outputNamesListener);
    // Runs last because it clears the labels of the output connectors and reads them again from
    // the named graph, for which the connectors of the output bridgings must exist.
    followNamedGraph();
}

// The arrival subscription and the label relays both lead back to this object, so they end before
// the mirrors are emptied. The input and output mirrors hold plain pointers: clearing them deletes
// no connector.
MDLGraphNodeControllerMVXGraphInstance::~MDLGraphNodeControllerMVXGraphInstance()
{
    Ptv::MVXDataControl::Behavior::ReferenceArrivals::compGraphs().unsubscribe(this);
    m_outputRelays.clear();
    m_outputConnectors.clear();
    m_inputConnectors.clear();
    m_uvwConnectors.clear();
    m_inputBridgings.clear();
    m_connectorOfInputBridging.clear();
}

MDLGraphNodeControllerMVXGraphInstance* MDLGraphNodeControllerMVXGraphInstance::create(
    const MDLNodeBox& node, Zel::ModuleDataControl::ModuleGraphController* graphController)
{
    // Tested before construction, since the constructor cannot refuse a node: it would leave a
    // controller that shows and hears nothing.
    if (!node || !node->implementation.childAs<MDLGraphNodeImplementationMVXInstance>())
        return nullptr;
    return new MDLGraphNodeControllerMVXGraphInstance(node, graphController);
}

// Looked up at each call instead of being kept, as the node may be gone or hold another kind of
// implementation by then. Callers have to handle null.
MDLGraphNodeImplementationMVXInstance* MDLGraphNodeControllerMVXGraphInstance::implementation() const
{
    const Zel::MDLData::Content::MDLGraphNode* node = getMDLNode();
    return node ? node->implementation.childAs<MDLGraphNodeImplementationMVXInstance>() : nullptr;
}

// ---- Sub-graph ---------------------------------------------------------------------

Ptv::MVXDataControl::CompGraphController* MDLGraphNodeControllerMVXGraphInstance::getSubGraphController() const
{
    // Goes through resolvedGraph, so a graph that is found but not attached to the root still
    // answers here; namedGraph is the stricter question. Null when the path leads to nothing or to
    // an item of another kind.
    Ptv::MVXData::Content::Graph* graph = resolvedGraph();
    return graph ? Ptv::MVXDataControl::CompGraphController::fromGraphBox(
                       Ptv::MVXDataControl::CompGraphController::GraphBox(graph))
                 : nullptr;
}

// Searches from the packages list found above this instance, so an instance without such a list
// among its parents resolves nothing. The result may be of any kind, a folder or a resource
// included; callers that need a graph go through resolvedGraph.
Ptv::Data::BaseObject* MDLGraphNodeControllerMVXGraphInstance::resolvedObject() const
{
    const MDLGraphNodeImplementationMVXInstance* instance = implementation();
    auto* root = instance ? Ptv::Data::findParent<Ptv::MVXData::Content::PackagesList>(instance) : nullptr;
    if (!root)
        return nullptr;
    return Ptv::MVXDataControl::UrlTools::getBoxesFromUrl(root, QString::fromStdString(instance->path.value())).get();
}

Ptv::MVXData::Content::Graph* MDLGraphNodeControllerMVXGraphInstance::resolvedGraph() const
{
    return dynamic_cast<Ptv::MVXData::Content::Graph*>(resolvedObject());
}

// Adds the condition that the graph is attached to the root, which the following and arrival logic
// relies on to tell a present graph from one that was taken out.
Ptv::MVXData::Content::Graph* MDLGraphNodeControllerMVXGraphInstance::namedGraph() const
{
    Ptv::MVXData::Content::Graph* graph = resolvedGraph();
    return graph && graph->isAttachedToRoot() ? graph : nullptr;
}

void MDLGraphNodeControllerMVXGraphInstance::onParametersChanged()
{
    // Each connector placed or dropped is announced: a slot may edit the
    // parameters again (counted anew here) or close the graph.
    const Ptv::Core::LifeGuard alive(this);
    // One connector is made or dropped per pass, and both counts are read afresh each time. With
    // two "$uvw" parameters and no connector, the first two passes add one each and the third
    // finds 2 equal to 2 and returns. If a slot destroyed this object, the guard ends the loop
    // without touching a member.
    while (alive) {
        const MDLGraphNodeImplementationMVXInstance* instance = implementation();
        // Stays 0 when the implementation is gone, so the passes then drop the connectors that are
        // left. A "$uvw" parameter without a value does not count.
        std::size_t wanted = 0;
        if (instance) {
            for (const Zel::MDLData::Content::Parameter* parameter : instance->parameters.items()) {
                if (parameter->value.child() && parameter->name.value() == "$uvw")
                    ++wanted;
            }
        }
        if (wanted == m_uvwConnectors.size())
            return;
        if (wanted > m_uvwConnectors.size()) {
            auto* uvw = new Ptv::MVXDataControl::InputConnectorController(this, "$uvw");
            uvw->setLabel(QCoreApplication::translate("QObject", "UVW"));
            // Taken before the new connector is filed, so it equals the number of "$uvw"
            // connectors already there and keeps them together at the front. With one present and
            // three inputs the new one goes to place 1; with no input yet, -1 appends it.
            const int place = int(m_uvwConnectors.size());
            // Filed before it is announced: a slot that changes the parameters enters this method
            // again and must find the connector counted, or it would make one too many.
            m_uvwConnectors.push_back(uvw);
            insertInputConnectorController(uvw, place < int(getInputConnectorControllers().size()) ? place : -1);
        } else {
            Ptv::MVXDataControl::InputConnectorController* uvw = m_uvwConnectors.back();
            // Taken off the list before the deletion, so that a nested call neither counts this
            // connector nor deletes it a second time.
            m_uvwConnectors.pop_back();
            deleteInputConnectorController(uvw);
        }
    }
}

void MDLGraphNodeControllerMVXGraphInstance::onPathChanged()
{
    // Following the new path may announce labels whose slots destroy this controller; the signal
    // is sent only if it survived.
    const Ptv::Core::LifeGuard alive(this);
    followNamedGraph();
    if (alive)
        Q_EMIT signalOutputsChanged();
}

void MDLGraphNodeControllerMVXGraphInstance::followNamedGraph()
{
    // The path names the first item of its name, whatever its kind: its
    // list is heard, that of a folder or a resource hiding the graphs of
    // the name too.
    Ptv::Data::BaseObject* named = resolvedObject();
    const MDLGraphNodeImplementationMVXInstance* held = implementation();
    // An item that is not attached to the root counts as none for the watch. The packages list and
    // the path are handed over in either case, as long as there is an implementation.
    m_namedWatch.follow(named && named->isAttachedToRoot() ? named : nullptr,
                        held ? Ptv::Data::findParent<Ptv::MVXData::Content::PackagesList>(held) : nullptr,
                        held ? QString::fromStdString(held->path.value()) : QString());
    Ptv::MVXData::Content::Graph* graph = namedGraph();
    // Remembered so that onNamedGraphChanged can tell whether the path still leads to the same
    // graph.
    m_followedGraph = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Graph>(graph);
    const MDLGraphNodeImplementationMVXInstance* instance = implementation();
    // Renewed at each call under the key of the present path, whether or not a graph was found, so
    // that the subscription keeps up with a changed path.
    Ptv::MVXDataControl::Behavior::ReferenceArrivals::compGraphs().subscribe(
        this, instance ? Ptv::MVXDataControl::Behavior::ReferenceArrivals::keyOfUrl(QString::fromStdString(instance->path.value()))
                       : QString());
    // The relays are filed by output pointer and belong to the graph followed so far. Without
    // this, label changes of a graph no longer named would still reach the connectors.
    m_outputRelays.clear();
    // Labelled as a new connector is: by the outputs of the graph followed
    // now only. A label's announcement may drop connectors or end this
    // node.
    const Ptv::Core::LifeGuard alive(this);
    // A copy, because a slot of a label's announcement may change the live list while the loop
    // runs.
    const QList<Ptv::MVXDataControl::OutputConnectorController*> labelled = getOutputConnectorControllers();
    for (qsizetype i = 0; i < labelled.size() && alive; ++i) {
        const auto& now = getOutputConnectorControllers();
        // Tells whether the connector is still on the node before it is dereferenced, as a slot
        // may have deleted it. The same index is tried first since that is the usual case; if
        // connector 0 was dropped meanwhile, the one copied at 1 now stands at 0 and the full
        // search finds it.
        const bool held = (i < now.size() && now.at(i) == labelled.at(i)) || now.contains(labelled.at(i));
        if (held && !labelled.at(i)->getLabel().isEmpty())
            labelled.at(i)->setLabel(QString());
    }
    if (!alive)
        return;
    // Resolved here and not before the loop above, since the slots run there may have changed the
    // path. Each output then gets its relay, and the connector bearing its identifier gets its
    // label.
    const Ptv::MVXDataControl::CompGraphController* subGraph = getSubGraphController();
    const int outputs = subGraph ? int(subGraph->getOutputControllers().size()) : 0;
    for (int i = 0; i < outputs; ++i)
        onSubGraphOutputAdded(i);
}

// The arriving object serves as a trigger and is checked just for being a graph; whether there is
// anything to follow is decided by resolving the path again. Nothing happens while this instance
// itself is detached.
void MDLGraphNodeControllerMVXGraphInstance::referenceArrived(Ptv::Data::BaseObject* object)
{
    const MDLGraphNodeImplementationMVXInstance* instance = implementation();
    if (!instance || !instance->isAttachedToRoot() || !dynamic_cast<Ptv::MVXData::Content::Graph*>(object) || !namedGraph())
        return;
    const Ptv::Core::LifeGuard alive(this);
    followNamedGraph();
    if (alive)
        Q_EMIT signalOutputsChanged();
}

void MDLGraphNodeControllerMVXGraphInstance::onNamedGraphChanged()
{
    // A graph gone with none of its name left is kept until an undo brings
    // it back; another item named now is followed (a folder or a resource
    // hides the graphs of the name).
    Ptv::Data::BaseObject* object = resolvedObject();
    // Three cases end here: nothing bears the name any more, the item found is detached, or the
    // watch already stands on that item. In the first two the graph followed so far is kept.
    if (!object || !object->isAttachedToRoot() || !m_namedWatch.namesAnother(object))
        return;
    // The graph is the one already followed, so moving the watch is enough; labels and relays stay
    // as they are and no change is announced.
    if (namedGraph() == m_followedGraph.get()) {
        m_namedWatch.follow(object);
        return;
    }
    const Ptv::Core::LifeGuard alive(this);
    followNamedGraph();
    if (alive)
        Q_EMIT signalOutputsChanged();
}

Ptv::MVXDataControl::EntryInputController*
MDLGraphNodeControllerMVXGraphInstance::getSubGraphInputController(const std::string& identifier) const
{
    // getBridgedIdentifier answers an unknown local name with an empty string, which ends here as
    // "no input" instead of being searched for in the graph.
    if (identifier.empty())
        return nullptr;
    const Ptv::MVXDataControl::CompGraphController* subGraph = getSubGraphController();
    const auto* inputs = subGraph ? subGraph->getInputsController() : nullptr;
    return inputs ? inputs->findEntryInputByIdentifier(identifier) : nullptr;
}

// Works in two steps, from connector name to graph input. For a bridging with the local identifier
// "tint_1" and the identifier "tint", asking for "tint_1" looks up "tint" in the graph. Null if
// either step finds nothing.
Ptv::MVXDataControl::EntryInputController*
MDLGraphNodeControllerMVXGraphInstance::getBridgedInputController(const std::string& localIdentifier) const
{
    return getSubGraphInputController(getBridgedIdentifier(localIdentifier));
}

// Leads from the graph's input identifier to the connector's name, the reverse of
// getBridgedIdentifier. The first match in list order wins, and an empty string means there is no
// such bridging.
std::string MDLGraphNodeControllerMVXGraphInstance::getLocalIdentifier(const std::string& identifier) const
{
    const MDLGraphNodeImplementationMVXInstance* instance = implementation();
    if (!instance)
        return {};
    for (const InputBridging* bridging : instance->inputBridgings.items()) {
        if (bridging->identifier.value() == identifier)
            return bridging->localIdentifier.value();
    }
    return {};
}

std::string MDLGraphNodeControllerMVXGraphInstance::getBridgedIdentifier(const std::string& localIdentifier) const
{
    const MDLGraphNodeImplementationMVXInstance* instance = implementation();
    if (!instance)
        return {};
    for (const InputBridging* bridging : instance->inputBridgings.items()) {
        if (bridging->localIdentifier.value() == localIdentifier)
            return bridging->identifier.value();
    }
    return {};
}

ConnectorTypeRecord MDLGraphNodeControllerMVXGraphInstance::getSubGraphOutputTypeRecord(int outputIndex) const
{
    const Ptv::MVXDataControl::CompGraphController* subGraph = getSubGraphController();
    if (!subGraph || outputIndex < 0 || std::size_t(outputIndex) >= subGraph->getOutputControllers().size())
        return ConnectorTypeRecord::none();
    const Ptv::MVXDataControl::OutputController* output = subGraph->getOutputController(outputIndex);
    if (!output)
        return ConnectorTypeRecord::none();
    // An output node bound to the output by uid has precedence, its node type being used; the
    // flags declared on the output serve when no such node exists.
    for (const Ptv::MVXDataControl::CompOutputNodeController* node : subGraph->getOutputNodeControllers()) {
        if (node && node->getOutputUid() == output->getUid())
            return node->getNodeType();
    }
    return ConnectorTypeRecord::fromFlags(std::int32_t(output->getTypeFlags()));
}

bool MDLGraphNodeControllerMVXGraphInstance::isNormalOutput(int outputIndex) const
{
    const Ptv::MVXDataControl::CompGraphController* subGraph = getSubGraphController();
    if (!subGraph || outputIndex < 0 || std::size_t(outputIndex) >= subGraph->getOutputControllers().size())
        return false;
    const Ptv::MVXDataControl::OutputController* output = subGraph->getOutputController(outputIndex);
    const Ptv::MVXDataControl::UsagesController* usages = output ? output->getUsagesController() : nullptr;
    if (!usages)
        return false;
    for (const Ptv::MVXDataControl::UsageController* usage : usages->getUsageControllers()) {
        // A match anywhere in the name, in any case of letters, is enough: "Normal" and
        // "baseNormalMap" both count. One such usage decides for the whole output.
        if (QString::fromStdString(usage->getName()).toLower().contains(QStringLiteral("normal")))
            return true;
    }
    return false;
}

// The answer is 3 when there is no such output, 1 when at least one usage has the "sRGB" color
// space for the given flag, and 2 otherwise, which includes an output without any usage.
int MDLGraphNodeControllerMVXGraphInstance::getOutputSRGBState(int outputIndex, int flag) const
{
    const Ptv::MVXDataControl::CompGraphController* subGraph = getSubGraphController();
    const Ptv::MVXDataControl::OutputController* output =
        subGraph && outputIndex >= 0 && std::size_t(outputIndex) < subGraph->getOutputControllers().size()
        ? subGraph->getOutputController(outputIndex)
        : nullptr;
    if (!output)
        return 3;
    if (const Ptv::MVXDataControl::UsagesController* usages = output->getUsagesController()) {
        for (const Ptv::MVXDataControl::UsageController* usage : usages->getUsageControllers()) {
            if (usage->getColorSpace(flag) == "sRGB")
                return 1;
        }
    }
    return 2;
}

// ---- Bridgings -------------------------------------------------------------------------

Ptv::Data::ChildChangeSequence::Steps MDLGraphNodeControllerMVXGraphInstance::inputBridgingSteps()
{
    // The two mirrors are kept parallel to the bridging list, entry by entry, because each step
    // addresses them by list position.
    Ptv::Data::ChildChangeSequence::Steps steps;
    steps.insert = [this](std::size_t at, std::size_t, Ptv::Data::BaseObject* child) {
        const auto* bridging = dynamic_cast<const InputBridging*>(child);
        // A child that is not an input bridging still takes a place in both mirrors, as null;
        // leaving it out would shift the positions of all later steps.
        auto* connector =
            bridging ? new Ptv::MVXDataControl::InputConnectorController(this, bridging->localIdentifier.value())
                     : nullptr;
        // One entry per bridging, before the connector is announced.
        m_inputConnectors.insert(m_inputConnectors.begin() + std::ptrdiff_t(at), connector);
        m_inputBridgings.insert(m_inputBridgings.begin() + std::ptrdiff_t(at), bridging);
        if (!connector)
            return;
        // Filed before the announcement, so that a rename caused by one of its slots already finds
        // the connector.
        m_connectorOfInputBridging[bridging] = connector;
        // Appended on the node whatever its list position, so the node's order can differ from the
        // mirror's. A later move places it by its neighbours instead of by index.
        insertInputConnectorController(connector, -1);
    };
    steps.remove = [this](std::size_t at) {
        Ptv::MVXDataControl::InputConnectorController* connector = m_inputConnectors[at];
        const Ptv::Data::BaseObject* bridging = m_inputBridgings[at];
        // Both mirrors let go of the entry before the connector is deleted, so code run by that
        // announcement sees no pointer to it.
        m_inputConnectors.erase(m_inputConnectors.begin() + std::ptrdiff_t(at));
        m_inputBridgings.erase(m_inputBridgings.begin() + std::ptrdiff_t(at));
        if (!connector)
            return;
        // The same bridging may by now be filed with another connector; the entry is erased only
        // if it still stands for the one being removed.
        if (const auto filed = m_connectorOfInputBridging.find(bridging);
            filed != m_connectorOfInputBridging.end() && filed->second == connector)
            m_connectorOfInputBridging.erase(filed);
        deleteInputConnectorController(connector);
    };
    steps.move = [this](std::size_t from, std::size_t to) {
        Ptv::MVXDataControl::InputConnectorController* connector = m_inputConnectors[from];
        const Ptv::Data::BaseObject* bridging = m_inputBridgings[from];
        // The target position counts with the entry already taken out: moving 0 to 2 in A, B, C
        // leaves B, C and then gives B, C, A.
        m_inputConnectors.erase(m_inputConnectors.begin() + std::ptrdiff_t(from));
        m_inputConnectors.insert(m_inputConnectors.begin() + std::ptrdiff_t(to), connector);
        m_inputBridgings.erase(m_inputBridgings.begin() + std::ptrdiff_t(from));
        m_inputBridgings.insert(m_inputBridgings.begin() + std::ptrdiff_t(to), bridging);
        // Asked once the mirror has its new order, as the neighbours at the target position decide
        // the place on the node.
        const int place = connector ? neighbourPlace(getInputConnectorControllers(), m_inputConnectors, to) : -1;
        if (place >= 0)
            moveInputConnectorController(connector, place);
    };
    return steps;
}

Ptv::Data::ChildChangeSequence::Steps MDLGraphNodeControllerMVXGraphInstance::outputBridgingSteps()
{
    Ptv::Data::ChildChangeSequence::Steps steps;
    steps.insert = [this](std::size_t at, std::size_t, Ptv::Data::BaseObject* child) {
        const auto* bridging = dynamic_cast<const Ptv::MVXData::Content::OutputBridging*>(child);
        MDLGraphNodeImplementationMVXInstance* instance = implementation();
        if (!bridging || !instance) {
            // The null entry keeps the mirror's positions equal to the list's; the remove and move
            // steps skip the connector work for it.
            m_outputConnectors.insert(m_outputConnectors.begin() + std::ptrdiff_t(at), nullptr);
            return;
        }
        auto* connector = new Ptv::MVXDataControl::OutputConnectorController(this, bridging->uid.value());
        // Set before the connector goes on the node, since labels are assigned by looking
        // connectors up by identifier.
        connector->setIdentifier(bridging->identifier.value());
        // Placed among the connectors of the bridgings the replay has
        // reached: the list's final order may hold changes not replayed yet.
        m_outputConnectors.insert(m_outputConnectors.begin() + std::ptrdiff_t(at), connector);
        const int next = insertionPlace(getOutputConnectorControllers(), m_outputConnectors, at);
        // The "at the end" answer of -1 is turned into a real index, because the place is used
        // again after the insertion, as an output index.
        const int place = next >= 0 ? next : int(getOutputConnectorControllers().size());
        // A slot of the announcement may close the graph.
        const Ptv::Core::LifeGuard alive(this);
        insertOutputConnectorController(connector, place);
        if (alive)
            onSubGraphOutputAdded(place);
    };
    steps.remove = [this](std::size_t at) {
        Ptv::MVXDataControl::OutputConnectorController* connector = m_outputConnectors[at];
        m_outputConnectors.erase(m_outputConnectors.begin() + std::ptrdiff_t(at));
        if (!connector)
            return;
        deleteOutputConnectorController(connector);
    };
    steps.move = [this](std::size_t from, std::size_t to) {
        Ptv::MVXDataControl::OutputConnectorController* connector = m_outputConnectors[from];
        m_outputConnectors.erase(m_outputConnectors.begin() + std::ptrdiff_t(from));
        m_outputConnectors.insert(m_outputConnectors.begin() + std::ptrdiff_t(to), connector);
        const int place = connector ? neighbourPlace(getOutputConnectorControllers(), m_outputConnectors, to) : -1;
        if (place >= 0)
            moveOutputConnectorController(connector, place);
    };
    return steps;
}

void MDLGraphNodeControllerMVXGraphInstance::onInputBridgingsChanged(const Ptv::Data::DataMessage& message)
{
    MDLGraphNodeImplementationMVXInstance* instance = implementation();
    if (!instance)
        return;
    // A message with an object carries the changes to replay; the empty one sent by the
    // constructor asks for a complete fill.
    if (message.object)
        m_inputSequence.replay(instance->inputBridgings, message.changes);
    else
        m_inputSequence.fill(instance->inputBridgings);
}

void MDLGraphNodeControllerMVXGraphInstance::onOutputBridgingsChanged(const Ptv::Data::DataMessage& message)
{
    MDLGraphNodeImplementationMVXInstance* instance = implementation();
    if (!instance)
        return;
    const auto outcome = message.object ? m_outputSequence.replay(instance->outputBridgings, message.changes)
                                        : m_outputSequence.fill(instance->outputBridgings);
    // A change that waits for the running replay is announced with it.
    if (outcome == Ptv::Data::ChildChangeSequence::Replayed)
        Q_EMIT signalOutputsChanged();
}

void MDLGraphNodeControllerMVXGraphInstance::onInputBridgingRenamed(const Ptv::Data::DataMessage& message)
{
    // The map from bridging to connector finds the connectors to rename, so this does not depend
    // on mirror positions. One announcement covers all renames of the message.
    const MDLGraphNodeImplementationMVXInstance* instance = implementation();
    if (instance && renameChildConnectors(message, instance->inputBridgings, m_connectorOfInputBridging,
                                          bridgingLocalIdentifier))
        announceInputTypeChanged();
}

void MDLGraphNodeControllerMVXGraphInstance::onOutputBridgingRenamed(const Ptv::Data::DataMessage& message)
{
    MDLGraphNodeImplementationMVXInstance* instance = implementation();
    if (!instance)
        return;
    // Each bridging whose own attribute changed names its connector anew.
    bool renamed = false;
    for (const Ptv::Data::ModificationItem* item : message.items) {
        // The changed object is the attribute, so its parent is the bridging. Requiring that
        // parent to sit directly in this node's output list leaves out changes from anywhere else.
        const auto* bridging = item && item->object
            ? dynamic_cast<const Ptv::MVXData::Content::OutputBridging*>(item->object->parent())
            : nullptr;
        if (!bridging || bridging->parent() != &instance->outputBridgings)
            continue;
        // Found by uid, which the connector was created with, because its identifier is still the
        // old one at this point.
        Ptv::MVXDataControl::OutputConnectorController* connector =
            getOutputConnectorControllerByUid(bridging->uid.value());
        // Changes of other attributes pass without effect, as does a second item for the same
        // bridging: the first has already brought the identifier in line.
        if (connector && connector->getIdentifier() != bridging->identifier.value()) {
            connector->setIdentifier(bridging->identifier.value());
            renamed = true;
        }
    }
    if (renamed)
        Q_EMIT signalOutputsChanged();
}

// ---- Sub-graph outputs ---------------------------------------------------------------

void MDLGraphNodeControllerMVXGraphInstance::onSubGraphOutputAdded(int outputIndex)
{
    // An index beyond the graph's outputs does nothing, which is also the case while the path
    // leads to no graph.
    const Ptv::MVXDataControl::CompGraphController* subGraph = getSubGraphController();
    if (!subGraph || outputIndex < 0 || std::size_t(outputIndex) >= subGraph->getOutputControllers().size())
        return;
    Ptv::MVXDataControl::OutputController* output = subGraph->getOutputController(outputIndex);
    if (!output)
        return;
    // One set of relays per output: a second call replaces the first.
    std::vector<boost::signals2::scoped_connection>& relays = m_outputRelays[output];
    relays.clear();
    // The relay captures this object and the plain output pointer. Being a scoped connection, it
    // is cut when its entry is cleared, as followNamedGraph and the destructor do.
    relays.emplace_back(output->labelChanged.connect([this, output](const QString&) { onSubGraphOutputChanged(output); }));
    // The connectors' identifiers are their bridgings', which the
    // synchronisation renames with the outputs (`onOutputBridgingRenamed`).
    updateOutputConnectorLabel(output);
}

void MDLGraphNodeControllerMVXGraphInstance::onSubGraphOutputChanged(const Ptv::MVXDataControl::OutputController* output)
{
    updateOutputConnectorLabel(output);
    Q_EMIT signalOutputsChanged();
}

void MDLGraphNodeControllerMVXGraphInstance::updateOutputConnectorLabel(const Ptv::MVXDataControl::OutputController* output)
{
    if (!output)
        return;
    // Output and connector are matched by identifier, not by position. An output whose identifier
    // no connector bears changes no label.
    const int index = getOutputConnectorIndex(output->getIdentifier().toStdString());
    if (index >= 0)
        getOutputConnectorControllers()[index]->setLabel(output->getLabel());
}

// ---- Node-controller questions --------------------------------------------------------

QString MDLGraphNodeControllerMVXGraphInstance::getIdentifier() const
{
    const Ptv::MVXDataControl::CompGraphController* subGraph = getSubGraphController();
    return subGraph ? subGraph->getIdentifier() : QStringLiteral("MVX instance");
}

QString MDLGraphNodeControllerMVXGraphInstance::getLabel() const
{
    const Ptv::MVXDataControl::CompGraphController* subGraph = getSubGraphController();
    return subGraph ? subGraph->getLabel() : QString();
}

QString MDLGraphNodeControllerMVXGraphInstance::getDescription() const
{
    const Ptv::MVXDataControl::CompGraphController* subGraph = getSubGraphController();
    return subGraph ? subGraph->getDescription() : QString();
}

// Three outcomes are possible: the graph's input answers through the bridging, else the connector
// of that name, as for "$uvw" or while no graph is found; with neither, both strings keep what the
// caller put in them. An empty label is replaced by the identifier.
void MDLGraphNodeControllerMVXGraphInstance::getInputLabelAndDescription(const std::string& identifier,
                                                                         QString& label, QString& description) const
{
    if (const Ptv::MVXDataControl::EntryInputController* input = getBridgedInputController(identifier)) {
        label = input->getLabel().isEmpty() ? input->getIdentifier() : input->getLabel();
        description = input->getDescription();
        return;
    }
    if (const Ptv::MVXDataControl::InputConnectorController* connector = getInputConnectorController(identifier)) {
        label = connector->getLabel().isEmpty() ? QString::fromStdString(connector->getIdentifier())
                                                : connector->getLabel();
        description = connector->getDescription();
    }
}

Ptv::IRay::Type::SPtr MDLGraphNodeControllerMVXGraphInstance::findRendererType(const char* name) const
{
    Ptv::IRay::Context* context = currentIRayContext();
    // The locked pointer keeps the type manager alive during the lookup. A missing context, an
    // expired manager and an unknown name all end in a null type.
    const auto types = context ? context->getTypeMgr().lock() : nullptr;
    return types ? types->getType(Ptv::IRay::toMDLDatabaseName(name)) : nullptr;
}

MDLGraphNodeController::OutputTypeRecord MDLGraphNodeControllerMVXGraphInstance::getOutputMDLType(int outputIndex) const
{
    if (!isIRayManagerRegistered())
        return {};
    // Usage goes before the declared type: a color output with a usage named "normal" is reported
    // as a vector of three floats and not as a color.
    if (outputIndex >= 0 && isNormalOutput(outputIndex))
        return {Ptv::IRay::MDLTypeVector::createFloat(3), nullptr};
    const ConnectorTypeRecord record = getSubGraphOutputTypeRecord(outputIndex);
    if (record.kind != ConnectorTypeRecord::None) {
        if (Ptv::IRay::Type::SPtr type = typeOfFlag(record.typeFlags))
            return {type, nullptr};
    }
    // Stands in when the graph or the output is missing as well as when its flags match no single
    // MDL type. The type itself may be null if the renderer does not know the name.
    return {findRendererType("mdl::base::texture_return"), nullptr};
}

bool MDLGraphNodeControllerMVXGraphInstance::isParameterTypeCompatible(int parameterIndex,
                                                                       const Ptv::IRay::Type::SPtr& type) const
{
    const auto& inputs = getInputConnectorControllers();
    if (!type || parameterIndex < 0 || parameterIndex >= inputs.size())
        return false;
    const Ptv::IRay::Type::SPtr input = getInputMDLType(inputs[parameterIndex]->getIdentifier());
    // Compared by name, since types made by separate create calls need not be the same object.
    return input && input->getName() == type->getName();
}

Ptv::IRay::Type::SPtr MDLGraphNodeControllerMVXGraphInstance::getInputMDLType(const std::string& identifier) const
{
    // Each input bridged to the graph takes a uniform texture reference, whatever the graph
    // input's own type is. No renderer is needed for this, unlike for "$uvw" below.
    if (getBridgedInputController(identifier))
        return Ptv::IRay::MDLTypeTextureReference::create(0, Ptv::IRay::Type::Uniform);
    if (identifier == "$uvw" && getInputConnectorController(identifier) && isIRayManagerRegistered())
        return findRendererType("mdl::base::texture_coordinate_info");
    return nullptr;
}

void MDLGraphNodeControllerMVXGraphInstance::prepareForEditing()
{
    const Ptv::MVXDataControl::CompGraphController* subGraph = getSubGraphController();
    const auto* inputs = subGraph ? subGraph->getInputsController() : nullptr;
    MDLGraphNodeImplementationMVXInstance* instance = implementation();
    if (!inputs || !instance)
        return;
    // The parameters whose value differs from the input's default, found
    // first: nothing is recorded when none does.
    std::vector<std::pair<Ptv::Data::DataPointerBox<Zel::MDLData::Content::Parameter>,
                          Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>>>
        writes;
    // Values the user has set, no longer marked as default, are left alone. The parameter's name
    // is the identifier of the graph's input, used without going through the bridgings.
    for (Zel::MDLData::Content::Parameter* parameter : instance->mvxParameters.items()) {
        if (!parameter->isDefaultValue.value())
            continue;
        const Ptv::MVXDataControl::TweakInputController* input = inputs->findInputByIdentifier(parameter->name.value());
        const Ptv::MVXData::Content::ParamInput* data = input ? input->getInput().get() : nullptr;
        Ptv::Data::BaseObject* constant = data ? data->defaultValue.child() : nullptr;
        // Made just for the comparison and freed after each round; it has the form the parameter's
        // value would take. An input without a default, or with one that cannot be copied, is
        // skipped.
        std::unique_ptr<Ptv::Data::BaseObject> copy(copyParameterValue(constant));
        const Ptv::Data::BaseObject* current = parameter->value.child();
        if (!copy)
            continue;
        // Class and text must both agree, as an integer and a float can be written alike. A
        // parameter without a value counts as different and is written.
        const bool same = current && typeid(*current) == typeid(*copy) && storedValueText(current) == storedValueText(copy.get());
        if (!same)
            writes.emplace_back(Ptv::Data::DataPointerBox<Zel::MDLData::Content::Parameter>(parameter),
                                Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(constant));
    }
    // Leaves before an edit is opened, so that nothing is recorded for a node already in step.
    if (writes.empty())
        return;
    Ptv::MVXDataControl::GraphEdits::run(
        [writes](Ptv::Data::ModificationContext& context) {
            for (const auto& [parameter, constant] : writes) {
                // The boxes are tested again because the parameter or the constant may have gone
                // since they were collected; such a pair is skipped and the others are still
                // written.
                if (parameter && constant)
                    setParameterFromConstant(*parameter.get(), *constant.get(), context);
            }
            return true;
        },
        mvxInstanceText("Synchronize MVX Graph instance input's default values"));
}

} // namespace Zel::MDLDataControl
