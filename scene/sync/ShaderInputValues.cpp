/*
 * Holds the input table's lookups, where a missing name reads as a shared empty record instead of
 * an error.
 */
#include "scene/sync/ShaderInputValues.h"

namespace Ptv::SceneGraph {

namespace {

const ShaderInputValue& emptyShaderInputValue()
{
    // Static, because callers receive a reference that must outlive this call.
    static const ShaderInputValue empty;
    return empty;
}

} // namespace

std::vector<std::string> ShaderInputValues::getShaderInputNames() const
{
    std::vector<std::string> names;
    names.reserve(m_values.size());
    // The visitor answers true throughout, so the walk reaches every stored name.
    forAllShaderInputNames([&names](const std::string& name) {
        names.push_back(name);
        return true;
    });
    return names;
}

bool ShaderInputValues::hasShaderInput(const std::string& name) const
{
    return m_values.contains(name);
}

void ShaderInputValues::forAllShaderInputNames(const std::function<bool(const std::string&)>& visitor) const
{
    for (const auto& [name, value] : m_values) {
        if (!visitor(name))
            return;
    }
}

const ShaderInputValue& ShaderInputValues::getShaderInputValue(const std::string& name) const
{
    const auto found = m_values.find(name);
    return found != m_values.end() ? found->second : emptyShaderInputValue();
}

void ShaderInputValues::addShaderInputValue(std::string name, ShaderInputValue value)
{
    // A second add under a stored name changes nothing, so references handed out earlier keep
    // their contents.
    m_values.try_emplace(std::move(name), std::move(value));
}

} // namespace Ptv::SceneGraph
