#pragma once

#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/SdfPath.h"
#include "platform/usd/TfToken.h"

#include <functional>
#include <unordered_map>

namespace Ptv::SceneGraph {

/// The names under which a stage composed root prim by root prim has its
/// root prims below the target path: a root prim not given one keeps its
/// own. Two sources whose root prims have one name are composed apart when
/// one of them is given another.
class USDRootPrimNames
{
public:
    /// Composes the root prim at the path (a root prim path) under the name.
    void set(const SdfPath& rootPrim, const TfToken& name);
    /// The name the root prim is composed under.
    TfToken nameOf(const SdfPath& rootPrim) const;
    /// The root prim composed under the name: the one given it, else the
    /// root prim of that name when it was given no other; empty otherwise.
    SdfPath rootPrimNamed(const TfToken& name) const;
    /// Whether the name was given to a root prim.
    bool isGiven(const TfToken& name) const { return m_byName.count(name) != 0; }
    bool empty() const { return m_byRoot.empty(); }
    /// Calls the function with each root prim given a name, and the name.
    void forAll(const std::function<void(const SdfPath&, const TfToken&)>& function) const;

private:
    std::unordered_map<SdfPath, TfToken, SdfPath::Hash> m_byRoot;
    std::unordered_map<TfToken, SdfPath, TfToken::HashFunctor> m_byName;
};

} // namespace Ptv::SceneGraph
