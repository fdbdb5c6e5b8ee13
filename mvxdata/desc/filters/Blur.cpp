// Description of the "blur" filter: a box blur.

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

std::shared_ptr<Filter> FilterBuilders::makeBlur()
{
    auto filter = std::make_shared<Filter>("blur", FILTER_BLUR, Type::IMAGE_TYPES, 0x2000, "Blur",
                                           "Blr", "Softens an image using a box blur.");
    Filter::addCommonParameters(filter);

    auto set = makeMainSet("Blur specific parameters");
    set->addParameter(new Parameter("input1", Type::IMAGE_TYPES, true, 0x23, "Input",
                                    "Primary Input Image. Image to be processed"));
    set->addParameter(new Parameter(
        "intensity", Type::FLOAT1, 0x280, Vec<float, 1>(10.0f), "Intensity",
        "The <b>Intensity</b> parameter sets the intensity of the blur in pixels"));
    filter->addParametersSet(set);
    return filter;
}

} // namespace Ptv::MVXData::Desc
