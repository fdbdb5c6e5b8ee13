#pragma once

#include <string>
#include <unordered_set>

namespace Ptv::MVXDataControl {

/// The graph variables a variable check looks for: one name, or any name of
/// a set (the inputs whose values changed during an invalidation batch,
/// looked for in one walk).
class VariableNames
{
public:
    explicit VariableNames(const std::string& name);
    /// The set must outlive the check.
    explicit VariableNames(const std::unordered_set<std::string>& names);

    bool contains(const std::string& name) const;

private:
    const std::string* m_name = nullptr;
    const std::unordered_set<std::string>* m_names = nullptr;
};

} // namespace Ptv::MVXDataControl
