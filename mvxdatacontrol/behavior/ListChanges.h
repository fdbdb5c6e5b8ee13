#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/BaseObject.h"
#include "data/ChildChangeList.h"
#include "data/ChildChangeReplay.h"
#include "data/ContainerListBase.h"
#include "core/OrderedErase.h"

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

/// Whether the element of a mirror entry that a change of the list removed
/// is in the list again: taken out and put back before the change was told
/// (a nested edit that failed and was taken back), it still stands for what
/// the behaviour made for it, which then stays.
inline bool isBackInList(const Ptv::Data::BaseObject* element, const Ptv::Data::ContainerListBase& list)
{
    return element && element->parent() == &list;
}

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
    /// Optional: the element an entry stands for (null for none). With it,
    /// the entry of an element the change took out and put back (a nested
    /// edit that failed and was taken back) is not disposed of and no new
    /// one is made: the entry goes to the element's new place and hears
    /// `resumed`, so that what it made for the element stays.
    std::function<const Ptv::Data::BaseObject*(const Entry& entry)> element;
    /// Optional: an entry kept for an element put back, at its new place;
    /// it catches up with what changed in the element meanwhile (its own
    /// messages went with the removal).
    std::function<void(Entry& entry, Ptv::Data::ModificationContext* context)> resumed;
};

/// Applies a change list that only removed elements (runs kept, modified
/// or removed, and nothing else) to the mirror where it stands: each entry
/// that goes is handed to the dispose hook and destroyed, and the entries
/// after the first that went close up once, so that a list losing one
/// element per change is not rebuilt whole each time. False, touching
/// nothing, when the change list holds anything else or does not fit the
/// mirror. The entries disposed of are out of the mirror when it returns,
/// also when a hook throws (the one whose hook threw stays).
template <typename Mirror>
bool removeListMirrorEntries(const Ptv::Data::ChildChangeList& changes,
                             const Ptv::Data::ContainerListBase& container, Mirror& mirror,
                             const ListMirrorHooks<typename Mirror::value_type>& hooks,
                             Ptv::Data::ModificationContext* context)
{
    using Entry = typename Mirror::value_type;
    std::vector<std::size_t> gone;
    std::size_t oldPlace = 0;
    for (const Ptv::Data::ChildChangeList::Run& run : changes.runs()) {
        if (run.length < 0)
            return false;
        const auto length = std::size_t(run.length);
        if (run.type == Ptv::Data::ChildChangeList::Removed) {
            for (std::size_t k = 0; k < length; ++k)
                gone.push_back(oldPlace + k);
        } else if (run.type != Ptv::Data::ChildChangeList::Kept && run.type != Ptv::Data::ChildChangeList::Modified) {
            return false;
        }
        oldPlace += length;
        if (oldPlace > mirror.size())
            return false;
    }
    if (gone.empty() || mirror.size() - gone.size() != container.size())
        return false;

    struct Closing
    {
        ~Closing()
        {
            if (disposed == 0)
                return;
            // Each run of entries between two that went moves once (in a
            // mirror that drops its front cheaply, from the shorter side).
            gone.resize(disposed);
            Ptv::Core::eraseSortedPositions(mirror, gone);
        }
        Mirror& mirror;
        std::vector<std::size_t>& gone;
        std::size_t disposed = 0;
    } closing{mirror, gone};
    for (const std::size_t place : gone) {
        if (hooks.dispose)
            hooks.dispose(mirror[place], context);
        // Gone before the next one, as the entry of a removed element.
        [[maybe_unused]] Entry entry = std::move(mirror[place]);
        ++closing.disposed;
    }
    return true;
}

