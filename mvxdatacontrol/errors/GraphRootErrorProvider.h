#pragma once

#include "mvxdata/content/Root.h"
#include "mvxdatacontrol/errors/SingleDataErrorProvider.h"

namespace Ptv::MVXDataControl::Errors {

/// Warns that the output root of a compositing graph lists no output ("No
/// output node defined"), unless the root is disabled. The message hangs on
/// the root.
class GraphRootErrorProvider
    : public SingleDataErrorProvider<Ptv::MVXData::Content::Root, Ptv::MVXData::Content::Root>
{
public:
    GraphRootErrorProvider();

    static GraphRootErrorProvider& instance();
    static bool appliesTo(const Ptv::Data::BaseObject* object);
    /// The message of the output checks: "No output node defined", type 3.
    static QSharedPointer<Ptv::Core::Msg> makeNoOutputMessage();

    Ptv::MVXData::Content::Root* getField(Ptv::MVXData::Content::Root* root) override;
    QSharedPointer<Ptv::Core::Msg> check(Ptv::MVXData::Content::Root* root) override;
};

} // namespace Ptv::MVXDataControl::Errors
