// Description of the "svg" filter: a vector resource rendered over a
// background.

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

// Describes a node that draws a packaged vector file over a background. The drawing itself is
// named by a path parameter, so the background is the one thing that can be connected.
std::shared_ptr<Filter> FilterBuilders::makeSvg()
{
    auto filter = std::make_shared<Filter>(
        "svg", FILTER_SVG, Type::IMAGE_TYPES, 0x2000, "SVG", "SVG",
        "Renders an SVG image as a bitmap. In other words, maps vector shapes to pixels.");
    Filter::addCommonParameters(filter);

    const Properties colorModeMap = colorModeProperties();
    // The background is both an input and a colour. The color interpretation suits its value side,
    // and showInProperties asks for it to appear among the properties even though it is an input.
    const Properties backgroundMap = properties(
        {{"valueInterpretation", QStringLiteral("color")}, {"showInProperties", QStringLiteral("1")}});

    auto set = makeMainSet("SVG specific parameters");
    set->addParameter(new Parameter(
        "colorswitch", Type::BOOLEAN, 0x4, true, "Color Mode",
        "The <b>Color Mode</b> parameter toggles between a grayscale or color image output",
        colorModeMap));
    // The type joins image and value kinds, so an image can be connected or a colour set in place.
    // The default (0, 0, 0, 0) has zero alpha, unlike the opaque black that makeText uses for its
    // background.
    set->addParameter(new Parameter(
        "background", Type::IMAGE_TYPES | Type::COLOR_OR_GRAYSCALE_VALUE, true, 0x23,
        Vec<float, 4>(0.0f, 0.0f, 0.0f, 0.0f), "Background",
        "The <b>Background</b> input/parameter sets the output image's background color",
        backgroundMap));
    // No default is passed, just type, flags and texts. The identifier must match the svg row of
    // resourceParameters, through which resourcePathParameter finds this path.
    set->addParameter(new Parameter(
        "vectorresourcepath", Type::PATH, 0x10, "PKG Resource Path",
        "The <b>PKG Resource Path</b> parameter displays the location of the vector image (SVG "
        "format) in your package"));
    filter->addParametersSet(set);
    return filter;
}

} // namespace Ptv::MVXData::Desc
