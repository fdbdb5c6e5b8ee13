/*
 * Checks a package's compositing graphs against the filter library: the package check walks the
 * elements and passes graphs to the graph check, which gives up at the first bad node.
 */
#include "mvxdatacontrol/io/PackageValidity.h"

#include "mvxdata/content/CompFilter.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/desc/Filters.h"
#include "mvxdatacontrol/io/DataDescAccessor.h"
#include "mvxdatacontrol/package/PackageController.h"

namespace Ptv::MVXDataControl {

bool isPackageValid(const Ptv::MVXData::Content::Package& package)
{
    bool valid = true;
    PackageController::forEachChildElement(
        &package,
        [&valid](const Ptv::Data::BaseObject* object) {
            if (auto* graph = dynamic_cast<const Ptv::MVXData::Content::Graph*>(object)) {
                if (!isGraphValid(*graph))
                    valid = false;
            }
            // Doubles as the walk's continue flag, so once false it is never set back.
            return valid;
        },
        -1);
    return valid;
}

bool isGraphValid(const Ptv::MVXData::Content::Graph& graph)
{
    for (const Ptv::MVXData::Content::CompNode* node : graph.compNodes.items()) {
        const auto* filter = node->compImplementation.childAs<Ptv::MVXData::Content::CompFilter>();
        // Other node kinds are skipped, so a graph without filter nodes, even an empty one, is
        // valid.
        if (!filter)
            continue;
        DataDescAccessor* accessor = DataDescAccessor::instance();
        // With no accessor instance, a single filter node is enough to make the graph invalid.
        if (!accessor || !accessor->getFilters()->getFilter(filter->filter.value()))
            return false;
        if (node->compOutputs.size() == 0)
            return false;
    }
    return true;
}

} // namespace Ptv::MVXDataControl
