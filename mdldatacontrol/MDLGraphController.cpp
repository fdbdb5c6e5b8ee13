/*
 * Builds and owns the controller of an MDL graph, keeps its annotations and lookup caches, and
 * turns requests for nodes into undoable steps. Control enters through `getController`, which
 * hangs a holder on the graph, builds the controller into it and then initialises it. The
 * node-adding methods for atomic, definition, resource and instance nodes narrow down to
 * `addNode`; while it runs, a counter tells the nodes manager to make the new nodes ready for
 * editing. Calls that reach slots may delete nodes or the controller itself, so those loops work
 * on guarded pointers and test them again after each call.
 */
#include "mdldatacontrol/MDLGraphController.h"
#include "moduledatacontrol/InstancedGraphBuilds.h"
#include "moduledatacontrol/ModuleReferencedGraphConnection.h"

#include <memory>
#include <unordered_set>

#include <QCoreApplication>
#include <QPointer>

#include "core/ComponentsTable.h"
#include "core/FirstFailure.h"
#include "core/LifeGuard.h"
#include "data/AttachedListener.h"
#include "data/ListenerDeaf.h"
#include "data/ModificationContext.h"
#include "iray/materials/FunctionDefinitionMgr.h"
#include "iray/types/MDLNames.h"
#include "iray/types/MDLString.h"
#include "iray/materials/MaterialDefinitionMgr.h"
#include "iray/runtime/Context.h"
#include "mdldata/MDLAnnotationNames.h"
#include "mdldata/content/MDLGraphImplementation.h"
#include "mdldata/content/MDLGraphNodeImplementationConstant.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLGraphInstance.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLInstance.h"
#include "mdldata/content/MDLGraphNodeImplementationMVXInstance.h"
#include "mdldatacontrol/MDLControllerFunctions.h"
#include "module/GraphDefinition.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mdldatacontrol/IRayContextAccess.h"
#include "mdldatacontrol/MDLAnnotationController.h"
#include "mdldatacontrol/MDLAnnotationListController.h"
#include "mdldatacontrol/MDLExposedConstantNames.h"
#include "mdldatacontrol/MDLGraphNodeControllerConstant.h"
#include "mdldatacontrol/MDLGraphNodeDescription.h"
#include "mdldatacontrol/MDLGraphNodeGeneratorProvider.h"
#include "mdldatacontrol/MDLNodeImplementations.h"
#include "mdldatacontrol/MDLNodesFromParameters.h"
#include "mdldatacontrol/MDLOperandConversions.h"
#include "mdldatacontrol/MDLParameterController.h"
#include "mdldatacontrol/MDLParametersController.h"
#include "core/CommandGroupBlock.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"

namespace Zel::MDLDataControl {

using Zel::MDLData::Content::MDLGraph;
using Zel::MDLData::Content::MDLGraphNode;

namespace {

QString graphControllerText(const char* text)
{
    return QCoreApplication::translate("Zel::MDLDataControl::MDLGraphController", text);
}

/// The texts of the node-adding steps.
QString nodeAddingText(const char* text)
{
    // The context is the bare class name here and the qualified one in `graphControllerText`. It
    // is part of the translation key, so a text moved from one helper to the other is looked up as
    // a different entry.
    return QCoreApplication::translate("MDLGraphController", text);
}

/// Whether a command (not an undo or redo) is running its edit.
bool isCommandRunning()
{
    return Ptv::Data::ModificationContext::ofCommand(Ptv::Data::ModificationContext::current()) != nullptr;
}

/// Owns the controller of the graph it is registered on; the controller
/// dies with the graph. The controller is tracked: whoever else deletes it
/// first leaves the holder empty.
class MDLGraphControllerHolder : public Ptv::Data::ListenerDeaf
{
public:
    // The tracked pointer reads null once the controller is gone, and deleting null does nothing,
    // so a controller deleted elsewhere is not deleted twice.
    ~MDLGraphControllerHolder() override { delete controller.data(); }

