/*
 * Answers whether a path is taken by counting, for each path, the children that have a prim there.
 * Adding a child reads its prims into the counts; a stage change only marks the child, and the
 * next question reads it again. The counts in `m_holders` must match the children's own path sets,
 * so both are changed together.
 */
#include "scene/SceneGraph/ChildPrimIndex.h"

#include "scene/SceneGraph/Scene.h"
#include "scene/sync/USDStageReferences.h"
#include "scene/sync/USDStageSettings.h"
#include "scene/usdtools/USDStageModificationHandler.h"

#include "platform/usd/TfWeakPtr.h"
#include "platform/usd/UsdPrimFlags.h"
#include "platform/usd/UsdPrimRange.h"
#include "platform/usd/UsdStage.h"

#include <utility>
#include <vector>

namespace Ptv::SceneGraph {

ChildPrimIndex::ChildPrimIndex(SdfPath namespaceRoot)
    : m_namespaceRoot(std::move(namespaceRoot))
{
}

ChildPrimIndex::~ChildPrimIndex() = default;

void ChildPrimIndex::add(const std::shared_ptr<Scene>& child, const USDRootPrimNames& names)
{
    if (!child)
        return;
    const auto held = m_children.find(child.get());
    if (held != m_children.end()) {
        // The record of a child that ended at this address is not this one's.
        if (held->second.scene.lock() == child)
            return;
        // The new scene reuses the address of one that ended; the old paths must leave the counts
        // before the entry is filled again.
        remove(child.get());
    }
    Child& entry = m_children[child.get()];
    entry.scene = child;
    entry.names = names;
    if (const TfRefPtr<UsdStage>& stage = child->getUSDStage()) {
        entry.watch = std::make_unique<USDTools::USDStageModificationHandler>(TfWeakPtr<UsdStage>(stage));
        // Only notes the key, so many changes between two questions cost one new reading. The
        // entry owns the watch, which therefore ends with it.
        entry.watch->setStageModifiedCallback([this, key = child.get()] { m_changed.insert(key); });
    }
    read(entry);
}

void ChildPrimIndex::remove(const Scene* child)
{
    const auto held = m_children.find(child);
    if (held == m_children.end())
        return;
    // Has to come before the erase, as the entry's path set tells which counts to lower.
    forget(held->second);
    m_children.erase(held);
    m_changed.erase(child);
}

bool ChildPrimIndex::isHeldByOtherThan(const Scene* excluded, const SdfPath& rootPath)
{
    refresh();
    const auto holders = m_holders.find(rootPath);
    if (holders == m_holders.end())
        return false;
    size_t others = holders->second;
    const auto own = m_children.find(excluded);
    // The excluded child is subtracted only if it has the path itself. With two holders, one of
    // them excluded, 1 remains and the answer is true; if it is the sole holder, 0 remains.
    if (own != m_children.end() && own->second.paths.count(rootPath))
        --others;
    return others > 0;
}

void ChildPrimIndex::read(Child& child)
{
    const std::shared_ptr<Scene> scene = child.scene.lock();
    const TfRefPtr<UsdStage> stage = scene ? scene->getUSDStage() : TfRefPtr<UsdStage>();
    // A child that ended or has no stage adds no paths.
    if (!stage)
        return;
    // Every prim a path lookup finds: inactive, abstract and undefined ones,
    // and those inside instances.
    for (const UsdPrim& prim : UsdPrimRange(stage->GetPseudoRoot(), UsdTraverseInstanceProxies())) {
        SdfPath path = toReferencedUSDPath(stage, prim.GetPath(), m_namespaceRoot, child.names);
        // A path counts once per child even if two prims map to it, because `forget` lowers it
        // once. The set keeps its own copy, so `path` can be moved afterwards.
        if (child.paths.insert(path).second)
            ++m_holders[std::move(path)];
    }
}

void ChildPrimIndex::forget(Child& child)
{
    for (const SdfPath& path : child.paths) {
        const auto holders = m_holders.find(path);
        // Dropping a path at zero keeps each stored count at one or more, which the subtraction in
        // `isHeldByOtherThan` relies on.
        if (holders != m_holders.end() && --holders->second == 0)
            m_holders.erase(holders);
    }
    child.paths.clear();
}

void ChildPrimIndex::refresh()
{
    if (m_changed.empty())
        return;
    // Takes the marks out first, so that one arriving during the reading waits for the next
    // refresh and does not alter the set being walked.
    const std::unordered_set<const Scene*> changed = std::exchange(m_changed, {});
    for (const Scene* key : changed) {
        const auto held = m_children.find(key);
        if (held == m_children.end())
            continue;
        // The old paths go first in both cases: a child that ended is then erased, a living one is
        // read from scratch.
        forget(held->second);
        if (held->second.scene.expired())
            m_children.erase(held);
        else
            read(held->second);
    }
}

} // namespace Ptv::SceneGraph
