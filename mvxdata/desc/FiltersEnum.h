#pragma once

namespace Ptv::MVXData::Desc {

/// Kind of an atomic filter node. 20 is the kind of the graph-instance
/// descriptions, which the filter registry does not hold.
enum FiltersEnum : int {
    FILTER_GRADIENT = 0,
    FILTER_BLEND = 1,
    FILTER_TRANSFORMATION = 2,
    FILTER_GRAYSCALECONVERSION = 3,
    FILTER_SHUFFLE = 4,
    FILTER_FXMAPS = 5,
    FILTER_SVG = 6,
    FILTER_UNIFORM = 7,
    FILTER_WARP = 8,
    FILTER_EMBOSS = 9,
    FILTER_MOTIONBLUR = 10,
    FILTER_BLUR = 11,
    FILTER_DIRMOTIONBLUR = 12,
    FILTER_DIRECTIONALWARP = 13,
    FILTER_SHARPEN = 14,
    FILTER_HSL = 15,
    FILTER_LEVELS = 16,
    FILTER_BITMAP = 17,
    FILTER_TEXT = 18,
    FILTER_NORMAL = 19,
    FILTER_COMPINSTANCE = 20,
    FILTER_DYNGRADIENT = 21,
    FILTER_PIXELPROCESSOR = 22,
    FILTER_DISTANCE = 23,
    FILTER_CURVE = 24,
    FILTER_VALUEPROCESSOR = 25,
    FILTER_PASSTHROUGH = 26,
};

} // namespace Ptv::MVXData::Desc
