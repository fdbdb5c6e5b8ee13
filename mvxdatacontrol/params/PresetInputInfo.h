#pragma once

#include <cstdint>
#include <memory>

#include <QString>

namespace Ptv::MVXDataControl {

class PresetInputController;
class PresetValue;

/// One input value of a preset outside the data tree, as a presets file
/// carries it: the graph input's identifier and uid, the type index of the
/// value and its text (a colour read from a file carries its spot colour
/// after "|"), and the spot colour text of a colour captured from a graph.
class PresetInputInfo
{
public:
    PresetInputInfo(QString identifier, std::uint32_t type, QString value, std::uint32_t uid);
    ~PresetInputInfo();

    /// The record of a preset input as its controller shows it: the type
    /// index of the held value and its text, a colour's spot colour apart.
    static std::shared_ptr<PresetInputInfo> fromController(const PresetInputController& controller);

    /// The value text parsed for the flag of the record's own type index.
    PresetValue getValue() const;

    QString identifier;
    std::uint32_t uid = 0;
    std::uint32_t type = 0;
    QString value;
    QString spotColorInfo;
};

} // namespace Ptv::MVXDataControl
