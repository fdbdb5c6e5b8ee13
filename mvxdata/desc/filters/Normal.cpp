// Description of the "normal" filter: a normal map from a height map.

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

// Creates the filter, extends it with the common parameters, then fills one main set and attaches
// it before returning. The output is fixed to COLOR while the input is GRAYSCALE, so there is no
// colour mode switch such as makeUniform has.
std::shared_ptr<Filter> FilterBuilders::makeNormal()
{
    auto filter = std::make_shared<Filter>(
        "normal", FILTER_NORMAL, Type::COLOR, "Normal", "Nrm",
        "Computes a normal map from a grayscale image interpreted as a height map.");
    Filter::addCommonParameters(filter);

    // The bounds are text, not numbers, and they enclose the default 1.0 given to intensity below.
    const Properties intensityMap =
        properties({{"min", QStringLiteral("0")}, {"max", QStringLiteral("3")}});
    // label0 names the false state and label1 the true one, so the default false of inversedy
    // reads as DirectX and true as OpenGL. Swapping the two would make the editor show the
    // opposite of the value held.
    const Properties formatMap = properties({{"label0", QObject::tr("DirectX")},
                                             {"label1", QObject::tr("OpenGL")},
                                             {"booleditortype", QStringLiteral("enumbuttons")}});
    // With the default true the choice shown is Fill Alpha With Input; false stands for an alpha
    // forced to 1.
    const Properties alphaMap = properties({{"label0", QObject::tr("Force Alpha To 1")},
                                            {"label1", QObject::tr("Fill Alpha With Input")},
                                            {"booleditortype", QStringLiteral("enumbuttons")}});

    auto set = makeMainSet("Normal specific parameters");
    // Narrower than the IMAGE_TYPES input of makeSharpen or makeWarp, because the pixel values are
    // read as heights.
    set->addParameter(new Parameter("input1", Type::GRAYSCALE, true, 0x22, "Input",
                                    "Input Image Grayscale; interpreted as a height map"));
    set->addParameter(new Parameter(
        "intensity", Type::FLOAT1, 0x280, Vec<float, 1>(1.0f), "Intensity",
        "The <b>Intensity</b> parameter modifies the intensity of height map ", intensityMap));
    set->addParameter(new Parameter(
        "inversedy", Type::BOOLEAN, 0x0, false, "Normal Format",
        "The <b>Normal Format</b> parameter inverts y coordinates of height map (Open-GL)",
        formatMap));
    set->addParameter(new Parameter(
        "input2alpha", Type::BOOLEAN, 0x0, true, "Alpha Channel Content",
        "When checked, the <b>Alpha Channel Content</b> parameter will fill the normal map's alpha "
        "channel with the input texture",
        alphaMap));
    filter->addParametersSet(set);
    return filter;
}

} // namespace Ptv::MVXData::Desc
