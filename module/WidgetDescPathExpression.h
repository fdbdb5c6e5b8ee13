#pragma once

#include "module/WidgetDesc.h"

namespace Ptv::Module {

/// "Path Expression" ("path_expression"): edits "string".
class WidgetDescPathExpression : public WidgetDesc
{
public:
    WidgetDescPathExpression()
        : WidgetDesc("path_expression", typesOfKinds({Type::KindString}), "Path Expression")
    {
    }
};

} // namespace Ptv::Module
