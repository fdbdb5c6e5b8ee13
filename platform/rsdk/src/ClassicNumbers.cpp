/*
 * Parses numbers with strtod_l and strtof_l against one shared "C" locale object, so the process
 * locale is neither read nor changed.
 */
#include "platform/rsdk/src/ClassicNumbers.h"

#include <cstdlib>

#include <locale.h>

namespace rsdk::impl {

namespace {

locale_t classicLocale()
{
    // Created once on first use and never freed, so later calls share it.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

} // namespace

double ClassicNumbers::toDouble(const char* text, char** end)
{
    return strtod_l(text, end, classicLocale());
}

float ClassicNumbers::toFloat(const char* text, char** end)
{
    return strtof_l(text, end, classicLocale());
}

} // namespace rsdk::impl
