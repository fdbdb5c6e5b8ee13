/*
 * Maps a filter, given by kind or by identifier, to the name of the parameter that holds its
 * resource path, by scanning one constant table that both lookups share.
 */
#include "mvxdata/desc/filters/ResourceParameters.h"

#include "mvxdata/desc/FiltersEnum.h"

namespace Ptv::MVXData::Desc {

namespace {

struct ResourceParameter
{
    FiltersEnum kind;
    const char* filter;
    const char* parameter;
};

// Each parameter name must equal the identifier used by the builder, as vectorresourcepath in
// makeSvg and fontdata in makeText do; renaming one side alone breaks the lookup.
constexpr ResourceParameter resourceParameters[] = {
    {FILTER_BLEND, "blend", "maskvectorresourcepath"},
    {FILTER_SVG, "svg", "vectorresourcepath"},
    {FILTER_BITMAP, "bitmap", "bitmapresourcepath"},
    {FILTER_TEXT, "text", "fontdata"},
};

} // namespace

// The result points to a string literal, so it stays valid for the whole run and must not be
// freed.
const char* resourcePathParameter(int kind)
{
    for (const ResourceParameter& entry : resourceParameters) {
        if (entry.kind == kind)
            return entry.parameter;
    }
    return nullptr;
}

// Compares the text, not the pointers, and case counts: "svg" gives "vectorresourcepath", while
// "SVG" gives null.
const char* resourcePathParameter(const std::string& filterIdentifier)
{
    for (const ResourceParameter& entry : resourceParameters) {
        if (filterIdentifier == entry.filter)
            return entry.parameter;
    }
    return nullptr;
}

} // namespace Ptv::MVXData::Desc
