/*
 * Describes a slider editor for uint4; WidgetDescMgr registers it first and then names it the
 * default by key.
 */
#pragma once

#include "module/IWidgetDescSlider.h"
#include "module/WidgetDesc.h"

namespace Ptv::Module {

/// "Slider UInt4" ("slider_uint4"): edits "uint4".
class WidgetDescSliderUInt4 : public WidgetDesc, public IWidgetDescSlider
{
public:
    WidgetDescSliderUInt4()
        : WidgetDesc("slider_uint4", typesOfKinds({Type::KindUInt4}), "Slider UInt4")
    {
    }
};

} // namespace Ptv::Module
