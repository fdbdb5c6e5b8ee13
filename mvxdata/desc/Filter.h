#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "mvxdata/desc/FiltersEnum.h"
#include "mvxdata/desc/Properties.h"

namespace Ptv::MVXData::Desc {

class ParametersSet;

/// Description of one kind of compositing node (an atomic filter such as
/// "blend", or a graph instance): identifier, kind, output types, flags,
/// untranslated labels and help text, and its parameter sets (for an atomic
/// filter the common set first, then "__main__", then the sets of its
/// compound values or FX-map node kinds). Built once by a builder, shared
/// through `std::shared_ptr`, read-only afterwards.
struct Filter
{
    /// One output of a graph-instance description: a copy of the referenced
    /// graph output's attributes, its type, uid and identifier.
    struct Output
    {
        std::string category;
        std::string label;
        std::string author;
        std::string authorURL;
        std::string tags;
        std::string description;
        std::string usertags;
        int type = 0; ///< 3 for a colour-or-grayscale output; 0 in a ghost entry
        int uid = 0;
        std::string identifier;
    };

    std::string identifier;
    FiltersEnum kind = FILTER_GRADIENT;
    int outputTypes = 0;
    std::list<Output> outputs; ///< graph-instance descriptions only
    int flags = 0;             ///< HIDDEN, UNLISTED; 0x1000 and 0x2000 carried unchanged
    std::string label;
    std::string shortLabel;
    std::string description;
    Properties properties;
    std::vector<std::shared_ptr<ParametersSet>> parametersSets;

    /// identifier, kind, outputTypes, label, shortLabel, description (flags 0)
    Filter(std::string identifier, int kind, int outputTypes, std::string label,
           std::string shortLabel, std::string description);
    /// identifier, kind, outputTypes, flags, label, shortLabel, description
    Filter(std::string identifier, int kind, int outputTypes, int flags, std::string label,
           std::string shortLabel, std::string description);
    /// identifier, kind, outputTypes, label, description (graph instances:
    /// no short label, flags 0)
    Filter(std::string identifier, int kind, int outputTypes, std::string label,
           std::string description);

    /// Appends `set` (null is ignored); no check for a set of the same
    /// identifier.
    void addParametersSet(std::shared_ptr<ParametersSet> set);

    /// The first set, in order of addition, whose identifier is `identifier`
    /// (exact, case-sensitive); empty when none.
    std::shared_ptr<ParametersSet> getParametersSet(const std::string& identifier) const;

    /// The "__main__" set; empty when the filter has none.
    std::shared_ptr<ParametersSet> getMainParametersSet() const;

    /// Whether any set of the filter has a main input.
    bool hasMainInput() const;

    /// Builds a fresh common parameter set and appends it to `filter`.
    /// Filter builders call it right after creating the record, so the common
    /// set is the filter's first set.
    static void addCommonParameters(const std::shared_ptr<Filter>& filter);
};

} // namespace Ptv::MVXData::Desc
