#pragma once

#include "module/WidgetDesc.h"

namespace Ptv::Module {

/// "Singleline Text" ("singleline_text"): edits "string".
class WidgetDescSinglelineText : public WidgetDesc
{
public:
    WidgetDescSinglelineText()
        : WidgetDesc("singleline_text", typesOfKinds({Type::KindString}), "Singleline Text")
    {
    }
};

} // namespace Ptv::Module
