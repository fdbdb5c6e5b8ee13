// Description of the "fxmaps" filter (FX-Map) and of the kinds of node an
// FX-Map graph holds: Quadrant, Switch, Multi-Switch, Iterate and Dot.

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

namespace {

/// The random seed and its inheritance switch, which every graph-node
/// kind but Dot carries.
void addRandomParameters(ParametersSet& set, const Properties& inheritMap)
{
    set.addParameter(
        new Parameter("randomseed", Type::INTEGER1, 0x240, 0u, "Random Seed", "Random seed"));
    set.addParameter(new Parameter(
        "randominherited", Type::BOOLEAN, 0x4, true, "Inherit Random",
        "When set, the random seed value is relative to the parent graph's random seed",
        inheritMap));
}

/// Output connector "output<n>" between graph nodes.
Parameter* makeOutput(int number)
{
    const std::string text = "Output " + std::to_string(number);
    return new Parameter("output" + std::to_string(number), text, text, Type::FXMAP_PARAMETER,
                         true);
}

} // namespace

std::shared_ptr<Filter> FilterBuilders::makeFxMaps()
{
    auto filter = std::make_shared<Filter>(
        "fxmaps", FILTER_FXMAPS, Type::IMAGE_TYPES, 0x2000, "FX-Map", "FxM",
        "Builds procedural noises and patterns by following the instructions of an Fx-Map graph.");
    Filter::addCommonParameters(filter);

    const Properties colorModeMap = colorModeProperties();
    const Properties backgroundMap = properties(
        {{"valueInterpretation", QStringLiteral("color")}, {"showInProperties", QStringLiteral("1")}});
    const Properties renderRegionMap = properties({{"label0", QObject::tr("Left")},
                                                   {"label1", QObject::tr("Right")},
                                                   {"label2", QObject::tr("Top")},
                                                   {"label3", QObject::tr("Bottom")}});
    const Properties tilingRegionMap = properties({{"label0", QObject::tr("Left")},
                                                   {"label1", QObject::tr("Right")},
                                                   {"label2", QObject::tr("Top")},
                                                   {"label3", QObject::tr("Bottom")}});
    const Properties patternColorMap = properties({{"label0", QObject::tr("R")},
                                                   {"label1", QObject::tr("G")},
                                                   {"label2", QObject::tr("B")},
                                                   {"label3", QObject::tr("A")},
                                                   {"min", QStringLiteral("-1.0")},
                                                   {"max", QStringLiteral("1.0")}});
    const Properties branchOffsetMap =
        properties({{"label0", QObject::tr("X")}, {"label1", QObject::tr("Y")}});
    const Properties patternOffsetMap =
        properties({{"label0", QObject::tr("X")}, {"label1", QObject::tr("Y")}});
    const Properties patternSizeMap =
        properties({{"label0", QObject::tr("Width")}, {"label1", QObject::tr("Height")}});
    const Properties rotationMap = properties({{"valueInterpretation", QStringLiteral("angle")}});
    const Properties inheritMap =
        properties({{"label0", QObject::tr("No")}, {"label1", QObject::tr("Yes")}});
    const Properties imageAlphaMap =
        properties({{"label0", QObject::tr("Straight")},
                    {"label1", QObject::tr("Premultiplied")},
                    {"booleditortype", QStringLiteral("enumbuttons")}});
    const Properties selectorMap = properties({{"label0", QObject::tr("Left")},
                                               {"label1", QObject::tr("Right")},
                                               {"booleditortype", QStringLiteral("pushbuttons")}});

    // The node's own parameters.
    auto main = makeMainSet("Fx map specific parameters");
    main->addParameter(new Parameter(
        "colorswitch", Type::BOOLEAN, 0x4, true, "Color Mode",
        "The <b>Color Mode</b> parameter toggles between a grayscale and a color output image",
        colorModeMap));
    main->addParameter(new Parameter(
        "background", Type::IMAGE_TYPES | Type::COLOR_OR_GRAYSCALE_VALUE, true, 0x23,
        Vec<float, 4>(0.0f, 0.0f, 0.0f, 0.0f), "Background",
        "The <b>Background</b> parameter sets an optional color or grayscale input background "
        "image",
        backgroundMap));
    // First of the numbered pattern inputs "inputpattern:1", "inputpattern:2" ...
    main->addParameter(new Parameter("inputpattern", Type::IMAGE_TYPES, true, REPEATABLE_CONNECTOR,
                                     "Input Image 0", "Input Image 0"));
    main->addParameter(new Parameter(
        "renderroi", Type::FLOAT4, 0x40, Vec<float, 4>(0.0f, 1.0f, 0.0f, 1.0f), "Render Region",
        "The <b>Render Region</b> parameter sets the region to render (left, right, top, bottom)",
        renderRegionMap));
    main->addParameter(new Parameter(
        "tilingroi", Type::FLOAT4, 0x40, Vec<float, 4>(0.0f, 1.0f, 0.0f, 1.0f), "Tiling Region",
        "The <b>Tiling Region</b> parameter sets a region of the FX-Map to tile (left, right, top, "
        "bottom)",
        tilingRegionMap));
    main->addParameter(new Parameter(
        "culling", Type::BOOLEAN, 0x4, false, "Cull Outside",
        "Activate <b>Cull Outside</b> parameter in order to discard all patterns w/ centers "
        "outside the tiling region"));
    main->addParameter(new Parameter(
        "hurst", Type::FLOAT1, 0x240, Vec<float, 1>(1.0f), "Roughness",
        "The <b>Roughness</b> parameter calculates the roughness value (depth and opacity "
        "multiplier). It applies a bias to the FX-Map's blending process"));
    main->addParameter(new Parameter(
        "opacitymult", Type::FLOAT1, 0x40, Vec<float, 1>(1.0f), "Global Opacity",
        "The <b>Global Opacity</b> parameter is an opacity multiplier applied to each Fx-Map's "
        "patterns"));
    filter->addParametersSet(main);

    // Quadrant.
    auto quadrant = std::make_shared<ParametersSet>(
        3, "paramset", "Quadrant",
        "Takes input image(s), positions them, and, if defined, also renders the node's own "
        "pattern or image",
        0, std::string());
    quadrant->addParameter(new Parameter("opacity", Type::COLOR_OR_GRAYSCALE_VALUE, 0x800000,
                                         "Color / Luminosity",
                                         "Pattern <B>Color / Luminosity</B> multiplier",
                                         Vec<float, 4>(1.0f, 1.0f, 1.0f, 1.0f), patternColorMap));
    quadrant->addParameter(new Parameter(
        "branchoffset", Type::FLOAT2, 0x40, "Branch Offset",
        "<b>Branch Offset</b>. This value will be applied to the entire branch, beginning with "
        "this Parameter Set",
        branchOffsetMap));

    struct Pattern
    {
        const char* identifier;
        const char* label;
        const char* description;
    };
    static const Pattern patterns[] = {
        {"null", "No Pattern", "No pattern"},
        {"image_entry", "Input Image", "Input image"},
        {"square", "Square", "Square"},
        {"disc", "Disc", "Disc"},
        {"paraboloid", "Paraboloid", "Paraboloid"},
        {"bell", "Bell", "Bell"},
        {"gaussian", "Gaussian", "Gaussian"},
        {"thorn", "Thorn", "Thorn"},
        {"pyramid", "Pyramid", "Pyramid"},
        {"brick", "Brick", "Brick"},
        {"gradation", "Gradation", "Gradation"},
        {"waves", "Waves", "Waves"},
        {"halfbell", "Half Bell", "Half bell"},
        {"ridgebell", "Ridged Bell", "Ridged bell"},
        {"crescent", "Crescent", "Crescent"},
        {"capsule", "Capsule", "Capsule"},
        {"cone", "Cone", "Cone"},
        {"gradoffset", "Gradation w. Offset", "Gradation w. Offset"},
        {"hemisphere", "Hemisphere", "Hemisphere"},
    };
    Parameter::EnumItems patternItems;
    for (const Pattern& pattern : patterns)
        patternItems =
            appendEnumItem(patternItems, pattern.identifier, pattern.label, pattern.description);
    quadrant->addParameter(new Parameter("patterntype", Type::INTEGER1, 0x400004,
                                         std::move(patternItems), "Pattern", "Select pattern"));

    quadrant->addParameter(new Parameter(
        "frameoffset", Type::FLOAT2, 0x40, "Pattern  Offset",
        "<b>Pattern  Offset</b> in 2D space. This value will apply only to this Parameter Set",
        patternOffsetMap));
    quadrant->addParameter(new Parameter("patternsize", Type::FLOAT2, 0x40,
                                         Vec<float, 2>(1.0f, 1.0f), "Pattern Size",
                                         "Morphlet pattern size", patternSizeMap));
    quadrant->addParameter(new Parameter("patternrotation", Type::FLOAT1, 0x100, "Pattern Rotation",
                                         "Morphlet pattern rotation", rotationMap));
    quadrant->addParameter(new Parameter(
        "patternsuppl", Type::FLOAT1, "Pattern Variation",
        "<b>Pattern Variation</b> parameter. Applies to:\nBrick, Gradation, Waves, Half Bell, "
        "Crescent, Capsule, Gradation w. Offset"));

    // Two items carry default bits; the last visible marked one,
    // "alphablend", is the default.
    Parameter::EnumItems blendingItems;
    blendingItems = appendEnumItem(blendingItems, "addsub", "Add Sub", "", 0x800);
    blendingItems = appendEnumItem(blendingItems, "max", "Max", "");
    blendingItems = appendEnumItem(blendingItems, "alphablend", "Alpha Blend", "", 0x401);
    quadrant->addParameter(new Parameter("blendingmode", Type::INTEGER1, 0x400004,
                                         std::move(blendingItems), "Blending Mode",
                                         "Blending mode"));

    addRandomParameters(*quadrant, inheritMap);
    quadrant->addParameter(new Parameter(
        "imageindex", Type::INTEGER1, 0x200, 0u, "Input Image Index",
        "Input Image Pattern only: zero based index of the input plugged to FX-Map node."));
    quadrant->addParameter(new Parameter(
        "imagepremul", Type::BOOLEAN, 0x4, false, "Input Image Alpha",
        "Color Input Image Pattern only: alpha channel interpretation", imageAlphaMap));

    Parameter::EnumItems filteringItems;
    filteringItems =
        appendEnumItem(filteringItems, "bilinearmipmaps", "Bilinear + Mipmaps", "", DEFAULT_ITEM);
    filteringItems = appendEnumItem(filteringItems, "bilinear", "Bilinear", "");
    filteringItems = appendEnumItem(filteringItems, "nearest", "Nearest", "");
    quadrant->addParameter(new Parameter("imagefiltering", Type::INTEGER1, 0x400004,
                                         std::move(filteringItems), "Input Image Filtering",
                                         "Input Image Pattern only: filtering mode"));
    for (int output = 0; output < 4; ++output)
        quadrant->addParameter(makeOutput(output));
    filter->addParametersSet(quadrant);

    // Switch.
    auto switchSet = std::make_shared<ParametersSet>(
        3, "markov2", "Switch", "Switches between primary and secondary outputs", 0, std::string());
    switchSet->addParameter(
        new Parameter("switch", Type::BOOLEAN, "Selector", "Selector", selectorMap));
    addRandomParameters(*switchSet, inheritMap);
    switchSet->addParameter(makeOutput(0));
    switchSet->addParameter(makeOutput(1));
    filter->addParametersSet(switchSet);

    // Multi-Switch, kept out of lists.
    auto multiSwitch = std::make_shared<ParametersSet>(
        3, "markovn", "Multi-Switch", "Switches between several outputs", HIDDEN, std::string());
    multiSwitch->addParameter(new Parameter("switch", Type::INTEGER1, "Selector", "Selector"));
    addRandomParameters(*multiSwitch, inheritMap);
    multiSwitch->addParameter(makeOutput(0));
    multiSwitch->addParameter(makeOutput(1));
    // First of the numbered outputs "outputn:1", "outputn:2" ...
    multiSwitch->addParameter(new Parameter("outputn", Type::FXMAP_PARAMETER, true, "Output N",
                                            "Output n", REPEATABLE_CONNECTOR));
    filter->addParametersSet(multiSwitch);

    // Iterate.
    auto iterate = std::make_shared<ParametersSet>(
        3, "addnode", "Iterate",
        "Takes the secondary (right) output and duplicates it over the optional background "
        "(left), as many times as specified",
        0, std::string());
    iterate->addParameter(new Parameter("numberadded", Type::INTEGER1, 0x240, 1u, "Iterations",
                                        "Number of times the input node is duplicated"));
    addRandomParameters(*iterate, inheritMap);
    iterate->addParameter(makeOutput(0));
    iterate->addParameter(makeOutput(1));
    filter->addParametersSet(iterate);

    // Dot.
    auto dot = std::make_shared<ParametersSet>(3, "passthrough", "Dot",
                                               "The <b>Dot</b> node is not doing anything", 0,
                                               std::string());
    dot->addParameter(new Parameter("output", "Output", "Output", Type::FXMAP_PARAMETER, true));
    filter->addParametersSet(dot);
    return filter;
}

} // namespace Ptv::MVXData::Desc
