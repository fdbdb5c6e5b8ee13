#include "mvxdata/desc/AtomicNodeColor.h"

namespace Ptv::MVXData::Desc {

namespace {
struct Rgb
{
    int red;
    int green;
    int blue;
};

// Indexed by filter kind.
constexpr Rgb kNodeColors[] = {
    {64, 99, 37},    // 0 gradient
    {200, 200, 200}, // 1 blend
    {89, 104, 148},  // 2 transformation
    {128, 128, 128}, // 3 grayscaleconversion
    {70, 63, 50},    // 4 shuffle
    {40, 40, 40},    // 5 fxmaps
    {136, 102, 123}, // 6 svg
    {135, 57, 70},   // 7 uniform
    {89, 127, 134},  // 8 warp
    {112, 98, 140},  // 9 emboss
    {117, 110, 76},  // 10 motionblur
    {148, 143, 116}, // 11 blur
    {102, 94, 56},   // 12 dirmotionblur
    {59, 105, 112},  // 13 directionalwarp
    {196, 168, 101}, // 14 sharpen
    {102, 130, 81},  // 15 hsl
    {128, 170, 126}, // 16 levels
    {115, 75, 100},  // 17 bitmap
    {166, 137, 153}, // 18 text
    {128, 128, 255}, // 19 normal
    {135, 57, 70},   // 20 compinstance
    {32, 45, 18},    // 21 dyngradient
    {10, 10, 10},    // 22 pixelprocessor
    {168, 196, 101}, // 23 distance
    {88, 124, 27},   // 24 curve
    {10, 10, 10},    // 25 valueprocessor
    {255, 0, 255},   // 26 passthrough
};
static_assert(sizeof(kNodeColors) / sizeof(kNodeColors[0]) == FILTER_PASSTHROUGH + 1);
} // namespace

bool getAtomicNodeColor(const FiltersEnum& kind, int& red, int& green, int& blue, int& alpha)
{
    red = green = blue = 0;
    alpha = 255;
    const auto index = static_cast<unsigned>(static_cast<int>(kind));
    if (index > static_cast<unsigned>(FILTER_PASSTHROUGH))
        return true;
    red = kNodeColors[index].red;
    green = kNodeColors[index].green;
    blue = kNodeColors[index].blue;
    return true;
}

} // namespace Ptv::MVXData::Desc
