// Description of the "emboss" filter.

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

std::shared_ptr<Filter> FilterBuilders::makeEmboss()
{
    auto filter = std::make_shared<Filter>(
        "emboss", FILTER_EMBOSS, Type::IMAGE_TYPES, 0x2000, "Emboss", "Emb",
        "Applies an embossing effect by lighting the sides of shapes in an image according to a "
        "specified light source direction.");
    Filter::addCommonParameters(filter);

    const Properties intensityMap =
        properties({{"min", QStringLiteral("0")}, {"max", QStringLiteral("10")}});
    const Properties angleMap = properties({{"valueInterpretation", QStringLiteral("angle")}});
    const Properties highlightMap =
        properties({{"valueInterpretation", QStringLiteral("color")}});
    const Properties shadowMap = properties({{"valueInterpretation", QStringLiteral("color")}});

    auto set = makeMainSet("Emboss specific parameters");
    set->addParameter(new Parameter("input1", Type::IMAGE_TYPES, true, 0x23, "Input",
                                    "Primary Input Image. Image to be processed"));
    set->addParameter(new Parameter(
        "inputgradient", Type::GRAYSCALE, true, 0x2, "Intensity Input",
        "The intensity input displaces the Input 1 image\u2019s color pixels in a given direction"));
    set->addParameter(new Parameter(
        "intensity", Type::FLOAT1, 0x280, Vec<float, 1>(5.0f), "Intensity",
        "The <b>Intensity</b> parameter adjusts the global intensity of illumination effect",
        intensityMap));
    set->addParameter(new Parameter(
        "lightangle", Type::FLOAT1, 0x100, Vec<float, 1>(0.0f), "Light Angle",
        "The <b>Light Angle</b> defines the illumination angle of the embossed image's highlight",
        angleMap));
    set->addParameter(new Parameter(
        "highlightcolor", Type::COLOR_OR_GRAYSCALE_VALUE, Vec<float, 4>(1.0f, 1.0f, 1.0f, 1.0f),
        "Highlight Color",
        "The <b>Highlight</b> parameter sets the color of the highlight if the input image is "
        "color",
        highlightMap));
    set->addParameter(new Parameter(
        "shadowcolor", Type::COLOR_OR_GRAYSCALE_VALUE, Vec<float, 4>(0.0f, 0.0f, 0.0f, 0.0f),
        "Shadow Color",
        "The <b>Shadow Color</b> parameter sets the color of the shadowed regions of the embossed "
        "image",
        shadowMap));
    filter->addParametersSet(set);
    return filter;
}

} // namespace Ptv::MVXData::Desc
