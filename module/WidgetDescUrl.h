#pragma once

#include <string>

#include "module/WidgetDesc.h"

namespace Ptv::Module {

/// "Url" ("url"): edits "string" as a URL, with two options of its own that
/// the system leaves at their defaults.
class WidgetDescUrl : public WidgetDesc
{
public:
    WidgetDescUrl()
        : WidgetDescUrl(0, std::string())
    {
    }
    WidgetDescUrl(int intOption, std::string textOption)
        : WidgetDesc("url", typesOfKinds({Type::KindString}), "Url")
        , m_intOption(intOption)
        , m_textOption(std::move(textOption))
    {
    }

    int getIntOption() const { return m_intOption; }
    const std::string& getTextOption() const { return m_textOption; }

private:
    int m_intOption;
    std::string m_textOption;
};

} // namespace Ptv::Module
