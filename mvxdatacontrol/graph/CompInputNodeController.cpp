/*
 * Presents one entry input of a graph as a node with a single output connector. Nothing about the
 * input is cached here: the texts, type, usages and primary state each go through
 * getInputController(), which follows the node's input bridge to the graph's inputs by uid. When
 * that lookup gives null, the node answers as a ghost with fallback values. The constructor places
 * the connector, subscribes to the input and then builds the parameter controllers from the shared
 * library sets.
 */
#include "mvxdatacontrol/graph/CompInputNodeController.h"

#include <QCoreApplication>

#include "mvxdata/content/CompNode.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdatacontrol/graph/CompGraphAtomic.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/io/DataDescAccessor.h"
#include "mvxdatacontrol/params/EntryInputController.h"
#include "mvxdatacontrol/params/InputsController.h"
#include "mvxdatacontrol/params/ParametersController.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::CompInputBridge;
using Ptv::MVXData::Content::CompNode;
using Ptv::MVXData::Content::CompOutput;


CompInputNodeController::CompInputNodeController(const CompNodeBox& node, GraphController* graphController)
    : CompNodeController(node, graphController)
{
    watchOutputType();
    CompNode* data = node.get();
    // Stays 0 when the node has no data or no outputs; otherwise the connector takes the uid of
    // the first output.
    std::uint32_t outputUid = 0;
    if (data && !data->compOutputs.empty())
        outputUid = static_cast<CompOutput*>(data->compOutputs.front())->uid.value();
    auto* output = new OutputConnectorController(this, outputUid);
    output->setIdentifier(uniqueFilterOutputIdentifier());
    output->setLabel(QCoreApplication::translate("Ptv::MVXData::Desc::Filters", "Output"));
    output->setDescription(QCoreApplication::translate("Ptv::MVXData::Desc::Filters", "Output Connector"));
    insertOutputConnectorController(output, -1);
    // Subscribed once, to the input found during construction; a node that is a ghost at this
    // point gets no connections here.
    if (EntryInputController* input = getInputController()) {
        m_inputConnections.emplace_back(input->typeChanged.connect([this] { invalidate(); }));
        m_inputConnections.emplace_back(input->defaultChanged.connect([this] { invalidate(); }));
    }
    DataDescAccessor* library = DataDescAccessor::instance();
    if (library && getParametersController())
        getParametersController()->createParameterControllers(
            {library->getCommonParameters(), library->getInputParameters()}, true);
}

CompInputNodeController::~CompInputNodeController()
{
    // Destroying the scoped connections disconnects them, so the slots that captured this can't
    // call invalidate() on a node being torn down.
    m_inputConnections.clear();
}

EntryInputController* CompInputNodeController::getInputController() const
{
    CompNode* data = getCompNodeData();
    // A node out of the tree counts as a ghost even if its bridge still holds an entry uid.
    if (!data || !data->isAttachedToRoot())
        return nullptr;
    auto* bridge = data->compImplementation.childAs<CompInputBridge>();
    CompGraphController* graph = getCompGraphController();
    if (!bridge || !graph || !graph->getInputsController())
        return nullptr;
    return graph->getInputsController()->findEntryInputByUid(bridge->entry.value());
}

UsagesController* CompInputNodeController::getUsagesController() const
{
    EntryInputController* input = getInputController();
    return input ? input->getUsagesController() : nullptr;
}

bool CompInputNodeController::isPrimaryInput() const
{
    EntryInputController* input = getInputController();
    CompGraphController* graph = getCompGraphController();
    // The input is tested first so that a ghost doesn't match a null primary input.
    return input && graph && input == graph->getPrimaryInputController();
}

ConnectorTypeRecord CompInputNodeController::getOutputType(const std::string&) const
{
    EntryInputController* input = getInputController();
    // A ghost offers the whole image mask instead of a concrete type.
    return ConnectorTypeRecord::fromFlags(input ? std::int32_t(input->getType()) : ImageTypeMask);
}

std::string CompInputNodeController::getOutputIdentifier(std::uint32_t) const
{
    // The uid is ignored: this is the identifier the constructor gave the only connector.
    return uniqueFilterOutputIdentifier();
}

QString CompInputNodeController::getIdentifier() const
{
    EntryInputController* input = getInputController();
    return input ? input->getIdentifier() : QCoreApplication::translate("Ptv::MVXData::Desc::Filters", "Ghost Input");
}

QString CompInputNodeController::getLabel() const
{
    EntryInputController* input = getInputController();
    return input ? input->getLabel() : QString();
}

QString CompInputNodeController::getDescription() const
{
    EntryInputController* input = getInputController();
    if (!input)
        return QCoreApplication::translate("Ptv::MVXData::Desc::Filters", "This input node has lost its data");
    const QString own = input->getDescription();
    if (!own.isEmpty())
        return own;
    // The whole type value is compared, not its bits: 256 gives text 3, while a combination such
    // as 3 (1 | 2) reaches the default and gives an empty string. Text indexes differ from type
    // values: type 1 asks for text 2.
    switch (input->getType()) {
    case 1:
        return CompGraphAtomic::getDescription(2);
    case 2:
        return CompGraphAtomic::getDescription(1);
    case 4:
    case 16:
    case 32:
    case 64:
    case 128:
    case 256:
    case 512:
    case 1024:
    case 2048:
        return CompGraphAtomic::getDescription(3);
    default:
        return {};
    }
}

const Ptv::MVXData::Desc::Parameter* CompInputNodeController::getParameterDesc(const std::string& identifier) const
{
    DataDescAccessor* library = DataDescAccessor::instance();
    if (!library)
        return nullptr;
    // The common set is searched first, so it wins when both sets hold the identifier.
    if (const auto& common = library->getCommonParameters()) {
        if (const Ptv::MVXData::Desc::Parameter* parameter = common->getParameter(identifier))
            return parameter;
    }
    if (const auto& input = library->getInputParameters())
        return input->getParameter(identifier);
    return nullptr;
}

CompInputNodeController* CompInputNodeController::fromInputBridge(
    const Ptv::Data::DataPointerBox<CompInputBridge>& bridge)
{
    CompInputBridge* data = bridge.get();
    Ptv::Data::BaseObject* holder = data ? data->parent() : nullptr;
    // Climbs two levels, from the bridge to its holder to the node, the reverse of the childAs
    // step in getInputController(). A failed step leaves node null, and the lookup then runs with
    // a null box.
    auto* node = holder ? dynamic_cast<CompNode*>(holder->parent()) : nullptr;
    return dynamic_cast<CompInputNodeController*>(CompNodeController::findController(CompNodeBox(node)));
}

} // namespace Ptv::MVXDataControl
