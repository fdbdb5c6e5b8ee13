// Description of the "hsl" filter: hue, saturation and lightness of a colour
// image.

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

std::shared_ptr<Filter> FilterBuilders::makeHsl()
{
    auto filter = std::make_shared<Filter>(
        "hsl", FILTER_HSL, Type::COLOR, "HSL", "HSL",
        "Adjusts the hue, saturation and lightness of a color image.");
    Filter::addCommonParameters(filter);

    auto set = makeMainSet("HSL specific parameters");
    set->addParameter(new Parameter("input1", Type::COLOR, true, 0x21, "Input",
                                    "Primary Input Image. Image to be processed"));
    set->addParameter(new Parameter(
        "hue", Type::FLOAT1, Vec<float, 1>(0.5f), "Hue",
        "The <b>Hue</b> parameter determines the color of the input image"));
    set->addParameter(new Parameter(
        "saturation", Type::FLOAT1, Vec<float, 1>(0.5f), "Saturation",
        "The <b>Saturation</b> parameter determines the saturation of the input image's color"));
    // Stored under "luminosity" although shown as "Lightness".
    set->addParameter(new Parameter(
        "luminosity", Type::FLOAT1, Vec<float, 1>(0.5f), "Lightness",
        "The <b>Lightness</b> parameter determines the lightness of the input image"));
    filter->addParametersSet(set);
    return filter;
}

} // namespace Ptv::MVXData::Desc
