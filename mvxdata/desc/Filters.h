#pragma once

#include <memory>
#include <string>

#include "mvxdata/desc/FilterTable.h"
#include "mvxdata/desc/filters/FilterBuilders.h"

namespace Ptv::MVXData::Desc {

struct Filter;
class ParametersSet;

/// Registry of every atomic filter description. Its constructor calls every
/// filter builder once, in a fixed order, and indexes each result by
/// identifier and by kind in the complete table and, unless the filter is
/// unlisted (flag 0x200000), in the listed table. Read-only afterwards.
class Filters : public FilterBuilders
{
public:
    Filters();

    Filters(const Filters&) = delete;
    Filters& operator=(const Filters&) = delete;

    /// Inserts `filter` into `complete` and, unless it is unlisted, into
    /// `listed`.
    static void registerFilter(FilterTable& complete, FilterTable& listed,
                               std::shared_ptr<Filter> filter);

    /// Looks a filter up in the complete table (unlisted filters included);
    /// empty when none.
    std::shared_ptr<Filter> getFilter(const std::string& identifier) const;
    std::shared_ptr<Filter> getFilter(int kind) const;

    /// The complete table when unlisted filters are included, the listed
    /// table otherwise (the default).
    const FilterTable& getTable() const;
    void setIncludeUnlisted(bool includeUnlisted);

    /// A new common parameter set ("__common__": output size, format, pixel
    /// size, pixel ratio, tiling, random seed). Each call builds a new set.
    static std::shared_ptr<ParametersSet> makeCommonParameters();

    /// A new input-specific set of graph input nodes ("__main__": the
    /// bitmap resource path).
    static std::shared_ptr<ParametersSet> makeInputParameters();

private:
    FilterTable m_complete;
    FilterTable m_listed;
    bool m_includeUnlisted = false;
};

} // namespace Ptv::MVXData::Desc
