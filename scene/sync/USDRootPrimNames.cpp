/*
 * Keeps given names in two tables, root to name and name to root, which set updates together so
 * that lookups work both ways.
 */
#include "scene/sync/USDRootPrimNames.h"

namespace Ptv::SceneGraph {

void USDRootPrimNames::set(const SdfPath& rootPrim, const TfToken& name)
{
    const auto former = m_byRoot.find(rootPrim);
    if (former != m_byRoot.end()) {
        // Erase before the overwrite below, as former->second is the key of the old entry.
        m_byName.erase(former->second);
        former->second = name;
    } else {
        m_byRoot.emplace(rootPrim, name);
    }
    m_byName[name] = rootPrim;
}

TfToken USDRootPrimNames::nameOf(const SdfPath& rootPrim) const
{
    const auto found = m_byRoot.find(rootPrim);
    return found != m_byRoot.end() ? found->second : rootPrim.GetNameToken();
}

SdfPath USDRootPrimNames::rootPrimNamed(const TfToken& name) const
{
    const auto given = m_byName.find(name);
    if (given != m_byName.end())
        return given->second;
    const SdfPath own = SdfPath::AbsoluteRootPath().AppendChild(name);
    // After set(/A, B), B gives /A, A gives the empty path, and an unmentioned C gives /C without
    // a check that such a prim exists.
    return m_byRoot.count(own) ? SdfPath() : own;
}

void USDRootPrimNames::forAll(const std::function<void(const SdfPath&, const TfToken&)>& function) const
{
    for (const auto& [root, name] : m_byRoot)
        function(root, name);
}

} // namespace Ptv::SceneGraph
