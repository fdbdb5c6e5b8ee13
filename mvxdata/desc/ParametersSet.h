#pragma once

#include <cstddef>
#include <map>
#include <memory>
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

    /// Puts the parameter (owned from here on; null is ignored) at the
    /// position among the others, indexed when its identifier is not yet,
    /// and makes it the main input as `addParameter` does. Returns this set.
    ParametersSet& insertParameter(std::size_t position, Parameter* parameter);
    /// Takes the parameter at the position out of the set and hands it
    /// over; its identifier leaves the index when it was filed under it,
    /// without another parameter of that identifier taking its place (an
    /// index then counting fewer identifiers than there are parameters
    /// tells of an identifier repeated or not indexed).
    std::unique_ptr<Parameter> takeParameter(std::size_t position);
    /// Puts the parameter (owned from here on) in the place of the one at
    /// the position, indexed and made the main input as `insertParameter`
    /// does, and hands the one it replaces over as `takeParameter` does
    /// (null, the parameter then deleted, for a position past the end).
    std::unique_ptr<Parameter> replaceParameter(std::size_t position, Parameter* parameter);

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

private:
    /// Makes the parameter the main input when it is one.
    void fileMainInput(Parameter* parameter);
    /// Takes the parameter out of the index and out of the main input.
    void unfile(const Parameter* parameter);
};

} // namespace Ptv::MVXData::Desc
