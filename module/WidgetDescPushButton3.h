/*
 * Describes a push-button editor for bool3, which WidgetDescMgr selects as that type's default
 * through the key passed to the base here.
 */
#pragma once

#include "module/IWidgetDescPushButton.h"
#include "module/WidgetDesc.h"

namespace Ptv::Module {

/// "Push Button3" ("pushbutton_bool3"): edits "bool3".
class WidgetDescPushButton3 : public WidgetDesc, public IWidgetDescPushButton
{
public:
    WidgetDescPushButton3()
        : WidgetDesc("pushbutton_bool3", typesOfKinds({Type::KindBool3}), "Push Button3")
    {
    }
};

} // namespace Ptv::Module
