#pragma once

#include "module/IWidgetDescColor.h"
#include "module/WidgetDesc.h"

namespace Ptv::Module {

/// "Color RGB" ("color_rgb_float"): edits "ColorRGB", then "float3".
class WidgetDescColorRGBFloat : public WidgetDesc, public IWidgetDescColor
{
public:
    WidgetDescColorRGBFloat()
        : WidgetDesc("color_rgb_float", typesOfKinds({Type::KindColorRGB, Type::KindFloat3}), "Color RGB")
    {
    }
};

} // namespace Ptv::Module
