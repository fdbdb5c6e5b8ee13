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

/// Receives, in order, the steps that bring a list mirror (one entry per
/// element of a list container, in its order) in step with the container,
/// as `walkListChanges` works them out from a change list.
///
/// The mirror is walked once with a cursor on the first entry not handled
/// yet: entries before the cursor are in their new order, the entries from
/// the cursor on still in their old order. Every step answers whether the
/// walk goes on (false: the mirror does not fit the change list; stop).
class ListMirrorWalk
{
public:
    virtual ~ListMirrorWalk();
    /// `count` entries stay: the cursor passes them.
    virtual bool keep(std::uint32_t count) = 0;
    /// The entry at the cursor goes.
    virtual bool dispose() = 0;
    /// A new entry for the container's element at the index goes before the
    /// cursor.
    virtual bool create(std::uint32_t contentIndex) = 0;
    /// The entry at the cursor moves further down later: the cursor passes
    /// it; it is the `rank`-th entry parked in this walk (from 0).
    virtual bool park(std::uint32_t rank) = 0;
    /// The parked entry of the rank goes to just before the cursor.
    virtual bool relink(std::uint32_t rank, std::uint32_t former, std::uint32_t target) = 0;
    /// The entry of old index `oldIndex`, further down, goes to just before
    /// the cursor; `cursorIndex` is the old index of the entry at the cursor.
    virtual bool takeUp(std::uint32_t oldIndex, std::uint32_t cursorIndex, std::uint32_t former,
                        std::uint32_t target) = 0;
};

/// Walks a change list for a mirror of `mirrorSize` entries and a container
/// that now holds `containerSize` elements. The walk stops where either list
/// ends (a change list that does not fit the mirror is cut there). With
/// `positions`, moves carry the entry's place in the mirror just before and
/// just after the move; without, both are 0. Linear in the number of
/// changes (positions add a logarithmic factor per move).
void walkListChanges(const Ptv::Data::ChildChangeList& changes, std::size_t mirrorSize, std::size_t containerSize,
                     bool positions, ListMirrorWalk& walk);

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
    using Iterator = typename std::list<Entry>::iterator;

    class Walk final : public ListMirrorWalk
    {
    public:
        Walk(const Ptv::Data::ContainerListBase& container, std::list<Entry>& mirror,
             const ListMirrorHooks<Entry>& hooks, Ptv::Data::ModificationContext* context)
            : m_elements(container)
            , m_mirror(mirror)
            , m_hooks(hooks)
            , m_context(context)
            , m_cursor(mirror.begin())
        {
        }

        bool keep(std::uint32_t count) override
        {
            for (std::uint32_t k = 0; k < count; ++k) {
                if (m_cursor == m_mirror.end())
                    return false;
                ++m_cursor;
            }
            return true;
        }
        bool dispose() override
        {
            if (m_cursor == m_mirror.end())
                return false;
            if (m_hooks.dispose)
                m_hooks.dispose(*m_cursor, m_context);
            m_cursor = m_mirror.erase(m_cursor);
            return true;
        }
        bool create(std::uint32_t contentIndex) override
        {
            Ptv::Data::BaseObject* element = m_elements.at(contentIndex);
            if (!element)
                return false;
            m_mirror.insert(m_cursor, m_hooks.create(element));
            return true;
        }
        bool park(std::uint32_t rank) override
        {
            if (m_cursor == m_mirror.end() || rank != m_parked.size())
                return false;
            m_parked.push_back(m_cursor++);
            return true;
        }
        bool relink(std::uint32_t rank, std::uint32_t former, std::uint32_t target) override
        {
            if (rank >= m_parked.size())
                return false;
            return moveBeforeCursor(m_parked[rank], former, target);
        }
        bool takeUp(std::uint32_t oldIndex, std::uint32_t cursorIndex, std::uint32_t former,
                    std::uint32_t target) override
        {
            // Entries from the cursor on, by old index, taken when the first
            // one is needed: until then, they all stand in their old order.
            if (m_ahead.empty() && m_aheadBase == 0) {
                m_aheadBase = cursorIndex + 1;
                for (Iterator it = m_cursor; it != m_mirror.end(); ++it)
                    m_ahead.push_back(it);
            }
            const std::size_t slot = std::size_t(oldIndex) + 1 - m_aheadBase;
            if (oldIndex + 1 < m_aheadBase || slot >= m_ahead.size())
                return false;
            return moveBeforeCursor(m_ahead[slot], former, target);
        }

    private:
        bool moveBeforeCursor(Iterator entry, std::uint32_t former, std::uint32_t target)
        {
            if (entry == m_cursor)
                ++m_cursor;
            m_mirror.splice(m_cursor, m_mirror, entry);
            if (m_hooks.moved)
                m_hooks.moved(*entry, former, target);
            return true;
        }

        Ptv::Data::ChildChangeReplay::ChildCursor m_elements;
        std::list<Entry>& m_mirror;
        const ListMirrorHooks<Entry>& m_hooks;
        Ptv::Data::ModificationContext* m_context;
        Iterator m_cursor;
        std::vector<Iterator> m_parked;
        std::vector<Iterator> m_ahead;
        /// Old index + 1 of the first entry in `m_ahead` (0: not taken yet).
        std::size_t m_aheadBase = 0;
    };

    Walk walk(container, mirror, hooks, context);
    walkListChanges(changes, mirror.size(), container.size(), static_cast<bool>(hooks.moved), walk);
}

} // namespace Ptv::MVXDataControl
