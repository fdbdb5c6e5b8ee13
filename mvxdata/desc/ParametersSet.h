#pragma once

#include <map>
#include <string>
#include <vector>

namespace Ptv::MVXData::Desc {

struct Parameter;

/// A named group of parameter descriptions that owns them: the common
/// parameters of a filter (kind 0, "__common__"), a node's own parameters
/// and inputs (kind 1, "__main__"), the fields of a compound value (kind 2)
/// or the parameters of one FX-map node kind (kind 3). Held through
/// `std::shared_ptr` and never copied: a copy would share, and then delete
/// twice, the parameters it owns.
class ParametersSet
{
public:
    /// Identifier is "__common__" for kind 0, "__main__" for kind 1 and
    /// `identifier` for every other kind.
    ParametersSet(int kind, const std::string& identifier, const std::string& label,
                  const std::string& description, int flags = 0, std::string structName = {});
    ~ParametersSet();

    ParametersSet(const ParametersSet&) = delete;
    ParametersSet& operator=(const ParametersSet&) = delete;

    /// Takes ownership of `parameter` (created with `new`; null is
    /// ignored): indexes it when its identifier is not indexed yet, appends
    /// it, and makes it the main input when it has an image type and the
    /// MAIN_INPUT flag. Returns this set.
    ParametersSet& addParameter(Parameter* parameter);

    /// The first parameter added under `identifier`; null when none.
    Parameter* getParameter(const std::string& identifier) const;

    std::vector<Parameter*> parameters;           ///< owned, in order of addition
    std::map<std::string, Parameter*> byIdentifier; ///< first parameter of each identifier
    std::string identifier;
    std::string label;
    std::string description;
    int kind = 0;
    Parameter* mainInput = nullptr; ///< not owning
    int flags = 0;
    std::string structName;
};

} // namespace Ptv::MVXData::Desc
