#include "mvxdatacontrol/params/OutputController.h"

#include "mvxdata/content/GraphOutput.h"
#include "mvxdatacontrol/graph/UsagesController.h"

namespace Ptv::MVXDataControl {

OutputController::OutputController(const OutputBox& output)
    : m_output(output)
{
    if (Ptv::MVXData::Content::GraphOutput* data = m_output.get())
        m_usages = std::make_unique<UsagesController>(
            Ptv::Data::DataPointerBox<UsagesController::UsageList>(&data->usages));
}

OutputController::~OutputController() = default;

QString OutputController::getIdentifier() const
{
    auto* data = m_output.get();
    return data ? QString::fromStdString(data->identifier.value()) : QString();
}

std::uint32_t OutputController::getUid() const
{
    auto* data = m_output.get();
    return data ? data->uid.value() : 0;
}

unsigned int OutputController::getType() const
{
    auto* data = m_output.get();
    return data ? data->channels.value() : 0u;
}

QString OutputController::getLabel() const
{
    auto* data = m_output.get();
    return data ? QString::fromStdString(data->attributes.label.value()) : QString();
}

QString OutputController::getDescription() const
{
    auto* data = m_output.get();
    return data ? QString::fromStdString(data->attributes.description.value()) : QString();
}

QString OutputController::getGroup() const
{
    auto* data = m_output.get();
    return data ? QString::fromStdString(data->group.value()) : QString();
}

} // namespace Ptv::MVXDataControl
