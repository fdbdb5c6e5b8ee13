#pragma once

// The numbers of the stand-in's texts (the literals of MDL sources, the
// values of scene files) are read in the classic conventions: "." as decimal
// point, whatever locale the process runs under (a Qt program takes it from
// the environment). They are written with std::to_chars, which follows no
// locale.

namespace rsdk::impl {

/// Text-to-number conversions in the "C" locale.
class ClassicNumbers
{
public:
    /// As std::strtod reads the text in the "C" locale: leading blanks
    /// skipped, the longest number at the start; `end` (may be null) gets
    /// the first byte after it, the start of the text when there is none.
    static double toDouble(const char* text, char** end = nullptr);
    /// As `toDouble` for a float (std::strtof).
    static float toFloat(const char* text, char** end = nullptr);
};

} // namespace rsdk::impl
