#pragma once

#include <QString>

#include "data/ContainerList.h"
#include "data/DataPointerBox.h"
#include "mvxdatacontrol/data/TakenIdentifiers.h"

namespace Ptv::MVXData::Content {
class ParamInput;
}

namespace Ptv::MVXDataControl {

/// The identifier a new input of the list (or an input being renamed in it)
/// receives: the sanitised text (the fallback when the text is empty); when
/// an input of the list holds it, "stem_n" with n from the text's own
/// unsigned 32-bit number (or 1) upwards until no input holds it. `self`,
/// when given, is an input of the list whose own current identifier does not
/// count as taken (an input keeps its identifier when nobody else has it).
/// Answered through the list's key index when it is current (a graph gaining
/// thousands of inputs asks once for each), else in one pass over the list.
QString getUniqueInputIdentifier(
    const QString& text, const QString& fallback,
    const Ptv::Data::DataPointerBox<Ptv::Data::ContainerList<Ptv::MVXData::Content::ParamInput>>& list,
    const Ptv::MVXData::Content::ParamInput* self = nullptr);

/// The same rule among the identifiers held (those of a run of insertions
/// into a list, see `ListInsertionRun`).
QString getUniqueInputIdentifier(const QString& text, const QString& fallback, TakenIdentifiers& held);

} // namespace Ptv::MVXDataControl
