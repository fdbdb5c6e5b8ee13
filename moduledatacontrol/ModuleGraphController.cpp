/*
 * Keeps node controllers in step with the node list of a module graph and carries out edits of
 * that graph. List changes arrive through a listener and are replayed into a mirror of the list,
 * from which controllers are inserted into or removed from the base class. Edits run the other
 * way: they change the data inside GraphEdits, and the controllers follow from the notifications
 * instead of being made by the edit. Slots called on the way may change the list again or delete
 * this controller, which is why the replaying code takes a LifeGuard and orders its steps with
 * care.
 */
#include "moduledatacontrol/ModuleGraphController.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

#include <QScopeGuard>

#include "core/LifeGuard.h"
#include "core/Log.h"
#include "data/ChildChangeSequence.h"
#include "data/DataMessage.h"
#include "data/ModificationContext.h"
#include "mdldata/MDLAnnotationNames.h"
#include "mdldata/content/MDLGraph.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLInstance.h"
#include "mdldata/content/MDLOperandValue.h"
#include "module/GraphDefinition.h"
#include "module/Plugin.h"
#include "module/QualifiedName.h"
#include "module/ModuleMgr.h"
#include "module/PluginDesc.h"
#include "module/PropertyDesc.h"
#include "core/CommandGroupBlock.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "module/Type.h"
#include "module/ValueDataT.h"
#include "moduledatacontrol/ControllerCache.h"
#include "moduledatacontrol/ModuleGraphPluginDesc.h"
#include "moduledatacontrol/MVXPluginDesc.h"
#include "moduledatacontrol/ModuleAnnotationController.h"
#include "moduledatacontrol/ModuleAnnotationListController.h"
#include "moduledatacontrol/ModuleIdentifiers.h"
#include "moduledatacontrol/ModuleParameterController.h"
#include "moduledatacontrol/ValueOperand.h"
#include "moduledatacontrol/ModuleNodeController.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/UidGenerator.h"
#include "mvxdatacontrol/data/DataTools.h"
#include "mvxdatacontrol/data/StorableText.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/data/Dictionary.h"
#include "mvxdatacontrol/graph/AttributesController.h"
#include "mvxdatacontrol/graph/Connections.h"
#include "mvxdatacontrol/graph/NodeRemoval.h"