/// Applies a change list that only inserted elements, or only changed
/// elements inside (runs kept, modified or inserted, and nothing else), to
/// the mirror where it stands: each new element gets its entry from the
/// create hook, in the order of the container, and the entries after the
/// first new one move down once; a change list of modified elements only
/// leaves the mirror as it is. A list gaining one element per change, or
/// whose elements are renamed one change each, is not rebuilt whole each
/// time. False, touching nothing, when the change list holds anything else
/// or does not fit the mirror. The entries made are in the mirror when it
/// returns, also when a hook throws (in a mirror that is not a vector,
/// unless the room for them cannot be had then).
template <typename Mirror>
bool insertListMirrorEntries(const Ptv::Data::ChildChangeList& changes,
                             const Ptv::Data::ContainerListBase& container, Mirror& mirror,
                             const ListMirrorHooks<typename Mirror::value_type>& hooks)
{
    using Entry = typename Mirror::value_type;
    constexpr bool contiguous = std::is_same_v<Mirror, std::vector<Entry>>;
    // The new places of the inserted elements, in order.
    std::vector<std::size_t> arriving;
    std::size_t oldPlace = 0;
    std::size_t newPlace = 0;
    for (const Ptv::Data::ChildChangeList::Run& run : changes.runs()) {
        if (run.length < 0)
            return false;
        const auto length = std::size_t(run.length);
        if (run.type == Ptv::Data::ChildChangeList::Inserted) {
            for (std::size_t k = 0; k < length; ++k)
                arriving.push_back(newPlace + k);
        } else if (run.type == Ptv::Data::ChildChangeList::Kept || run.type == Ptv::Data::ChildChangeList::Modified) {
            oldPlace += length;
        } else {
            return false;
        }
        newPlace += length;
        if (oldPlace > mirror.size() || newPlace > container.size())
            return false;
    }
    if (mirror.size() + arriving.size() != container.size())
        return false;
    if (arriving.empty())
        return true;
    if (!hooks.create)
        return false;
    std::vector<Ptv::Data::BaseObject*> elements;
    elements.reserve(arriving.size());
    Ptv::Data::ChildChangeReplay::ChildCursor cursor(container);
    for (const std::size_t place : arriving) {
        elements.push_back(cursor.at(place));
        if (!elements.back())
            return false;
    }
    std::vector<Entry> made;
    made.reserve(arriving.size());
    // Grown by halves at least: a list gaining one element per change does
    // not move its mirror each time.
    if constexpr (contiguous) {
        if (mirror.capacity() < container.size())
            mirror.reserve(std::max(container.size(), mirror.capacity() + mirror.capacity() / 2));
    }

    // Puts the entries made in their places (those made before a hook
    // threw, at the places they were made for among the old entries).
    struct Opening
    {
        ~Opening()
        {
            if constexpr (contiguous)
                place();
        }
        void place()
        {
            if (made.empty())
                return;
            const std::size_t count = made.size();
            const std::size_t old = mirror.size();
            if constexpr (Ptv::Core::DropsFrontCheaply<Mirror>) {
                // Fewer old entries before the last place than after the
                // first: the mirror grows at its front, and those before
                // move up.
                if (arriving[count - 1] + 1 - count < old - arriving[0]) {
                    for (std::size_t k = 0; k < count; ++k)
                        mirror.emplace_front();
                    const auto begin = mirror.begin();
                    std::size_t from = 0;
                    std::size_t to = 0;
                    for (std::size_t k = 0; k < count; ++k) {
                        // The old entries before the place of entry k (in
                        // old indices, less the k entries made before it).
                        const std::size_t oldBefore = arriving[k] - k;
                        std::move(begin + std::ptrdiff_t(count + from), begin + std::ptrdiff_t(count + oldBefore),
                                  begin + std::ptrdiff_t(to));
                        to += oldBefore - from;
                        from = oldBefore;
                        begin[std::ptrdiff_t(to++)] = std::move(made[k]);
                    }
                    return;
                }
            }
            mirror.resize(old + count);
            const auto begin = mirror.begin();
            // From the back: each old entry moves down by the count of the
            // entries made that come before it.
            std::size_t from = old;
            std::size_t to = old + count;
            for (std::size_t k = count; k-- > 0;) {
                // The old entries after the place of entry k (its new place
                // minus the k entries made before it, in old indices).
                const std::size_t oldBefore = arriving[k] - k;
                std::move_backward(begin + std::ptrdiff_t(oldBefore), begin + std::ptrdiff_t(from),
                                   begin + std::ptrdiff_t(to));
                to -= from - oldBefore;
                from = oldBefore;
                begin[std::ptrdiff_t(--to)] = std::move(made[k]);
            }
        }
        Mirror& mirror;
        const std::vector<std::size_t>& arriving;
        std::vector<Entry>& made;
    } opening{mirror, arriving, made};
    if constexpr (contiguous) {
        // Within the room reserved above: the placing never allocates.
        for (Ptv::Data::BaseObject* element : elements)
            made.push_back(hooks.create(element));
    } else {
        // The room is had when the entries are placed, which may fail.
        try {
            for (Ptv::Data::BaseObject* element : elements)
                made.push_back(hooks.create(element));
        } catch (...) {
            opening.place();
            throw;
        }
        opening.place();
    }
    return true;
}

