// Description of the "transformation" filter (Transformation 2D).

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

// Describes a matrix and an offset applied to one image, together with the settings for how the
// result is sampled and what fills the uncovered area. The matrix and offset defaults together
// leave the image where it is.
std::shared_ptr<Filter> FilterBuilders::makeTransformation()
{
    auto filter = std::make_shared<Filter>(
        "transformation", FILTER_TRANSFORMATION, Type::IMAGE_TYPES, 0x2000, "Transformation 2D",
        "Trs",
        "Applies a 2D transformation matrix to an image: translation, rotation, scaling, symmetry "
        "and shearing.");
    Filter::addCommonParameters(filter);

    // X and Y label the two components. The range is half that of the position in makeText: -0.5
    // to 0.5, so the largest shift either way is 0.5.
    const Properties offsetMap = properties({{"label0", QObject::tr("X")},
                                             {"label1", QObject::tr("Y")},
                                             {"min", QStringLiteral("-0.5")},
                                             {"max", QStringLiteral("0.5")}});
    // Marks the four floats of matrix22 as a matrix. Without it they would be indistinguishable
    // from another FLOAT4 value.
    const Properties matrixMap = properties({{"valueInterpretation", QStringLiteral("matrix")}});
    const Properties matteMap = properties({{"valueInterpretation", QStringLiteral("color")}});

    auto set = makeMainSet("Transformation 2D specific parameters");
    set->addParameter(new Parameter("input1", Type::IMAGE_TYPES, true, 0x23, "Input",
                                    "Primary Input Image. Image to be transformed"));
    // Identity by default: (1, 0, 0, 1) applies no rotation, scaling, symmetry or shearing.
    // Translation is not part of these four numbers and is held apart in offset.
    set->addParameter(new Parameter(
        "matrix22", Type::FLOAT4, 0x40, Vec<float, 4>(1.0f, 0.0f, 0.0f, 1.0f), "Transform matrix",
        "Open the underlying transform <b>matrix</b> for direct editing", matrixMap));
    set->addParameter(new Parameter(
        "offset", Type::FLOAT2, 0x40, Vec<float, 2>(0.0f, 0.0f), "Offset",
        "The <b>Offset</b> parameter defines the 2D displacement of the image", offsetMap));

    // Automatic carries the default flag, so manualmiplevel has no say until the mode is set to
    // Manual. The item descriptions are left empty.
    Parameter::EnumItems mipmapModes;
    mipmapModes = appendEnumItem(mipmapModes, "automatic", "Automatic", "", DEFAULT_ITEM);
    mipmapModes = appendEnumItem(mipmapModes, "manual", "Manual", "");
    // Moves the list into the parameter, so mipmapModes must not be used afterwards. The default
    // comes from the flagged item and not from an argument, unlike manualmiplevel below, which
    // passes its own 0u.
    set->addParameter(new Parameter(
        "mipmapmode", Type::INTEGER1, 0x400004, std::move(mipmapModes), "Mipmap Mode",
        "The <b>Mipmap Mode</b> parameter reduces artifacts in an image using texture filtering"));

    // An INTEGER1 whose default sits in an unsigned int holder.
    set->addParameter(new Parameter(
        "manualmiplevel", Type::INTEGER1, 0x240, 0u, "Mipmap Level",
        "The <b>MipMap level</b> parameter sets the mipmap level used if the Mipmap mode "
        "parameter is set to Manual"));
    // Four zeros, so areas left bare when tiling is off are fully transparent in a colour image.
    // The parameter has no input flag and is therefore edited as a colour, not connected as an
    // image.
    set->addParameter(new Parameter(
        "mattecolor", Type::COLOR_OR_GRAYSCALE_VALUE, Vec<float, 4>(0.0f, 0.0f, 0.0f, 0.0f),
        "Matte Color",
        "The <b>Matte Color</b> parameter is used as the background color when tiling of "
        "transformation is disabled",
        matteMap));

    // Bilinear is the default, as it is in makeWarp. There the same choice is a BOOLEAN named
    // warpfilter, while here it is an INTEGER1 with named items, so code that reads one form
    // cannot be reused for the other as it stands.
    Parameter::EnumItems filterings;
    filterings = appendEnumItem(filterings, "bilinear", "Bilinear", "", DEFAULT_ITEM);
    filterings = appendEnumItem(filterings, "nearest", "Nearest", "");
    set->addParameter(new Parameter("filtering", Type::INTEGER1, 0x400004, std::move(filterings),
                                    "Filtering", "Filtering"));
    // Attached once all parameters are in, as in the other builders.
    filter->addParametersSet(set);
    return filter;
}

} // namespace Ptv::MVXData::Desc
