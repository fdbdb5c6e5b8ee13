#pragma once

#include "module/IWidgetDescColor.h"
#include "module/WidgetDesc.h"

namespace Ptv::Module {

/// "Color RGBA" ("color_rgba_float"): edits "ColorRGBA", then "float4".
class WidgetDescColorRGBAFloat : public WidgetDesc, public IWidgetDescColor
{
public:
    WidgetDescColorRGBAFloat()
        : WidgetDesc("color_rgba_float", typesOfKinds({Type::KindColorRGBA, Type::KindFloat4}), "Color RGBA")
    {
    }
};

} // namespace Ptv::Module
