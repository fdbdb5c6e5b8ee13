#pragma once

// Which payloads of a stage are loaded (library internal).

#include "platform/usd/SdfPath.h"

#include <map>
#include <vector>

namespace Ptv::Usd::Detail {

/// The load state of a stage's payloads as rules by stage path: the rule at
/// a path or its nearest ancestor with one decides. A stage without rules
/// loads everything.
class UsdLoadRules
{
public:
    /// Loads the path and everything below it, and the ancestors that were
    /// not loaded (those alone: their other descendants stay as they were).
    /// Answers those ancestors, the root-most first.
    std::vector<SdfPath> load(const SdfPath& path);
    /// Unloads the path and everything below it.
    void unload(const SdfPath& path);
    /// Whether the payloads authored at the stage path are composed.
    bool isLoaded(const SdfPath& path) const;

private:
    enum Rule
    {
        /// The path and everything below it are loaded.
        AllRule,
        /// The path is loaded, what lies below it only where a rule says so.
        OnlyRule,
        /// The path and everything below it are unloaded.
        NoneRule
    };

    /// Drops the rules at and below the path, and sets the path's.
    void setRule(const SdfPath& path, Rule rule);

    /// In path order: a path's rule comes right before the rules below it.
    std::map<SdfPath, Rule> m_rules;
};

} // namespace Ptv::Usd::Detail
