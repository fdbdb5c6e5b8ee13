#pragma once

#include <any>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "data/ModificationItem.h"
#include "data/SecuredObject.h"

namespace Ptv::Data {

class BaseObject;
class HistoryScratch;

namespace Private {
struct ObjectAccess;
}

/// Scope of one data modification. Every recorded edit takes the context
/// and leaves in it a modification item, an undo item in its history and
/// data messages queued on the tree. When the context ends it commits
/// (delivers the messages, finalises the history) or, when it was cancelled
/// or ends because an exception is unwinding, rolls every change back and
/// drops the messages; one that delivered messages already (a nested
/// command's) delivers those of the rollback too, in `HistoryMode`.
///
/// While it delivers, the context is the current one, so that listeners
/// editing in reaction join this modification (its history, its undo step).
/// A listener that throws does not undo anything: the modification stays
/// committed, the other listeners still receive their messages, and the
/// first exception is kept for whoever ends the context (`finish`); one that
/// nobody takes, and any further one, goes to the log under "Data".
class ModificationContext : public SecuredObject
{
public:
    /// 0: runs a command's own function; 1: applies an undo or redo history.
    enum Mode : std::uint8_t { CommandMode = 0, HistoryMode = 1 };

    explicit ModificationContext(std::shared_ptr<HistoryScratch> history, std::uint8_t mode = CommandMode);
    ~ModificationContext() override;
    ModificationContext(const ModificationContext&) = delete;
    ModificationContext& operator=(const ModificationContext&) = delete;

    std::uint64_t id() const { return m_id; }
    std::uint8_t mode() const { return m_mode; }
    /// The context when it runs a command's own function, in which reactions
    /// to the edit are made; null for none and for an undo or redo, which
    /// brings back what the command recorded.
    static ModificationContext* ofCommand(ModificationContext* context)
    {
        return context && context->mode() == CommandMode ? context : nullptr;
    }
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }

    /// The undo history the edits of this context record into.
    HistoryScratch& history() const { return *m_history; }
    const std::shared_ptr<HistoryScratch>& historyPointer() const { return m_history; }

    /// Delivers every message queued so far, in priority order, with this
    /// context current. Exceptions thrown by listeners are kept (see above).
    void deliverDataMessages();
    /// How many deliveries of this context have sent messages out so far.
    std::uint64_t deliveryCount() const { return m_deliveries; }
    /// Ends a nested edit that failed, once what it did was taken back.
    /// When nothing went out since it began (`deliveryCount` then was
    /// `deliveriesAtStart`, with the running edit's own messages delivered
    /// before it), its messages and the take-back's are dropped: no listener
    /// heard of an edit that never held, and none reacts to it. When some
    /// went out (through a command nested in it), the listeners that kept
    /// something of them hear the take-back as an undo, as those of a
    /// cancelled modification hear its rollback, and react to nothing.
    void endFailedNested(std::uint64_t deliveriesAtStart);

    /// Ends the modification now, as the destructor would (commit, or roll
    /// back when cancelled), and hands over the first exception a listener
    /// threw during its deliveries (null when none). Later calls do nothing.
    std::exception_ptr finish();

    /// Keeps the history (items dropped from this modification's own, and
    /// the objects they own) until the context ends: its messages and
    /// pending states may still name those objects. It is finalised once
    /// the last messages went out, so that the listeners of the branches it
    /// holds hear them go.
    void keepUntilEnd(std::shared_ptr<HistoryScratch> dropped);

    /// The modification items recorded so far, oldest first.
    const std::deque<ModificationItem>& items() const { return m_items; }

    /// Recording (used by the edits; each appends one item).
    template <typename T>
    ModificationItem& pushOldValue(BaseObject* attribute, const T& oldValue)
    {
        ModificationItem& item = pushItem(attribute, ModificationItem::AttributeChanged);
        item.oldValue = oldValue;
        return item;
    }
    ModificationItem& pushInserted(BaseObject* list, BaseObject* child, std::uint64_t newIndex, bool moved = false);
    ModificationItem& pushRemoved(BaseObject* list, BaseObject* child, std::uint64_t oldIndex, bool moved = false);
    ModificationItem& pushMoved(BaseObject* list, BaseObject* child, std::uint64_t oldIndex, std::int64_t offset);
    ModificationItem& pushUnionChange(BaseObject* unionObject, BaseObject* previousChild);

    /// The context that is currently running, or null.
    static ModificationContext* current();
    /// Makes a context current (null: none); used by the data commands.
    static void setCurrent(ModificationContext* context);
    /// (id, true) while a context is current, (0, false) otherwise.
    static std::pair<std::uint64_t, bool> currentModificationId();
    /// Draws a number from the modification counter without a context (for
    /// passes that run outside any modification).
    static std::uint64_t drawModificationNumber();
    /// The last number drawn from the modification counter (by a context
    /// or `drawModificationNumber`), without drawing one: it stays the same
    /// as long as no modification starts.
    static std::uint64_t lastModificationNumber();
    /// The id of the last context started (0 before the first): unlike
    /// `lastModificationNumber` it stays the same while only numbers are
    /// drawn, so answers read from the data can be kept across passes.
    static std::uint64_t lastContextNumber();
    /// How many modifications were rolled back after delivering messages
    /// (their listeners heard edits that no longer hold; the rollback's
    /// messages reach only those that still listen): what was kept from
    /// such messages is read again when the count has moved.
    static std::uint64_t unheardRollbackCount();

private:
    friend struct Private::ObjectAccess;

    void clearPendingStates();
    void keepListenerFailure(std::exception_ptr failure);
    /// Appends an item of the type for the object (and the child).
    ModificationItem& pushItem(BaseObject* object, std::int32_t type, BaseObject* child = nullptr,
                               bool moved = false);

    std::vector<BaseObject*> m_pendingObjects;
    std::deque<ModificationItem> m_items;
    std::shared_ptr<HistoryScratch> m_history;
    std::vector<std::shared_ptr<HistoryScratch>> m_keptUntilEnd;
    std::exception_ptr m_listenerFailure;
    bool m_cancelled = false;
    bool m_finished = false;
    bool m_delivered = false;
    std::uint64_t m_deliveries = 0;
    std::uint8_t m_mode = CommandMode;
    int m_uncaughtExceptions = 0;
    std::uint64_t m_id = 0;
};

/// Makes a context current for a scope and restores the previous one.
class CurrentModificationScope
{
public:
    explicit CurrentModificationScope(ModificationContext* context)
        : m_previous(ModificationContext::current())
    {
        ModificationContext::setCurrent(context);
    }
    ~CurrentModificationScope() { release(); }
    CurrentModificationScope(const CurrentModificationScope&) = delete;
    CurrentModificationScope& operator=(const CurrentModificationScope&) = delete;

    /// Restores the previous context now.
    void release()
    {
        if (m_active) {
            ModificationContext::setCurrent(m_previous);
            m_active = false;
        }
    }

private:
    ModificationContext* m_previous;
    bool m_active = true;
};

} // namespace Ptv::Data
