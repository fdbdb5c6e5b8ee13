// Description of the "warp" filter.

#include <QObject>

#include "data/Vec.h"
#include "mvxdata/desc/DescFlags.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/FiltersEnum.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdata/desc/Type.h"
#include "mvxdata/desc/filters/BuilderSupport.h"
#include "mvxdata/desc/filters/FilterBuilders.h"

namespace Ptv::MVXData::Desc {

using Ptv::Data::Vec;
using namespace BuilderSupport;

// Describes a filter with two image inputs: one to be displaced and one whose slopes give the
// displacement. The remaining parameters set how strong the shift is and how the first image is
// sampled.
std::shared_ptr<Filter> FilterBuilders::makeWarp()
{
    auto filter = std::make_shared<Filter>(
        "warp", FILTER_WARP, Type::IMAGE_TYPES, 0x2000, "Warp", "Wrp",
        "Displaces the pixel values in the input image according to the slopes computed from a "
        "separate gradient input, resulting in deformation.");
    Filter::addCommonParameters(filter);

    // The range ends at 1, against 3 in makeSharpen and makeNormal, so the default 1.0 below
    // already sits at the upper bound.
    const Properties intensityMap =
        properties({{"min", QStringLiteral("0")}, {"max", QStringLiteral("1")}});
    // Bilinear belongs to false and Nearest to true, so the default false of warpfilter selects
    // bilinear sampling. The enumbuttons editor type goes with named choices in place of a bare
    // check box.
    const Properties filterMap = properties({{"label0", QObject::tr("Bilinear")},
                                             {"label1", QObject::tr("Nearest")},
                                             {"booleditortype", QStringLiteral("enumbuttons")}});

    auto set = makeMainSet("Warp specific parameters");
    set->addParameter(new Parameter("input1", Type::IMAGE_TYPES, true, 0x23, "Input",
                                    "Primary Input Image. The color or grayscale image"));
    // Restricted to GRAYSCALE, since a slope is computed from a single value per pixel; input1
    // accepts colour as well. Its flag word also differs from that of input1, so the two inputs
    // are not interchangeable.
    set->addParameter(new Parameter(
        "inputgradient", Type::GRAYSCALE, true, 0x2, "Gradient Input",
        "The slope of the gradient of the grayscale input image determines the warp effect in the "
        "output image"));
    set->addParameter(new Parameter("intensity", Type::FLOAT1, 0x280, Vec<float, 1>(1.0f),
                                    "Intensity",
                                    "The <b>Intensity</b> parameter sets the intensity of the warp",
                                    intensityMap));
    // Type and default only, with no flag word: the false is the value.
    set->addParameter(new Parameter(
        "warpfilter", Type::BOOLEAN, false, "Input Filtering Mode",
        "Controls whether bilinear or nearest filtering is used to sample the input", filterMap));
    filter->addParametersSet(set);
    return filter;
}

} // namespace Ptv::MVXData::Desc
