#include "data/ModificationContext.h"
#include "data/ModificationEndHooks.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <utility>
#include <vector>

#include <QScopeGuard>
#include <QString>

#include "core/ListenerCall.h"

#include "data/BaseObject.h"
#include "data/DataMessage.h"
#include "data/HistoryScratch.h"
#include "data/ListenerBase.h"
#include "data/ObjectAccess.h"

namespace Ptv::Data {

namespace {

ModificationContext* s_current = nullptr;
// Scenes draw from the counter too, and scenes load on other threads.
std::atomic<std::uint64_t> s_counter{0};
std::uint64_t s_lastContext = 0;
std::uint64_t s_unheardRollbacks = 0;
/// The messages whose listeners are reading them, innermost last: a
/// listener that edits through a nested command starts a nested delivery
/// while it still reads its own message.
std::vector<const DataMessage*> s_reading;

bool isBeingRead(const DataMessage* message)
{
    return std::find(s_reading.begin(), s_reading.end(), message) != s_reading.end();
}

/// One message waiting for its listener.
struct QueueItem
{
    QueueItem() = default;
    QueueItem(ListenerPriority itemPriority, const DataPointerBox<ListenerBase>& itemListener,
              std::shared_ptr<DataMessage> itemMessage)
        : priority(itemPriority)
        , listener(itemListener)
        , message(std::move(itemMessage))
    {
    }

    ListenerPriority priority = 0;
    DataPointerBox<ListenerBase> listener;
    std::shared_ptr<DataMessage> message;
};

/// Messages waiting for delivery: the smallest priority first, and within
/// one priority in the order they were queued. One first-in first-out run
/// per priority (there are few of them): an item never moves once queued.
/// The runs keep their items in short blocks, released as they are
/// delivered: a long delivery holds no single large block, whose release
/// would make the allocator sweep every small block freed meanwhile.
class DeliveryQueue
{
public:
    bool empty() const { return m_waiting == 0; }
    /// Queues the message for the listener, built in its place.
    void push(ListenerPriority priority, const DataPointerBox<ListenerBase>& listener,
              std::shared_ptr<DataMessage> message)
    {
        Run& run = runFor(priority);
        run.items.emplace_back(priority, listener, std::move(message));
        ++m_waiting;
    }
    QueueItem pop()
    {
        for (const std::unique_ptr<Run>& run : m_runs) {
            if (run->items.empty())
                continue;
            QueueItem item = std::move(run->items.front());
            run->items.pop_front();
            --m_waiting;
            return item;
        }
        return {};
    }

private:
    struct Run
    {
        ListenerPriority priority = 0;
        std::deque<QueueItem> items;
    };

    Run& runFor(ListenerPriority priority)
    {
        if (m_last < m_runs.size() && m_runs[m_last]->priority == priority)
            return *m_runs[m_last];
        std::size_t at = 0;
        while (at < m_runs.size() && m_runs[at]->priority < priority)
            ++at;
        if (at == m_runs.size() || m_runs[at]->priority != priority) {
            auto run = std::make_unique<Run>();
            run->priority = priority;
            m_runs.insert(m_runs.begin() + std::ptrdiff_t(at), std::move(run));
        }
        m_last = at;
        return *m_runs[at];
    }

