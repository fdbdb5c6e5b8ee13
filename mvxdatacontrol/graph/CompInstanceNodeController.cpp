#include "mvxdatacontrol/graph/CompInstanceNodeController.h"

#include <QCoreApplication>

#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/Graph.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::CompInstance;
using Ptv::MVXData::Content::CompNode;
using Ptv::MVXData::Content::CompOutput;
using Ptv::MVXData::Content::Graph;
using Ptv::MVXData::Content::GraphOutput;
using Ptv::MVXData::Content::OutputBridging;
using Ptv::MVXData::Content::ParamInput;

CompInstanceNodeController::CompInstanceNodeController(const CompNodeBox& node, GraphController* graphController)
    : CompNodeController(node, graphController)
{
    if (Graph* graph = getInstancedGraph()) {
        for (Ptv::Data::BaseObject* child : graph->paramInputs) {
            auto* input = static_cast<ParamInput*>(child);
            if (!input->isConnectable.value())
                continue;
            auto* connector = new InputConnectorController(this, input->identifier.value());
            connector->setLabel(QString::fromStdString(input->attributes.label.value()));
            connector->setDescription(QString::fromStdString(input->attributes.description.value()));
            if (input->uid.value() == graph->primaryInput.value())
                connector->setProperty(QStringLiteral("isPrimaryInput"), true);
            insertInputConnectorController(connector, -1);
        }
    }
    if (CompNode* data = node.get()) {
        for (Ptv::Data::BaseObject* child : data->compOutputs) {
            const std::uint32_t uid = static_cast<CompOutput*>(child)->uid.value();
            auto* output = new OutputConnectorController(this, uid);
            output->setIdentifier(getOutputIdentifier(uid));
            insertOutputConnectorController(output, -1);
        }
    }
}

CompInstanceNodeController::~CompInstanceNodeController() = default;

QString CompInstanceNodeController::getGraphPath() const
{
    CompNode* data = getCompNode().get();
    auto* instance = data ? data->compImplementation.childAs<CompInstance>() : nullptr;
    return instance ? QString::fromStdString(instance->path.value()) : QString();
}

Graph* CompInstanceNodeController::getInstancedGraph() const
{
    CompNode* data = getCompNode().get();
    if (!data || !data->isAttachedToRoot())
        return nullptr;
    const QString path = getGraphPath();
    if (path.isEmpty())
        return nullptr;
    const auto found = UrlTools::getBoxesFromUrl(data->topmostAncestor(), path);
    return dynamic_cast<Graph*>(found.get());
}

GraphController* CompInstanceNodeController::getReferencedGraphController() const
{
    Graph* graph = getInstancedGraph();
    return graph ? CompGraphController::fromGraphBox(Ptv::Data::DataPointerBox<Graph>(graph)) : nullptr;
}

std::string CompInstanceNodeController::getOutputIdentifier(std::uint32_t outputUid) const
{
    CompNode* data = getCompNode().get();
    auto* instance = data ? data->compImplementation.childAs<CompInstance>() : nullptr;
    if (instance) {
        for (Ptv::Data::BaseObject* child : instance->outputBridgings) {
            auto* bridging = static_cast<OutputBridging*>(child);
            if (bridging->uid.value() == outputUid)
                return bridging->identifier.value();
        }
    }
    return "unique_filter_output";
}

ConnectorTypeRecord CompInstanceNodeController::getInputType(const std::string& identifier) const
{
    if (Graph* graph = getInstancedGraph()) {
        for (Ptv::Data::BaseObject* child : graph->paramInputs) {
            auto* input = static_cast<ParamInput*>(child);
            if (input->isConnectable.value() && input->identifier.value() == identifier)
                return ConnectorTypeRecord::fromFlags(std::int32_t(input->type.value()));
        }
    }
    return CompNodeController::getInputType(identifier);
}

ConnectorTypeRecord CompInstanceNodeController::getOutputType(const std::string& identifier) const
{
    if (Graph* graph = getInstancedGraph()) {
        for (Ptv::Data::BaseObject* child : graph->graphOutputs) {
            auto* output = static_cast<GraphOutput*>(child);
            if (output->identifier.value() == identifier)
                return ConnectorTypeRecord::fromFlags(std::int32_t(output->channels.value()));
        }
    }
    const int index = getOutputConnectorIndex(identifier);
    if (index < 0)
        return {};
    CompOutput* output = getCompOutput(getOutputConnectorControllers().at(index)->getOutputUid());
    return output ? ConnectorTypeRecord::fromFlags(std::int32_t(output->compType.value())) : ConnectorTypeRecord();
}

bool CompInstanceNodeController::hasVariableType(const std::string& identifier) const
{
    const int type = getInputType(identifier).maskedFlags(~0);
    return type == 3 || type == 2307;
}

bool CompInstanceNodeController::isPrimaryInputConnector(const std::string& identifier) const
{
    InputConnectorController* input = getInputConnectorController(identifier);
    return input && input->getProperty(QStringLiteral("isPrimaryInput")).toBool();
}

QString CompInstanceNodeController::getIdentifier() const
{
    Graph* graph = getInstancedGraph();
    return graph ? QString::fromStdString(graph->identifier.value())
                 : QCoreApplication::translate("Ptv::MVXData::Desc::Filters", "Ghost Instance");
}

QString CompInstanceNodeController::getLabel() const
{
    Graph* graph = getInstancedGraph();
    if (!graph)
        return QCoreApplication::translate("Ptv::MVXData::Desc::Filters", "Ghost Instance");
    const std::string& label = graph->attributes.label.value();
    return QString::fromStdString(label.empty() ? graph->identifier.value() : label);
}

QString CompInstanceNodeController::getDescription() const
{
    Graph* graph = getInstancedGraph();
    return graph ? QString::fromStdString(graph->attributes.description.value())
                 : QCoreApplication::translate("Ptv::MVXData::Desc::Filters",
                                               "Represents a graph which cannot be located in any of the loaded Packages");
}

} // namespace Ptv::MVXDataControl
