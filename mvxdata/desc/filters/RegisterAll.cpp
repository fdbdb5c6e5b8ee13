#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/FilterTable.h"
#include "mvxdata/desc/Filters.h"
#include "mvxdata/desc/filters/FilterBuilders.h"

namespace Ptv::MVXData::Desc {

void FilterBuilders::registerAll([[maybe_unused]] FilterTable& complete,
                                 [[maybe_unused]] FilterTable& listed)
{
    // Each builder is called here once, in registry order, as it lands:
    //   Filters::registerFilter(complete, listed, makeGrayscaleConversion());
    //   ... uniform, levels, hsl, sharpen, directionalwarp, dirmotionblur,
    //   blur, transformation, motionblur, emboss, warp, shuffle, blend,
    //   bitmap, gradient, dyngradient, text, svg, fxmaps, normal,
    //   pixelprocessor, distance, curve, valueprocessor, passthrough.
}

} // namespace Ptv::MVXData::Desc
