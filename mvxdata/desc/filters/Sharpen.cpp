// Description of the "sharpen" filter.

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

// Builds a filter with one input and two settings, strength and alpha handling. The output and
// input1 share IMAGE_TYPES, so grayscale and colour images are both accepted.
std::shared_ptr<Filter> FilterBuilders::makeSharpen()
{
    auto filter = std::make_shared<Filter>(
        "sharpen", FILTER_SHARPEN, Type::IMAGE_TYPES, 0x2000, "Sharpen", "Shp",
        "Increases the contrast between neighboring pixels, increasing the clarity of the image.");
    Filter::addCommonParameters(filter);

    // Editor limits for intensity, written as strings; the default 1.0 lies a third of the way up
    // from 0 to 3.
    const Properties intensityMap =
        properties({{"min", QStringLiteral("0")}, {"max", QStringLiteral("3")}});
    // The labels follow the two states of the boolean, label0 for false and label1 for true. Left
    // alone, punchthrough is false and shows Process Alpha, so the alpha channel is sharpened too.
    const Properties punchthroughMap =
        properties({{"label0", QObject::tr("Process Alpha")},
                    {"label1", QObject::tr("Use Original Alpha")},
                    {"booleditortype", QStringLiteral("enumbuttons")}});

    auto set = makeMainSet("Sharpen specific parameters");
    set->addParameter(new Parameter("input1", Type::IMAGE_TYPES, true, 0x23, "Input",
                                    "Primary Input Image. Image to be processed"));
    set->addParameter(new Parameter(
        "intensity", Type::FLOAT1, 0x280, Vec<float, 1>(1.0f), "Intensity",
        "The <b>Intensity</b> parameter determines the intensity of the sharpening",
        intensityMap));
    // No flag word is given here, so the false after the type is the default value itself. In the
    // intensity call above, the third argument is the flags and the default comes fourth.
    set->addParameter(new Parameter(
        "punchthrough", Type::BOOLEAN, false, "Punchthrough Alpha",
        "The <b>Punchthrough Alpha</b> parameter determines whether the Alpha channel is "
        "sharpened or left untouched",
        punchthroughMap));
    filter->addParametersSet(set);
    return filter;
}

} // namespace Ptv::MVXData::Desc
