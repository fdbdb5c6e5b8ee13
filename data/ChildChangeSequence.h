#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <vector>

#include "core/FirstFailure.h"
#include "core/LifeMark.h"
#include "data/ChildChangeList.h"
#include "data/DataPointerBox.h"

namespace Ptv::Data {

class BaseObject;
class ContainerListBase;

/// Keeps a mirror of a data list (one entry per child, in the list's order)
/// in step with the list, one change list after the other, in the order the
/// list changed. The steps of a replay call out (an entry that came in is
/// announced, one that leaves too), and a slot may change the list again
/// meanwhile: its change reaches the mirror while the replay still runs. It
/// waits then, and is replayed once the running one has ended, in order.
/// The children a replay brings in are read when its change arrives, so a
/// later change of the list does not shift them. A slot may also destroy
/// the mirror's owner, and with it the sequence, a member of the owner: the
/// replay then stops at once and says so. A step may throw (a slot of its
/// announcement): the replay still runs the change's other steps and the
/// changes that wait, so the mirror stays in step with the list, and the
/// first exception then reaches the caller of `replay` or `fill`. A step
/// makes or drops its entry also when a slot of its announcement throws.
class ChildChangeSequence
{
public:
    struct Steps
    {
        /// Create the entry for the child, which stood at `contentIndex` of
        /// the list when the change arrived, and put it at `mirrorIndex`.
        std::function<void(std::size_t mirrorIndex, std::size_t contentIndex, BaseObject* child)> insert;
        /// Drop the entry at `mirrorIndex`.
        std::function<void(std::size_t mirrorIndex)> remove;
        /// Take the entry at `from` out and put it back so that it stands at
        /// `to` afterwards.
        std::function<void(std::size_t from, std::size_t to)> move;
        /// Optional: drop the entries at the positions (increasing, of the
        /// mirror before the change) at once, for a change that only
        /// removes; false leaves the mirror as it was, and the entries are
        /// then dropped one by one.
        std::function<bool(const std::vector<std::size_t>& positions)> removeAll;
        /// Optional: called once the steps of one change have run, before
        /// the next change that waited is replayed (a mirror that gathers
        /// the entries a change brings in puts them in and announces them
        /// there).
        std::function<void()> finish;
    };

    enum Outcome {
        /// The mirror is in step with the list (the changes that waited
        /// meanwhile included).
        Replayed,
        /// Another replay of the sequence runs: the change waits for it.
        Waiting,
        /// The sequence, and so its owner, ended during the replay.
        Ended,
    };

    explicit ChildChangeSequence(Steps steps);
    ChildChangeSequence(const ChildChangeSequence&) = delete;
    ChildChangeSequence& operator=(const ChildChangeSequence&) = delete;
    ~ChildChangeSequence();

    /// Brings the mirror in step with a change of the list.
    Outcome replay(const ContainerListBase& list, const ChildChangeList& changes);
    /// Fills the empty mirror from all the children of the list.
    Outcome fill(const ContainerListBase& list);
    /// Whether a replay is running.
    bool isReplaying() const { return m_replaying; }

    /// The old positions of the children the change list removes, in
    /// increasing order, when it only removes (keeps or modifies the rest);
    /// empty when it inserts or moves anything.
    static std::vector<std::size_t> removedPositionsOnly(const ChildChangeList& changes);

private:
    struct Change
    {
        ChildChangeList changes;
        bool fill = false;
        /// The children the change brings in, in the order of its
        /// insertions.
        std::vector<DataPointerBox<BaseObject>> children;
    };

    /// Replays the change, then those that wait, while the sequence lives.
    Outcome run(const ChildChangeList& changes, bool fill, const std::vector<DataPointerBox<BaseObject>>& children);
    /// Replays one change; false when the sequence ended meanwhile. The
    /// first exception of a step is kept in `failure`.
    bool replayOne(const ChildChangeList& changes, bool fill,
                   const std::vector<DataPointerBox<BaseObject>>& children, Ptv::Core::FirstFailure& failure);
    static std::vector<DataPointerBox<BaseObject>> insertedChildren(const ContainerListBase& list,
                                                                    const ChildChangeList& changes);

    Steps m_steps;
    std::deque<Change> m_waiting;
    bool m_replaying = false;
    Ptv::Core::LifeMark m_life;
};

} // namespace Ptv::Data
