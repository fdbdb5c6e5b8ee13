// The filter builders with the identifier and kind of what each returns, in
// the registry's order.
#pragma once

#include <memory>
#include <ostream>
#include <vector>

#include "mvxdata/desc/Filters.h"

namespace FilterCases {

// One row per builder. The identifier also names the golden file and the parameterized test, so it
// must be unique and consist of characters allowed in both.
struct Case
{
    const char* identifier;
    int kind;
    // A plain function pointer, so the builders must be static members that take no arguments.
    std::shared_ptr<Ptv::MVXData::Desc::Filter> (*build)();
};

// GoogleTest finds this overload through the namespace of Case and prints the identifier in place
// of the raw bytes.
inline void PrintTo(const Case& c, std::ostream* out) { *out << c.identifier; }

// The table is built on the first call and shared after that, so callers do not depend on the
// order of static initialisation.
inline const std::vector<Case>& all()
{
    using F = Ptv::MVXData::Desc::Filters;
    // The kind is not the row number: gradient has kind 0 but stands sixteenth. Kind 20 has no
    // row.
    static const std::vector<Case> cases = {
        {"grayscaleconversion", 3, &F::makeGrayscaleConversion},
        {"uniform", 7, &F::makeUniform},
        {"levels", 16, &F::makeLevels},
        {"hsl", 15, &F::makeHsl},
        {"sharpen", 14, &F::makeSharpen},
        {"directionalwarp", 13, &F::makeDirectionalWarp},
        {"dirmotionblur", 12, &F::makeDirMotionBlur},
        {"blur", 11, &F::makeBlur},
        {"transformation", 2, &F::makeTransformation},
        {"motionblur", 10, &F::makeMotionBlur},
        {"emboss", 9, &F::makeEmboss},
        {"warp", 8, &F::makeWarp},
        {"shuffle", 4, &F::makeShuffle},
        {"blend", 1, &F::makeBlend},
        {"bitmap", 17, &F::makeBitmap},
        {"gradient", 0, &F::makeGradientMap},
        {"dyngradient", 21, &F::makeDynGradient},
        {"text", 18, &F::makeText},
        {"svg", 6, &F::makeSvg},
        {"fxmaps", 5, &F::makeFxMaps},
        {"normal", 19, &F::makeNormal},
        {"pixelprocessor", 22, &F::makePixelProcessor},
        {"distance", 23, &F::makeDistance},
        {"curve", 24, &F::makeCurve},
        {"valueprocessor", 25, &F::makeValueProcessor},
        {"passthrough", 26, &F::makePassthrough},
    };
    return cases;
}

} // namespace FilterCases
