#pragma once

#include "module/WidgetDesc.h"

namespace Ptv::Module {

/// "Color Space" ("color_space"): edits "string".
class WidgetDescColorSpace : public WidgetDesc
{
public:
    WidgetDescColorSpace()
        : WidgetDesc("color_space", typesOfKinds({Type::KindString}), "Color Space")
    {
    }
};

} // namespace Ptv::Module
