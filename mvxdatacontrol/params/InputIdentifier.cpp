#include "mvxdatacontrol/params/InputIdentifier.h"

#include "mvxdata/content/ParamInput.h"
#include "mvxdatacontrol/data/DataTools.h"

namespace Ptv::MVXDataControl {

QString getUniqueInputIdentifier(
    const QString& text, const QString& fallback,
    const Ptv::Data::DataPointerBox<Ptv::Data::ContainerList<Ptv::MVXData::Content::ParamInput>>& list)
{
    // Inputs follow the numbering rule of outputs: a name is taken when an
    // element of the list holds it exactly.
    return getUniqueOutputIdentifier(text, fallback, Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(list.get()));
}

} // namespace Ptv::MVXDataControl
