#pragma once

#include <QString>

#include "data/DataPointerBox.h"

namespace Ptv::MVXData::Content {
class Preset;
}

namespace Ptv::MVXDataControl {

/// Controller of one preset of a graph: its label and preset inputs, read
/// live.
class PresetController
{
public:
    using PresetBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Preset>;

    explicit PresetController(const PresetBox& preset);
    ~PresetController();
    PresetController(const PresetController&) = delete;
    PresetController& operator=(const PresetController&) = delete;

    const PresetBox& getPreset() const { return m_preset; }
    QString getLabel() const;
    int getPresetInputCount() const;

private:
    PresetBox m_preset;
};

} // namespace Ptv::MVXDataControl
