#pragma once

#include <string>
#include <unordered_map>

namespace Zel::MDLDataControl {

/// The parameter names of the exposed constants of one MDL graph, counted:
/// each constant controller adds its name while it is exposed and takes it
/// back when it is hidden, renamed or destroyed, so that a new exposed name
/// is tested in constant time.
class MDLExposedConstantNames
{
public:
    void add(const std::string& name) { ++m_counts[name]; }
    void remove(const std::string& name)
    {
        auto found = m_counts.find(name);
        if (found != m_counts.end() && --found->second <= 0)
            m_counts.erase(found);
    }
    bool contains(const std::string& name) const { return m_counts.count(name) != 0; }
    std::size_t size() const { return m_counts.size(); }

private:
    std::unordered_map<std::string, int> m_counts;
};

} // namespace Zel::MDLDataControl
