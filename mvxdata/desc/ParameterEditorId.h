#pragma once

#include <QString>

namespace Ptv::MVXData::Desc {

struct Parameter;

/// The default editor widget of a node-library parameter: its "editorID"
/// property when present, else one derived from its "valueInterpretation"
/// property, its drop-down flag or its value type; a null text when none
/// applies (colours, greyscale and the other types).
QString getEditorId(const Parameter& parameter);

} // namespace Ptv::MVXData::Desc
