/*
 * Describes a slider editor for float2, which WidgetDescMgr makes the default by looking up the
 * key passed here.
 */
#pragma once

#include "module/IWidgetDescSlider.h"
#include "module/WidgetDesc.h"

namespace Ptv::Module {

/// "Slider Float2" ("slider_float2"): edits "float2".
class WidgetDescSliderFloat2 : public WidgetDesc, public IWidgetDescSlider
{
public:
    WidgetDescSliderFloat2()
        : WidgetDesc("slider_float2", typesOfKinds({Type::KindFloat2}), "Slider Float2")
    {
    }
};

} // namespace Ptv::Module
