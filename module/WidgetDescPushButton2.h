/*
 * Describes a push-button editor for bool2; WidgetDescMgr looks it up by this key to make it the
 * default for that type.
 */
#pragma once

#include "module/IWidgetDescPushButton.h"
#include "module/WidgetDesc.h"

namespace Ptv::Module {

/// "Push Button2" ("pushbutton_bool2"): edits "bool2".
class WidgetDescPushButton2 : public WidgetDesc, public IWidgetDescPushButton
{
public:
    WidgetDescPushButton2()
        : WidgetDesc("pushbutton_bool2", typesOfKinds({Type::KindBool2}), "Push Button2")
    {
    }
};

} // namespace Ptv::Module
