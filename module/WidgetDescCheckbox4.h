/*
 * Describes a checkbox editor for bool4; WidgetDescMgr makes pushbutton_bool4 that type's default,
 * so callers reach this by key or list.
 */
#pragma once

#include "module/IWidgetDescCheckbox.h"
#include "module/WidgetDesc.h"

namespace Ptv::Module {

/// "Checkbox4" ("checkbox_bool4"): edits "bool4".
class WidgetDescCheckbox4 : public WidgetDesc, public IWidgetDescCheckbox
{
public:
    WidgetDescCheckbox4()
        : WidgetDesc("checkbox_bool4", typesOfKinds({Type::KindBool4}), "Checkbox4")
    {
    }
};

} // namespace Ptv::Module