    /// Sorted by priority. Each run stays where it was made: a run that
    /// comes in before others moves pointers only, never their waiting
    /// items (a deque is copied, not moved, when a vector grows).
    std::vector<std::unique_ptr<Run>> m_runs;
    std::size_t m_last = 0;
    std::size_t m_waiting = 0;
};

void collectObjectMessages(BaseObject& object, DeliveryQueue& queue)
{
    ListenerTable* table = Private::ObjectAccess::listeners(object);
    if (!table || !table->pending)
        return;
    ListenerEntries& entries = table->entries;
    if (table->pending.isDeletionNote()) {
        // A deletion nobody reads: no listener is interested and none has
        // an own message; the messages still waiting for them are void.
        for (ListenerEntry& entry : entries) {
            if (!entry.listener)
                continue;
            if (entry.ownMessage) {
                entry.ownMessage = false;
                continue;
            }
            if (std::shared_ptr<DataMessage> waiting = entry.lastQueued.lock())
                waiting->kind = 0;
        }
        return;
    }
    DataMessage* record = Private::ObjectAccess::pending(object).get();
    // The object's record is dropped once its messages are collected: the
    // last listener that reads it takes it instead of a copy.
    std::size_t lastReader = entries.size();
    if (record) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].listener && !entries[i].ownMessage)
                lastReader = i;
        }
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ListenerEntry& entry = entries[i];
        if (!entry.listener)
            continue;
        DataMessage* source = record;
        if (entry.ownMessage) {
            if (!entry.ownAccumulated) {
                entry.ownMessage = false;
                continue;
            }
            source = entry.ownAccumulated.get();
        }
        if (!source)
            continue;
        std::shared_ptr<DataMessage> waiting = entry.lastQueued.lock();
        // A message its listener is reading takes no later change: the
        // listener has passed the part of its change list that the change
        // would join. The change comes in a message of its own, also a change
        // of the children the listener does not ask for, as its mirror of
        // them must still hear of it.
        bool read = false;
        if (waiting && isBeingRead(waiting.get())) {
            waiting.reset();
            read = true;
        }
        if (waiting) {
            if (entry.interested) {
                entry.interested = false;
                waiting->merge(*source);
            } else if (source->kind == MessageKind::AboutToBeDeleted) {
                waiting->kind = 0;
            } else if ((entry.interest & MessageKind::ChildChanges) && !source->changes.isEmpty()) {
                // Children changed in a way the listener does not ask for
                // (moved, say) before its waiting message reached it: the
                // message's change list takes that change too, so that it
                // still leads from the children it knows to those now there.
                waiting->merge(*source);
            }
        } else if (entry.interested ||
                   (read && (entry.interest & MessageKind::ChildChanges) && !source->changes.isEmpty())) {
            // The last reader takes the record's block itself; the object
            // no longer holds it.
            auto message = (i == lastReader && source == record)
                               ? PendingRecord::take(table->pending.takeRecord())
                               : std::make_shared<DataMessage>(*source);
            entry.lastQueued = message;
            queue.push(entry.priority, entry.listener, std::move(message));
        }
    }
}

void prioritizeObjectsToNotify(DeliveryQueue& queue, std::vector<BaseObject*>& objects)
{
    // The array may not grow while messages are collected (no listener runs
    // here), but take it first so that the loop is safe anyway.
    std::vector<BaseObject*> collected;
    collected.swap(objects);
    for (BaseObject* object : collected) {
        collectObjectMessages(*object, queue);
        Private::clearPendingState(*object);
    }
}

void logListenerFailure(const std::exception_ptr& failure)
{
    Ptv::Core::logListenerFailure(QStringLiteral("Data"),
                                  QStringLiteral("A data listener failed while a modification was delivered"), failure);
}

} // namespace

ModificationContext::ModificationContext(std::shared_ptr<HistoryScratch> history, std::uint8_t mode)
    : m_history(history ? std::move(history) : std::make_shared<HistoryScratch>())
    , m_mode(mode)
    , m_uncaughtExceptions(std::uncaught_exceptions())
    , m_id(++s_counter)
{
    s_lastContext = m_id;
}

ModificationContext::~ModificationContext()
{
    // A context ending because an exception is unwinding through the edit
    // would otherwise commit a half-done change: roll it back instead.
    if (!m_finished && std::uncaught_exceptions() > m_uncaughtExceptions)
        m_cancelled = true;
    if (std::exception_ptr failure = finish())
        logListenerFailure(failure);
    m_history.reset();
    m_items.clear();
    m_keptUntilEnd.clear();
}

void ModificationContext::keepUntilEnd(std::shared_ptr<HistoryScratch> dropped)
{
    if (dropped && !dropped->isEmpty())
        m_keptUntilEnd.push_back(std::move(dropped));
}

std::exception_ptr ModificationContext::finish()
{
    if (m_finished)
        return {};
    m_finished = true;
    if (m_cancelled) {
        m_history->rollback(*this);
        // What it delivered (through a nested command) is taken back with
        // the messages of the rollback, so that the listeners that kept
        // something of those messages hear it go; what they change in
        // reaction stays. It still counts, for what was kept without a
        // listener. The rollback brings back what was recorded, the
        // reactions to the edit included, as an undo does: it is heard as
        // one, so that no reaction is made again with no step to undo it.
        if (m_delivered) {
            ++s_unheardRollbacks;
            m_mode = HistoryMode;
            deliverDataMessages();
        }
        // The branches the rollback took out of the tree (those the edit
        // brought in) lose their listeners only now: a listener of one that
        // heard it come hears it go.
        m_history->finalize(*this);
    } else {
        deliverDataMessages();
        m_history->finalize(*this);
    }
    // So do those that failing nested edits took back.
    for (const std::shared_ptr<HistoryScratch>& dropped : m_keptUntilEnd)
        dropped->finalize(*this);
    clearPendingStates();
    if (s_current == this)
        s_current = nullptr;
    // The modification has ended: work that waited for it runs now.
    if (!s_current)
        ModificationEndHooks::runDeferred();
    return std::exchange(m_listenerFailure, nullptr);
}

