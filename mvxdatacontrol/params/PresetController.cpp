#include "mvxdatacontrol/params/PresetController.h"

#include "mvxdata/content/Preset.h"

namespace Ptv::MVXDataControl {

PresetController::PresetController(const PresetBox& preset)
    : m_preset(preset)
{
}

PresetController::~PresetController() = default;

QString PresetController::getLabel() const
{
    auto* data = m_preset.get();
    return data ? QString::fromStdString(data->label.value()) : QString();
}

int PresetController::getPresetInputCount() const
{
    auto* data = m_preset.get();
    return data ? int(data->presetInputs.size()) : 0;
}

} // namespace Ptv::MVXDataControl
