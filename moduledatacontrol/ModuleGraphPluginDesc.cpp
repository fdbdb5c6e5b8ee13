/*
 * Describes a module graph as a plug-in by turning the IO records of its controller into property
 * descriptions. create() resolves a URL to a live graph, and the constructor then walks the inputs
 * and outputs listeners and passes each record through createPropertyDesc(). That function takes
 * the type from the node the IO exposes and the name from the record. ModuleGraphIOWatcher uses
 * the same function, so later change reports are built the same way as the first description.
 * getOutputNodeUid() needs no controller and reads the graph data directly.
 */
#include "moduledatacontrol/ModuleGraphPluginDesc.h"

#include <QString>

#include "core/ComponentsTable.h"
#include "mdldata/content/MDLGraphNode.h"
#include "mdldata/content/MDLGraphNodeImplementationConstant.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLGraphInstance.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLInstance.h"
#include "mdldata/content/MDLIO.h"
#include "module/PropertyDesc.h"
#include "module/QualifiedName.h"
#include "moduledatacontrol/ModuleAnnotationListController.h"
#include "moduledatacontrol/ModuleGraphController.h"
#include "moduledatacontrol/ModuleGraphIOListener.h"
#include "moduledatacontrol/ModuleNodeController.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/package/PackagesListManager.h"

namespace Zel::ModuleDataControl {

using Zel::MDLData::Content::MDLGraph;
using Zel::MDLData::Content::MDLGraphNode;
using Zel::MDLData::Content::MDLOperandList;

namespace {

// Gives an empty box when the packages manager is absent, its root is not live, or the URL leads
// to something other than a module graph. Only the root is checked for being live here; callers
// check the graph itself.
ModuleGraphPluginDesc::GraphBox findMDLGraphByUrl(const std::string& url)
{
    const auto packages = Ptv::Core::ComponentsTable::getComponent<Ptv::MVXDataControl::PackagesListManager>();
    if (!packages)
        return {};
    Ptv::Data::BaseObject* root = packages->getRoot().get();
    if (!root || !root->isAttachedToRoot())
        return {};
    const Ptv::MVXDataControl::UrlTools::ObjectBox found =
        Ptv::MVXDataControl::UrlTools::getBoxesFromUrl(root, QString::fromStdString(url));
    return ModuleGraphPluginDesc::GraphBox(dynamic_cast<MDLGraph*>(found.get()));
}

/// The list of the node's parameters: the operands of a constant or of an
/// instance; null for other nodes.
const MDLOperandList* parameterList(const MDLGraphNode* node)
{
    if (!node)
        return nullptr;
    if (const auto* constant =
            node->implementation.childAs<Zel::MDLData::Content::MDLGraphNodeImplementationConstant>())
        return &constant->operands;
    if (const auto* instance =
            node->implementation.childAs<Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance>())
        return &instance->operands;
    if (const auto* graphInstance =
            node->implementation.childAs<Zel::MDLData::Content::MDLGraphNodeImplementationMDLGraphInstance>())
        return &graphInstance->operands;
    return nullptr;
}

/// The type of a graph IO: the declared type of the first parameter of the
/// node it exposes (not the type of a value stored there).
Ptv::Module::Type getGraphIOType(const ModuleNodeController* nodeController)
{
    // A missing controller, a node kind without parameters and an empty list all end in the empty
    // type, which makes createPropertyDesc() give up. The size test must come before itemAt(0) is
    // read.
    const MDLOperandList* parameters = nodeController ? parameterList(nodeController->getMDLNode()) : nullptr;
    if (!parameters || parameters->size() == 0)
        return {};
    // The operand only supplies the name; the type comes from the description the node controller
    // has for that input.
    const auto desc = nodeController->getInputPropertyDesc(parameters->itemAt(0)->name.value());
    return desc ? desc->getType() : Ptv::Module::Type();
}

} // namespace

std::string ModuleGraphIOListener::propertyName(Ptv::Module::IOType kind, const GraphIO& graphIO)
{
    // For other kinds the empty name also keeps createPropertyDesc() from building a description.
    if (kind != Ptv::Module::IOTypeInput && kind != Ptv::Module::IOTypeOutput)
        return {};
    return graphIO.currentName();
}

std::shared_ptr<Ptv::Module::PropertyDesc> ModuleGraphIOListener::createPropertyDesc(Ptv::Module::IOType kind,
                                                                                     const GraphIO& graphIO)
{
    // Tested first, before the record's node and annotation controllers are used.
    if (graphIO.isDead())
        return nullptr;
    const Ptv::Module::Type type = getGraphIOType(graphIO.nodeController);
    if (type.isEmpty())
        return nullptr;
    std::string name = propertyName(kind, graphIO);
    if (name.empty())
        return nullptr;
    auto desc = std::make_shared<Ptv::Module::PropertyDesc>(std::move(name), type);
    // The accepted types are narrowed to the IO's own type, so the description lists no other.
    desc->getAcceptedTypes().setSingle(type);
    if (graphIO.annotationListController)
        graphIO.annotationListController->applyToMetadata(desc->getMetadata());
    return desc;
}

ModuleGraphPluginDesc::ModuleGraphPluginDesc(std::string identifier, GraphBox graph)
    : PluginDesc(std::move(identifier), "mdl_graph_instance")
    , m_graph(std::move(graph))
{
    // The member is read because the parameter has already been moved from. Without a graph or a
    // controller the description keeps its identifier but gets no inputs or outputs.
    ModuleGraphController* controller =
        m_graph ? ModuleGraphController::getController(ModuleGraphController::ObjectBox(m_graph.get())) : nullptr;
    if (!controller)
        return;
    // The listeners' records are walked, not the graph's own lists, because only a record carries
    // the node controller the type is taken from. Walking them in sequence keeps the graph's
    // order.
    for (const auto& record : controller->getInputsListener().graphIOs())
        addInput(ModuleGraphIOListener::createPropertyDesc(Ptv::Module::IOTypeInput, record));
    for (const auto& record : controller->getOutputsListener().graphIOs())
        addOutput(ModuleGraphIOListener::createPropertyDesc(Ptv::Module::IOTypeOutput, record));
}

ModuleGraphPluginDesc::~ModuleGraphPluginDesc() = default;

std::shared_ptr<ModuleGraphPluginDesc> ModuleGraphPluginDesc::create(const std::string& url)
{
    GraphBox graph = findMDLGraphByUrl(url);
    if (!graph || !graph->isAttachedToRoot())
        return nullptr;
    // The URL is passed on unchanged as the identifier of the description.
    return std::make_shared<ModuleGraphPluginDesc>(url, std::move(graph));
}

std::uint32_t ModuleGraphPluginDesc::getOutputNodeUid(const std::string& url, const std::string& outputName)
{
    // Unlike create(), this drops a trailing scope from the URL before the lookup.
    const GraphBox graph = findMDLGraphByUrl(Ptv::Module::removeTrailingScope(url));
    if (!graph || !graph->isAttachedToRoot())
        return 0;
    for (const auto* output : graph->outputs.items()) {
        // With outputs "a" (nodeUid 4) and "b" (nodeUid 9), asking for "b" gives 9. It is the same
        // value createGraphInstanceImplementation() stores as the uid of the bridging for that
        // output.
        if (output->identifier.value() == outputName)
            return output->nodeUid.value();
    }
    // An unknown name and an unresolved URL both give 0, so a caller cannot tell them apart.
    return 0;
}

} // namespace Zel::ModuleDataControl
