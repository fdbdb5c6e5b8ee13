/*
 * Describes a slider editor for double3; the defaults table in WidgetDescMgr refers to it by key,
 * so renaming the key affects both.
 */
#pragma once

#include "module/IWidgetDescSlider.h"
#include "module/WidgetDesc.h"

namespace Ptv::Module {

/// "Slider Double3" ("slider_double3"): edits "double3".
class WidgetDescSliderDouble3 : public WidgetDesc, public IWidgetDescSlider
{
public:
    WidgetDescSliderDouble3()
        : WidgetDesc("slider_double3", typesOfKinds({Type::KindDouble3}), "Slider Double3")
    {
    }
};

} // namespace Ptv::Module
