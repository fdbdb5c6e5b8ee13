#pragma once

#include <clocale>
#include <locale>
#include <string>

/// Switches the C and C++ locales of the process to a named locale for as
/// long as it lives (the tests read and write numbers under a locale with a
/// decimal comma), and back afterwards.
class NumericLocale
{
public:
    explicit NumericLocale(const char* name)
        : m_previousC(std::setlocale(LC_ALL, nullptr))
        , m_previousCpp(std::locale())
    {
        m_active = std::setlocale(LC_ALL, name) != nullptr;
        if (m_active)
            std::locale::global(std::locale(name));
    }
    ~NumericLocale()
    {
        std::setlocale(LC_ALL, m_previousC.c_str());
        std::locale::global(m_previousCpp);
    }
    NumericLocale(const NumericLocale&) = delete;
    NumericLocale& operator=(const NumericLocale&) = delete;

    /// Whether the locale exists here (scripts/install-deps.sh makes it).
    bool isActive() const { return m_active; }

private:
    std::string m_previousC;
    std::locale m_previousCpp;
    bool m_active = false;
};

/// The locales the number tests run under: the classic one and one with a
/// decimal comma.
inline const char* const numericLocales[] = {"C", "de_DE.UTF-8"};