namespace Zel::ModuleDataControl {

using Ptv::Data::BaseObject;
using Ptv::Data::ModificationContext;
using Zel::MDLData::Content::MDLGraph;
using Zel::MDLData::Content::MDLGraphNode;
using Zel::MDLData::Content::MDLGraphNodeList;
using Zel::MDLData::Content::MDLInput;
using Zel::MDLData::Content::MDLOutput;

namespace {

// removeNode hands this test to the reconnection helper to tell nodes of this family from others.
bool isModuleGraphNode(const Ptv::MVXData::Content::Node& node)
{
    return dynamic_cast<const MDLGraphNode*>(&node) != nullptr;
}

/// Erases the first IO of the list whose node uid is the uid.
template <typename List>
void eraseModuleGraphIO(List& list, std::uint32_t uid, ModificationContext& context)
{
    for (auto* io : list.items()) {
        if (io->nodeUid.value() == uid) {
            list.eraseObject(context, io);
            // The walk ends with the erasure, so it never continues over a list that has just
            // changed.
            return;
        }
    }
}

} // namespace

// ---- Nodes manager -----------------------------------------------------------

ModuleNodeController* ModuleGraphController::NodesManager::createNodeController(MDLGraphNode* node)
{
    // Needs the `graphController` back pointer, which the constructor of the graph controller sets
    // before the first sync.
    return ModuleNodeController::create(ModuleNodeController::MDLNodeBox(node), graphController);
}

void ModuleGraphController::NodesManager::onNodeRemoved(ModuleNodeController* controller,
                                                        ModificationContext& context)
{
    // Called by dropNodeController only when a command removes the node. The IO is erased in that
    // command's context, so undo brings it back together with the node.
    MDLGraph* graph = graphController ? graphController->getGraph() : nullptr;
    if (!graph || !controller)
        return;
    const std::uint32_t uid = controller->getNodeUid();
    eraseModuleGraphIO(graph->outputs, uid, context);
    eraseModuleGraphIO(graph->inputs, uid, context);
}

// Does nothing by default. setInitialized calls it with the controllers that exist,
// clearAddedNodeControllers with those added since.
void ModuleGraphController::NodesManager::onNodeControllersAdded(
    const QList<Ptv::MVXDataControl::NodeController*>&)
{
}

// ---- Construction ------------------------------------------------------------

ModuleGraphController::ModuleGraphController(const GraphBox& graph,
                                             std::shared_ptr<const Ptv::Module::GraphDefinition> graphDefinition,
                                             std::unique_ptr<NodesManager> nodesManager)
    : m_graph(graph)
    , m_nodeSequence(nodeSteps())
    , m_nodesManager(nodesManager ? std::move(nodesManager) : std::make_unique<NodesManager>())
    , m_graphDefinition(graphDefinition)
{
    // The graph may already be gone. The parts that read or watch its data are then left out, and
    // the controller works as one of an empty graph.
    MDLGraph* data = m_graph.get();
    if (data) {
        m_tree = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Tree>(&data->tree);
        m_attributes = std::make_unique<Ptv::MVXDataControl::AttributesController>(
            Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Attributes>(&data->attributes));
        // Label and description are the graph's "display_name" and
        // "description" annotations; their controllers tell of changes.
        m_annotations = ModuleAnnotationListController::create(
            ModuleAnnotationListController::AnnotationListBox(&data->annotations));
        // The current texts are remembered before the signals are connected, so that the first
        // change is compared with what the graph held at construction.
        m_lastDisplayName = getDisplayName();
        m_lastDescription = getDescription();
        if (const auto displayName = m_annotations->getDisplayNameAnnotation())
            connect(displayName.get(), &ModuleAnnotationController::signalValueChanged, this,
                    &ModuleGraphController::onDisplayNameChanged);
        if (const auto description = m_annotations->getDescriptionAnnotation())
            connect(description.get(), &ModuleAnnotationController::signalValueChanged, this,
                    &ModuleGraphController::onDescriptionChanged);
        m_nodesBridge.connect(this, &ModuleGraphController::onNodesChanged);
        // Listening starts before the first fill, so a change of the list made while controllers
        // are being inserted is reported too.
        data->nodes.addListener(m_nodesBridge);
    }
    // Must come before the first sync, because the nodes manager passes this pointer on to each
    // node controller it creates.
    m_nodesManager->graphController = this;
    // Without a change list the sequence fills the mirror from the nodes as they stand. There is
    // no context, since no modification led to this call.
    syncNodeControllers(nullptr, nullptr);
    if (data) {
        m_identifierBridge.connect([this](const Ptv::Data::DataMessage&) { identifierChanged(); });
        data->identifier.addListener(m_identifierBridge);
    }
    // Controllers made by the fill are not additions. The qualified call empties the base class's
    // list without passing them to the nodes manager; setInitialized reports them later.
    GraphController::clearAddedNodeControllers();
    connect(&m_inputsListener, &ModuleGraphIOListener::graphIOAdded, this,
            [](const ModuleGraphIOListener::GraphIO& graphIO, std::size_t) {
                // Range checking needs the node's description, so an input whose node has no
                // controller or no description yet is passed over.
                if (graphIO.nodeController && graphIO.nodeController->getPluginDesc())
                    graphIO.nodeController->updateRangeChecking();
            });
    // Attached only after the connection above is made and the node controllers exist, so that
    // inputs reported while attaching reach the slot and can be matched with their nodes.
    m_inputsListener.attachToInputs(this);
    m_outputsListener.attachToOutputs(this);
}

ModuleGraphController::~ModuleGraphController()
{
    m_graphDefinition.reset();
    m_attributes.reset();
    // Ends a subscription that makeNodeController may have left open; otherwise an arrival could
    // call referenceArrived on a deleted controller.
    Ptv::MVXDataControl::Behavior::ReferenceArrivals::mdlGraphs().unsubscribe(this);
    m_nodesManager.reset();
    // The mirror holds borrowed pointers, so clearing it deletes no node controller.
    m_mirror.clear();
}

ModuleGraphController* ModuleGraphController::findController(const ObjectBox& graph)
{
    // The cast also gives null for a cached controller of another family. Unlike getController,
    // this lookup leaves the initialized flag alone.
    return dynamic_cast<ModuleGraphController*>(getCachedController(graph));
}

ModuleGraphController* ModuleGraphController::getController(const ObjectBox& graph)
{
    ModuleGraphController* controller = findController(graph);
    // From the first such lookup on, newly added node controllers are reported to the nodes
    // manager. Those already present are not reported here; only setInitialized does that.
    if (controller)
        controller->m_initialized = true;
    return controller;
}

void ModuleGraphController::setInitialized()
{
    // The flag is set before the call, so nodes that the nodes manager adds while handling it are
    // reported as additions as well.
    m_initialized = true;
    m_nodesManager->onNodeControllersAdded(getNodeControllers());
}

// ---- Node list mirror --------------------------------------------------------

Ptv::Data::ChildChangeSequence::Steps ModuleGraphController::nodeSteps()
{
    // The mirror has one entry per node at the node's own list position, null where a node has no
    // controller. The steps therefore use the positions of the sequence directly as indexes.
    Ptv::Data::ChildChangeSequence::Steps steps;
    steps.insert = [this](std::size_t at, std::size_t, BaseObject* child) {
        ModuleNodeController* controller = makeNodeController(dynamic_cast<MDLGraphNode*>(child));
        // The entry is inserted even when it is null; without it each later position would be off
        // by one.
        m_mirror.insert(m_mirror.begin() + std::ptrdiff_t(at), controller);
        // Last: a slot may remove the node again or close this controller.
        if (controller)
            insertNodeController(controller, -1);
    };
    // The step is given only a position. The context of the running sync is read from
    // `m_syncContext`, which tells a command from undo and redo.
    steps.remove = [this](std::size_t at) { dropNodeController(at, m_syncContext); };
    // `to` is the position after the entry was taken out. Moving 0 to 2 in [a, b, c] first leaves
    // [b, c], then inserts at 2 and gives [b, c, a].
    steps.move = [this](std::size_t from, std::size_t to) {
        ModuleNodeController* controller = m_mirror[from];
        m_mirror.erase(m_mirror.begin() + std::ptrdiff_t(from));
        m_mirror.insert(m_mirror.begin() + std::ptrdiff_t(to), controller);
    };
    return steps;
}

bool ModuleGraphController::syncNodeControllers(ModificationContext* context,
                                                const Ptv::Data::ChildChangeList* changes)
{
    MDLGraph* data = m_graph.get();
    if (!data)
        return true;
    const Ptv::Core::LifeGuard alive(this);
    // Syncs can nest when a slot changes the list during a replay. Each level restores the context
    // of the level around it, unless the controller was deleted meanwhile and the member no longer
    // exists.
    ModificationContext* previous = std::exchange(m_syncContext, context);
    const auto restore = qScopeGuard([this, &alive, previous] {
        if (alive)
            m_syncContext = previous;
    });
    // A change list is replayed step by step, so moved nodes keep their controllers; without one
    // the whole list is read.
    const auto outcome = changes ? m_nodeSequence.replay(data->nodes, *changes) : m_nodeSequence.fill(data->nodes);
    // False tells the caller that this controller may be gone and that no member may be touched
    // any more.
    if (outcome == Ptv::Data::ChildChangeSequence::Ended)
        return false;
    // The replay that brought the controllers in step watches the new
    // nodes' connections, once the nodes that a slot removed again are out.
    if (outcome == Ptv::Data::ChildChangeSequence::Waiting)
        return true;
    return watchCreatedConnections(context);
}

ModuleNodeController* ModuleGraphController::makeNodeController(MDLGraphNode* node)
{
    ModuleNodeController* controller = node ? m_nodesManager->createNodeController(node) : nullptr;
    if (!controller) {
        // A node of a graph out of the tree gets its controller once an
        // undo brings the graph back.
        MDLGraph* data = m_graph.get();
        if (node && data && !data->isAttachedToRoot())
            Ptv::MVXDataControl::Behavior::ReferenceArrivals::mdlGraphs().subscribe(
                this, Ptv::MVXDataControl::Behavior::ReferenceArrivals::keyOfDetached(data));
        return nullptr;
    }
    // Both IO listeners know the controller before the caller inserts it into the base class, so
    // slots of that insertion already find it there.
    m_inputsListener.adoptNodeController(controller);
    m_outputsListener.adoptNodeController(controller);
    // The connections are registered later, in watchCreatedConnections. A box is kept instead of a
    // pointer because a slot may delete the node before then.
    m_created.emplace_back(node);
    return controller;
}

void ModuleGraphController::referenceArrived(BaseObject*)
{
    MDLGraph* data = m_graph.get();
    // An arrival that does not bring this graph back into the tree leaves the subscription in
    // place for a later one.
    if (!data || !data->isAttachedToRoot())
        return;
    Ptv::MVXDataControl::Behavior::ReferenceArrivals::mdlGraphs().unsubscribe(this);
    // The entries follow the node list; a slot of an insertion may change
    // it again, which the sequence replays into the entries meanwhile.
    const Ptv::Core::LifeGuard alive(this);
    // Both sizes are read again in each round, because inserting a controller may let a slot
    // shorten or extend the two lists.
    for (std::size_t at = 0; at < m_mirror.size() && at < data->nodes.size(); ++at) {
        if (m_mirror[at])
            continue;
        ModuleNodeController* controller = makeNodeController(data->nodes.itemAt(at));
        if (!controller)
            continue;
        // The entry is filled before the insertion is announced, so a replay started by a slot
        // finds the controller at its position and can move or drop it.
        m_mirror[at] = controller;
        insertNodeController(controller, -1);
        if (!alive)
            return;
    }
    // No data message brings a context on this path, so the current one is asked for. The added
    // controllers are reported only if this controller survived the walk.
    if (watchCreatedConnections(Ptv::Data::ModificationContext::current()))
        clearAddedNodeControllers();
}

bool ModuleGraphController::watchCreatedConnections(ModificationContext* context)
{
    MDLGraph* data = m_graph.get();
    if (!data)
        return true;
    const Ptv::Core::LifeGuard alive(this);
    std::vector<Ptv::Data::DataPointerBox<MDLGraphNode>> created;
    // The swap empties the member first. Nodes created by slots during the loop gather in a new
    // list, and no node is handled twice.
    created.swap(m_created);
    for (const auto& box : created) {
        MDLGraphNode* node = box.get();
        // A node may have been deleted or taken out of the list since its controller was made; its
        // connections must then not be registered.
        if (!node || node->parent() != &data->nodes)
            continue;
        addConnections(context, node->connections, node->uid.value());
        if (!alive)
            return false;
    }
    return true;
}

void ModuleGraphController::dropNodeController(std::size_t position, ModificationContext* context)
{
    if (position >= m_mirror.size())
        return;
    ModuleNodeController* controller = m_mirror[position];
    // The entry leaves the mirror before any call out. A nested replay would otherwise work with
    // positions that no longer match the node list.
    m_mirror.erase(m_mirror.begin() + std::ptrdiff_t(position));
    if (!controller)
        return;
    // Each call out may close this controller, which then deletes the node
    // controller with the others.
    const Ptv::Core::LifeGuard alive(this);
    if (controller->isNodeOfInterest()) {
        // The flag is cleared before the signal, so a slot that asks getNodesOfInterest no longer
        // gets the leaving controller.
        controller->setIsNodeOfInterest(false);
        Q_EMIT nodesOfInterestChanged();
        if (!alive)
            return;
    }
    // Only a removal made by a command takes the node's graph IO with it;
    // undo and redo restore the IO list themselves.
    if (ModificationContext* command = ModificationContext::ofCommand(context)) {
        m_nodesManager->onNodeRemoved(controller, *command);
        if (!alive)
            return;
    }
    // The IO records must not keep a controller that is about to go.
    m_inputsListener.forgetNodeController(controller);
    m_outputsListener.forgetNodeController(controller);
    // Comes last because the controller must not be used after it. The position is the one the
    // node had in the list before its removal.
    removeNodeController(controller, int(position));
}

void ModuleGraphController::onNodesChanged(const Ptv::Data::DataMessage& message)
{
    // After false not even the list of added controllers may be touched, since this object may
    // have been deleted.
    if (syncNodeControllers(message.context, &message.changes))
        clearAddedNodeControllers();
}

void ModuleGraphController::clearAddedNodeControllers()
{
    // Copied because the next call empties the base class's list. The list is empty again before
    // the nodes manager runs, so nodes it adds are not mixed with the ones being reported.
    const QList<Ptv::MVXDataControl::NodeController*> added = getAddedNodeControllers();
    GraphController::clearAddedNodeControllers();
    // Before initialization the additions are forgotten without a report; setInitialized later
    // hands over the complete set instead.
    if (m_initialized && !added.isEmpty())
        m_nodesManager->onNodeControllersAdded(added);
}

// ---- Graph -------------------------------------------------------------------

QString ModuleGraphController::getIdentifier() const
{
    const MDLGraph* data = m_graph.get();
    return data ? QString::fromStdString(data->identifier.value()) : QString();
}

void ModuleGraphController::setIdentifier(const QString& identifier)
{
    MDLGraph* data = m_graph.get();
    if (!data)
        return;
    const QString made = Ptv::MVXDataControl::DataTools::getValidIdentifier(ObjectBox(data), identifier);
    // Made valid, an identifier keeps what is not ASCII: one that a package
    // cannot store (U+FFFF, say) is refused.
    if (!Ptv::MVXDataControl::isStorableText(made))
        return;
    const std::string valid = made.toStdString();
    // The edit captures a box and a text, not this controller. It looks the graph up when it runs
    // and returns false, with nothing changed, if the graph is gone.
    const GraphBox graph = m_graph;
    Ptv::MVXDataControl::GraphEdits::run(
        [graph, valid](ModificationContext& context) {
            MDLGraph* target = graph.get();
            if (!target)
                return false;
            target->identifier.setValue(context, valid);
            return true;
        },
        tr("Set Graph Identifier"));
}

QString ModuleGraphController::getDisplayName() const
{
    // The annotation controllers can outlive the graph's data, so the graph itself is tested as
    // well.
    return m_graph && m_annotations ? m_annotations->getDisplayName() : QString();
}

QString ModuleGraphController::getDescription() const
{
    return m_graph && m_annotations ? m_annotations->getDescription() : QString();
}

QString ModuleGraphController::getLabel() const
{
    return getDisplayName();
}

void ModuleGraphController::setLabel(const QString& label)
{
    // A text the package cannot store is refused before any step is opened.
    if (!m_graph || !m_annotations || label == getDisplayName()
        || !Ptv::MVXDataControl::isStorableText(label))
        return;
    // Gathers what follows into one undo step, including the making of the annotation if setting
    // the value requires it.
    Ptv::Core::CommandGroupBlock group(tr("Set Graph Label"));
    if (const auto displayName = m_annotations->getDisplayNameAnnotation())
        displayName->setValue(Ptv::Module::Value::DataT<std::string>::create(label.toStdString()));
    group.end();
}

void ModuleGraphController::setDescription(const std::string& description)
{
    if (!m_graph || !m_annotations || !isStorableText(description))
        return;
    Ptv::Core::CommandGroupBlock group(tr("Set Graph Description"));
    // An equal text still reaches the annotation, unlike in setLabel. onDescriptionChanged
    // compares the texts before it tells listeners.
    if (const auto annotation = m_annotations->getDescriptionAnnotation())
        annotation->setValue(Ptv::Module::Value::DataT<std::string>::create(description));
    group.end();
}

void ModuleGraphController::onDisplayNameChanged()
{
    const QString displayName = getDisplayName();
    // The annotation signal does not prove that the shown text differs, so an unchanged text ends
    // here and is not announced as a new label.
    if (displayName == m_lastDisplayName)
        return;
    // Stored before the announcement, so a slot that sets the label again is compared with this
    // text and not with the one before it.
    m_lastDisplayName = displayName;
    labelChanged();
}

void ModuleGraphController::onDescriptionChanged()
{
    const QString description = getDescription();
    if (description == m_lastDescription)
        return;
    m_lastDescription = description;
    descriptionChanged();
}

Ptv::MVXDataControl::AttributesController* ModuleGraphController::getAttributesController() const
{
    return m_attributes.get();
}

// ---- Nodes -------------------------------------------------------------------

ModuleNodeController* ModuleGraphController::addNode(BaseObject* implementation, Initializer initializer,
                                                     const QString& undoText)
{
    if (!implementation)
        return nullptr;
    // The implementation belongs to the new node once it is made; until then
    // (and when the edit never runs) to this holder.
    auto pending = std::make_shared<std::unique_ptr<BaseObject>>(implementation);
    // Stays 0 unless the edit inserts the node. It is shared with the edit so that the result can
    // be read after the run.
    auto uid = std::make_shared<std::uint32_t>(0);
    const GraphBox graph = m_graph;
    // A slot of the edit's announcements may close this controller.
    const Ptv::Core::LifeGuard alive(this);
    Ptv::MVXDataControl::GraphEdits::run(
        [graph, pending, uid, initializer = std::move(initializer)](ModificationContext& context) {
            MDLGraph* target = graph.get();
            // An empty holder means the implementation is missing or already given to a node. It
            // can belong to only one, so the edit stops.
            if (!target || !*pending)
                return false;
            // Connections, graph outputs and the controller lookup refer to a node by its uid, so
            // the uid must not be taken by another node of this graph.
            auto* dictionary = Ptv::MVXData::Dictionary<MDLGraphNodeList>::getOrCreate(target->nodes);
            const std::uint32_t drawn = Ptv::MVXData::UidGenerator::draw(
                [dictionary](std::uint32_t candidate) { return dictionary->isTaken(candidate); });
            auto* node = new MDLGraphNode();
            // The node is filled without history while it is still outside the graph. Only the
            // insertion is recorded, and undoing it takes the finished node out as a whole.
            node->uid.setValueNoHistory(drawn);
            node->implementation.setNoHistory(pending->release());
            // The node must be complete at this point, because the insertion notifies the
            // listeners that make its controller from it.
            target->nodes.pushBack(context, node);
            *uid = drawn;
            // Runs inside the same edit, so whatever it adds for the node is undone together with
            // it.
            if (initializer)
                initializer(context, node);
            return true;
        },
        undoText.isEmpty() ? tr("Add Module Node") : undoText);
    if (*uid == 0 || !alive)
        return nullptr;
    // The edit returns no controller: the node list's notification has made it, and it is fetched
    // here by uid. The result is null when the node got none.
    return dynamic_cast<ModuleNodeController*>(GraphController::findNodeController(*uid));
}

// Covers the texts that addNode copies from a description. A text stored there in addition needs a
// test here too.
bool ModuleGraphController::isStorableDesc(const Ptv::Module::PluginDesc& desc)
{
    // The node stores the description's identifier and the names of its
    // inputs and outputs: one that a package cannot store would fail every
    // later save until the node is found and removed.
    const auto refuse = [&desc](const QString& what, const std::string& name) {
        Ptv::Core::Log::warning(QString::fromStdString(Zel::MDLData::MDLAnnotationNames::logCategoryMDLData()),
                                tr("The %1 \"%2\" of \"%3\" cannot be stored: no node made")
                                    .arg(what, QString::fromStdString(name),
                                         QString::fromStdString(desc.getIdentifier())));
        // Returning false lets each test warn and refuse in one statement.
        return false;
    };
    if (!isStorableText(desc.getIdentifier()))
        return refuse(tr("identifier"), desc.getIdentifier());
    // Hidden inputs are tested too, because addNode stores an operand for each input.
    for (const auto& input : desc.getInputs().getOrdered()) {
        if (!isStorableText(input->getName()))
            return refuse(tr("input name"), input->getName());
    }
    for (const auto& output : desc.getOutputs().getOrdered()) {
        // Invisible outputs are passed over: addNode makes no bridging for them, so their names
        // are never stored.
        if (output->getMetadata().isVisible() && !isStorableText(output->getName()))
            return refuse(tr("output name"), output->getName());
    }
    for (const auto& input : desc.getInputs().getOrdered()) {
        // A default whose text cannot be stored as it is would read back as
        // another value (or fail every save).
        const Ptv::Module::Value& value = input->getDefaultValue();
        // An empty default is accepted, since addNode stores it as an empty text without asking
        // for a conversion.
        if (!value.isEmpty() && !storedValueText(value)) {
            Ptv::Core::Log::warning(QString::fromStdString(Zel::MDLData::MDLAnnotationNames::logCategoryMDLData()),
                                    tr("The default value of input \"%1\" of \"%2\" cannot be stored: no node made")
                                        .arg(QString::fromStdString(input->getName()),
                                             QString::fromStdString(desc.getIdentifier())));
            return false;
        }
    }
    return true;
}

ModuleNodeController* ModuleGraphController::addNode(const std::shared_ptr<Ptv::Module::PluginDesc>& desc)
{
    if (!desc || !isStorableDesc(*desc))
        return nullptr;
    // Held by a unique pointer while it is being filled, so an early return frees the unfinished
    // implementation.
    auto implementation = std::make_unique<Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance>();
    implementation->mdlPath.setValueNoHistory(desc->getIdentifier());
    for (const auto& input : desc->getInputs().getOrdered()) {
        const Ptv::Module::Value& value = input->getDefaultValue();
        // An empty optional means the value has no storable text. An input without a default value
        // is a different case and gets an empty text, which is stored.
        const std::optional<std::string> text =
            value.isEmpty() ? std::optional<std::string>(std::string()) : storedValueText(value);
        if (!text)
            return nullptr;
        auto* operand = new Zel::MDLData::Content::MDLOperandValue();
        operand->name.setValueNoHistory(input->getName());
        operand->type.setValueNoHistory(value.getType().toString());
        operand->value.setValueNoHistory(*text);
        bool pinHidden = false;
        input->getMetadata().get("gui::pin_hidden", &pinHidden);
        // A connection is accepted only if the input has accepted types and its pin is not hidden.
        // With one accepted type and a hidden pin the result is false.
        operand->metaData.acceptConnection.setValueNoHistory(!input->getAcceptedTypes().isEmpty() && !pinHidden);
        // The text has just been taken from the description, so each operand starts out marked as
        // a default.
        operand->metaData.isDefaultValue.setValueNoHistory(true);
        implementation->operands.pushBackNoHistory(operand);
    }
    auto& bridgings = implementation->outputBridgings;
    // The implementation is new, so its bridgings need to differ only from each other. This set of
    // the uids drawn so far is enough for that.
    std::unordered_set<std::uint32_t> bridgingUids;
    for (const auto& output : desc->getOutputs().getOrdered()) {
        if (!output->getMetadata().isVisible())
            continue;
        auto* bridging = new Ptv::MVXData::Content::OutputBridging();
        const std::uint32_t uid = Ptv::MVXData::UidGenerator::draw(
            [&bridgingUids](std::uint32_t candidate) { return bridgingUids.count(candidate) != 0; });
        bridgingUids.insert(uid);
        bridging->uid.setValueNoHistory(uid);
        bridging->identifier.setValueNoHistory(output->getName());
        bridgings.pushBackNoHistory(bridging);
    }
    Initializer initializer;
    // With this class's own canBeGraphOutput, which answers no, the initializer stays empty and no
    // graph output is added.
    if (canBeGraphOutput(desc)) {
        const std::string name = getDefaultGraphIOName(desc, 1);
        initializer = [this, name](ModificationContext& context, MDLGraphNode* node) {
            MDLGraph* target = m_graph.get();
            // This may return an output that is already in the list. Such an output has a parent,
            // and the test below keeps it from being inserted twice.
            MDLOutput* output = getOrCreateGraphOutput(node, name);
            if (target && output && !output->parent())
                target->outputs.pushBack(context, output);
        };
    }
    // From release() on, the holder in the other addNode owns the implementation and frees it if
    // the edit never takes it.
    return addNode(implementation.release(), std::move(initializer));
}

ModuleNodeController* ModuleGraphController::addNodeByIdentifier(const std::string& identifier)
{
    // An unknown identifier gives a null description, which addNode answers with null.
    return addNode(getPluginDesc(identifier));
}

ModuleNodeController* ModuleGraphController::addGraphReferenceNode(const ObjectBox& graph)
{
    if (!graph)
        return nullptr;
    const std::string url = Ptv::MVXDataControl::UrlTools::getObjectUrl(graph.get()).toStdString();
    return addNode(getPluginDesc(Ptv::Module::removeTrailingScope(url)));
}

ModuleNodeController* ModuleGraphController::addPluginNode(const Ptv::Module::Plugin& plugin, const QPointF& position)
{
    const std::shared_ptr<Ptv::Module::PluginDesc> desc = plugin.getPluginDesc();
    // A description whose texts a package cannot store is refused before
    // the group opens: repeated, the refusal would stand in the history as
    // empty steps.
    if (desc && !isStorableDesc(*desc))
        return nullptr;
    // Puts the node, its position and its input values into one undo step.
    Ptv::Core::CommandGroupBlock group(tr("Add node"));
    ModuleNodeController* controller = addNode(desc);
    // For a null description addNode returns null, so `desc` is dereferenced below only when there
    // is one.
    if (controller) {
        controller->setPosition(position);
        const std::vector<Ptv::Module::Value> values = plugin.getInputValues();
        std::size_t index = 0;
        for (const auto& input : desc->getInputs().getOrdered()) {
            // Values belong to inputs by position. With fewer values than inputs, the remaining
            // inputs keep their defaults.
            if (index >= values.size())
                break;
            // The index advances before the test for an empty value, so an empty one still uses up
            // its input: the values [1, empty, 3] set the first and third inputs.
            const Ptv::Module::Value& value = values[index++];
            if (value.isEmpty())
                continue;
            if (const auto parameter = controller->getParameterController(input->getName()))
                parameter->setValue(value, false);
        }
    }
    group.end();
    return controller;
}

Ptv::MVXDataControl::NodeController* ModuleGraphController::findNodeController(const ObjectBox& node) const
{
    const BaseObject* object = node.get();
    if (!object)
        return nullptr;
    // Controllers are filed by their node's uid; nodes sharing a uid are
    // told apart by the node itself.
    if (const auto* data = dynamic_cast<const MDLGraphNode*>(object)) {
        Ptv::MVXDataControl::NodeController* controller = GraphController::findNodeController(data->uid.value());
        // The uid lookup may have found a different node with the same uid, so the data object
        // itself is compared.
        if (controller && controller->getNodeData() == object)
            return controller;
    }
    // The slow path, a walk over the controllers, is taken only when the uid lookup gave no match
    // or the object is not a module graph node.
    for (Ptv::MVXDataControl::NodeController* controller : getNodeControllers()) {
        if (controller && controller->getNodeData() == object)
            return controller;
    }
    return nullptr;
}

void ModuleGraphController::removeNode(Ptv::MVXDataControl::NodeController* nodeController, bool reconnect)
{
    auto* controller = dynamic_cast<ModuleNodeController*>(nodeController);
    MDLGraphNode* node = controller ? controller->getMDLNode() : nullptr;
    // A node outside the tree has nothing to be removed from, so no edit is opened for it.
    if (!node || !node->isAttachedToRoot())
        return;
    const GraphBox graph = m_graph;
    const Ptv::Data::DataPointerBox<MDLGraphNode> removed(node);
    Ptv::MVXDataControl::GraphEdits::run(
        [this, graph, removed, reconnect](ModificationContext& context) {
            MDLGraph* target = graph.get();
            MDLGraphNode* gone = removed.get();
            // Tested again inside the edit, through boxes, because the graph or node may have
            // changed between the call and the run.
            if (!target || !gone || !gone->isAttachedToRoot())
                return false;
            // Must come first: it works from the node's existing connections, which the loop below
            // takes away.
            if (reconnect)
                Ptv::MVXDataControl::reconnectAroundControlledNodes(context, *this, {ObjectBox(gone)},
                                                                   &isModuleGraphNode);
            const std::uint32_t uid = gone->uid.value();
            // The walk includes the node being removed, so a connection from the node to itself
            // goes as well.
            for (MDLGraphNode* other : target->nodes.items()) {
                for (Ptv::MVXData::Content::Connection* connection : Ptv::MVXDataControl::collectNodeConnections(*other)) {
                    if (connection->connRef.value() == uid)
                        Ptv::MVXDataControl::removeConnection(context, *connection);
                }
            }
            for (auto* object : target->guiObjects.items()) {
                if (!object->dependency.isDefined())
                    continue;
                // A dependency names its node after a single question mark: "x?17" belongs to node
                // 17. Texts with no question mark or with two, such as "x" or "x?17?y", do not
                // split into two parts and are ignored.
                const QStringList parts = QString::fromStdString(object->dependency.value()).split(QLatin1Char('?'));
                bool ok = false;
                // `ok` is needed because a failed parse also gives 0 and would match a node of uid
                // 0. It is read after the conversion has set it.
                if (parts.size() == 2 && parts[1].toUInt(&ok) == uid && ok) {
                    target->guiObjects.eraseObject(context, object);
                    // At most one GUI object goes with the node, and the walk does not continue
                    // over the changed list.
                    break;
                }
            }
            // Comes after the steps that need the node in the graph. Its graph inputs and outputs
            // are not handled here: the list change reaches dropNodeController, which erases them
            // within the command.
            target->nodes.eraseObject(context, gone);
            return true;
        },
        tr("Remove Node"));
}

std::shared_ptr<ModuleGraphController::NodeGenerator>
ModuleGraphController::getNodeGenerator(ModuleNodeController*, int, ModuleNodeController*, const std::string&)
{
    // There is no generator in this class, so callers must be ready for null.
    return nullptr;
}

bool ModuleGraphController::canBeGraphInput(const std::shared_ptr<Ptv::Module::PluginDesc>&) const
{
    return false;
}

bool ModuleGraphController::canBeGraphOutput(const std::shared_ptr<Ptv::Module::PluginDesc>&) const
{
    return false;
}

std::string ModuleGraphController::typeToString(const Ptv::Module::Type& type) const
{
    return type.toString();
}

std::shared_ptr<Ptv::Module::PluginDesc> ModuleGraphController::getPluginDesc(const std::string& identifier) const
{
    // Graph URLs name compositing or module graph descriptions, made by
    // their own description classes.
    if (identifier.starts_with("pkg://")) {
        // The compositing description is tried first; the module graph description is made only
        // for URLs it declines.
        if (auto compositing = MVXPluginDesc::create(identifier))
            return compositing;
        return ModuleGraphPluginDesc::create(identifier);
    }
    // The definition is held weakly. Once it is gone, plain identifiers resolve to null, while
    // graph URLs, handled above, still get their descriptions.
    const auto definition = m_graphDefinition.lock();
    if (!definition || !definition->getModuleMgr())
        return nullptr;
    return definition->getModuleMgr()->getPluginDesc(identifier);
}

ModuleNodeController* ModuleGraphController::addGraphInstanceNode(const ObjectBox&)
{
    return nullptr;
}

bool ModuleGraphController::setAsRootNode(ModuleNodeController*)
{
    supportsRootNode();
    return false;
}

// ---- Root node -----------------------------------------------------------------

Ptv::MVXDataControl::NodeController* ModuleGraphController::getRootNodeController() const
{
    const MDLGraph* data = m_graph.get();
    if (!supportsRootNode() || !data || data->outputs.empty())
        return nullptr;
    // The root is the node of the first output. The result is null when no controller has that
    // uid.
    return GraphController::findNodeController(data->outputs.itemAt(0)->nodeUid.value());
}

void ModuleGraphController::setRootNode(ModuleNodeController* node)
{
    // Setting the present root again makes no undo step, and neither does passing null when there
    // is no root.
    if (!supportsRootNode() || getRootNodeController() == node)
        return;
    const GraphBox graph = m_graph;
    const bool hasNode = node != nullptr;
    // Only the uid goes into the edit, so the edit does not depend on the node controller staying
    // alive.
    const std::uint32_t uid = node ? node->getNodeUid() : 0;
    Ptv::MVXDataControl::GraphEdits::run(
        [graph, hasNode, uid](ModificationContext& context) {
            MDLGraph* target = graph.get();
            if (!target)
                return false;
            // All outputs are cleared, not just the first, so the graph ends with exactly one
            // output, or with none for a null node.
            target->outputs.clear(context);
            if (hasNode) {
                auto* output = new MDLOutput();
                output->nodeUid.setValueNoHistory(uid);
                target->outputs.pushBack(context, output);
            }
            return true;
        },
        QStringLiteral("Debug: Setting root node"));
}

// ---- Graph inputs and outputs ------------------------------------------------

std::string ModuleGraphController::getGraphIOName(const ModuleNodeController* node, int kind) const
{
    if (!node)
        return {};
    // Kind 0 looks at the node's outputs and takes the name of what they feed. Other kinds go
    // straight to the default name; addNode passes kind 1 for graph outputs.
    if (kind == 0) {
        for (const Ptv::MVXDataControl::OutputConnectorController* output : node->getOutputConnectorControllers()) {
            const auto& links = output->getConnectedNodes();
            if (links.isEmpty())
                continue;
            const std::string& name = links.front()->getIdentifier();
            if (!name.empty())
                return name;
            // The first output that has links decides. If its connected identifier is empty,
            // further outputs are not tried and the default name is used.
            break;
        }
    }
    return getDefaultGraphIOName(node->getPluginDesc(), kind);
}

std::string ModuleGraphController::getDefaultGraphIOName(const std::shared_ptr<Ptv::Module::PluginDesc>& desc,
                                                         int kind) const
{
    if (!desc)
        return {};
    std::string name;
    // Kind 0 takes the type of the first output, kind 1 that of the first input. With kind 1 and a
    // first input of type "float" the name is "float"; without inputs it falls back to the display
    // name.
    if (kind == 0 && !desc->getOutputs().empty())
        name = typeToString(desc->getOutputs().getOrdered().front()->getType());
    else if (kind == 1 && !desc->getInputs().empty())
        name = typeToString(desc->getInputs().getOrdered().front()->getType());
    return name.empty() ? desc->getMetadata().getDisplayName() : name;
}

const ModuleGraphIOListener::GraphIO* ModuleGraphController::getGraphInputEntry(const ModuleNodeController* node) const
{
    // Null for a null node and for one that no graph input refers to.
    return node ? m_inputsListener.findGraphIOByNodeUid(node->getNodeUid()) : nullptr;
}

const ModuleGraphIOListener::GraphIO* ModuleGraphController::getGraphOutputEntry(const ModuleNodeController* node) const
{
    return node ? m_outputsListener.findGraphIOByNodeUid(node->getNodeUid()) : nullptr;
}

MDLOutput* ModuleGraphController::getOrCreateGraphOutput(MDLGraphNode* node, const std::string& name) const
{
    const MDLGraph* data = m_graph.get();
    if (!data || !data->isAttachedToRoot() || !node)
        return nullptr;
    const std::uint32_t uid = node->uid.value();
    std::unordered_set<std::string> identifiers;
    identifiers.reserve(data->outputs.size());
    for (MDLOutput* output : data->outputs.items()) {
        // One node has at most one output made here: an existing one is returned as it is and the
        // given name is ignored.
        if (output->nodeUid.value() == uid)
            return output;
        identifiers.insert(output->identifier.value());
    }
    // Reached only when no output belongs to the node, so the set then holds the identifiers of
    // all existing outputs.
    auto taken = [&identifiers](const std::string& identifier) { return identifiers.count(identifier) != 0; };
    const std::string identifier =
        makeUniqueIdentifier(QString::fromStdString(name), QStringLiteral("output"), taken).toStdString();
    // The new output is returned without a parent and is not inserted, since this method leaves
    // the graph unchanged. The caller must insert it into the outputs or delete it.
    auto* output = new MDLOutput();
    output->nodeUid.setValueNoHistory(uid);
    output->identifier.setValueNoHistory(identifier);
    return output;
}

// ---- Nodes of interest -------------------------------------------------------

QList<ModuleNodeController*> ModuleGraphController::getNodesOfInterest() const
{
    QList<ModuleNodeController*> result;
    for (Ptv::MVXDataControl::NodeController* controller : getNodeControllers()) {
        auto* node = dynamic_cast<ModuleNodeController*>(controller);
        // The flag on each node controller is the only record of interest, so the result follows
        // the order of the base class's controllers.
        if (node && node->isNodeOfInterest())
            result.append(node);
    }
    return result;
}

void ModuleGraphController::setNodesOfInterest(const QList<ModuleNodeController*>& nodes)
{
    bool changed = false;
    std::unordered_set<std::uint32_t> wantedUids;
    for (const ModuleNodeController* wanted : nodes) {
        if (wanted)
            wantedUids.insert(wanted->getNodeUid());
    }
    // getNodesOfInterest returns a list of its own, so clearing flags does not disturb this walk.
    for (ModuleNodeController* current : getNodesOfInterest()) {
        if (wantedUids.count(current->getNodeUid()) == 0) {
            current->setIsNodeOfInterest(false);
            changed = true;
        }
    }
    for (ModuleNodeController* wanted : nodes) {
        // Nodes already flagged are left alone, so the same selection set twice sends no second
        // signal. Going from nodes 1 and 2 to nodes 2 and 3 clears 1, sets 3 and sends one signal.
        if (wanted && !wanted->isNodeOfInterest()) {
            wanted->setIsNodeOfInterest(true);
            changed = true;
        }
    }
    if (changed)
        Q_EMIT nodesOfInterestChanged();
}

void ModuleGraphController::toggleNodesOfInterest(const QList<ModuleNodeController*>& nodes)
{
    bool any = false;
    for (ModuleNodeController* node : nodes) {
        if (!node)
            continue;
        // A node listed twice is flipped twice and ends as it began. The signal is sent once for
        // the whole call.
        node->setIsNodeOfInterest(!node->isNodeOfInterest());
        any = true;
    }
    if (any)
        Q_EMIT nodesOfInterestChanged();
}

void ModuleGraphController::removeNodeOfInterest(ModuleNodeController* node)
{
    // A node that is not flagged changes nothing, so no signal is sent.
    if (!node || !node->isNodeOfInterest())
        return;
    node->setIsNodeOfInterest(false);
    Q_EMIT nodesOfInterestChanged();
}

// ---- New graphs ----------------------------------------------------------------

ModuleGraphController* ModuleGraphController::sCreate(const ObjectBox& parent, const QString& identifier,
                                                      BaseObject* implementation)
{
    // The implementation is owned from the first line on and is freed if no graph is made.
    auto pending = std::make_shared<std::unique_ptr<BaseObject>>(implementation);
    auto made = std::make_shared<GraphBox>();
    const std::string requested = identifier.toStdString();
    Ptv::MVXDataControl::GraphEdits::run(
        [parent, pending, made, requested](ModificationContext& context) {
            BaseObject* container = parent.get();
            Ptv::MVXData::Content::Content* content = nullptr;
            if (auto* package = dynamic_cast<Ptv::MVXData::Content::Package*>(container))
                content = &package->content;
            else if (auto* group = dynamic_cast<Ptv::MVXData::Content::Group*>(container))
                content = &group->content;
            // Only packages and groups have content to hold a graph; for another or a missing
            // parent nothing is made.
            if (!content)
                return false;
            // Owned here until the insertion, so the refusal below frees the graph together with
            // its implementation.
            auto graph = std::make_unique<MDLGraph>();
            graph->identifier.setValueNoHistory(requested);
            // A null implementation is allowed and gives a graph without a kind.
            if (*pending)
                graph->implementation.setNoHistory(pending->release());
            graph->uid.setValueNoHistory(Ptv::MVXDataControl::DataTools::generatePackageUid(container));
            const std::string unique =
                Ptv::MVXDataControl::DataTools::getUniqueIdentifier(parent, QString::fromStdString(requested))
                    .toStdString();
            // Made unique, an identifier keeps what is not ASCII: no graph is
            // made under one that a package cannot store (U+FFFF, say).
            if (!isStorableText(unique))
                return false;
            graph->identifier.setValueNoHistory(unique);
            // Ownership passes to the content with the insertion. The plain pointer is kept to
            // fill the box that carries the result out of the edit.
            MDLGraph* inserted = graph.release();
            content->insert(context, content->size(), inserted);
            *made = GraphBox(inserted);
            return bool(*made);
        },
        tr("New Module Graph"));
    if (!*made)
        return nullptr;
    // The controller is looked up, not made here, so it may be null. The lookup also marks it as
    // initialized, and nodes added later are reported to its nodes manager.
    return getController(ObjectBox(made->get()));
}

} // namespace Zel::ModuleDataControl
