#pragma once

#include "scene/sync/ShaderInputValue.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Ptv::SceneGraph {

/// The per-material table of what each surface shader input receives,
/// keyed by input name. Entries are added once and never changed.
class ShaderInputValues
{
public:
    /// Every stored name, in the table's iteration order.
    std::vector<std::string> getShaderInputNames() const;
    bool hasShaderInput(const std::string& name) const;
    /// Calls the visitor with each stored name until it answers false; an
    /// empty visitor throws std::bad_function_call.
    void forAllShaderInputNames(const std::function<bool(const std::string&)>& visitor) const;
    /// The stored entry, or one process-wide empty record for every name
    /// that is not stored.
    const ShaderInputValue& getShaderInputValue(const std::string& name) const;
    /// Stores the entry unless the name is stored already (the first stays).
    void addShaderInputValue(std::string name, ShaderInputValue value);

private:
    std::unordered_map<std::string, ShaderInputValue> m_values;
};

} // namespace Ptv::SceneGraph
