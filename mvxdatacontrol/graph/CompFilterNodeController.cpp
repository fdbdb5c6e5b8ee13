#include "mvxdatacontrol/graph/CompFilterNodeController.h"

#include <QCoreApplication>

#include "data/ModificationContext.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/desc/DescFlags.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/Filters.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/io/DataDescAccessor.h"
#include "mvxdatacontrol/params/ParametersController.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::CompFilter;
using Ptv::MVXData::Content::CompNode;
using Ptv::MVXData::Content::CompOutput;

CompFilterNodeController::CompFilterNodeController(const CompNodeBox& node, GraphController* graphController)
    : CompNodeController(node, graphController)
{
    CompNode* data = node.get();
    auto* filter = data ? data->compImplementation.childAs<CompFilter>() : nullptr;
    DataDescAccessor* library = DataDescAccessor::instance();
    if (filter && library && library->getFilters())
        m_filter = library->getFilters()->getFilter(filter->filter.value());
    if (m_filter) {
        for (const auto& set : m_filter->parametersSets) {
            if (!set)
                continue;
            for (const Ptv::MVXData::Desc::Parameter* parameter : set->parameters) {
                if (!parameter->isConnectable || getInputConnectorController(parameter->identifier))
                    continue;
                auto* input = new InputConnectorController(this, parameter->identifier);
                input->setLabel(QCoreApplication::translate("Ptv::MVXData::Desc::Filters", parameter->label.c_str()));
                input->setDescription(
                    QCoreApplication::translate("Ptv::MVXData::Desc::Filters", parameter->description.c_str()));
                if (parameter->flags & Ptv::MVXData::Desc::MAIN_INPUT)
                    input->setProperty(QStringLiteral("isPrimaryInput"), true);
                if (parameter->flags & Ptv::MVXData::Desc::REPEATABLE_CONNECTOR)
                    addVariadicInputConnector(input);
                else
                    insertInputConnectorController(input, -1);
            }
        }
    }
    if (data) {
        const bool single = data->compOutputs.size() == 1;
        int index = 0;
        for (Ptv::Data::BaseObject* child : data->compOutputs) {
            auto* output = new OutputConnectorController(this, static_cast<CompOutput*>(child)->uid.value());
            output->setIdentifier(single ? std::string("unique_filter_output") : "output" + std::to_string(index));
            output->setLabel(QCoreApplication::translate("Ptv::MVXData::Desc::Filters", "Output"));
            output->setDescription(QCoreApplication::translate("Ptv::MVXData::Desc::Filters", "Output Connector"));
            insertOutputConnectorController(output, -1);
            ++index;
        }
    }
    watchOutputType();
    if (m_filter && getParametersController()) {
        // The common set first, then the filter's own parameters; the second
        // relative mode when the description holds parameters.
        bool hasParameters = false;
        for (const auto& set : m_filter->parametersSets) {
            for (const Ptv::MVXData::Desc::Parameter* parameter : set ? set->parameters
                                                                        : std::vector<Ptv::MVXData::Desc::Parameter*>())
                hasParameters = hasParameters || !parameter->isConnectable;
        }
        getParametersController()->createParameterControllers(
            {m_filter->getParametersSet("__common__"), m_filter->getMainParametersSet()}, hasParameters);
    }
}

CompFilterNodeController::~CompFilterNodeController() = default;

int CompFilterNodeController::getFilterKind() const
{
    return m_filter ? int(m_filter->kind) : -1;
}

const Ptv::MVXData::Desc::Parameter* CompFilterNodeController::getParameterDesc(const std::string& identifier) const
{
    if (!m_filter)
        return nullptr;
    for (const auto& set : m_filter->parametersSets) {
        if (set) {
            if (const Ptv::MVXData::Desc::Parameter* parameter = set->getParameter(identifier))
                return parameter;
        }
    }
    return nullptr;
}

ConnectorTypeRecord CompFilterNodeController::getInputType(const std::string& identifier) const
{
    const Ptv::MVXData::Desc::Parameter* parameter = getParameterDesc(identifier);
    if (!parameter) {
        // A numbered copy of a repeatable input has the template's type.
        const std::size_t colon = identifier.rfind(':');
        if (colon != std::string::npos)
            parameter = getParameterDesc(identifier.substr(0, colon));
    }
    if (parameter && parameter->isConnectable)
        return ConnectorTypeRecord::fromFlags(parameter->type);
    return CompNodeController::getInputType(identifier);
}

ConnectorTypeRecord CompFilterNodeController::getOutputType(const std::string& identifier) const
{
    const int index = getOutputConnectorIndex(identifier);
    const auto& outputs = getOutputConnectorControllers();
    if (index < 0)
        return {};
    CompOutput* output = getCompOutput(outputs.at(index)->getOutputUid());
    return output ? ConnectorTypeRecord::fromFlags(std::int32_t(output->compType.value())) : ConnectorTypeRecord();
}

bool CompFilterNodeController::hasVariableType(const std::string& identifier) const
{
    const ConnectorTypeRecord declared = getInputType(identifier);
    return declared.kind == ConnectorTypeRecord::Flags &&
           (declared.typeFlags & ImageTypeMask) == ImageTypeMask;
}

bool CompFilterNodeController::followsNodeType(const std::string& identifier) const
{
    const Ptv::MVXData::Desc::Parameter* parameter = getParameterDesc(identifier);
    return parameter && (parameter->flags & Ptv::MVXData::Desc::FOLLOWS_MAIN_INPUT) && hasVariableType(identifier);
}

QString CompFilterNodeController::getIdentifier() const
{
    if (m_filter)
        return QString::fromStdString(m_filter->identifier);
    CompNode* data = getCompNode().get();
    auto* filter = data ? data->compImplementation.childAs<CompFilter>() : nullptr;
    return filter ? QString::fromStdString(filter->filter.value()) : QString();
}

QString CompFilterNodeController::getLabel() const
{
    return getFilterLabel();
}

QString CompFilterNodeController::getDescription() const
{
    return m_filter ? QCoreApplication::translate("Ptv::MVXData::Desc::Filters", m_filter->description.c_str())
                    : QString();
}

ConnectorTypeRecord CompFilterNodeController::getNodeType() const
{
    CompOutput* output = getCompOutput(0);
    return output ? ConnectorTypeRecord::fromFlags(std::int32_t(output->compType.value())) : ConnectorTypeRecord();
}

void CompFilterNodeController::onConnectedOutputTypeChanged(const ConnectorTypeRecord& record,
                                                            Ptv::Data::ModificationContext* context)
{
    if (!context || !m_filter || m_filter->outputTypes != ImageTypeMask)
        return;
    const int image = record.maskedFlags(ImageTypeMask);
    if (image == 0 || image == ImageTypeMask)
        return;
    CompOutput* output = getCompOutput(0);
    if (output && output->compType.value() != unsigned(image))
        output->compType.setValue(*context, unsigned(image));
}

bool CompFilterNodeController::isPrimaryInputConnector(const std::string& identifier) const
{
    const Ptv::MVXData::Desc::Parameter* parameter = getParameterDesc(identifier);
    return parameter && (parameter->flags & Ptv::MVXData::Desc::MAIN_INPUT);
}

bool CompFilterNodeController::isMixedTypeInput(const std::string& identifier) const
{
    const int type = getInputType(identifier).maskedFlags(~0);
    return type == 258 || type == 2049 || type == 2307;
}

} // namespace Ptv::MVXDataControl
