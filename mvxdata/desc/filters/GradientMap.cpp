// Description of the "gradient" filter (Gradient Map) and of the keys of its
// "gradientrgba" parameter array.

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

std::shared_ptr<Filter> FilterBuilders::makeGradientMap()
{
    auto filter = std::make_shared<Filter>(
        "gradient", FILTER_GRADIENT, Type::IMAGE_TYPES, 0x2000, "Gradient Map", "Gra",
        "Remaps the grayscale values in an image using a custom gradient.");
    Filter::addCommonParameters(filter);

    const Properties colorModeMap = colorModeProperties();
    const Properties keyColorMap = properties({{"valueInterpretation", QStringLiteral("color")}});
    const Properties addressingMap = addressingProperties();
    // "interpmode" is an integer of three modes: 0 linear, 1 smoothstep,
    // 2 Bezier-like. It is edited over that range, not as a two-state
    // boolean: "Clamp"/"Repeat" buttons could neither show nor choose mode 2.
    const Properties interpolationMap = properties({{"disableFunction", QStringLiteral("1")},
                                                    {"min", QStringLiteral("0")},
                                                    {"max", QStringLiteral("2")}});

    auto set = makeMainSet("Gradient map specific parameters");
    set->addParameter(new Parameter("input1", Type::GRAYSCALE, true, 0x22, "Input",
                                    "Primary Input Image. Image to be processed"));
    set->addParameter(new Parameter(
        "colorswitch", Type::BOOLEAN, 0x4, true, "Color Mode",
        "The <b>Color Mode</b> parameter toggles between the grayscale and the color image",
        colorModeMap));
    set->addParameter(new Parameter(
        "addressingrepeat", Type::BOOLEAN, 0x4, false, "Gradient Addressing",
        "This parameter determines how out of 0..1 range <b>HDR</b> pixels of the grayscale input "
        "are handled: clamped or fold up to 0..1.",
        addressingMap));
    set->addParameter(new Parameter(
        "interpmode", Type::INTEGER1, 0x80010, Vec<int, 1>(0), "Interpolation Mode",
        "The <b>Interpolation Mode</b> parameter selects between linear, smoothstep and "
        "Bezier-like interpolation between gradient keys",
        interpolationMap));
    set->addParameter(new Parameter(
        "smoothness", Type::FLOAT1, 0x80010, Vec<float, 1>(0.5f), "Smoothness",
        "The <b>Smoothness</b> parameter controls the smoothness of the interpolation for the "
        "'Bezier' interpolation mode",
        Properties()));
    filter->addParametersSet(set);

    // One key of the gradient: a cell of the node's "gradientrgba" array.
    auto keys = std::make_shared<ParametersSet>(2, "gradientrgba", "Gradient RGBA", std::string(),
                                                0, "gradient_key_rgba");
    keys->addParameter(new Parameter("value", Type::FLOAT4, 0x4, "Gradient RGBA Value",
                                     "Gradient rgba value", keyColorMap));
    keys->addParameter(new Parameter("position", Type::FLOAT1, 0x4, "Gradient RGB Position",
                                     "Gradient rgba position"));
    keys->addParameter(new Parameter("midpoint", Type::FLOAT1, 0x4, Vec<float, 1>(0.5f),
                                     "Gradient RGBA Midpoint", "Gradient rgba midpoint"));
    filter->addParametersSet(keys);
    return filter;
}

} // namespace Ptv::MVXData::Desc
