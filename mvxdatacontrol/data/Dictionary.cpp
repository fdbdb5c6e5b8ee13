/*
 * Keeps a map from uid to element for one container, and beside it a list of the uids in container
 * order. notify hands the container's changes to applyRuns, which edits that list run by run or
 * falls back to rebuild when the sizes disagree; changed uid attributes arrive at onUidChanged.
 * Both depend on the list because it still holds the old uid once an element is gone or
 * renumbered. Where several elements share a uid the map points to one of them, and remapHeldUid
 * finds another when that one goes. isTaken also looks at the running modification, whose changes
 * may not have arrived yet.
 */
#include "mvxdatacontrol/data/Dictionary.h"

#include <algorithm>
#include <vector>

#include "data/ChildChangeReplay.h"
#include "data/DataMessage.h"
#include "data/ModificationContext.h"

namespace Ptv::MVXData {

using Ptv::Data::BaseObject;
using Ptv::Data::ChildChangeList;
using Ptv::Data::ContainerListBase;
using Ptv::Data::DataMessage;

DictionaryBase::DictionaryBase(const ContainerListBase& container, UidOf uidOf)
    : m_container(const_cast<ContainerListBase*>(&container))
    , m_uidOf(uidOf)
{
    // The watcher is connected before the loop because takeIn registers it on the uid attributes.
    m_watcher.connect(this, &DictionaryBase::onUidChanged);
    for (BaseObject* element : container)
        takeIn(element, m_uidList.end());
    // Called once the list is filled: insertions that a running modification has already recorded
    // are then in the list and must not be counted a second time.
    markInStep();
}

DictionaryBase::~DictionaryBase() = default;

// Answers from the map alone, so an element inserted by a running modification is not found until
// applyRuns or rebuild has taken it in.
BaseObject* DictionaryBase::find(std::uint32_t uid) const
{
    const auto it = m_uids.find(uid);
    return it == m_uids.end() ? nullptr : it->second.get();
}

// Errs towards true: a uid given up during the running modification still counts as taken while
// the map or the pending set holds it. The container is read element by element as a last resort,
// when the sizes show changes that neither of them covers.
bool DictionaryBase::isTaken(std::uint32_t uid) const
{
    if (m_uids.count(uid) != 0)
        return true;
    followRunningModification();
    if (m_pendingUids.count(uid) != 0)
        return true;
    if (isInStep())
        return false;
    const ContainerListBase* container = m_container.get();
    if (!container)
        return false;
    for (BaseObject* element : *container) {
        const Ptv::Data::Attribute<unsigned int>* held = m_uidOf(element);
        if (held && held->value() == uid)
            return true;
    }
    return false;
}

// Remembers how much of the pending net count the list already contains. Example: a dictionary
// built after 3 recorded insertions has 10 entries for 10 elements, with both counts at 3; one
// more insertion gives 11 elements, and 10 + 4 - 3 = 11 is still in step.
void DictionaryBase::markInStep() const
{
    followRunningModification();
    m_netInStep = m_pendingNet;
}

// Compares sizes, not uids: the container must hold as many elements as the list plus the net
// insertions recorded since markInStep. A container that is gone counts as in step, as there is
// nothing left to read.
bool DictionaryBase::isInStep() const
{
    followRunningModification();
    const ContainerListBase* container = m_container.get();
    return !container
           || static_cast<std::int64_t>(container->size())
                  == static_cast<std::int64_t>(m_uidList.size()) + m_pendingNet - m_netInStep;
}

// Reads the items recorded since the last call, so repeated isTaken calls in a long modification
// do not start from the first item again. Pending uids are added and not taken out one by one; the
// set is emptied when the modification ends or another one has begun.
void DictionaryBase::followRunningModification() const
{
    const Ptv::Data::ModificationContext* context = Ptv::Data::ModificationContext::current();
    if (!context || context->id() != m_pendingModification) {
        m_pendingUids.clear();
        m_pendingItems = 0;
        m_pendingNet = 0;
        m_netInStep = 0;
        m_pendingModification = context ? context->id() : 0;
    }
    const ContainerListBase* container = m_container.get();
    if (!context || !container)
        return;
    const auto& items = context->items();
    for (; m_pendingItems < items.size(); ++m_pendingItems) {
        const Ptv::Data::ModificationItem& item = items[m_pendingItems];
        if (item.type == Ptv::Data::ModificationItem::Inserted && item.object == container && item.child) {
            ++m_pendingNet;
            if (const Ptv::Data::Attribute<unsigned int>* uid = m_uidOf(item.child))
                m_pendingUids.insert(uid->value());
        } else if (item.type == Ptv::Data::ModificationItem::Removed && item.object == container) {
            --m_pendingNet;
        } else if (item.type == Ptv::Data::ModificationItem::AttributeChanged && item.object) {
            // The recorded object is the attribute itself, so its element is its parent and the
            // container its grandparent. The comparison with m_uidOf keeps out the element's other
            // attributes.
            BaseObject* element = item.object->parent();
            if (element && element->parent() == container) {
                const Ptv::Data::Attribute<unsigned int>* uid = m_uidOf(element);
                // This is the value the attribute holds now, which may be later than the one this
                // item recorded.
                if (uid && uid == item.object)
                    m_pendingUids.insert(uid->value());
            }
        }
    }
}

// Inserting through here keeps m_entryCounts equal to the number of times a uid stands in the
// list.
DictionaryBase::UidIterator DictionaryBase::insertEntry(UidIterator before, std::uint32_t uid)
{
    ++m_entryCounts[uid];
    return m_uidList.insert(before, uid);
}

DictionaryBase::UidIterator DictionaryBase::eraseEntry(UidIterator entry)
{
    // A count that reaches 0 is dropped, so the presence of a key means that the list still holds
    // the uid.
    const auto count = m_entryCounts.find(*entry);
    if (count != m_entryCounts.end() && --count->second == 0)
        m_entryCounts.erase(count);
    return m_uidList.erase(entry);
}

// Gives a uid that has lost its mapped element to another element holding it. The two lookups come
// first so that the container is read only for a uid that is unmapped yet still listed. Call it
// once the list is up to date, since the counts decide.
void DictionaryBase::remapHeldUid(std::uint32_t uid)
{
    if (m_uids.count(uid) != 0 || m_entryCounts.count(uid) == 0)
        return;
    ContainerListBase* container = m_container.get();
    if (!container)
        return;
    for (BaseObject* element : *container) {
        const Ptv::Data::Attribute<unsigned int>* held = m_uidOf(element);
        if (held && held->value() == uid) {
            m_uids.emplace(uid, Ptv::Data::DataPointerBox<BaseObject>(element));
            return;
        }
    }
}

// Enters one element in both the list and the map, and watches its uid.
void DictionaryBase::takeIn(BaseObject* element, UidIterator before)
{
    Ptv::Data::Attribute<unsigned int>* uid = element ? m_uidOf(element) : nullptr;
    const std::uint32_t value = uid ? uid->value() : 0;
    // rebuild takes in elements that are already watched; the check avoids registering the watcher
    // twice.
    if (uid && !uid->hasListener(&m_watcher))
        uid->addListener(m_watcher);
    // emplace leaves an existing mapping alone, so among elements with the same uid the one mapped
    // first stays.
    if (uid)
        m_uids.emplace(value, Ptv::Data::DataPointerBox<BaseObject>(element));
    // An element without a uid attribute still gets an entry, 0, because onUidChanged pairs
    // entries and elements by position.
    insertEntry(before, value);
}

void DictionaryBase::rebuild()
{
    m_uids.clear();
    m_uidList.clear();
    m_entryCounts.clear();
    if (ContainerListBase* container = m_container.get()) {
        for (BaseObject* element : *container)
            takeIn(element, m_uidList.end());
    }
    markInStep();
}

void DictionaryBase::notify(const DataMessage& message)
{
    if (message.object.get() != m_container.get())
        return;
    applyRuns(message);
}

void DictionaryBase::applyRuns(const DataMessage& message)
{
    ContainerListBase* container = m_container.get();
    if (!container)
        return;
    const std::vector<ChildChangeList::Run>& runs = message.changes.runs();
    // The uid list follows the container as it stood before this change; a
    // dictionary made inside a modification that was then cancelled does
    // not, and starts again from what the container holds now.
    const auto oldCount = message.changes.oldCount(static_cast<std::int64_t>(container->size()));
    if (oldCount != static_cast<std::int64_t>(m_uidList.size())) {
        rebuild();
        return;
    }

    // A place in the uid list with its index. A long kept run (an edit that
    // appends to a long list) is passed from whichever of the place and the
    // end of the list is nearer, not element by element.
    struct UidPlace
    {
        UidIterator at;
        std::int64_t index = 0;
    };
    // Example: in a list of 1000, going from index 0 to 990 jumps to the end and takes 10 steps
    // back instead of 990 forward.
    auto advance = [this](UidPlace& place, std::int64_t count) {
        const std::int64_t size = static_cast<std::int64_t>(m_uidList.size());
        const std::int64_t target = std::clamp<std::int64_t>(place.index + count, 0, size);
        if (target > place.index && size - target < target - place.index) {
            place.at = m_uidList.end();
            place.index = size;
        }
        for (; place.index < target; ++place.index)
            ++place.at;
        for (; place.index > target; --place.index)
            --place.at;
    };

    // Pass 1: erase the removed uids from the map. A uid that another
    // element still holds is mapped to that element once the list is
    // current again.
    std::vector<std::uint32_t> erased;
    {
        // Erasing before anything is inserted matters when an element is replaced by one with the
        // same uid: takeIn's emplace would otherwise keep the removed element, and the erase would
        // then drop the uid. Inserted and MovedHere runs are passed over, as they have no entry in
        // the old list.
        UidPlace cursor{m_uidList.begin(), 0};
        for (const ChildChangeList::Run& run : runs) {
            switch (run.type) {
            case ChildChangeList::Kept:
            case ChildChangeList::Modified:
                advance(cursor, run.length);
                break;
            case ChildChangeList::Removed:
                for (std::int32_t i = 0; i < run.length && cursor.at != m_uidList.end(); ++i, ++cursor.at, ++cursor.index) {
                    m_uids.erase(*cursor.at);
                    erased.push_back(*cursor.at);
                }
                break;
            // A moved element stays in the container, so its uid stays mapped.
            case ChildChangeList::MovedAway:
                advance(cursor, 1);
                break;
            default:
                break;
            }
        }
    }

    // Pass 2: edit the uid list and take the inserted elements in. The
    // elements are read by index (from the list's array of children when it
    // keeps one), so that a long kept run costs nothing there either.
    struct MoveRecord
    {
        std::size_t partner;
        UidIterator entry;
    };
    // Halves of moves still waiting for their partner run. The records hold list iterators, so
    // m_uidList must be a container whose iterators survive insertions and erasures elsewhere in
    // it.
    std::vector<MoveRecord> movedAway;
    std::vector<MoveRecord> movedHere;
    UidPlace cursor{m_uidList.begin(), 0};
    Ptv::Data::ChildChangeReplay::ChildCursor elements(*container);
    std::size_t element = 0;
    const std::size_t elementCount = container->size();
    for (std::size_t index = 0; index < runs.size(); ++index) {
        const ChildChangeList::Run& run = runs[index];
        // run.partner is an offset from this run: 3 at index 2 names run 5, and -3 at index 5
        // names run 2.
        const std::size_t partner = static_cast<std::size_t>(static_cast<std::int64_t>(index) + run.partner);
        switch (run.type) {
        case ChildChangeList::Kept:
        case ChildChangeList::Modified:
            advance(cursor, run.length);
            element = std::min(element + std::size_t(std::max(run.length, 0)), elementCount);
            break;
        case ChildChangeList::Removed:
            for (std::int32_t i = 0; i < run.length && cursor.at != m_uidList.end(); ++i)
                cursor.at = eraseEntry(cursor.at);
            break;
        case ChildChangeList::Inserted:
            for (std::int32_t i = 0; i < run.length && element < elementCount; ++i, ++element) {
                // The entry goes in before the cursor, which stays on the same old entry; only its
                // index grows.
                takeIn(elements.at(element), cursor.at);
                ++cursor.index;
            }
            break;
        case ChildChangeList::MovedAway: {
            auto here = std::find_if(movedHere.begin(), movedHere.end(),
                                     [index](const MoveRecord& record) { return record.partner == index; });
            if (here != movedHere.end() && cursor.at != m_uidList.end()) {
                *here->entry = *cursor.at;
                // The place holder was inserted without being counted. Counting the uid here
                // balances the decrement in eraseEntry, so the total stays as it was.
                ++m_entryCounts[*cursor.at];
                cursor.at = eraseEntry(cursor.at);
                movedHere.erase(here);
            } else {
                movedAway.push_back({partner, cursor.at});
                advance(cursor, 1);
            }
            break;
        }
        case ChildChangeList::MovedHere: {
            auto away = std::find_if(movedAway.begin(), movedAway.end(),
                                     [index](const MoveRecord& record) { return record.partner == index; });
            if (away != movedAway.end() && away->entry != m_uidList.end()) {
                // The entry comes from before the place: one in, one out.
                m_uidList.insert(cursor.at, *away->entry);
                m_uidList.erase(away->entry);
                movedAway.erase(away);
            } else {
                // A place holder at the new position, filled when the old
                // position comes; no later run can remove it.
                movedHere.push_back({partner, m_uidList.insert(cursor.at, 0)});
                ++cursor.index;
            }
            element = std::min(element + 1, elementCount);
            break;
        }
        default:
            break;
        }
    }
    // A move whose partner never came would leave the list out of step.
    if (m_uidList.size() != container->size() || !movedHere.empty())
        rebuild();
    else
        markInStep();
    // This waits until list and counts are final. A uid that an inserted element has taken over is
    // already mapped and is skipped.
    for (const std::uint32_t uid : erased)
        remapHeldUid(uid);
}

// The attribute already carries the new uid, so the old one is read from the list entry at the
// element's position.
void DictionaryBase::onUidChanged(const DataMessage& message)
{
    ContainerListBase* container = m_container.get();
    if (!container)
        return;
    const BaseObject* changed = message.object.get();
    auto entry = m_uidList.begin();
    for (BaseObject* element : *container) {
        if (entry == m_uidList.end())
            return;
        Ptv::Data::Attribute<unsigned int>* uid = m_uidOf(element);
        if (uid && uid == changed) {
            const std::uint32_t now = uid->value();
            const std::uint32_t before = *entry;
            if (now == before)
                return;
            // The old uid leaves the map only when it was this element's;
            // another element that still holds it is mapped instead.
            const auto mapped = m_uids.find(before);
            // Example: two elements hold 5 and the mapped one changes to 9. The mapping of 5 is
            // erased, 9 is mapped to the changed element, and remapHeldUid(5) finds the other.
            if (mapped != m_uids.end() && (!mapped->second.get() || mapped->second.get() == element))
                m_uids.erase(mapped);
            m_uids.emplace(now, Ptv::Data::DataPointerBox<BaseObject>(element));
            // The new entry goes in before the one that followed the old, which keeps the
            // element's position.
            const auto eraseIt = eraseEntry(entry);
            insertEntry(eraseIt, now);
            remapHeldUid(before);
            return;
        }
        ++entry;
    }
}

} // namespace Ptv::MVXData
