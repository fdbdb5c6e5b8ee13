/*
 * Describes a slider editor for uint2; its key ties it to the defaults table in WidgetDescMgr for
 * that type.
 */
#pragma once

#include "module/IWidgetDescSlider.h"
#include "module/WidgetDesc.h"

namespace Ptv::Module {

/// "Slider UInt2" ("slider_uint2"): edits "uint2".
class WidgetDescSliderUInt2 : public WidgetDesc, public IWidgetDescSlider
{
public:
    WidgetDescSliderUInt2()
        : WidgetDesc("slider_uint2", typesOfKinds({Type::KindUInt2}), "Slider UInt2")
    {
    }
};

} // namespace Ptv::Module
