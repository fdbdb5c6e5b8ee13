// Description of the "pixelprocessor" filter: each pixel computed by a
// function graph.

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

// Describes a node whose image comes from the function held in perpixel, with colorswitch choosing
// a grayscale or colour output. The switch, the repeatable input and the function share one main
// set, attached once it is full.
std::shared_ptr<Filter> FilterBuilders::makePixelProcessor()
{
    auto filter = std::make_shared<Filter>(
        "pixelprocessor", FILTER_PIXELPROCESSOR, Type::IMAGE_TYPES, 0x2000, "Pixel Processor",
        "Plx",
        "Generates an image where the value of each pixel is the result of the specified Vessium "
        "function graph.");
    Filter::addCommonParameters(filter);

    const Properties colorModeMap = colorModeProperties();
    // The functor interpretation marks perpixel as holding a function. makeValueProcessor puts the
    // same mark on its function parameter.
    const Properties functionMap = properties({{"valueInterpretation", QStringLiteral("functor")}});

    auto set = makeMainSet("Evaluator specific parameters");
    // Starts true, as in makeUniform and makeSvg; makeText is the one that starts it false.
    set->addParameter(new Parameter(
        "colorswitch", Type::BOOLEAN, 0x4, true, "Color Mode",
        "The <b>Color Mode</b> parameter toggles between a grayscale and a color output image",
        colorModeMap));
    // First of the numbered inputs "input:1", "input:2" ...
    set->addParameter(new Parameter("input", Type::IMAGE_TYPES, true, REPEATABLE_CONNECTOR,
                                    "Input Image 0", "Input Image 0"));
    // The default is a constant, not a graph: the four floats (0, 0, 0, 1), which read as RGBA are
    // opaque black. The type admits a grayscale value too, to suit either state of colorswitch.
    set->addParameter(new Parameter("perpixel", Type::COLOR_OR_GRAYSCALE_VALUE, 0x4000000,
                                    Vec<float, 4>(0.0f, 0.0f, 0.0f, 1.0f), "Per Pixel Function",
                                    "Function evaluated per pixel", functionMap));
    filter->addParametersSet(set);
    return filter;
}

} // namespace Ptv::MVXData::Desc
