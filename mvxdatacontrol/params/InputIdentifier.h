#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QString>

#include "data/ContainerList.h"
#include "data/DataPointerBox.h"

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
/// One pass over the list, whatever the number of candidates tried.
QString getUniqueInputIdentifier(
    const QString& text, const QString& fallback,
    const Ptv::Data::DataPointerBox<Ptv::Data::ContainerList<Ptv::MVXData::Content::ParamInput>>& list,
    const Ptv::MVXData::Content::ParamInput* self = nullptr);

/// The number that follows `head` in the text when the rest is a decimal
/// number written as `std::to_string` writes it (no sign, no leading zero);
/// none otherwise. The candidates of a unique-name search are found taken
/// with it without building their texts.
std::optional<std::uint64_t> canonicalNumberAfter(const std::string& text, const std::string& head);

} // namespace Ptv::MVXDataControl
