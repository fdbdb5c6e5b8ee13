// Description of the "blend" filter: foreground over background through a
// blending mode, an opacity and an optional mask.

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

std::shared_ptr<Filter> FilterBuilders::makeBlend()
{
    auto filter = std::make_shared<Filter>(
        "blend", FILTER_BLEND, Type::IMAGE_TYPES, 0x2000, "Blend", "Bld",
        "Combines two images using a specified blending mode and an optional mask.");
    Filter::addCommonParameters(filter);

    const Properties alphaBlendingMap =
        properties({{"label0", QObject::tr("No")}, {"label1", QObject::tr("Yes")}});
    const Properties rectangleMap = properties({{"label0", QObject::tr("Left")},
                                                {"label1", QObject::tr("Right")},
                                                {"label2", QObject::tr("Top")},
                                                {"label3", QObject::tr("Bottom")}});

    auto set = makeMainSet("Blend specific parameters");
    set->addParameter(new Parameter("source", Type::IMAGE_TYPES, true, 0x3, "Foreground",
                                    "Input 1 color or grayscale image"));
    // The background, not the foreground, is the primary input.
    set->addParameter(new Parameter("destination", Type::IMAGE_TYPES, true, 0x23, "Background",
                                    "Input 2 color or grayscale image"));
    set->addParameter(new Parameter("opacity", Type::GRAYSCALE, true, 0x10002, "Opacity",
                                    "Optional Opacity Input: per-pixel blending result mask"));
    set->addParameter(new Parameter(
        "opacitymult", Type::FLOAT1, 0x2, Vec<float, 1>(1.0f), "Opacity",
        "The <b>Opacity</b> parameter sets the transparency of the blend"));
    set->addParameter(new Parameter(
        "alphablending", Type::BOOLEAN, 0x80004, true, "Alpha Blending",
        "The <b>Alpha Blending</b> parameter determines how the input images\u2019 alpha channels "
        "are used when blending images",
        alphaBlendingMap));

    Parameter::EnumItems modes;
    modes = appendEnumItem(modes, "copy", "Copy", "\"Copy\" blending mode", DEFAULT_ITEM);
    modes = appendEnumItem(modes, "add", "Add (Linear Dodge)",
                           "Add (\"Linear Dodge\": Destination+Source) blending mode");
    modes = appendEnumItem(modes, "substract", "Subtract",
                           "Subtract (Destination-Source) blend mode");
    modes = appendEnumItem(modes, "multiply", "Multiply",
                           "Multiply (Destination*Source) blend mode");
    modes = appendEnumItem(modes, "addsub", "Add Sub",
                           "Add-Sub (Source interpreted as signed) blend mode");
    modes = appendEnumItem(modes, "max", "Max (Lighten)", "Max (\"Lighten\") blend mode");
    modes = appendEnumItem(modes, "min", "Min (Darken)", "Minimum (\"darken\") blend mode");
    modes = appendEnumItem(modes, "switch", "Switch",
                           "Switch (Interpolation only, without alpha blending) blend mode");
    modes = appendEnumItem(modes, "divide", "Divide", "Divide (Destination/Source) blend mode");
    modes = appendEnumItem(modes, "overlay", "Overlay", "Overlay blend mode");
    modes = appendEnumItem(modes, "screen", "Screen", "Screen blend mode");
    modes = appendEnumItem(modes, "softlight", "Soft Light", "Soft Light blend mode");
    set->addParameter(new Parameter(
        "blendingmode", Type::INTEGER1, 0x400004, std::move(modes), "Blending Mode",
        "The <b>Blending Mode</b> parameter defines the blending operation used to combine the "
        "foreground and background images"));

    Parameter::EnumItems alphaModes;
    alphaModes = appendEnumItem(alphaModes, "usesourcealpha", "Use Source Alpha",
                                "Interpolate blending result with destination in function of "
                                "opacity multiplied by the alpha of source",
                                DEFAULT_ITEM);
    alphaModes = appendEnumItem(alphaModes, "ignorealpha", "Ignore Alpha",
                                "Interpolate blending result with destination in function of "
                                "opacity only (alpha are ignored)");
    alphaModes = appendEnumItem(alphaModes, "straight", "Straight Alpha Blending",
                                "Combine blending result with destination both interpreted as "
                                "<b>Straight</b> alpha");
    alphaModes = appendEnumItem(alphaModes, "premul", "Premultiplied Alpha Blending (Copy only)",
                                "Only available with COPY blending mode. Combine source with "
                                "destination both interpreted as <b>Premultiplied</b> alpha");
    set->addParameter(new Parameter(
        "colorblending", Type::INTEGER1, 0x400004, std::move(alphaModes), "Alpha Blending",
        "The <b>Alpha Blending</b> parameter defines the how alpha channels of color source and "
        "destination are interpreted"));

    set->addParameter(new Parameter(
        "maskrectangle", Type::FLOAT4, Vec<float, 4>(0.0f, 1.0f, 0.0f, 1.0f), "Cropping Area",
        "The <b>Cropping Area</b> parameter applies a cropping area on the foreground input",
        rectangleMap));
    set->addParameter(new Parameter(
        "maskvectorresourcepath", Type::PATH, 0x80010, "Cropping Shape",
        "The <b>Cropping Shape</b> parameter is a Path in a vector resource used as mask"));
    filter->addParametersSet(set);
    return filter;
}

} // namespace Ptv::MVXData::Desc
