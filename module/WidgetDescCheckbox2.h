/*
 * Same pattern as the single checkbox, with KindBool2 as the one accepted kind and a key of its
 * own.
 */
#pragma once

#include "module/IWidgetDescCheckbox.h"
#include "module/WidgetDesc.h"

namespace Ptv::Module {

/// "Checkbox2" ("checkbox_bool2"): edits "bool2".
class WidgetDescCheckbox2 : public WidgetDesc, public IWidgetDescCheckbox
{
public:
    WidgetDescCheckbox2()
        : WidgetDesc("checkbox_bool2", typesOfKinds({Type::KindBool2}), "Checkbox2")
    {
    }
};

} // namespace Ptv::Module
