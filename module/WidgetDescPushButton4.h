/*
 * Describes a push-button editor for bool4, the default for that type, while checkbox_bool4
 * accepts the same type as an alternative.
 */
#pragma once

#include "module/IWidgetDescPushButton.h"
#include "module/WidgetDesc.h"

namespace Ptv::Module {

/// "Push Button4" ("pushbutton_bool4"): edits "bool4".
class WidgetDescPushButton4 : public WidgetDesc, public IWidgetDescPushButton
{
public:
    WidgetDescPushButton4()
        : WidgetDesc("pushbutton_bool4", typesOfKinds({Type::KindBool4}), "Push Button4")
    {
    }
};

} // namespace Ptv::Module