    QPointer<MDLGraphController> controller;
};

} // namespace

// ---- Nodes manager -----------------------------------------------------------

MDLGraphController::MDLNodesManager::MDLNodesManager()
    : m_exposedNames(std::make_shared<MDLExposedConstantNames>())
{
}

MDLGraphController::MDLNodesManager::~MDLNodesManager() = default;

// Makes the index of constant names stale before the new controller exists, whatever the node's
// kind, then gives constants the name table of this manager.
Zel::ModuleDataControl::ModuleNodeController* MDLGraphController::MDLNodesManager::createNodeController(MDLGraphNode* node)
{
    if (auto* graph = dynamic_cast<MDLGraphController*>(graphController))
        graph->invalidateConstantIndex();
    MDLGraphNodeController* controller =
        MDLGraphNodeController::createNodeController(MDLGraphNodeController::MDLNodeBox(node), graphController);
    // Constants made by one manager get the same table, so a name exposed by one is found when
    // another asks for a free name.
    if (auto* constant = dynamic_cast<MDLGraphNodeControllerConstant*>(controller))
        constant->attachExposedNames(m_exposedNames);
    return controller;
}

// Handles the nodes in list order, each one told of the initialised graph first and prepared
// second. Preparing edits data, so it is limited to a running command that adds a node; loading a
// graph, undo and redo skip it.
void MDLGraphController::MDLNodesManager::onNodeControllersAdded(
    const QList<Ptv::MVXDataControl::NodeController*>& controllers)
{
    const auto* graph = dynamic_cast<const MDLGraphController*>(graphController);
    // Nodes the graph controller adds are made ready for editing inside the
    // adding step; undo and redo restore what that step recorded.
    const bool prepare = graph && graph->isAddingNode() && isCommandRunning();
    // Each node calls out: a slot may remove nodes, or close the graph's
    // controller and this manager with it.
    Ptv::MVXDataControl::GraphController* owner = graphController;
    // The guard watches the graph controller and not the manager, because the manager goes away
    // together with it. After a slot has run, no member may be touched until the guard has been
    // asked.
    const Ptv::Core::LifeGuard alive(owner);
    // The order of the tests matters: `owner` is a plain pointer and may be called only once
    // `alive` has confirmed it, and the node pointer must be non-null before it is looked up.
    const auto held = [owner, &alive](const QPointer<Ptv::MVXDataControl::NodeController>& controller) {
        return alive && controller && owner->holdsNodeController(controller.data());
    };
    // A slot's exception stops no later node: it leaves at the end.
    Ptv::Core::FirstFailure failure;
    for (const auto& controller : Ptv::MVXDataControl::GraphController::guarded(controllers)) {
        if (!alive)
            break;
        auto* node = dynamic_cast<MDLGraphNodeController*>(controller.data());
        if (!node || !held(controller))
            continue;
        failure.run([&] { node->onGraphControllerInitialized(); });
        // Asked a second time because the call just above may have removed this very node, or
        // closed the graph.
        if (prepare && held(controller))
            failure.run([&] { node->prepareForEditing(); });
    }
    failure.rethrow();
}

// ---- Construction ------------------------------------------------------------

MDLGraphController::MDLGraphController(const GraphBox& graph)
    : ModuleGraphController(graph, nullptr, std::make_unique<MDLNodesManager>())
{
    // A dead graph gives null here, and the annotation list is then made over an empty box instead
    // of a member of a null graph.
    MDLGraph* data = graph.get();
    m_annotations = MDLAnnotationListController::create(
        MDLAnnotationListController::ListBox(data ? &data->annotations : nullptr));
    m_listConnection = QObject::connect(m_annotations.get(), &MDLAnnotationListController::signalListChanged, this,
                                        [this] { followDisplayNameAnnotation(); });
    // The connection reports later changes only, so the annotation that is already there has to be
    // picked up once by hand.
    followDisplayNameAnnotation();
}

MDLGraphController::~MDLGraphController()
{
    // Both connections are cut before the annotations are released; otherwise a signal sent while
    // they go would run a lambda on a controller that is half destroyed.
    QObject::disconnect(m_displayNameConnection);
    QObject::disconnect(m_listConnection);
    m_annotations.reset();
}

void MDLGraphController::followDisplayNameAnnotation()
{
    // Cutting the former connection first keeps at most one alive. Without it each list change
    // would add another, and one edit of the display name would report several graph changes.
    QObject::disconnect(m_displayNameConnection);
    if (const auto displayName = m_annotations ? m_annotations->getDisplayNameAnnotation() : nullptr)
        m_displayNameConnection = QObject::connect(displayName.get(), &MDLAnnotationController::parametersModified,
                                                   this, [this] { graphChanged(); });
}

// Works in a fixed order: instanced graphs get their controllers, the holder is attached, the
// controller is built into it, its nodes are initialised, and waiting instances are told last.
// Calls may come back in here at several of these points, and the answer is null while the graph
// is waiting or its controller is still under construction.
MDLGraphController* MDLGraphController::getController(const GraphBox& graph)
{
    MDLGraph* data = graph.get();
    if (!data)
        return nullptr;
    if (!Ptv::Data::findAttachedListener<MDLGraphControllerHolder>(data)) {
        // A graph waiting for the graphs it instances has no controller
        // yet; the first one asked for has those made first.
        if (Zel::ModuleDataControl::InstancedGraphBuilds::isWaiting(data))
            return nullptr;
        // The first callback tells whether an instanced graph has a holder already, the second
        // makes its controller by calling this function again. That work can end the life of this
        // graph, hence the new test of the box before `data` is used again.
        Zel::ModuleDataControl::InstancedGraphBuilds::prepare(
            data, {[](MDLGraph& instanced) {
                       return Ptv::Data::findAttachedListener<MDLGraphControllerHolder>(&instanced) != nullptr;
                   },
                   [](MDLGraph& instanced) { getController(GraphBox(&instanced)); }});
        if (!graph)
            return nullptr;
    }
    // The holder is attached before the controller is made: a request made
    // while the controller is being built finds it (still empty) instead
    // of making a second one.
    bool made = false;
    // `made` becomes true only when this call attached the holder. A later request finds the
    // holder, skips the second callback and so does not announce the controller again.
    auto* holder = Ptv::Data::findOrAttachListener<MDLGraphControllerHolder>(
        data, [] { return new MDLGraphControllerHolder(); },
        [&graph, &made](MDLGraphControllerHolder& attached) {
            attached.controller = new MDLGraphController(graph);
            made = true;
        });
    // Null when the holder is still being filled, or when the controller was deleted while the
    // graph lived on; an existing holder is not filled a second time.
    MDLGraphController* controller = holder ? holder->controller.data() : nullptr;
    // Initialising waits until the holder points to the controller, so node controllers that ask
    // for the graph's controller meanwhile get this one.
    if (controller && !controller->isInitialized())
        controller->initializeNodeControllers();
    // Instances that could not follow the graph while its controller was
    // being built follow it now.
    if (made && controller && graph)
        Zel::ModuleDataControl::ModuleReferencedGraphConnection::graphControllerMade(data);
    return controller;
}

void MDLGraphController::initializeNodeControllers()
{
    setInitialized();
}

void MDLGraphController::prepareForEditing()
{
    // Each step edits and is heard: a slot may remove nodes or close this
    // controller.
    const Ptv::Core::LifeGuard alive(this);
    // Collects the first exception so that one failing annotation or node does not keep the others
    // from being prepared; it is thrown at each way out.
    Ptv::Core::FirstFailure failure;
    // The local copy of the shared pointer keeps the list alive through the loop even when a slot
    // destroys this controller and its member with it.
    if (const std::shared_ptr<MDLAnnotationListController> annotations = m_annotations) {
        using Create = MDLAnnotationListController::AnnotationSPtr (MDLAnnotationListController::*)();
        // The array fixes the order in which missing annotations are made, and with it the order
        // of their undo steps.
        for (const Create create : {&MDLAnnotationListController::getOrCreateDescriptionAnnotation,
                                    &MDLAnnotationListController::getOrCreateInGroupAnnotation,
                                    &MDLAnnotationListController::getOrCreateDisplayNameAnnotation,
                                    &MDLAnnotationListController::getOrCreateKeyWordsAnnotation,
                                    &MDLAnnotationListController::getOrCreateCopyrightNoticeAnnotation}) {
            failure.run([&] { (annotations.get()->*create)(); });
            if (!alive)
                return failure.rethrow();
        }
    }
    // Runs over guarded pointers and not the live list, since preparing one node may remove
    // others. A node that still exists but has left the graph is passed over by
    // `holdsNodeController`.
    for (const auto& node : guarded(getNodeControllers())) {
        if (!alive)
            break;
        auto* mdlNode = dynamic_cast<MDLGraphNodeController*>(node.data());
        if (mdlNode && holdsNodeController(mdlNode))
            failure.run([&] { mdlNode->prepareForEditing(); });
    }
    failure.rethrow();
}

// ---- Graph -------------------------------------------------------------------

QString MDLGraphController::getDisplayName() const
{
    return m_annotations ? m_annotations->getDisplayName() : QString();
}

QString MDLGraphController::getDescription() const
{
    return m_annotations ? m_annotations->getDescription() : QString();
}

void MDLGraphController::setLabel(const QString& label)
{
    // Built and tested before the command group opens, so a refused or unchanged text leaves no
    // empty group behind.
    const Ptv::IRay::Data::SPtr value = Ptv::IRay::MDLString::create(label.toStdString());
    // A text the package cannot store makes no annotation and no step.
    if (!m_annotations || label == getDisplayName() || !isStorableData(value))
        return;
    // Making a missing annotation and writing its value are two edits; the group lets one undo
    // take back both.
    const Ptv::Core::CommandGroupBlock group(graphControllerText("Set Graph Identifier"));
    if (const auto annotation = m_annotations->getOrCreateDisplayNameAnnotation())
        annotation->setValue(value);
}

void MDLGraphController::setDescription(const std::string& description)
{
    const Ptv::IRay::Data::SPtr value = Ptv::IRay::MDLString::create(description);
    // The comparison is made in UTF-8, the form the caller passes, so a repeated description is
    // recognised and records nothing.
    if (!m_annotations || description == getDescription().toStdString() || !isStorableData(value))
        return;
    const Ptv::Core::CommandGroupBlock group(graphControllerText("Set Graph Description"));
    if (const auto annotation = m_annotations->getOrCreateDescriptionAnnotation())
        annotation->setValue(value);
}

std::string MDLGraphController::getGraphDefinitionId() const
{
    const MDLGraph* data = getGraph();
    // A graph outside the live tree answers with an empty id even when its implementation holds
    // one.
    if (!data || !data->isAttachedToRoot())
        return {};
    const auto* custom = data->implementation.customImplementation();
    return custom ? custom->graphDefinitionId.value() : std::string();
}

// ---- Nodes -------------------------------------------------------------------

std::vector<MDLGraphNodeController*> MDLGraphController::getOutputNodeControllers() const
{
    std::vector<MDLGraphNodeController*> controllers;
    const MDLGraph* data = getGraph();
    if (!data)
        return controllers;
    controllers.reserve(data->outputs.size());
    // Entries without a controller stay in the list as null, so position i of the result belongs
    // to output i; callers have to test each entry.
    for (const Zel::MDLData::Content::MDLOutput* output : data->outputs.items())
        controllers.push_back(
            dynamic_cast<MDLGraphNodeController*>(GraphController::findNodeController(output->nodeUid.value())));
    return controllers;
}

MDLGraphNodeController*
MDLGraphController::findNodeControllerByNode(const Ptv::Data::DataPointerBox<MDLGraphNode>& node) const
{
    const MDLGraphNode* data = node.get();
    if (!data)
        return nullptr;
    // Controllers are filed by their node's uid; nodes sharing a uid are
    // told apart by the node itself.
    auto* controller = dynamic_cast<MDLGraphNodeController*>(GraphController::findNodeController(data->uid.value()));
    if (controller && controller->getNodeData() == data)
        return controller;
    // Reached only when the uid leads to no controller or to that of another node. With two nodes
    // sharing one uid, the lookup can answer for one of them, and this walk finds the other by its
    // address.
    for (Ptv::MVXDataControl::NodeController* candidate : getNodeControllers()) {
        if (candidate && candidate->getNodeData() == data)
            return dynamic_cast<MDLGraphNodeController*>(candidate);
    }
    return nullptr;
}

bool MDLGraphController::isExposedConstantName(const std::string& name) const
{
    // While a modification runs, the counted names lag behind the data
    // (they follow its commit): the constants are asked directly.
    if (Ptv::Data::ModificationContext::current()) {
        // Costs a walk over the nodes for each question, where the counted names below need one
        // hash lookup.
        for (const Ptv::MVXDataControl::NodeController* node : getNodeControllers()) {
            const auto* constant = dynamic_cast<const MDLGraphNodeControllerConstant*>(node);
            if (constant && constant->isExposed() && constant->getParameterName() == name)
                return true;
        }
        return false;
    }
    return static_cast<const MDLNodesManager&>(nodesManager()).exposedNames()->contains(name);
}

Zel::ModuleDataControl::IdentifierSuffixHints* MDLGraphController::exposedConstantSuffixHints() const
{
    if (Ptv::Data::ModificationContext::current())
        return nullptr;
    // Points into the name table of the nodes manager, and nothing here keeps that table alive for
    // the caller, so the pointer should not be stored.
    return &static_cast<const MDLNodesManager&>(nodesManager()).exposedNames()->suffixHints();
}

bool MDLGraphController::hasConstantNodes() const
{
    // Asked whenever the graph's nodes change by the instances that show
    // inputs only for a graph with constants: one constant that stays
    // answers without a walk over the nodes.
    if (m_someConstant && holdsNodeController(m_someConstant.data()))
        return true;
    // A tracked pointer can be non-null although its node has left the graph, because deletion may
    // come later. Such a leftover is dropped before the search, so a graph without constants keeps
    // no old answer.
    m_someConstant.clear();
    for (Ptv::MVXDataControl::NodeController* node : getNodeControllers()) {
        if (auto* constant = dynamic_cast<MDLGraphNodeControllerConstant*>(node)) {
            m_someConstant = constant;
            return true;
        }
    }
    return false;
}

MDLGraphNodeControllerConstant* MDLGraphController::findConstantByParameterName(const std::string& name) const
{
    if (m_constantIndexValid) {
        // A miss in a valid index is final and starts no walk. Whatever adds or renames a constant
        // must therefore call `invalidateConstantIndex`; `createNodeController` does so for new
        // nodes.
        const auto found = m_constantIndex.find(name);
        if (found == m_constantIndex.end())
            return nullptr;
        // An entry whose node went, or was renamed meanwhile, asks for a
        // new index.
        if (found->second && holdsNodeController(found->second.data()) && found->second->getParameterName() == name)
            return found->second.data();
    }
    // Example: the index files a constant under "tint", and it is now called "tint_1". Asking for
    // "tint" finds the entry, the names differ, the index is built again, and the answer is null
    // unless another constant has that name.
    m_constantIndex.clear();
    for (Ptv::MVXDataControl::NodeController* node : getNodeControllers()) {
        // `emplace` leaves an existing entry alone, so of two constants with one name the first in
        // node order is answered. Assigning with `operator[]` would answer the last.
        if (auto* constant = dynamic_cast<MDLGraphNodeControllerConstant*>(node))
            m_constantIndex.emplace(constant->getParameterName(), constant);
    }
    m_constantIndexValid = true;
    const auto found = m_constantIndex.find(name);
    return found == m_constantIndex.end() ? nullptr : found->second.data();
}

std::shared_ptr<MDLGraphController::NodeGenerator>
MDLGraphController::getNodeGenerator(Zel::ModuleDataControl::ModuleNodeController* source, int outputIndex,
                                     Zel::ModuleDataControl::ModuleNodeController* target,
                                     const std::string& inputIdentifier)
{
    const auto provider = Ptv::Core::ComponentsTable::getComponent<MDLGraphNodeGeneratorProvider>();
    auto* mdlSource = dynamic_cast<MDLGraphNodeController*>(source);
    auto* mdlTarget = dynamic_cast<MDLGraphNodeController*>(target);
    if (!provider || !mdlSource || !mdlTarget)
        return nullptr;
    const auto& outputs = mdlSource->getOutputConnectorControllers();
    // An index outside the list, such as -1, or 2 with two outputs, gives the provider a null
    // connector instead of a read past the end.
    Ptv::MVXDataControl::OutputConnectorController* output =
        outputIndex >= 0 && outputIndex < outputs.size() ? outputs[outputIndex] : nullptr;
    return provider->getGenerator(mdlSource->getOutputMDLType(outputIndex), output,
                                  mdlTarget->getInputMDLType(inputIdentifier),
                                  mdlTarget->getInputConnectorController(inputIdentifier));
}

// ---- Adding nodes --------------------------------------------------------------

MDLGraphNodeController* MDLGraphController::addNode(Ptv::Data::BaseObject* implementation, const QString& undoText)
{
    if (!implementation)
        return nullptr;
    // A counter and not a flag, so an add started within another (1, 2, 1, 0) leaves
    // `isAddingNode` true until the outer one ends. It has to be raised before the base call,
    // during which `onNodeControllersAdded` reads it.
    ++m_addingNodes;
    Zel::ModuleDataControl::ModuleNodeController* added = ModuleGraphController::addNode(implementation, {}, undoText);
    --m_addingNodes;
    return dynamic_cast<MDLGraphNodeController*>(added);
}

MDLGraphNodeController* MDLGraphController::addAtomicNode(const std::string& kindName)
{
    // The kind is taken from the pair and not from the position: "passthrough" stands second here
    // but has the value 5.
    static const std::pair<const char*, AtomicNodeKind> names[] = {
        {"selector", Selector},
        {"passthrough", Passthrough},
        {"arrayconstructor", ArrayConstructor},
        {"arrayindexoperator", ArrayIndexOperator},
        {"arraylengthoperator", ArrayLengthOperator},
        {"ternaryoperator", TernaryOperator},
    };
    for (const auto& [name, kind] : names) {
        if (kindName == name)
            return addAtomicNode(kind);
    }
    return nullptr;
}

MDLGraphNodeController* MDLGraphController::addAtomicNode(AtomicNodeKind kind)
{
    Ptv::IRay::Context* context = currentIRayContext();
    const auto functions = context ? context->getFunctionDefinitionMgr().lock() : nullptr;
    // Comes before the switch, so a selector or pass-through is refused as well when the function
    // definitions are not available, although neither uses them.
    if (!functions)
        return nullptr;
    Ptv::IRay::FunctionDefinition::SPtr definition;
    switch (kind) {
    case ArrayConstructor:
        definition = functions->getArrayConstructorDefinition();
        break;
    case ArrayIndexOperator:
        definition = functions->getArrayIndexDefinition();
        break;
    case ArrayLengthOperator:
        definition = functions->getArrayLengthDefinition();
        break;
    case TernaryOperator:
        definition = functions->getTernaryOperatorDefinition();
        break;
    case Selector:
    case Passthrough:
        // The number of the enum value is handed over, 0 for a selector and 5 for a pass-through,
        // so renumbering `AtomicNodeKind` changes what is asked for here.
        return addNode(createAtomicImplementation(int(kind)), nodeAddingText("Add Atomic Node"));
    default:
        return nullptr;
    }
    // The operators end up as ordinary instance nodes: only the definition's name goes on, and
    // `addDefinitionNode` looks it up again.
    return definition ? addDefinitionNode(definition->getName()) : nullptr;
}

MDLGraphNodeController* MDLGraphController::addDefinitionNode(const std::string& name, const Ptv::IRay::Data::SPtr& value)
{
    Ptv::IRay::Context* context = currentIRayContext();
    if (!context)
        return nullptr;
    // Types are tried before definitions, so a name that is both becomes a constant node.
    if (findTypeQuietly(*context, name)) {
        const std::string operandName = Ptv::IRay::getSimpleNameWithoutSignature(name);
        return addNode(createConstantImplementation(name, operandName, value),
                       nodeAddingText("Add MDL Constant Node"));
    }
    const Ptv::IRay::Definition::SPtr definition = findDefinition(name);
    // A name that resolves takes the definition's own spelling; one that does not is passed on
    // unchanged, and `addNode` then refuses if no implementation comes back.
    const std::string path = definition ? definition->getName() : name;
    return addNode(createInstanceImplementation(path, value), nodeAddingText("Add MDL Instance Node"));
}

MDLGraphNodeController* MDLGraphController::addResourceNode(Ptv::MVXData::Content::Resource* resource)
{
    if (!resource)
        return nullptr;
    // The full signature is given because a constructor name alone can stand for several
    // overloads. A resource type missing from this table gets no node.
    static const std::pair<const char*, const char*> constructors[] = {
        {"bitmap", "mdl::<builtins>::texture_2d(string,::tex::gamma_mode,string)"},
        {"bsdfmeasurement", "mdl::<builtins>::bsdf_measurement(string)"},
        {"lightprofile", "mdl::<builtins>::light_profile(string)"},
    };
    const std::string& type = resource->type.value();
    const char* constructor = nullptr;
    for (const auto& [kind, name] : constructors) {
        if (type == kind)
            constructor = name;
    }
    if (!constructor)
        return nullptr;
    MDLGraphNodeController* node = addDefinitionNode(Ptv::IRay::toMDLDatabaseName(constructor));
    // The URL goes in through the node's controller, so it can be set only after the node has been
    // added; the constructor's other arguments are left as they were made.
    if (node)
        node->setParameterStringValue("name", Ptv::MVXDataControl::UrlTools::getObjectUrl(resource).toStdString());
    return node;
}

Zel::ModuleDataControl::ModuleNodeController* MDLGraphController::addGraphInstanceNode(const ObjectBox& graph)
{
    return addMDLGraphInstanceNode(graph);
}

MDLGraphNodeController* MDLGraphController::addMDLGraphInstanceNode(const ObjectBox& graph)
{
    auto* instanced = dynamic_cast<MDLGraph*>(graph.get());
    // Asking for the controller makes it when needed, since the test for circular instancing works
    // on controllers. Example: when graph A holds an instance of B, adding A to B is refused here.
    MDLGraphController* controller = instanced ? getController(GraphBox(instanced)) : nullptr;
    // No node may make two graphs instance each other.
    if (!controller || GraphController::referencesGraph(controller, this))
        return nullptr;
    return addNode(createMDLGraphInstanceImplementation(GraphBox(instanced)),
                   QCoreApplication::translate("QObject", "Add MDL Graph Instance Node"));
}

MDLGraphNodeController* MDLGraphController::addMVXGraphInstanceNode(const ObjectBox& graph)
{
    // An object of another type turns into an empty box; no test for circles is needed, as a
    // compositing graph is not an MDL graph.
    const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Graph> compositing(
        dynamic_cast<Ptv::MVXData::Content::Graph*>(graph.get()));
    return addNode(createMVXGraphInstanceImplementation(compositing),
                   QCoreApplication::translate("QObject", "Add MVX Graph Instance Node"));
}

MDLGraphNodeController*
MDLGraphController::addNodeFromDescription(const std::shared_ptr<MDLGraphNodeDescription>& description)
{
    // A null description fails each cast below and ends at the final null, so it needs no test of
    // its own.
    const MDLGraphNodeDescription* held = description.get();
    if (const auto* instance = dynamic_cast<const MDLGraphNodeDescriptionInstance*>(held))
        return instance->definition ? addDefinitionNode(instance->definition->getName()) : nullptr;
    if (const auto* constant = dynamic_cast<const MDLGraphNodeDescriptionConstant*>(held))
        return constant->type ? addDefinitionNode(constant->type->getName().str()) : nullptr;
    if (dynamic_cast<const MDLGraphNodeDescriptionSelector*>(held))
        return addAtomicNode(Selector);
    if (dynamic_cast<const MDLGraphNodeDescriptionPassthrough*>(held))
        return addAtomicNode(Passthrough);
    if (dynamic_cast<const MDLGraphNodeDescriptionArrayConstrutor*>(held))
        return addAtomicNode(ArrayConstructor);
    if (dynamic_cast<const MDLGraphNodeDescriptionArraIndexOperator*>(held))
        return addAtomicNode(ArrayIndexOperator);
    if (dynamic_cast<const MDLGraphNodeDescriptionArrayLengthOperator*>(held))
        return addAtomicNode(ArrayLengthOperator);
    if (dynamic_cast<const MDLGraphNodeDescriptionTernaryOperator*>(held))
        return addAtomicNode(TernaryOperator);
    return nullptr;
}

MDLGraphNodeController*
MDLGraphController::createConstantNodeFromParameter(const std::shared_ptr<MDLParameterController>& parameter,
                                                    const std::string& definitionName)
{
    return makeNodeFromParameter(*this, parameter, definitionName);
}

// ---- New graphs --------------------------------------------------------------

MDLGraphController* MDLGraphController::sCreate(const ObjectBox& parent, const QString& identifier,
                                                bool withMaterialNode,
                                                const std::shared_ptr<const Ptv::Module::GraphDefinition>& graphDefinition)
{
    // Spans the whole function, so the new graph, its annotations, the material node, its links
    // and the moves of its sources are undone together.
    const Ptv::Core::CommandGroupBlock group(graphControllerText("New MDL Graph"));
    Zel::MDLData::Content::CustomMDLGraphImplementation* implementation = nullptr;
    if (graphDefinition && !graphDefinition->getIdentifier().empty()) {
        implementation = new Zel::MDLData::Content::CustomMDLGraphImplementation();
        // Written without history because the implementation belongs to no graph yet; undoing the
        // creation of the graph takes the id away with it.
        implementation->graphDefinitionId.setValueNoHistory(graphDefinition->getIdentifier());
    }
    auto* controller = dynamic_cast<MDLGraphController*>(ModuleGraphController::sCreate(parent, identifier, implementation));
    if (!controller)
        return nullptr;
    controller->prepareForEditing();
    if (withMaterialNode) {
        if (MDLGraphNodeController* material = controller->addMaterialNode())
            controller->setUpMaterialNode(material);
    }
    return controller;
}

MDLGraphNodeController* MDLGraphController::addMaterialNode()
{
    return addDefinitionNode(Ptv::IRay::toMDLDatabaseName(Zel::MDLData::MDLAnnotationNames::database().material));
}

void MDLGraphController::setUpMaterialNode(MDLGraphNodeController* node)
{
    if (!node)
        return;
    for (const auto& parameter : node->getParametersController()->getParameters()) {
        // Parameters without an operand are passed over, so only those that hold something are
        // opened for links.
        if (parameter->getOperand())
            parameter->setAcceptConnection(true);
    }
    setRootNode(node);
    // Comes last because it places the nodes that are linked at this moment; opening the
    // parameters afterwards would leave any new sources where they are.
    placeSourceNodes(*node);
}

void MDLGraphController::placeSourceNodes(Ptv::MVXDataControl::NodeController& node)
{
    QList<Ptv::MVXDataControl::NodeController*> sources;
    // The set only filters repeats, while the list keeps the order of first appearance. A node
    // linked into two inputs gets one place, that of the earlier input.
    std::unordered_set<const Ptv::MVXDataControl::NodeController*> seen;
    for (const Ptv::MVXDataControl::InputConnectorController* input : node.getInputConnectorControllers()) {
        for (const Ptv::MVXDataControl::ConnectorController* link : input->getConnectedNodes()) {
            Ptv::MVXDataControl::NodeController* source = link->getNodeController();
            if (source && seen.insert(source).second)
                sources.append(source);
        }
    }
    constexpr double spacing = 96.0;
    // Example: with the node at y = 100 and three sources, the column takes 3 * 96 = 288 and
    // starts at 100 - 144 = -44, so the sources stand at -44, 52 and 148.
    float y = float(node.getPosition().y() - double(sources.size()) * spacing * 0.5);
    for (Ptv::MVXDataControl::NodeController* source : sources) {
        // The x value is absolute and not measured from the node, so the column lies to the left
        // only of a node standing to the right of -192.
        source->setPosition(QPointF(-192.0, double(y)));
        y = float(double(y) + spacing);
    }
}

} // namespace Zel::MDLDataControl
