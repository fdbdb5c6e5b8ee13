#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <vector>

#include "data/ChildChangeList.h"
#include "data/ChildChangeReplay.h"
#include "data/ContainerListBase.h"

namespace Ptv::Data {
class BaseObject;
class ModificationContext;
} // namespace Ptv::Data

namespace Ptv::MVXDataControl {

/// One step that brings a list mirror (one entry per element of a list
/// container, in its order) in step with the container, worked out from the
/// change list of the container's message by `planListChanges`.
///
/// The mirror is walked once with a cursor on the first entry not handled
/// yet; entries before the cursor are in their new order, the entries from
/// the cursor on still in their old order.
struct ListMirrorStep
{
    enum Kind : std::uint8_t {
        Keep,      ///< `count` entries stay: the cursor passes them
        Dispose,   ///< the entry at the cursor goes
        Create,    ///< a new entry for the element at `contentIndex`, put before the cursor
        Park,      ///< the entry at the cursor moves further down later: the cursor passes it
        Relink,    ///< the parked entry `oldIndex` goes to just before the cursor
        TakeUp,    ///< the entry `oldIndex`, further down, goes to just before the cursor
    };

    Kind kind = Keep;
    /// Keep: number of entries; Create: index of the element in the
    /// container; the others: index of the entry in the mirror's old order.
    std::uint32_t count = 0;
    std::uint32_t contentIndex = 0;
    std::uint32_t oldIndex = 0;
    /// Relink and TakeUp, when positions were asked for: the entry's place
    /// in the mirror just before and just after the move.
    std::uint32_t former = 0;
    std::uint32_t target = 0;
};

/// The steps of one change list for a mirror of `mirrorSize` entries and a
/// container that now holds `containerSize` elements, in the order the
/// change list gives. The steps stop where either list ends (a change list
/// that does not fit the mirror is cut there). With `positions`, moves carry
/// their former and new places. Linear in the number of changes and moves
/// (positions add a logarithmic factor per move).
std::vector<ListMirrorStep> planListChanges(const Ptv::Data::ChildChangeList& changes, std::size_t mirrorSize,
                                            std::size_t containerSize, bool positions);

/// What a behaviour does for the entries of its mirror.
template <typename Entry>
struct ListMirrorHooks
{
    /// A new entry for an element that arrived in the container.
    std::function<Entry(Ptv::Data::BaseObject* element)> create;
    /// Clean-up for an element that left the container, while its entry
    /// still holds what is needed; the entry is destroyed afterwards.
    std::function<void(Entry& entry, Ptv::Data::ModificationContext* context)> dispose;
    /// Optional: an entry moved from one place of the mirror to another.
    std::function<void(Entry& entry, std::size_t former, std::size_t target)> moved;
};

/// Applies the change list of a list container's message to the mirror of
/// the container: entries of elements that stay keep their identity (moved
/// ones are relinked, never recreated), new elements get new entries,
/// removed ones are handed to the dispose hook. The container is read in
/// its state after the change; the context is the one the hooks write in
/// (may be null when they write nothing).
template <typename Entry>
void applyListChanges(const Ptv::Data::ChildChangeList& changes, const Ptv::Data::ContainerListBase& container,
                      std::list<Entry>& mirror, const ListMirrorHooks<Entry>& hooks,
                      Ptv::Data::ModificationContext* context)
{
    if (changes.isEmpty())
        return;
    const std::vector<ListMirrorStep> steps =
        planListChanges(changes, mirror.size(), container.size(), static_cast<bool>(hooks.moved));
    using Iterator = typename std::list<Entry>::iterator;
    // Entries by their old place, for the moves (relinking keeps iterators).
    std::vector<Iterator> byOldIndex;
    for (const ListMirrorStep& step : steps) {
        if (step.kind == ListMirrorStep::Relink || step.kind == ListMirrorStep::TakeUp) {
            byOldIndex.reserve(mirror.size());
            for (Iterator it = mirror.begin(); it != mirror.end(); ++it)
                byOldIndex.push_back(it);
            break;
        }
    }
    Ptv::Data::ChildChangeReplay::ChildCursor elements(container);
    Iterator cursor = mirror.begin();
    for (const ListMirrorStep& step : steps) {
        switch (step.kind) {
        case ListMirrorStep::Keep:
            for (std::uint32_t k = 0; k < step.count && cursor != mirror.end(); ++k)
                ++cursor;
            break;
        case ListMirrorStep::Dispose:
            if (cursor == mirror.end())
                return;
            if (hooks.dispose)
                hooks.dispose(*cursor, context);
            cursor = mirror.erase(cursor);
            break;
        case ListMirrorStep::Create: {
            Ptv::Data::BaseObject* element = elements.at(step.contentIndex);
            if (!element)
                return;
            mirror.insert(cursor, hooks.create(element));
            break;
        }
        case ListMirrorStep::Park:
            if (cursor != mirror.end())
                ++cursor;
            break;
        case ListMirrorStep::Relink:
        case ListMirrorStep::TakeUp: {
            if (step.oldIndex >= byOldIndex.size())
                return;
            const Iterator entry = byOldIndex[step.oldIndex];
            if (entry == cursor)
                ++cursor;
            mirror.splice(cursor, mirror, entry);
            if (hooks.moved)
                hooks.moved(*entry, step.former, step.target);
            break;
        }
        }
    }
}

} // namespace Ptv::MVXDataControl
