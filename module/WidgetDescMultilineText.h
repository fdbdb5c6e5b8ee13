#pragma once

#include "module/WidgetDesc.h"

namespace Ptv::Module {

/// "Multiline Text" ("multiline_text"): edits "string".
class WidgetDescMultilineText : public WidgetDesc
{
public:
    WidgetDescMultilineText()
        : WidgetDesc("multiline_text", typesOfKinds({Type::KindString}), "Multiline Text")
    {
    }
};

} // namespace Ptv::Module
