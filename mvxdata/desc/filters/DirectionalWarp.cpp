// Description of the "directionalwarp" filter.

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

std::shared_ptr<Filter> FilterBuilders::makeDirectionalWarp()
{
    auto filter = std::make_shared<Filter>(
        "directionalwarp", FILTER_DIRECTIONALWARP, Type::IMAGE_TYPES, 0x2000, "Directional Warp",
        "DWr",
        "Displaces pixels in a specified direction according to an intensity map, which can "
        "result in deformation.");
    Filter::addCommonParameters(filter);

    const Properties angleMap = properties({{"valueInterpretation", QStringLiteral("angle")}});
    const Properties filterMap = properties({{"label0", QObject::tr("Bilinear")},
                                             {"label1", QObject::tr("Nearest")},
                                             {"booleditortype", QStringLiteral("enumbuttons")}});

    auto set = makeMainSet("Directional warp specific parameters");
    set->addParameter(new Parameter("input1", Type::IMAGE_TYPES, true, 0x23, "Input",
                                    "Primary Input Image. Image to be processed"));
    set->addParameter(new Parameter(
        "inputintensity", Type::GRAYSCALE, true, 0x2, "Intensity Input",
        "<b>Warp Intensity image</b>. Grayscale image map defining the amount of warp to apply to "
        "the primary input image"));
    set->addParameter(new Parameter("intensity", Type::FLOAT1, 0x280, Vec<float, 1>(10.0f),
                                    "Intensity",
                                    "The <b>Intensity</b> parameter sets the intensity of the warp",
                                    Properties()));
    set->addParameter(new Parameter("warpangle", Type::FLOAT1, 0x100, Vec<float, 1>(0.0f),
                                    "Warp Angle",
                                    "The <b>Angle</b> parameter sets the angle of the warp",
                                    angleMap));
    set->addParameter(new Parameter(
        "warpfilter", Type::BOOLEAN, false, "Input Filtering Mode",
        "Controls whether bilinear or nearest filtering is used to sample the input", filterMap));
    set->addParameter(new Parameter("intensityoffset", Type::FLOAT1, 0x40, Vec<float, 1>(0.0f),
                                    "Intensity Map Offset",
                                    "This offset is subtracted from the Intensity input values",
                                    Properties()));
    filter->addParametersSet(set);
    return filter;
}

} // namespace Ptv::MVXData::Desc
