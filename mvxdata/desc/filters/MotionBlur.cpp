// Description of the "motionblur" filter, kept out of the listed table.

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

std::shared_ptr<Filter> FilterBuilders::makeMotionBlur()
{
    auto filter = std::make_shared<Filter>(
        "motionblur", FILTER_MOTIONBLUR, Type::IMAGE_TYPES, UNLISTED | 0x2000, "Motion Blur", "Mbl",
        "The <b>Motion Blur</b> filter blurs the primary input image at a specific intensity in a "
        "particular direction");
    Filter::addCommonParameters(filter);

    const Properties intensityMap =
        properties({{"min", QStringLiteral("0")}, {"max", QStringLiteral("3")}});
    const Properties angleMap = properties({{"valueInterpretation", QStringLiteral("angle")}});

    auto set = makeMainSet("Motion blur specific parameters");
    set->addParameter(
        new Parameter("input1", Type::IMAGE_TYPES, true, 0x23, "Input", "Image to be processed"));
    set->addParameter(new Parameter(
        "inputgradient", Type::GRAYSCALE, true, 0x2, "Intensity Input",
        "The intensity input image defines the direction in which to blur the input "
        "image\u2019s pixels to create the motion blur effect in the output image"));
    set->addParameter(new Parameter(
        "intensity", Type::FLOAT1, 0x280, Vec<float, 1>(1.0f), "Intensity",
        "The <b>Intensity</b> parameter determines the intensity of the motion blur", intensityMap));
    set->addParameter(new Parameter("shiftangle", Type::FLOAT1, 0x100, Vec<float, 1>(0.0f),
                                    "Shift Angle",
                                    "The <b>Shift Angle</b> parameter sets the angle of the blur",
                                    angleMap));
    filter->addParametersSet(set);
    return filter;
}

} // namespace Ptv::MVXData::Desc
