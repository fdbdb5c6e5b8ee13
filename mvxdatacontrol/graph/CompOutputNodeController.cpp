/*
 * Controls the compositing node that stands for an output of the graph. The node's data names that
 * output by uid alone, and identifier, label, description, type and usages are looked up through
 * the uid at each call, so nothing is cached here. In the other direction, the type of a connected
 * source arrives in updateInputConnectionInfo and is written to the graph output by
 * onConnectedOutputTypeChanged. When the uid leads to no output, the getters fall back to fixed
 * texts, zero or null.
 */
#include "mvxdatacontrol/graph/CompOutputNodeController.h"

#include <QCoreApplication>

#include "data/ModificationContext.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdatacontrol/graph/CompGraphAtomic.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/params/OutputController.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::CompNode;
using Ptv::MVXData::Content::CompOutputBridge;
using Ptv::MVXData::Content::GraphOutput;

CompOutputNodeController::CompOutputNodeController(const CompNodeBox& node, GraphController* graphController)
    : CompNodeController(node, graphController)
{
    // The type methods below compare against this exact identifier, so it must change in all of
    // them together. Label, description and the primary mark are set before the insertion, so code
    // reacting to it finds them in place.
    auto* input = new InputConnectorController(this, "inputNodeOutput");
    input->setLabel(QCoreApplication::translate("Ptv::MVXData::Desc::Filters", "Input"));
    input->setDescription(QCoreApplication::translate("Ptv::MVXData::Desc::Filters", "Input connector"));
    input->setProperty(QStringLiteral("isPrimaryInput"), true);
    insertInputConnectorController(input, -1);
}

CompOutputNodeController::~CompOutputNodeController() = default;

std::uint32_t CompOutputNodeController::getOutputUid() const
{
    CompNode* data = getCompNodeData();
    auto* bridge = data ? data->compImplementation.childAs<CompOutputBridge>() : nullptr;
    // 0 is returned for a missing node and for a node without a bridge, so callers cannot tell
    // these from a stored 0.
    return bridge ? bridge->output.value() : 0;
}

OutputController* CompOutputNodeController::getOutputController() const
{
    CompGraphController* graph = getCompGraphController();
    return graph ? graph->getOutputControllerByUid(getOutputUid()) : nullptr;
}

Ptv::Data::DataPointerBox<GraphOutput> CompOutputNodeController::getGraphOutput() const
{
    OutputController* output = getOutputController();
    return output ? output->getGraphOutput() : Ptv::Data::DataPointerBox<GraphOutput>();
}

ConnectorTypeRecord CompOutputNodeController::getInputType(const std::string& identifier) const
{
    // This is the wide set of types the input accepts, while getResolvedInputType gives the one
    // type the output has now. 4087 is 0xFF7, the twelve low bits without 8.
    if (identifier == "inputNodeOutput")
        return ConnectorTypeRecord::fromFlags(4087);
    return CompNodeController::getInputType(identifier);
}

ConnectorTypeRecord CompOutputNodeController::getResolvedInputType(const std::string& identifier) const
{
    if (identifier == "inputNodeOutput")
        return getNodeType();
    return CompNodeController::getResolvedInputType(identifier);
}

bool CompOutputNodeController::hasVariableType(const std::string& identifier) const
{
    // The base class is not asked, so any other input of this node counts as having a fixed type.
    return identifier == "inputNodeOutput";
}

bool CompOutputNodeController::isPrimaryInputConnector(const std::string&) const
{
    return true;
}

QString CompOutputNodeController::getIdentifier() const
{
    OutputController* output = getOutputController();
    return output ? output->getIdentifier()
                  : QCoreApplication::translate("Ptv::MVXData::Desc::Filters", "Ghost Output");
}

QString CompOutputNodeController::getLabel() const
{
    OutputController* output = getOutputController();
    return output ? output->getLabel() : QString();
}

QString CompOutputNodeController::getDescription() const
{
    OutputController* output = getOutputController();
    if (!output)
        return QCoreApplication::translate("Ptv::MVXData::Desc::Filters", "This output node has lost its data");
    // A description written for this output wins; the general text for output nodes is used only
    // when it is empty.
    const QString own = output->getDescription();
    if (!own.isEmpty())
        return own;
    return CompGraphAtomic::getDescription(CompGraphAtomic::Output);
}

ConnectorTypeRecord CompOutputNodeController::getNodeType() const
{
    OutputController* output = getOutputController();
    return ConnectorTypeRecord::fromFlags(output ? std::int32_t(output->getType()) : 0);
}

void CompOutputNodeController::updateInputConnectionInfo(const ConnectorTypeRecord& record,
                                                         InputConnectorController* input,
                                                         Ptv::Data::ModificationContext* context)
{
    // One shared flag is enough to pass. A record whose only flag is 8 shares none with 4087, so
    // neither the connector nor the graph output is touched.
    if (!input || (getInputType(input->getIdentifier()).typeFlags & record.typeFlags) == 0)
        return;
    // The connector takes the record even when the call after it stops early, as it does without a
    // context or during undo.
    input->setConnectionInfo(record);
    onConnectedOutputTypeChanged(record, context);
}

void CompOutputNodeController::onConnectedOutputTypeChanged(const ConnectorTypeRecord& record,
                                                            Ptv::Data::ModificationContext* context)
{
    // An unchanged type causes no write, and a record without flags leaves the stored type as it
    // was instead of clearing it.
    if (record == getNodeType() || record == ConnectorTypeRecord::fromFlags(0))
        return;
    // Undo and redo bring the stored type back themselves.
    if (!context || context->mode() == Ptv::Data::ModificationContext::HistoryMode)
        return;
    CompGraphController* graph = getCompGraphController();
    const Ptv::Data::DataPointerBox<GraphOutput> output =
        graph ? graph->getGraphOutputByUid(getOutputUid()) : Ptv::Data::DataPointerBox<GraphOutput>();
    // The write goes through the caller's context and so belongs to the caller's edit. With a
    // stored type of 1 and a record of 2, channels is set to 2.
    if (GraphOutput* data = output.get())
        data->channels.setValue(*context, unsigned(record.typeFlags));
}

UsagesController* CompOutputNodeController::getUsagesController() const
{
    OutputController* output = getOutputController();
    return output ? output->getUsagesController() : nullptr;
}

bool CompOutputNodeController::isOutputNode(const Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>& node)
{
    // Null and objects other than a CompNode fail the cast and give false. The bridge tested here
    // is the one getOutputUid reads.
    auto* data = dynamic_cast<CompNode*>(node.get());
    return data && data->compImplementation.childAs<CompOutputBridge>() != nullptr;
}

} // namespace Ptv::MVXDataControl
