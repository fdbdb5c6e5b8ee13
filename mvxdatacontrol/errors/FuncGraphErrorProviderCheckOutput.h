#pragma once

#include "data/Attribute.h"
#include "mvxdata/content/FuncGraph.h"
#include "mvxdatacontrol/errors/SingleDataErrorProvider.h"

namespace Ptv::MVXDataControl::Errors {

/// Warns that a function graph has no output node ("No output node defined"):
/// its `rootnode` uid is 0. Any other uid passes. The message hangs on the
/// `rootnode` attribute.
class FuncGraphErrorProviderCheckOutput
    : public SingleDataErrorProvider<Ptv::MVXData::Content::FuncGraph, Ptv::Data::Attribute<unsigned int>>
{
public:
    FuncGraphErrorProviderCheckOutput();

    static FuncGraphErrorProviderCheckOutput& instance();
    static bool appliesTo(const Ptv::Data::BaseObject* object);

    Ptv::Data::Attribute<unsigned int>* getField(Ptv::MVXData::Content::FuncGraph* graph) override;
    QSharedPointer<Ptv::Core::Msg> check(Ptv::Data::Attribute<unsigned int>* rootNode) override;
};

} // namespace Ptv::MVXDataControl::Errors
