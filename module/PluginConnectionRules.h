#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Ptv::Module {

class PluginConnectionRule;
class PluginDesc;

/// The connection rules of one plug-in description, by input name. An
/// input without an entry accepts an output declared with an equal type; an
/// entry with an empty list rejects everything.
class PluginConnectionRules
{
public:
    using RuleList = std::vector<std::shared_ptr<PluginConnectionRule>>;

    explicit PluginConnectionRules(const PluginDesc& owner);
    PluginConnectionRules(const PluginConnectionRules&) = delete;
    PluginConnectionRules& operator=(const PluginConnectionRules&) = delete;

    void addRule(const std::string& inputName, std::shared_ptr<PluginConnectionRule> rule);
    void setRules(const std::string& inputName, const RuleList& rules);
    /// Whether `outputName` of a node of `source` may feed `inputName`.
    bool acceptsConnection(const std::string& inputName, const PluginDesc& source,
                           const std::string& outputName) const;

private:
    bool typesMatch(const std::string& inputName, const PluginDesc& source, const std::string& outputName) const;

    const PluginDesc& m_owner;
    std::unordered_map<std::string, RuleList> m_rules;
};

} // namespace Ptv::Module
