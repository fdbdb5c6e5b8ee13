#pragma once

#include <cstddef>
#include <functional>

#include "data/ChildChangeList.h"
#include "data/ContainerListBase.h"

namespace Ptv::Data {

/// Turns the change list of a list's children into index-addressed steps
/// that bring a mirror of the list (one entry per child, in the old order)
/// in step with the list: removals, insertions and moves, each addressed by
/// the entry's position in the mirror at the moment the step runs. Every
/// controller that keeps one entry per child of a data list replays the
/// list's messages through it.
class ChildChangeReplay
{
public:
    struct Steps
    {
        /// Create the entry for the list's child at `contentIndex` and put
        /// it at `mirrorIndex` (the two differ by the moved entries that
        /// still stand at their old place further up).
        std::function<void(std::size_t mirrorIndex, std::size_t contentIndex)> insert;
        /// Drop the entry at `mirrorIndex`.
        std::function<void(std::size_t mirrorIndex)> remove;
        /// Take the entry at `from` out and put it back so that it stands at
        /// `to` afterwards.
        std::function<void(std::size_t from, std::size_t to)> move;
        /// The list's child at `contentIndex`, whose entry is at
        /// `mirrorIndex`, changed inside (optional: most mirrors hold only
        /// what a child is).
        std::function<void(std::size_t mirrorIndex, std::size_t contentIndex)> modify;
    };

    /// Reads the children of a list by index: from the list's array of
    /// children when it keeps one up to date, from its positions record when
    /// removals inside the list left empty slots in it (logarithmic), else
    /// walking from the nearest of the last read child, the front and the
    /// back. Reading them in
    /// increasing order (as a replay does) costs one pass over the list at
    /// most, and children an edit appended are read from the back, without a
    /// walk over the older ones.
    class ChildCursor
    {
    public:
        explicit ChildCursor(const ContainerListBase& list)
            : m_list(list)
            , m_position(list.begin())
        {
        }
        /// The child at the index, null past the end.
        BaseObject* at(std::size_t index);

    private:
        const ContainerListBase& m_list;
        ContainerListBase::const_iterator m_position;
        std::size_t m_index = 0;
    };

    /// Replays the changes on a mirror that holds the old children. A step
    /// whose function is empty is skipped (its index effects still count).
    static void replay(const ChildChangeList& changes, const Steps& steps);
    /// The steps that fill an empty mirror from a list of `count` children.
    static void insertAll(std::size_t count, const Steps& steps);
};

} // namespace Ptv::Data
