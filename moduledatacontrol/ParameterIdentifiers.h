#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace Zel::ModuleDataControl {

/// The uids that the parameter identifiers ("$" and a uid) of one list use,
/// read once, so that many new identifiers for the list are drawn without
/// reading the list again for each one.
class ParameterIdentifiers
{
public:
    /// The used uids read from the names: first character dropped, a name
    /// that does not parse counting as 0.
    explicit ParameterIdentifiers(const std::vector<std::string>& names);

    /// "$" and a new uid (the process-wide uid rule) that is neither 0 nor
    /// used; the uid counts as used from then on.
    std::string draw();

private:
    std::unordered_set<std::uint32_t> m_used;
};

} // namespace Zel::ModuleDataControl
