#pragma once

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
/// unsigned number (or 1) upwards until no input holds it.
QString getUniqueInputIdentifier(
    const QString& text, const QString& fallback,
    const Ptv::Data::DataPointerBox<Ptv::Data::ContainerList<Ptv::MVXData::Content::ParamInput>>& list);

} // namespace Ptv::MVXDataControl
