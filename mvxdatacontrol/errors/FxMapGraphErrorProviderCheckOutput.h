#pragma once

#include "data/Attribute.h"
#include "mvxdata/content/FxMapGraph.h"
#include "mvxdatacontrol/errors/SingleDataErrorProvider.h"

namespace Ptv::MVXDataControl::Errors {

/// Warns that a FX-map graph has no output node ("No output node defined"):
/// its `rootnode` uid is 0. Any other uid passes. The message hangs on the
/// `rootnode` attribute.
class FxMapGraphErrorProviderCheckOutput
    : public SingleDataErrorProvider<Ptv::MVXData::Content::FxMapGraph, Ptv::Data::Attribute<unsigned int>>
{
public:
    FxMapGraphErrorProviderCheckOutput();

    static FxMapGraphErrorProviderCheckOutput& instance();
    static bool appliesTo(const Ptv::Data::BaseObject* object);

    Ptv::Data::Attribute<unsigned int>* getField(Ptv::MVXData::Content::FxMapGraph* graph) override;
    QSharedPointer<Ptv::Core::Msg> check(Ptv::Data::Attribute<unsigned int>* rootNode) override;
};

} // namespace Ptv::MVXDataControl::Errors
