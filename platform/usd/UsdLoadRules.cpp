#include "platform/usd/UsdLoadRules.h"

namespace Ptv::Usd::Detail {

void UsdLoadRules::setRule(const SdfPath& path, Rule rule)
{
    auto below = m_rules.lower_bound(path);
    while (below != m_rules.end() && below->first.HasPrefix(path))
        below = m_rules.erase(below);
    m_rules.emplace_hint(below, path, rule);
}

std::vector<SdfPath> UsdLoadRules::load(const SdfPath& path)
{
    // Without rules everything is loaded already.
    if (m_rules.empty())
        return {};
    // The ancestors not loaded, as they were before this call, root-most
    // first (the pseudo-root, which holds no payload, left out); each gets
    // a rule of its own that loads it alone.
    // Down from the root, keeping whether the rules above load what lies
    // below them: one lookup per ancestor.
    std::vector<SdfPath> ancestors;
    const auto rootRule = m_rules.find(SdfPath::AbsoluteRootPath());
    bool inherited = rootRule == m_rules.end() || rootRule->second == AllRule;
    for (const SdfPath& ancestor : path.GetParentPath().GetPrefixes()) {
        const auto found = m_rules.find(ancestor);
        bool loaded = inherited;
        if (found != m_rules.end()) {
            loaded = found->second != NoneRule;
            inherited = found->second == AllRule;
        }
        if (!loaded)
            ancestors.push_back(ancestor);
    }
    for (const SdfPath& ancestor : ancestors)
        m_rules[ancestor] = OnlyRule;
    setRule(path, AllRule);
    return ancestors;
}

void UsdLoadRules::unload(const SdfPath& path)
{
    setRule(path, NoneRule);
}

bool UsdLoadRules::isLoaded(const SdfPath& path) const
{
    if (m_rules.empty())
        return true;
    // The nearest rule at or above the path, looked up one ancestor at a time.
    for (SdfPath ancestor = path; !ancestor.IsEmpty(); ancestor = ancestor.GetParentPath()) {
        const auto found = m_rules.find(ancestor);
        if (found != m_rules.end())
            return found->second == AllRule || (found->second == OnlyRule && ancestor == path);
        if (ancestor.IsAbsoluteRootPath())
            break;
    }
    return true;
}

} // namespace Ptv::Usd::Detail
