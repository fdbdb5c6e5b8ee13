// Description of the "levels" filter: input and output levels of an image.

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

std::shared_ptr<Filter> FilterBuilders::makeLevels()
{
    auto filter = std::make_shared<Filter>(
        "levels", FILTER_LEVELS, Type::IMAGE_TYPES, 0x1000, "Levels", "Lvl",
        "Adjusts the global tonal range and color balance of an image's shadows, midtones and "
        "highlights.");
    Filter::addCommonParameters(filter);

    const Properties clampMap = properties({{"label0", QObject::tr("Passthru")},
                                            {"label1", QObject::tr("Clamp")},
                                            {"booleditortype", QStringLiteral("enumbuttons")}});

    const int levelType = Type::COLOR_OR_GRAYSCALE_VALUE;
    auto set = makeMainSet("Levels specific parameters");
    set->addParameter(new Parameter("input1", Type::IMAGE_TYPES, true, 0x23, "Input",
                                    "Primary Input Image. Image to be processed"));
    set->addParameter(new Parameter(
        "levelinlow", levelType, 0x40, Vec<float, 4>(0.0f, 0.0f, 0.0f, 0.0f), "Level In Low",
        "The <b>Level in low</b> parameter defines the input image's lowlight levels"));
    set->addParameter(new Parameter(
        "levelinhigh", levelType, 0x40, Vec<float, 4>(1.0f, 1.0f, 1.0f, 1.0f), "Level In High",
        "The <b>Level in high</b> parameter defines the input image's highlight levels"));
    set->addParameter(new Parameter(
        "levelinmid", levelType, Vec<float, 4>(0.5f, 0.5f, 0.5f, 0.5f), "Level In Mid",
        "The <b>Level in mid</b> parameter defines the input image's midtone levels"));
    set->addParameter(new Parameter(
        "leveloutlow", levelType, 0x40, Vec<float, 4>(0.0f, 0.0f, 0.0f, 0.0f), "Level Out Low",
        "The <b>Level out low</b> parameter defines the output image's lowlight levels"));
    set->addParameter(new Parameter(
        "levelouthigh", levelType, 0x40, Vec<float, 4>(1.0f, 1.0f, 1.0f, 1.0f), "Level Out High",
        "The <b>Level out high</b> parameter defines the output image's highlight levels"));
    set->addParameter(new Parameter(
        "clampinterm", Type::BOOLEAN, 0x4, true, "Intermediary Clamp",
        "This parameter determines if transformed input value is clamped to 0..1 before "
        "computing output level",
        clampMap));
    filter->addParametersSet(set);
    return filter;
}

} // namespace Ptv::MVXData::Desc
