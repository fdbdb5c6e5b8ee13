/*
 * Builds the filter descriptions one after another and enters them in two tables, a complete one
 * and a listed one. Each builder makes a fresh Filter, which goes straight to
 * Filters::registerFilter together with both tables, and nothing is kept here between calls. A
 * filter whose builder is not called in this list does not reach the tables by this route.
 */
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/FilterTable.h"
#include "mvxdata/desc/Filters.h"
#include "mvxdata/desc/filters/FilterBuilders.h"

namespace Ptv::MVXData::Desc {

// Both tables are passed along on each line, so no choice about what is listed is made here.
// Adding a filter means writing its builder and adding a line; the line's place matters when its
// key is also used by another filter.
void FilterBuilders::registerAll(FilterTable& complete, FilterTable& listed)
{
    // The order decides which filter keeps a key should two share one.
    Filters::registerFilter(complete, listed, makeGrayscaleConversion());
    Filters::registerFilter(complete, listed, makeUniform());
    Filters::registerFilter(complete, listed, makeLevels());
    Filters::registerFilter(complete, listed, makeHsl());
    Filters::registerFilter(complete, listed, makeSharpen());
    Filters::registerFilter(complete, listed, makeDirectionalWarp());
    Filters::registerFilter(complete, listed, makeDirMotionBlur());
    Filters::registerFilter(complete, listed, makeBlur());
    Filters::registerFilter(complete, listed, makeTransformation());
    Filters::registerFilter(complete, listed, makeMotionBlur());
    Filters::registerFilter(complete, listed, makeEmboss());
    Filters::registerFilter(complete, listed, makeWarp());
    Filters::registerFilter(complete, listed, makeShuffle());
    Filters::registerFilter(complete, listed, makeBlend());
    Filters::registerFilter(complete, listed, makeBitmap());
    Filters::registerFilter(complete, listed, makeGradientMap());
    Filters::registerFilter(complete, listed, makeDynGradient());
    Filters::registerFilter(complete, listed, makeText());
    Filters::registerFilter(complete, listed, makeSvg());
    Filters::registerFilter(complete, listed, makeFxMaps());
    Filters::registerFilter(complete, listed, makeNormal());
    Filters::registerFilter(complete, listed, makePixelProcessor());
    Filters::registerFilter(complete, listed, makeDistance());
    Filters::registerFilter(complete, listed, makeCurve());
    Filters::registerFilter(complete, listed, makeValueProcessor());
    Filters::registerFilter(complete, listed, makePassthrough());
}

} // namespace Ptv::MVXData::Desc