void ModificationContext::clearPendingStates()
{
    for (BaseObject* object : m_pendingObjects)
        Private::clearPendingState(*object);
    m_pendingObjects.clear();
}

void ModificationContext::keepListenerFailure(std::exception_ptr failure)
{
    if (!m_listenerFailure)
        m_listenerFailure = std::move(failure);
    else
        logListenerFailure(failure);
}

void ModificationContext::deliverDataMessages()
{
    // Listeners that edit in reaction join this modification.
    CurrentModificationScope current(this);
    if (!m_pendingObjects.empty()) {
        m_delivered = true;
        ++m_deliveries;
    }
    DeliveryQueue queue;
    prioritizeObjectsToNotify(queue, m_pendingObjects);
    while (!queue.empty()) {
        QueueItem item = queue.pop();
        // A listener may delete an object whose messages were collected in
        // this round (a no-history edit, the tree's owner letting go): its
        // message left with it, as one not yet collected leaves with its
        // table, and no later listener hears of an object that is gone.
        ListenerBase* listener = item.message->object ? item.listener.get() : nullptr;
        if (listener) {
            s_reading.push_back(item.message.get());
            try {
                listener->notify(*item.message);
            } catch (...) {
                keepListenerFailure(std::current_exception());
            }
            s_reading.pop_back();
        }
        item.message.reset();
        if (!m_pendingObjects.empty())
            prioritizeObjectsToNotify(queue, m_pendingObjects);
    }
}

void ModificationContext::endFailedNested(std::uint64_t deliveriesAtStart)
{
    if (m_deliveries == deliveriesAtStart) {
        clearPendingStates();
        return;
    }
    ++s_unheardRollbacks;
    const std::uint8_t mode = std::exchange(m_mode, HistoryMode);
    const auto restore = qScopeGuard([this, mode] { m_mode = mode; });
    deliverDataMessages();
}

ModificationItem& ModificationContext::pushItem(BaseObject* object, std::int32_t type, BaseObject* child, bool moved)
{
    ModificationItem& item = m_items.emplace_back();
    item.object = object;
    item.type = type;
    item.moved = moved ? 1 : 0;
    item.child = child;
    return item;
}

ModificationItem& ModificationContext::pushInserted(BaseObject* list, BaseObject* child, std::uint64_t newIndex,
                                                    bool moved)
{
    ModificationItem& item = pushItem(list, ModificationItem::Inserted, child, moved);
    item.newIndex = newIndex;
    return item;
}

ModificationItem& ModificationContext::pushRemoved(BaseObject* list, BaseObject* child, std::uint64_t oldIndex,
                                                   bool moved)
{
    ModificationItem& item = pushItem(list, ModificationItem::Removed, child, moved);
    item.oldIndex = oldIndex;
    return item;
}

ModificationItem& ModificationContext::pushMoved(BaseObject* list, BaseObject* child, std::uint64_t oldIndex,
                                                 std::int64_t offset)
{
    ModificationItem& item = pushItem(list, ModificationItem::Moved, child);
    item.oldIndex = oldIndex;
    item.newIndex = std::uint64_t(std::int64_t(oldIndex) + offset);
    return item;
}

ModificationItem& ModificationContext::pushUnionChange(BaseObject* unionObject, BaseObject* previousChild)
{
    return pushItem(unionObject, ModificationItem::AttributeChanged, previousChild);
}

ModificationContext* ModificationContext::current()
{
    return s_current;
}

void ModificationContext::setCurrent(ModificationContext* context)
{
    s_current = context;
}

std::pair<std::uint64_t, bool> ModificationContext::currentModificationId()
{
    if (s_current)
        return {s_current->id(), true};
    return {0, false};
}

std::uint64_t ModificationContext::lastModificationNumber()
{
    return s_counter;
}

std::uint64_t ModificationContext::lastContextNumber()
{
    return s_lastContext;
}

std::uint64_t ModificationContext::unheardRollbackCount()
{
    return s_unheardRollbacks;
}

std::uint64_t ModificationContext::drawModificationNumber()
{
    return ++s_counter;
}

} // namespace Ptv::Data