/// Applies the change list of a list container's message to the mirror of
/// the container: entries of elements that stay keep their identity (moved
/// ones are moved over, never recreated), new elements get new entries,
/// removed ones are handed to the dispose hook. The container is read in
/// its state after the change; the context is the one the hooks write in
/// (may be null when they write nothing).
///
/// The mirror is rebuilt in one pass into contiguous storage: while the
/// hooks run it is being rebuilt (hooks must not read it), and it holds
/// every entry again when the call returns, even when a hook throws.
/// Applies a change list that moved one element inside the list and
/// changed nothing else (runs kept or modified, and one move) to the mirror
/// where it stands: the entry goes from the element's old place to its new
/// one, the entries between close up, and the moved hook hears both places;
/// a list moving one element per change is not rebuilt whole each time.
/// False, touching nothing, when the change list holds anything else or
/// does not fit the mirror.
template <typename Mirror>
bool moveListMirrorEntry(const Ptv::Data::ChildChangeList& changes, const Ptv::Data::ContainerListBase& container,
                         Mirror& mirror, const ListMirrorHooks<typename Mirror::value_type>& hooks)
{
    std::size_t oldPlace = 0;
    std::size_t newPlace = 0;
    std::size_t former = 0;
    std::size_t target = 0;
    int away = 0;
    int here = 0;
    for (const Ptv::Data::ChildChangeList::Run& run : changes.runs()) {
        if (run.length < 0)
            return false;
        const auto length = std::size_t(run.length);
        if (run.type == Ptv::Data::ChildChangeList::MovedAway && length == 1 && ++away == 1) {
            former = oldPlace++;
        } else if (run.type == Ptv::Data::ChildChangeList::MovedHere && length == 1 && ++here == 1) {
            target = newPlace++;
        } else if (run.type == Ptv::Data::ChildChangeList::Kept || run.type == Ptv::Data::ChildChangeList::Modified) {
            oldPlace += length;
            newPlace += length;
        } else {
            return false;
        }
    }
    // The runs after the last change are left out: kept.
    if (away != 1 || here != 1 || oldPlace > mirror.size() || newPlace > container.size()
        || mirror.size() != container.size())
        return false;
    const auto first = mirror.begin();
    if (former < target)
        std::rotate(first + std::ptrdiff_t(former), first + std::ptrdiff_t(former + 1),
                    first + std::ptrdiff_t(target + 1));
    else if (target < former)
        std::rotate(first + std::ptrdiff_t(target), first + std::ptrdiff_t(former),
                    first + std::ptrdiff_t(former + 1));
    if (hooks.moved && former != target)
        hooks.moved(mirror[target], former, target);
    return true;
}

