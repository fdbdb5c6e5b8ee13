/*
 * Keeps a single child slot. A recorded edit hands the old child to an undo item, which puts it
 * back by calling set again; the unrecorded edits delete it or return it to the caller. The
 * destructor deletes whatever child is still held.
 */
#include "data/ContainerUnionBase.h"

#include <memory>
#include <vector>

#include "data/BranchDeletion.h"
#include "data/ChildChangeList.h"
#include "data/DataMessage.h"
#include "data/HistoryItems.h"
#include "data/ModificationContext.h"

namespace Ptv::Data {

ContainerUnionBase::~ContainerUnionBase()
{
    if (BaseObject* child = releaseChild())
        BranchDeletion::deleteAll({child});
}

void ContainerUnionBase::forEachChild(const ChildFunction& function) const
{
    if (m_child)
        function(m_child);
}

void ContainerUnionBase::set(ModificationContext& context, BaseObject* child)
{
    BaseObject* old = m_child;
    if (!old && !child)
        return;
    const ModificationItem* item = &context.pushUnionChange(this, old);
    ChildChangeList changes;
    std::int32_t kind = 0;
    if (old) {
        changes.markRemoved(0, 1);
        prepareBranchToDeletion(context, old);
        setParentLink(old, nullptr);
        m_child = nullptr;
        kind |= MessageKind::ChildrenRemoved;
    }
    // From here the undo item owns the old child; for a union that was empty it holds null, so
    // undo clears the slot.
    context.history().addItem(std::make_unique<Private::ItemUnion>(this, old));
    if (child) {
        changes.markInserted(0, 1);
        adoptChild(child);
        m_child = child;
        kind |= MessageKind::ChildrenInserted;
    }
    // One message covers both steps: a replacement sends 16 | 8 = 24, a plain insertion 8.
    postDataMessage(this, context, kind, std::span<const ModificationItem* const>(&item, 1), &changes);
}

void ContainerUnionBase::setNoHistory(BaseObject* child)
{
    BaseObject* old = m_child;
    m_child = nullptr;
    if (child) {
        adoptChild(child);
        m_child = child;
    }
    // Storing the current child again must not delete it.
    if (old && old != child)
        BranchDeletion::deleteAll({old});
}

BaseObject* ContainerUnionBase::takeNoHistory()
{
    BaseObject* old = m_child;
    m_child = nullptr;
    if (old)
        setParentLink(old, nullptr);
    return old;
}

} // namespace Ptv::Data
