#pragma once

#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdatacontrol/errors/SingleDataErrorProvider.h"

namespace Ptv::MVXDataControl::Errors {

/// Warns when a text node names no font ("Text node uses no font") or a
/// font the process-wide font database cannot find ("Text node uses
/// invalid font: ..."). The message hangs on the parameter list of the
/// node's filter. Fonts named by a package URL ("pkg://") are not looked up;
/// without a font database nothing but the missing name is reported.
class CompNodeErrorProviderCheckFont
    : public SingleDataErrorProvider<Ptv::MVXData::Content::CompNode, Ptv::MVXData::Content::FilterParamsList>
{
public:
    CompNodeErrorProviderCheckFont();

    static CompNodeErrorProviderCheckFont& instance();
    /// Compositing nodes whose filter is a text filter (its resource-path
    /// parameter is "fontdata").
    static bool appliesTo(const Ptv::Data::BaseObject* object);
    /// The node's "fontdata" parameter when its value is a constant; null
    /// otherwise (no text filter, no such parameter, a function-driven
    /// value).
    static Ptv::MVXData::Content::Parameter* findFontParameter(const Ptv::MVXData::Content::CompNode& node);

    Ptv::MVXData::Content::FilterParamsList* getField(Ptv::MVXData::Content::CompNode* node) override;
    QSharedPointer<Ptv::Core::Msg> check(Ptv::MVXData::Content::FilterParamsList* parameters) override;
};

} // namespace Ptv::MVXDataControl::Errors
