#pragma once

#include "module/WidgetDesc.h"

namespace Ptv::Module {

/// "Angle" ("angle_float"): edits "float".
class WidgetDescAngleFloat : public WidgetDesc
{
public:
    WidgetDescAngleFloat()
        : WidgetDesc("angle_float", typesOfKinds({Type::KindFloat}), "Angle")
    {
    }
};

} // namespace Ptv::Module
