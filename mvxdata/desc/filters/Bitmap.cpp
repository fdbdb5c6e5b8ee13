// Description of the "bitmap" filter: an image resource of the package.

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

std::shared_ptr<Filter> FilterBuilders::makeBitmap()
{
    auto filter = std::make_shared<Filter>("bitmap", FILTER_BITMAP, Type::IMAGE_TYPES, 0x2000,
                                           "Bitmap", "Bmp",
                                           "Loads a bitmap resource into the graph.");
    Filter::addCommonParameters(filter);

    const Properties colorModeMap = colorModeProperties();

    auto set = makeMainSet("Bitmap specific parameters");
    set->addParameter(new Parameter(
        "colorswitch", Type::BOOLEAN, 0x4, true, "Color Mode",
        "The <b>Color Mode</b> parameter toggles between a grayscale and a color output image",
        colorModeMap));
    set->addParameter(new Parameter(
        "bitmapresourcepath", Type::PATH, 0x10, "PKG Resource Path",
        "The <b>PKG Resource Path</b> parameter displays the bitmap's location in your package"));

    Parameter::EnumItems methods;
    methods = appendEnumItem(methods, "stretchbilinear", "Smooth stretch",
                             "Stretch to fit, with bilinear filtering", DEFAULT_ITEM);
    methods = appendEnumItem(methods, "stretchnearest", "Nearest stretch",
                             "Stretch to fit, with nearest filtering");
    set->addParameter(new Parameter(
        "resizemethod", Type::INTEGER1, 0x400004, std::move(methods), "Resize method",
        "The <b>Resize method</b> parameter select how the bitmap is resized if required"));
    filter->addParametersSet(set);
    return filter;
}

} // namespace Ptv::MVXData::Desc
