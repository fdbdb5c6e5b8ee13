/*
 * Walks a prim's subtree depth first, keeping an explicit stack with one frame per prim whose
 * children are being visited. Each increment pushes the current prim's child names, unless it was
 * pruned, then takes the next child that passes from the top frame. Prims are found by path at
 * each step, and an iterator without a current prim equals end().
 */
#include "platform/usd/UsdPrimRange.h"

#include "platform/usd/UsdPrimCache.h"
#include "platform/usd/UsdStage.h"

namespace Ptv::Usd {

UsdPrimRange::UsdPrimRange(const UsdPrim& start, const Usd_PrimFlagsPredicate& predicate)
    : m_start(start)
    , m_predicate(predicate)
{
}

UsdPrimRange UsdPrimRange::Stage(const TfWeakPtr<UsdStage>& stage, const Usd_PrimFlagsPredicate& predicate)
{
    // A null stage gives an invalid start prim, for which begin() equals end().
    UsdPrimRange range(stage ? stage->GetPseudoRoot() : UsdPrim(), predicate);
    range.m_skipStart = true;
    return range;
}

UsdPrimRange::iterator UsdPrimRange::begin() const
{
    iterator it;
    if (!m_start.IsValid())
        return it;
    // Copies of an iterator share this stack, so advancing one also uses up the children the
    // others would visit.
    it.m_stack = std::make_shared<std::vector<iterator::Frame>>();
    it.m_predicate = m_predicate;
    if (m_start.IsInstanceProxy())
        it.m_predicate.TraverseInstanceProxies(true);
    it.m_current = m_start;
    if (m_skipStart)
        ++it;
    return it;
}

void UsdPrimRange::iterator::descend()
{
    UsdStage* stage = m_current.GetStage().get();
    const Detail::PrimEntry* entry = stage ? stage->findEntry(m_current.GetPath()) : nullptr;
    if (!entry)
        return;
    Frame frame;
    frame.parent = m_current.GetPath();
    frame.names = stage->childNames(*entry).toVector();
    frame.predicate = m_predicate;
    // Only this frame's predicate is widened; m_predicate stays as it was, so prims outside the
    // proxy are still filtered.
    if (entry->flags & Usd_PrimInstanceProxyFlag)
        frame.predicate.TraverseInstanceProxies(true);
    if (!frame.names.empty())
        m_stack->push_back(std::move(frame));
}

void UsdPrimRange::iterator::advance()
{
    const TfWeakPtr<UsdStage> stagePointer = m_current.GetStage();
    UsdStage* stage = stagePointer.get();
    while (stage && !m_stack->empty()) {
        Frame& frame = m_stack->back();
        if (frame.next >= frame.names.size()) {
            m_stack->pop_back();
            continue;
        }
        // The index moves on before the test, so a rejected child is passed once and, never
        // becoming current, is never descended into.
        const SdfPath path = frame.parent.AppendChild(frame.names[frame.next++]);
        const Detail::PrimEntry* entry = stage->findEntry(path);
        if (entry && frame.predicate.accepts(entry->flags)) {
            m_current = UsdPrim(stagePointer, path);
            return;
        }
    }
    m_current = UsdPrim();
}

UsdPrimRange::iterator& UsdPrimRange::iterator::operator++()
{
    if (!m_stack)
        return *this;
    if (!m_pruned)
        descend();
    m_pruned = false;
    advance();
    return *this;
}

} // namespace Ptv::Usd
