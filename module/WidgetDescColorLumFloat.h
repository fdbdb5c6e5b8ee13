/*
 * Describes a grayscale color editor for a plain float; WidgetDescMgr makes slider_float the
 * default, so this one is an alternative choice.
 */
#pragma once

#include "module/IWidgetDescColor.h"
#include "module/WidgetDesc.h"

namespace Ptv::Module {

/// "Color Grayscale" ("color_lum_float"): edits "float".
class WidgetDescColorLumFloat : public WidgetDesc, public IWidgetDescColor
{
public:
    WidgetDescColorLumFloat()
        : WidgetDesc("color_lum_float", typesOfKinds({Type::KindFloat}), "Color Grayscale")
    {
    }
};

} // namespace Ptv::Module