template <typename Mirror>
void applyListChanges(const Ptv::Data::ChildChangeList& changes, const Ptv::Data::ContainerListBase& container,
                      Mirror& mirror, const ListMirrorHooks<typename Mirror::value_type>& hooks,
                      Ptv::Data::ModificationContext* context)
{
    using Entry = typename Mirror::value_type;
    constexpr bool contiguous = std::is_same_v<Mirror, std::vector<Entry>>;
    if (changes.isEmpty())
        return;
    if (removeListMirrorEntries(changes, container, mirror, hooks, context)
        || insertListMirrorEntries(changes, container, mirror, hooks)
        || moveListMirrorEntry(changes, container, mirror, hooks))
        return;

    class Walk final : public ListMirrorWalk
    {
    public:
        Walk(const Ptv::Data::ContainerListBase& container, Mirror& mirror,
             const ListMirrorHooks<Entry>& hooks, Ptv::Data::ModificationContext* context)
            : m_container(container)
            , m_elements(container)
            , m_target(mirror)
            , m_hooks(hooks)
            , m_context(context)
        {
            const std::size_t room = mirror.size() + container.size();
            if constexpr (contiguous) {
                m_old = std::move(mirror);
                mirror.clear();
                try {
                    m_mirror.reserve(room);
                } catch (...) {
                    mirror = std::move(m_old);
                    throw;
                }
            } else {
                // Every room the walk needs is had before an entry moves,
                // the target's included (the walk's end puts the entries
                // back there without allocating).
                const std::size_t old = mirror.size();
                m_old.reserve(old);
                m_mirror.reserve(room);
                mirror.resize(room);
                std::move(mirror.begin(), mirror.begin() + std::ptrdiff_t(old), std::back_inserter(m_old));
            }
        }
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;

        /// Puts the mirror together: the entries before the cursor without
        /// the places relinked entries left, then those still in their old
        /// order (all of them when the walk stopped early or a hook threw).
        ~Walk() override
        {
            if (!m_holes.empty()) {
                std::size_t kept = 0;
                for (std::size_t i = 0; i < m_mirror.size(); ++i) {
                    if (i < m_holes.size() && m_holes[i])
                        continue;
                    if (kept != i)
                        m_mirror[kept] = std::move(m_mirror[i]);
                    ++kept;
                }
                m_mirror.erase(m_mirror.begin() + std::ptrdiff_t(kept), m_mirror.end());
            }
            // Within the capacity reserved at the start: nothing allocates.
            for (std::size_t i = m_cursor; i < m_old.size(); ++i) {
                if (!isTaken(i) && !isReused(i))
                    m_mirror.push_back(std::move(m_old[i]));
            }
            // Entries of elements put back whose new place the walk did not
            // reach (it stopped early, or a hook threw).
            for (auto& [element, entry] : m_putBack)
                m_mirror.push_back(std::move(entry));
            if constexpr (contiguous) {
                m_target = std::move(m_mirror);
            } else {
                std::move(m_mirror.begin(), m_mirror.end(), m_target.begin());
                m_target.erase(m_target.begin() + std::ptrdiff_t(m_mirror.size()), m_target.end());
            }
        }

        std::size_t oldSize() const { return m_old.size(); }

        bool keep(std::uint32_t count) override
        {
            for (std::uint32_t k = 0; k < count; ++k) {
                if (!atEntry() || isReused(m_cursor))
                    return false;
                m_mirror.push_back(std::move(m_old[m_cursor++]));
            }
            return true;
        }
        bool dispose() override
        {
            if (!atEntry())
                return false;
            // Gone to the element's new place already.
            if (isReused(m_cursor)) {
                ++m_cursor;
                return true;
            }
            if (const Ptv::Data::BaseObject* element = elementOf(m_old[m_cursor]);
                element && element->parent() == &m_container) {
                // Put back: waits for its new place.
                m_putBack.emplace(element, std::move(m_old[m_cursor++]));
                return true;
            }
            if (m_hooks.dispose)
                m_hooks.dispose(m_old[m_cursor], m_context);
            // Gone before the walk goes on, as the entry of a removed element.
            [[maybe_unused]] Entry gone = std::move(m_old[m_cursor++]);
            return true;
        }
        bool create(std::uint32_t contentIndex) override
        {
            Ptv::Data::BaseObject* element = m_elements.at(contentIndex);
            if (!element)
                return false;
            if (m_hooks.element) {
                if (const auto kept = m_putBack.find(element); kept != m_putBack.end()) {
                    m_mirror.push_back(std::move(kept->second));
                    m_putBack.erase(kept);
                    return resume();
                }
                // Put back before the place it left (whose removal comes
                // later in the walk): its entry comes up from there.
                if (const std::size_t later = laterEntryOf(element); later < m_old.size()) {
                    if (m_reused.empty())
                        m_reused.assign(m_old.size(), false);
                    m_reused[later] = true;
                    m_mirror.push_back(std::move(m_old[later]));
                    return resume();
                }
            }
            m_mirror.push_back(m_hooks.create(element));
            return true;
        }
        bool park(std::uint32_t rank) override
        {
            if (!atEntry() || isReused(m_cursor) || rank != m_parked.size())
                return false;
            m_parked.push_back(m_mirror.size());
            m_mirror.push_back(std::move(m_old[m_cursor++]));
            return true;
        }
        bool relink(std::uint32_t rank, std::uint32_t former, std::uint32_t target) override
        {
            if (rank >= m_parked.size() || m_parked[rank] == relinked())
                return false;
            const std::size_t place = m_parked[rank];
            m_parked[rank] = relinked();
            if (m_holes.size() <= place)
                m_holes.resize(m_mirror.size(), false);
            m_holes[place] = true;
            Entry entry = std::move(m_mirror[place]);
            m_mirror.push_back(std::move(entry));
            return reportMove(former, target);
        }
        bool takeUp(std::uint32_t oldIndex, std::uint32_t, std::uint32_t former, std::uint32_t target) override
        {
            if (oldIndex < m_cursor || oldIndex >= m_old.size() || isTaken(oldIndex) || isReused(oldIndex))
                return false;
            if (m_taken.empty())
                m_taken.assign(m_old.size(), false);
            m_taken[oldIndex] = true;
            m_mirror.push_back(std::move(m_old[oldIndex]));
            return reportMove(former, target);
        }

    private:
        /// Stands in `m_parked` for an entry that moved on.
        static std::size_t relinked() { return ~std::size_t(0); }
        bool isTaken(std::size_t index) const { return !m_taken.empty() && m_taken[index]; }
        bool isReused(std::size_t index) const { return !m_reused.empty() && m_reused[index]; }
        const Ptv::Data::BaseObject* elementOf(const Entry& entry) const
        {
            return m_hooks.element ? m_hooks.element(entry) : nullptr;
        }
        bool resume()
        {
            if (m_hooks.resumed)
                m_hooks.resumed(m_mirror.back(), m_context);
            return true;
        }
        /// The old place, not reached yet, of the entry of the element;
        /// past the end when there is none. The places of the entries not
        /// reached when first asked are read once.
        std::size_t laterEntryOf(const Ptv::Data::BaseObject* element)
        {
            if (!m_laterRead) {
                m_laterRead = true;
                for (std::size_t i = m_cursor; i < m_old.size(); ++i) {
                    if (const Ptv::Data::BaseObject* each = isTaken(i) ? nullptr : elementOf(m_old[i]))
                        m_later.emplace(each, i);
                }
            }
            const auto found = m_later.find(element);
            if (found == m_later.end() || found->second < m_cursor || isTaken(found->second)
                || isReused(found->second))
                return m_old.size();
            return found->second;
        }
        /// Whether an entry stands at the cursor (places whose entry was
        /// taken up are passed).
        bool atEntry()
        {
            while (m_cursor < m_old.size() && isTaken(m_cursor))
                ++m_cursor;
            return m_cursor < m_old.size();
        }
        bool reportMove(std::uint32_t former, std::uint32_t target)
        {
            if (m_hooks.moved)
                m_hooks.moved(m_mirror.back(), former, target);
            return true;
        }

        const Ptv::Data::ContainerListBase& m_container;
        Ptv::Data::ChildChangeReplay::ChildCursor m_elements;
        Mirror& m_target;
        const ListMirrorHooks<Entry>& m_hooks;
        Ptv::Data::ModificationContext* m_context;
        /// The entries in their new order, as far as the walk has come;
        /// the target's when the walk ends.
        std::vector<Entry> m_mirror;
        /// The entries in their old order; the cursor is an index in it.
        std::vector<Entry> m_old;
        std::size_t m_cursor = 0;
        /// Old places whose entry was taken up already (empty until one is).
        std::vector<bool> m_taken;
        /// Where each parked entry stands in the mirror (`relinked()` once it
        /// moved on).
        std::vector<std::size_t> m_parked;
        /// Places in the mirror left by relinked entries (empty until one
        /// is relinked).
        std::vector<bool> m_holes;
        /// The entries of elements put back, waiting for their new places,
        /// and the old places whose entry went to its element's new place
        /// before the walk reached them (empty until one does).
        std::unordered_map<const Ptv::Data::BaseObject*, Entry> m_putBack;
        std::vector<bool> m_reused;
        std::unordered_map<const Ptv::Data::BaseObject*, std::size_t> m_later;
        bool m_laterRead = false;
    };

    Walk walk(container, mirror, hooks, context);
    walkListChanges(changes, walk.oldSize(), container.size(), static_cast<bool>(hooks.moved), walk);
}

} // namespace Ptv::MVXDataControl
