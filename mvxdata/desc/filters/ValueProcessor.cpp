// Description of the "valueprocessor" filter: a function graph whose result
// is a value, not an image.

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

// Mirrors makePixelProcessor, but the result is a value: the output type is VALUE_TYPES, and there
// is no colour mode switch because no image is produced. The inputs are still images.
std::shared_ptr<Filter> FilterBuilders::makeValueProcessor()
{
    auto filter = std::make_shared<Filter>(
        "valueprocessor", FILTER_VALUEPROCESSOR, Type::VALUE_TYPES, 0x2000, "Value Processor", "Vlp",
        "Computes a Vessium function graph and outputs its result.");
    // The same functor mark that makePixelProcessor gives to perpixel. The map is independent of
    // the filter, so it can be made before the common parameters are added.
    const Properties functionMap = properties({{"valueInterpretation", QStringLiteral("functor")}});
    Filter::addCommonParameters(filter);

    auto set = makeMainSet("Value Processor specific parameters");
    // First of the numbered inputs "input:1", "input:2" ...
    set->addParameter(new Parameter("input", Type::IMAGE_TYPES, true, REPEATABLE_CONNECTOR,
                                    "Input Image 0", "Input Image 0"));
    // Its type equals the output type of the filter, since the function's result is the node's
    // result. Unlike perpixel, it is given no default value, so the label follows the flags
    // directly.
    set->addParameter(new Parameter("function", Type::VALUE_TYPES, 0x4000000,
                                    "Value Processor Function",
                                    "Function evaluated by this Value Processor", functionMap));
    filter->addParametersSet(set);
    return filter;
}

} // namespace Ptv::MVXData::Desc
