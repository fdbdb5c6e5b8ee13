// The common parameter set of every filter and the input-specific set of
// graph input nodes.

#include <QObject>

#include "data/Vec.h"
#include "mvxdata/desc/DescFlags.h"
#include "mvxdata/desc/Filters.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdata/desc/Type.h"

namespace Ptv::MVXData::Desc {

// Builds a new set on each call, so a change to one returned set does not reach another. The
// property maps are filled first because the Parameter constructors below take them as arguments.
std::shared_ptr<ParametersSet> Filters::makeCommonParameters()
{
    Properties sizeProperties;
    setProperty(sizeProperties, "valueInterpretation", QStringLiteral("sizepow2"), true);
    // The values are exponents, and negative ones make sense as relative offsets: -1 on an
    // inherited 8 gives 7, which is 128 pixels instead of 256.
    setProperty(sizeProperties, "min", QStringLiteral("-12"), true);
    setProperty(sizeProperties, "max", QStringLiteral("12"), true);
    Properties pixelSizeProperties;
    // These two labels go through QObject::tr, so their language is fixed when the set is built;
    // the other texts here are plain literals.
    setProperty(pixelSizeProperties, "label0", QObject::tr("Width"), true);
    setProperty(pixelSizeProperties, "label1", QObject::tr("Height"), true);
    Properties seedProperties;
    setProperty(seedProperties, "isRandomizable", QStringLiteral("1"), true);

    auto set = std::make_shared<ParametersSet>(0, "Common_parameters", "Base Parameters",
                                               "Base parameters", 0, std::string());

    // 0x20008 is RELATIVE_OFFSET with INHERITABLE, so the neutral relative value is 0. The default
    // (8, 8) stands for 2^8 = 256 pixels each way.
    set->addParameter(new Parameter(
        "outputsize", Type::INTEGER2, 0x20008, Ptv::Data::Vec<int, 2>(8, 8), "Output Size",
        "The <b>Output Size</b> parameter defines the horizontal and vertical size of the output "
        "image as a power of 2. Parameter can be <i>inherited</i> from parent object, or set to "
        "an <i>absolute</i> value",
        sizeProperties));

    Parameter::EnumItems formats;
    // The list is passed in and taken back at every call; a new item must follow the same pattern.
    // DEFAULT_ITEM is compared as a whole word, so combining it with another flag would stop the
    // item from being the default.
    formats = appendEnumItem(formats, "8_bits_per_channel", "8 Bits per Channel",
                             "8 Bits per channel", DEFAULT_ITEM);
    formats = appendEnumItem(formats, "16_bits_per_channel", "16 Bits per Channel",
                             "16 Bits per channel");
    formats = appendEnumItem(formats, "hdr_low_precision", "HDR Low Precision (16F)",
                             "HDR low precision");
    formats = appendEnumItem(formats, "hdr_high_precision", "HDR High Precision (32F)",
                             "HDR high precision");
    // 0x40000C contains DROPDOWN (0x400000) and INHERITABLE (0x8); the remaining 0x4 has no name
    // in DescFlags. Do not mistake the high bit for RELATIVE_FACTOR, which is 0x40000. The list is
    // moved from here and must not be read afterwards.
    set->addParameter(new Parameter(
        "format", Type::INTEGER1, 0x40000C, std::move(formats), "Output Format",
        "The <b>Output Format</b> parameter sets the output image format. Parameter can be "
        "<i>inherited</i> from parent object, or set to an <i>absolute</i> value"));

    // 0x140248 contains RELATIVE_FACTOR and INHERITABLE, next to the unnamed bits 0x100000, 0x200
    // and 0x40. In relative mode the neutral value is therefore 1, which the default (1, 1)
    // matches.
    set->addParameter(new Parameter(
        "pixelsize", Type::FLOAT2, 0x140248, Ptv::Data::Vec<float, 2>(1.0f, 1.0f), "Pixel Size",
        "The <b>Pixel Size</b> parameter defines the horizontal and vertical size of a pixel. "
        "This</b> parameter is used by the non-local</b> filters: Blur, Sharpen, Transformation "
        "2D, Directional Motion Blur, and Directional Warp. Parameter can be <i>inherited</i> from "
        "parent object, or set to an <i>absolute</i> value",
        pixelSizeProperties));

    Parameter::EnumItems ratios;
    ratios = appendEnumItem(
        ratios, "stretch", "Stretch",
        "Stretch the pixel size's aspect ratio to match the output size's aspect ratio");
    // The default is marked by its flag and not by its position: here it is the second item, in
    // the tiling list the last.
    ratios = appendEnumItem(
        ratios, "square", "Square",
        "Force 1:1 (square) pixel size's aspect ratio regardless of the output size's aspect "
        "ratio",
        DEFAULT_ITEM);
    set->addParameter(new Parameter(
        "pixelratio", Type::INTEGER1, 0x40000C, std::move(ratios), "Pixel Ratio",
        "The <b>Pixel Ratio</b> parameter defines the behavior of the pixel size's aspect ratio "
        "with respect to the output size's aspect ratio. The parameter is used by non-local "
        "filters. Parameter can be <i>inherited</i> from parent object, or set to an "
        "<i>absolute</i> value"));

    Parameter::EnumItems tilings;
    tilings = appendEnumItem(tilings, "no_tiling", "No Tiling", "No tiling");
    tilings = appendEnumItem(tilings, "horizontal_tiling", "Horizontal Tiling",
                             "Horizontal tiling");
    tilings = appendEnumItem(tilings, "vertical_tiling", "Vertical Tiling", "Vertical tiling");
    tilings = appendEnumItem(tilings, "h_and_v_tiling", "H and V Tiling",
                             "Horizontal and vertical tiling", DEFAULT_ITEM);
    set->addParameter(new Parameter(
        "tiling", Type::INTEGER1, 0x40000C, std::move(tilings), "Tiling Mode",
        "The <b>Tiling</b> parameter defines the input\u2019s tiling behavior. The parameter is "
        "used by the non-local filters. Parameter can be <i>inherited</i> from parent object, or "
        "set to an <i>absolute</i> value"));

    // 0x20248 contains RELATIVE_OFFSET and INHERITABLE, which fits the cumulative seed: a relative
    // 3 under a parent seed of 5 gives 8, and the default 0 leaves the parent's seed unchanged.
    set->addParameter(new Parameter(
        "randomseed", Type::INTEGER1, 0x20248, 0u, "Random Seed",
        "The <b>Random Seed</b> parameter defines the random seed of the filter node. This "
        "parameter is used by all random generators. Random seed is cumulative if the inherited "
        "qualifier is set. The final random seed is the sum of the random seeds of all of filters "
        "of its hierarchy. Parameter can be <i>inherited</i> from parent object, or set to an "
        "<i>absolute</i> value",
        seedProperties));

    return set;
}

std::shared_ptr<ParametersSet> Filters::makeInputParameters()
{
    auto set = std::make_shared<ParametersSet>(1, "Input_parameters", "Specific Parameters",
                                               "Input specific parameters", 0, std::string());
    // 0x1000004 contains no bit named in DescFlags, so the path is neither inheritable nor a
    // dropdown. Unlike the common parameters, it is given no default value or item list.
    set->addParameter(new Parameter(
        "bitmapresourcepath", Type::PATH, 0x1000004, "PKG Resource Path",
        "The <b>PKG Resource Path</b> parameter displays the bitmap's location in your package"));
    return set;
}

} // namespace Ptv::MVXData::Desc
