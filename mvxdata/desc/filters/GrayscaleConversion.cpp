// Description of the "grayscaleconversion" filter: colour to grayscale by
// weighting the channels.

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

std::shared_ptr<Filter> FilterBuilders::makeGrayscaleConversion()
{
    auto filter = std::make_shared<Filter>(
        "grayscaleconversion", FILTER_GRAYSCALECONVERSION, Type::GRAYSCALE, "Grayscale Conversion",
        "Gry", "Converts a color image to grayscale by weighing the luminance of each color channel.");
    Filter::addCommonParameters(filter);

    const Properties weightsProperties = properties({{"label0", QObject::tr("R")},
                                                     {"label1", QObject::tr("G")},
                                                     {"label2", QObject::tr("B")},
                                                     {"label3", QObject::tr("A")}});

    auto set = makeMainSet("Grayscale conversion specific parameters");
    set->addParameter(new Parameter("input1", Type::COLOR, true, 0x21, "Input",
                                    "Primary Input Image. Image to be processed"));
    set->addParameter(new Parameter(
        "channelsweights", Type::FLOAT4, 0x40, Vec<float, 4>(0.33f, 0.33f, 0.33f, 0.0f),
        "Channels Weights",
        "The <b>Channels Weights</b> parameter defines the weightings for each channel. These "
        "weightings are used to calculate the grayscale result",
        weightsProperties));
    set->addParameter(new Parameter(
        "alphamult", Type::BOOLEAN, 0x4, false, "Flatten Alpha",
        "The <b>Flatten Alpha</b> parameter multiplies the grayscale conversion by the input "
        "image\u2019s alpha channel"));
    set->addParameter(new Parameter(
        "mattelevel", Type::FLOAT1, 0x40, Vec<float, 1>(1.0f), "Background Value",
        "The <b>Background Value</b> parameter determines which pixels are to be treated as "
        "transparent. (Only used if the <b>Flatten Alpha</b> parameter is set to True)"));
    filter->addParametersSet(set);
    return filter;
}

} // namespace Ptv::MVXData::Desc
