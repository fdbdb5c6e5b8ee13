#pragma once

#include <string>
#include <unordered_map>

#include "moduledatacontrol/ModuleIdentifiers.h"

namespace Zel::MDLDataControl {

/// The parameter names of the exposed constants of one MDL graph, counted:
/// each constant controller adds its name while it is exposed and takes it
/// back when it is hidden, renamed or destroyed, so that a new exposed name
/// is tested in constant time, and keeps where the search for a free
/// "<name>_<n>" ended, so that exposing many constants of one name costs
/// in proportion to their number.
class MDLExposedConstantNames
{
public:
    void add(const std::string& name) { ++m_counts[name]; }
    void remove(const std::string& name)
    {
        auto found = m_counts.find(name);
        if (found != m_counts.end() && --found->second <= 0) {
            m_counts.erase(found);
            // A number the hints passed over may be free now. (Clearing an
            // empty table still walks its buckets.)
            if (!m_suffixHints.empty())
                m_suffixHints.clear();
        }
    }
    bool contains(const std::string& name) const { return m_counts.count(name) != 0; }
    std::size_t size() const { return m_counts.size(); }
    /// Where the searches for free suffixed names ended, valid while the
    /// names are only added to.
    Zel::ModuleDataControl::IdentifierSuffixHints& suffixHints() { return m_suffixHints; }

private:
    std::unordered_map<std::string, int> m_counts;
    Zel::ModuleDataControl::IdentifierSuffixHints m_suffixHints;
};

} // namespace Zel::MDLDataControl
