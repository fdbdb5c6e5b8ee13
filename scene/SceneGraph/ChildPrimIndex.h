#pragma once

#include "scene/sync/USDRootPrimNames.h"
#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/SdfPath.h"

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace Ptv::USDTools {
class USDStageModificationHandler;
}

namespace Ptv::SceneGraph {

class Scene;

/// The prims of the plain children of a root scene, each at its path in the
/// root's namespace (where the root composes it: a Y-up child's default
/// prim at the namespace root, any other child's root prims below it under
/// the names given to the child): which paths one of them holds, without
/// a walk over the children. A child is read when it is added and read
/// again, at the next question, after its stage told of a change. The
/// children are held weakly and their stages watched only while the index
/// lives, so either may end first.
class ChildPrimIndex
{
public:
    explicit ChildPrimIndex(SdfPath namespaceRoot);
    ~ChildPrimIndex();
    ChildPrimIndex(const ChildPrimIndex&) = delete;
    ChildPrimIndex& operator=(const ChildPrimIndex&) = delete;

    /// Reads the child's prims, its root prims under the names given; a
    /// child already held stays as it is.
    void add(const std::shared_ptr<Scene>& child, const USDRootPrimNames& names = USDRootPrimNames());
    /// Forgets the child's prims.
    void remove(const Scene* child);
    /// Whether the child is held.
    bool holds(const Scene* child) const { return m_children.count(child) != 0; }

    /// Whether a child other than `excluded` has a prim at the path of the
    /// root's namespace.
    bool isHeldByOtherThan(const Scene* excluded, const SdfPath& rootPath);

private:
    using Paths = std::unordered_set<SdfPath, SdfPath::Hash>;

    struct Child
    {
        std::weak_ptr<Scene> scene;
        Paths paths;
        USDRootPrimNames names;
        std::unique_ptr<USDTools::USDStageModificationHandler> watch;
    };

    /// Counts the prims the child's stage has now.
    void read(Child& child);
    /// Takes the child's prims out of the counts.
    void forget(Child& child);
    /// Reads again the children whose stages changed since they were read.
    void refresh();

    SdfPath m_namespaceRoot;
    std::unordered_map<const Scene*, Child> m_children;
    /// How many children have a prim at each path.
    std::unordered_map<SdfPath, size_t, SdfPath::Hash> m_holders;
    std::unordered_set<const Scene*> m_changed;
};

} // namespace Ptv::SceneGraph
