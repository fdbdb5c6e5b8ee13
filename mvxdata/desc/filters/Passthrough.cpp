// Description of the "passthrough" filter (Dot): a layout node that passes
// its input on unchanged.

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

// Uses ANY_IMAGE_OR_VALUE both for the filter's output and for its input, so a Dot can sit on an
// image connection as well as on a value connection. Narrowing either side would leave connections
// that could not be rerouted through it.
std::shared_ptr<Filter> FilterBuilders::makePassthrough()
{
    auto filter = std::make_shared<Filter>(
        "passthrough", FILTER_PASSTHROUGH, Type::ANY_IMAGE_OR_VALUE, "Dot", "Dot",
        "The <b>Dot</b> node lets you <i>reroute</i> connections between nodes. Rerouted "
        "connections can be hidden by using Dot nodes as portals.<br><br>Note: this node is a "
        "layout tool only and has no impact on the result of the graph.");
    Filter::addCommonParameters(filter);

    // The main set holds just the input: the node has no effect on the result, so it needs no
    // setting beyond the common parameters.
    auto set = makeMainSet("Dot Node specific parameters");
    set->addParameter(new Parameter("input", Type::ANY_IMAGE_OR_VALUE, true, MAIN_INPUT, "Input",
                                    "Input Image or Value."));
    filter->addParametersSet(set);
    return filter;
}

} // namespace Ptv::MVXData::Desc
