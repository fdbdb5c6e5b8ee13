/*
 * Passes KindBool3 as its one accepted kind and shares the IWidgetDescCheckbox base with the other
 * checkbox descriptors.
 */
#pragma once

#include "module/IWidgetDescCheckbox.h"
#include "module/WidgetDesc.h"

namespace Ptv::Module {

/// "Checkbox3" ("checkbox_bool3"): edits "bool3".
class WidgetDescCheckbox3 : public WidgetDesc, public IWidgetDescCheckbox
{
public:
    WidgetDescCheckbox3()
        : WidgetDesc("checkbox_bool3", typesOfKinds({Type::KindBool3}), "Checkbox3")
    {
    }
};

} // namespace Ptv::Module
