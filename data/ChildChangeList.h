#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Ptv::Data {

/// Run-length description of how the direct children of an object changed
/// during a modification: it aligns the children as they were when the
/// modification began (old sequence) with the children as they are now (new
/// sequence). Positions given to the operations are indices into the new
/// sequence; positions after the last run count as kept.
class ChildChangeList
{
public:
    enum RunType : std::int32_t {
        Kept = 0,      ///< untouched children
        Removed = 1,   ///< removed children (old positions only)
        Inserted = 2,  ///< inserted children (new positions only)
        Modified = 3,  ///< children still there that changed inside
        MovedAway = 4, ///< the place a moved child left (length 1)
        MovedHere = 5, ///< the place a moved child now holds (length 1)
    };

    /// One run. Move runs come in pairs; `partner` is the distance in runs
    /// from this run to its partner (0 for the other types).
    struct Run
    {
        std::int32_t type = Kept;
        std::int32_t length = 0;
        std::int32_t partner = 0;

        friend bool operator==(const Run&, const Run&) = default;
    };

    bool isEmpty() const { return m_runs.empty(); }
    std::size_t size() const { return m_runs.size(); }
    const std::vector<Run>& runs() const { return m_runs; }
    std::vector<Run>::const_iterator begin() const { return m_runs.begin(); }
    std::vector<Run>::const_iterator end() const { return m_runs.end(); }
    void clear()
    {
        m_runs.clear();
        m_moveRuns = 0;
        m_hintRun = 0;
        m_hintStart = 0;
    }

    /// k children were inserted at position i.
    void markInserted(std::int64_t i, std::int64_t k);
    /// The k children at positions i to i + k - 1 were removed.
    void markRemoved(std::int64_t i, std::int64_t k);
    /// The k children at positions i to i + k - 1 changed inside.
    void markModified(std::int64_t i, std::int64_t k);
    /// The child at position i was moved to position i + d.
    void markMoved(std::int64_t i, std::int64_t d);
    /// Adds the changes the other list describes after the changes of this
    /// one.
    void merge(const ChildChangeList& other);

    /// Number of children before the modification and after it, given the
    /// number of children now (for checks and consumers that need both).
    std::int64_t oldCount(std::int64_t newCount) const;

    friend bool operator==(const ChildChangeList& a, const ChildChangeList& b) { return a.m_runs == b.m_runs; }

private:
    struct Position
    {
        std::size_t run;
        std::int64_t offset;
    };
    /// Where a search for a new position may start instead of the first
    /// run: a run and the new position it starts at. An edit without moves
    /// at a position never touches the runs before the one before the run
    /// holding that position, nor moves that one: merges without moves
    /// carry such a place along, from run to run of the other list and
    /// from one merge to the next (a modification that edits a long list
    /// from front to back then does not rescan the runs for each edit).
    struct Cursor
    {
        std::size_t run = 0;
        std::int64_t start = 0;
        /// Set by a search: the last run it passed before the one it found.
        std::size_t nextRun = 0;
        std::int64_t nextStart = 0;
    };

    Position findNew(std::int64_t i, Cursor* cursor = nullptr) const;
    std::size_t split(std::int64_t i, std::size_t* tracked = nullptr, Cursor* cursor = nullptr);
    void markInsertedFrom(std::int64_t i, std::int64_t k, Cursor* cursor);
    void markRemovedFrom(std::int64_t i, std::int64_t k, Cursor* cursor);
    void markModifiedFrom(std::int64_t i, std::int64_t k, Cursor* cursor);
    void insertRunRaw(std::size_t index, Run run);
    std::size_t insertRun(std::size_t index, Run run);
    void eraseRunRaw(std::size_t index);

    void resetHint()
    {
        m_hintRun = 0;
        m_hintStart = 0;
    }

    std::vector<Run> m_runs;
    std::size_t m_moveRuns = 0;
    /// The place the last merge without moves left off (see `Cursor`);
    /// every other edit forgets it.
    std::size_t m_hintRun = 0;
    std::int64_t m_hintStart = 0;
};

/// One run of a change list, as list mirrors read it.
using ListChangeRecord = ChildChangeList::Run;

} // namespace Ptv::Data
