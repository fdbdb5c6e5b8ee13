/*
 * Describes a slider editor for double2, a separate type from double, and serves as its default
 * through the key in WidgetDescMgr.
 */
#pragma once

#include "module/IWidgetDescSlider.h"
#include "module/WidgetDesc.h"

namespace Ptv::Module {

/// "Slider Double2" ("slider_double2"): edits "double2".
class WidgetDescSliderDouble2 : public WidgetDesc, public IWidgetDescSlider
{
public:
    WidgetDescSliderDouble2()
        : WidgetDesc("slider_double2", typesOfKinds({Type::KindDouble2}), "Slider Double2")
    {
    }
};

} // namespace Ptv::Module
