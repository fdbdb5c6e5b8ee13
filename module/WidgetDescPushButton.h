/*
 * Describes a push button for bool; its key must match the WidgetDescMgr defaults table, which
 * makes it that type's default.
 */
#pragma once

#include "module/IWidgetDescPushButton.h"
#include "module/WidgetDesc.h"

namespace Ptv::Module {

/// "Push Button" ("pushbutton_bool"): edits "bool".
class WidgetDescPushButton : public WidgetDesc, public IWidgetDescPushButton
{
public:
    WidgetDescPushButton()
        : WidgetDesc("pushbutton_bool", typesOfKinds({Type::KindBool}), "Push Button")
    {
    }
};

} // namespace Ptv::Module
