/*
 * Describes a slider editor for double4 and is that type's default, found by WidgetDescMgr through
 * the key given to the base class.
 */
#pragma once

#include "module/IWidgetDescSlider.h"
#include "module/WidgetDesc.h"

namespace Ptv::Module {

/// "Slider Double4" ("slider_double4"): edits "double4".
class WidgetDescSliderDouble4 : public WidgetDesc, public IWidgetDescSlider
{
public:
    WidgetDescSliderDouble4()
        : WidgetDesc("slider_double4", typesOfKinds({Type::KindDouble4}), "Slider Double4")
    {
    }
};

} // namespace Ptv::Module
