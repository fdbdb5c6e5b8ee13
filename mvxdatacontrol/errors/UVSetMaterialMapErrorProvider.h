#pragma once

#include "mvxdata/content/UVSetMaterialMap.h"
#include "mvxdatacontrol/errors/SingleDataErrorProvider.h"

namespace Ptv::MVXDataControl::Errors {

/// Warns about the UV tiles of a UV-set material map that entries with the
/// same tile text assign more than once ("UV tiles are assigned multiple
/// times: ") and about tiles its UV set does not have, or tile text that
/// names no tile ("Invalid UV tiles: "), tiles named by their UDIM numbers.
/// The messages hang on the map.
class UVSetMaterialMapErrorProvider
    : public SingleDataErrorProvider<Ptv::MVXData::Content::UVSetMaterialMap, Ptv::MVXData::Content::UVSetMaterialMap>
{
public:
    UVSetMaterialMapErrorProvider();

    static UVSetMaterialMapErrorProvider& instance();
    static bool appliesTo(const Ptv::Data::BaseObject* object);

    Ptv::MVXData::Content::UVSetMaterialMap* getField(Ptv::MVXData::Content::UVSetMaterialMap* map) override;
    QSharedPointer<Ptv::Core::Msg> check(Ptv::MVXData::Content::UVSetMaterialMap* map) override;
};

} // namespace Ptv::MVXDataControl::Errors
