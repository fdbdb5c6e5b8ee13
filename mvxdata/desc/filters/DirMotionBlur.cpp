// Description of the "dirmotionblur" filter (Directional Blur).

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

std::shared_ptr<Filter> FilterBuilders::makeDirMotionBlur()
{
    auto filter = std::make_shared<Filter>(
        "dirmotionblur", FILTER_DIRMOTIONBLUR, Type::IMAGE_TYPES, 0x2000, "Directional Blur", "DBl",
        "Applies blurring in a specified direction according to an intensity map.");
    Filter::addCommonParameters(filter);

    const Properties angleMap = properties({{"valueInterpretation", QStringLiteral("angle")}});

    auto set = makeMainSet("Directional motion blur specific parameters");
    set->addParameter(new Parameter("input1", Type::IMAGE_TYPES, true, 0x23, "Input",
                                    "Primary Input Image. Image to be processed"));
    set->addParameter(new Parameter("intensity", Type::FLOAT1, 0x280, Vec<float, 1>(10.0f),
                                    "Intensity",
                                    "The <b>Intensity</b> parameter sets the intensity of the blur",
                                    Properties()));
    set->addParameter(new Parameter(
        "mblurangle", Type::FLOAT1, 0x100, Vec<float, 1>(0.0f), "Angle",
        "The <b>Angle</b> parameter defines the direction of the blur effect", angleMap));
    filter->addParametersSet(set);
    return filter;
}

} // namespace Ptv::MVXData::Desc
