/*
 * Holds a filter's identity and a list of shared parameter sets, which are appended one at a time
 * and searched in order by identifier. The shorter constructors delegate to the one that takes
 * flags, passing 0.
 */
#include "mvxdata/desc/Filter.h"

#include "mvxdata/desc/Filters.h"
#include "mvxdata/desc/ParametersSet.h"

namespace Ptv::MVXData::Desc {

Filter::Filter(std::string identifier, int kind, int outputTypes, std::string label,
               std::string shortLabel, std::string description)
    : Filter(std::move(identifier), kind, outputTypes, 0, std::move(label), std::move(shortLabel),
             std::move(description))
{
}

Filter::Filter(std::string identifier, int kind, int outputTypes, int flags, std::string label,
               std::string shortLabel, std::string description)
    : identifier(std::move(identifier))
    , kind(static_cast<FiltersEnum>(kind))
    , outputTypes(outputTypes)
    , flags(flags)
    , label(std::move(label))
    , shortLabel(std::move(shortLabel))
    , description(std::move(description))
{
}

// Leaves the short label empty: the fifth argument is the description here, but the short label in
// the six-argument form.
Filter::Filter(std::string identifier, int kind, int outputTypes, std::string label,
               std::string description)
    : Filter(std::move(identifier), kind, outputTypes, 0, std::move(label), std::string(),
             std::move(description))
{
}

void Filter::addParametersSet(std::shared_ptr<ParametersSet> set)
{
    // A null set is dropped because the searches below dereference each entry unchecked.
    if (set)
        parametersSets.push_back(std::move(set));
}

std::shared_ptr<ParametersSet> Filter::getParametersSet(const std::string& identifier) const
{
    for (const auto& set : parametersSets) {
        // Duplicate identifiers are not refused on adding; the first match wins.
        if (set->identifier == identifier)
            return set;
    }
    return {};
}

std::shared_ptr<ParametersSet> Filter::getMainParametersSet() const
{
    return getParametersSet("__main__");
}

bool Filter::hasMainInput() const
{
    for (const auto& set : parametersSets) {
        if (set->mainInput)
            return true;
    }
    return false;
}

void Filter::addCommonParameters(const std::shared_ptr<Filter>& filter)
{
    // Each call appends a freshly built set, so filters do not share it, and a second call on the
    // same filter adds a second one.
    if (filter)
        filter->addParametersSet(Filters::makeCommonParameters());
}

} // namespace Ptv::MVXData::Desc
