/*
 * Describes a slider editor for uint3, made that type's default when WidgetDescMgr finds its key
 * among the registered descriptors.
 */
#pragma once

#include "module/IWidgetDescSlider.h"
#include "module/WidgetDesc.h"

namespace Ptv::Module {

/// "Slider UInt3" ("slider_uint3"): edits "uint3".
class WidgetDescSliderUInt3 : public WidgetDesc, public IWidgetDescSlider
{
public:
    WidgetDescSliderUInt3()
        : WidgetDesc("slider_uint3", typesOfKinds({Type::KindUInt3}), "Slider UInt3")
    {
    }
};

} // namespace Ptv::Module
