// Description of the "uniform" filter: a flat grayscale or colour image.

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

// Describes a source node: its main set has no input, just a colour and the switch between
// grayscale and colour output. The output type is IMAGE_TYPES because either kind can result.
std::shared_ptr<Filter> FilterBuilders::makeUniform()
{
    auto filter = std::make_shared<Filter>("uniform", FILTER_UNIFORM, Type::IMAGE_TYPES, 0x2000,
                                           "Uniform Color", "Clr",
                                           "Generates a flat grayscale or color value.");
    Filter::addCommonParameters(filter);

    const Properties colorModeMap = colorModeProperties();
    // Has outputcolor edited as a colour; its type alone says merely that it is a colour or
    // grayscale value.
    const Properties colorMap = properties({{"valueInterpretation", QStringLiteral("color")}});

    auto set = makeMainSet("Uniform color specific parameters");
    // Uses the property map from colorModeProperties, shared with the other builders that have
    // this switch, so their labels stay the same.
    set->addParameter(new Parameter(
        "colorswitch", Type::BOOLEAN, 0x4, true, "Color Mode",
        "The <b>Color Mode</b> parameter toggles between a grayscale and a color output image",
        colorModeMap));
    // The default is held as four floats in either colour mode: (0, 0, 0, 1), black with full
    // alpha.
    set->addParameter(new Parameter(
        "outputcolor", Type::COLOR_OR_GRAYSCALE_VALUE, Vec<float, 4>(0.0f, 0.0f, 0.0f, 1.0f),
        "Output Color", "The <b>Color Output</b> parameter creates a uniform color output image",
        colorMap));
    filter->addParametersSet(set);
    return filter;
}

} // namespace Ptv::MVXData::Desc
