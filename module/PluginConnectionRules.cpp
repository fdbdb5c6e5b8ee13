#include "module/PluginConnectionRules.h"

#include "module/PluginConnectionRule.h"
#include "module/PluginDesc.h"

namespace Ptv::Module {

PluginConnectionRules::PluginConnectionRules(const PluginDesc& owner)
    : m_owner(owner)
{
}

void PluginConnectionRules::addRule(const std::string& inputName, std::shared_ptr<PluginConnectionRule> rule)
{
    m_rules[inputName].push_back(std::move(rule));
}

void PluginConnectionRules::setRules(const std::string& inputName, const RuleList& rules)
{
    RuleList& entry = m_rules[inputName];
    if (&entry != &rules)
        entry = rules;
}

bool PluginConnectionRules::acceptsConnection(const std::string& inputName, const PluginDesc& source,
                                              const std::string& outputName) const
{
    const auto entry = m_rules.find(inputName);
    if (entry != m_rules.end()) {
        bool deferred = false;
        for (const auto& rule : entry->second) {
            if (!rule)
                continue;
            const int result = rule->evaluate(m_owner, inputName, source, outputName);
            if (result == PluginConnectionRule::Accept)
                return true;
            if (result == PluginConnectionRule::UseTypeTest)
                deferred = true;
        }
        if (!deferred)
            return false;
    }
    return typesMatch(inputName, source, outputName);
}

bool PluginConnectionRules::typesMatch(const std::string& inputName, const PluginDesc& source,
                                       const std::string& outputName) const
{
    const auto input = m_owner.getInputs().get(inputName);
    const auto output = source.getOutputs().get(outputName);
    return input && output && input->getType() == output->getType();
}

} // namespace Ptv::Module
