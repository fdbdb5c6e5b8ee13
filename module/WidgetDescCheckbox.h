/*
 * Hands the base class fixed data for a single bool and adds the IWidgetDescCheckbox interface to
 * the descriptor.
 */
#pragma once

#include "module/IWidgetDescCheckbox.h"
#include "module/WidgetDesc.h"

namespace Ptv::Module {

/// "Checkbox" ("checkbox_bool"): edits "bool".
class WidgetDescCheckbox : public WidgetDesc, public IWidgetDescCheckbox
{
public:
    WidgetDescCheckbox()
        : WidgetDesc("checkbox_bool", typesOfKinds({Type::KindBool}), "Checkbox")
    {
    }
};

} // namespace Ptv::Module
