// Description of the "dyngradient" filter (Gradient (Dynamic)): a gradient
// read from a row or column of a second image.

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

std::shared_ptr<Filter> FilterBuilders::makeDynGradient()
{
    auto filter = std::make_shared<Filter>(
        "dyngradient", FILTER_DYNGRADIENT, Type::IMAGE_TYPES, 0x2000, "Gradient (Dynamic)", "GrD",
        "Remaps the grayscale values in an image, using a gradient supplied by a row or column of "
        "pixels in another image.");
    Filter::addCommonParameters(filter);

    const Properties addressingMap = addressingProperties();

    auto set = makeMainSet("Dynamic gradient map specific parameters");
    set->addParameter(new Parameter("input1", Type::GRAYSCALE, true, 0x22, "Grayscale Input",
                                    "Primary Input Image. Grayscale image to remap"));
    set->addParameter(new Parameter("input2", Type::IMAGE_TYPES, true, 0x3, "Gradient Input",
                                    "<b>Gradient image</b>. Gradient is sampled from this image"));
    set->addParameter(new Parameter(
        "addressingrepeat", Type::BOOLEAN, 0x4, false, "Gradient Addressing",
        "This parameter determines how out of 0..1 range <b>HDR</b> pixels of the grayscale input "
        "are handled: clamped or fold up to 0..1.",
        addressingMap));

    Parameter::EnumItems orientations;
    orientations = appendEnumItem(orientations, "u", "Horizontal",
                                  "Sampling of a <b>Line</b> of the gradient input", DEFAULT_ITEM);
    orientations = appendEnumItem(orientations, "v", "Vertical",
                                  "Sampling of a <b>Column</b> of the gradient input");
    set->addParameter(new Parameter(
        "uvselector", Type::INTEGER1, 0x400004, std::move(orientations), "Gradient Orientation",
        "The <b>Gradient Orientation</b> parameter defines how the gradient values are sampled in "
        "gradient input"));
    set->addParameter(new Parameter(
        "coordinate", Type::FLOAT1, Vec<float, 1>(0.0f), "Gradient Input Position",
        "Normalized coordinate of the line/column to sample in gradient input"));
    filter->addParametersSet(set);
    return filter;
}

} // namespace Ptv::MVXData::Desc
