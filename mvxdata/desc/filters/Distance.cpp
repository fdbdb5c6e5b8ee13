// Description of the "distance" filter: distance to, or colour at, the
// nearest white pixel of a mask.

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

std::shared_ptr<Filter> FilterBuilders::makeDistance()
{
    auto filter = std::make_shared<Filter>(
        "distance", FILTER_DISTANCE, Type::IMAGE_TYPES, 0x2000, "Distance", "Dst",
        "Finds the position of the nearest white pixel in a mask and outputs a gradient from that "
        "position, or the color at that position in a source image.");
    Filter::addCommonParameters(filter);

    const Properties colorModeMap = colorModeProperties();
    const Properties rangeMap =
        properties({{"min", QStringLiteral("0")}, {"max", QStringLiteral("256")}});
    const Properties combineMap = properties({{"label0", QObject::tr("Only Source")},
                                              {"label1", QObject::tr("Combine")},
                                              {"booleditortype", QStringLiteral("enumbuttons")}});

    auto set = makeMainSet("Distance specific parameters");
    set->addParameter(new Parameter(
        "colorswitch", Type::BOOLEAN, 0x4, false, "Color Mode",
        "The <b>Color Mode</b> parameter toggles between a grayscale and a color output image",
        colorModeMap));
    set->addParameter(new Parameter("mask", Type::GRAYSCALE, true, 0x22, "Mask Input",
                                    "Mask input to compute distance from"));
    set->addParameter(new Parameter("source", Type::IMAGE_TYPES, true, 0x10003, "Source Input",
                                    "Optional source input for nearest pixel copy"));
    set->addParameter(new Parameter(
        "distance", Type::FLOAT1, 0x280, Vec<float, 1>(10.0f), "Maximum Distance",
        "The <b>Maximum Distance</b> parameter adjusts the distance computation and copy limit",
        rangeMap));
    set->addParameter(new Parameter(
        "combinedistance", Type::BOOLEAN, 0x4, true, "Combine Source/Distance",
        "If Source Input is set, determines if is combined with computed distance.", combineMap));

    Parameter::EnumItems modes;
    modes = appendEnumItem(modes, "euclidean", "Euclidean distance",
                           "Sum of squared x/y differences");
    modes = appendEnumItem(modes, "manhattan", "Manhattan distance",
                           "Sum of absolute values of x/y differences");
    modes = appendEnumItem(modes, "chebyshev", "Chebyshev distance",
                           "Maximum of absolute values of x/y differences");
    set->addParameter(new Parameter("distancemode", Type::INTEGER1, DROPDOWN, Vec<int, 1>(0),
                                    std::move(modes), "Distance Mode",
                                    "Choose the method of distance computation"));
    filter->addParametersSet(set);
    return filter;
}

} // namespace Ptv::MVXData::Desc
