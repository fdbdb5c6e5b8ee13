#include "data/ChildChangeReplay.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "data/PrefixSums.h"

namespace Ptv::Data {

namespace {

using ReplayRun = ChildChangeList::Run;

/// A cursor's index when its place in the list is not known.
constexpr std::size_t kChildCursorUnknownPlace = std::size_t(-1);


} // namespace

void ChildChangeReplay::replay(const ChildChangeList& changes, const Steps& steps)
{
    const std::vector<ReplayRun>& runs = changes.runs();
    std::size_t mirror = 0;
    std::size_t content = 0;

    // Mirror entries the runs not yet passed stand for, by run: kept,
    // modified and removed children, and moved-away entries still at their
    // old place. A moved entry taken from further down leaves its count.
    // Needed only when entries come from further down.
    bool fromBelow = false;
    bool passed = false;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        if (runs[r].type == ChildChangeList::MovedHere && runs[r].partner > 0)
            fromBelow = true;
        if (runs[r].type == ChildChangeList::MovedAway && runs[r].partner > 0)
            passed = true;
    }
    PrefixSums<std::int64_t> present(fromBelow ? runs.size() : 0);
    if (fromBelow) {
        std::vector<std::int64_t> values(runs.size(), 0);
        for (std::size_t r = 0; r < runs.size(); ++r) {
            switch (runs[r].type) {
            case ChildChangeList::Kept:
            case ChildChangeList::Modified:
            case ChildChangeList::Removed:
                values[r] = std::max<std::int64_t>(runs[r].length, 0);
                break;
            case ChildChangeList::MovedAway:
                values[r] = 1;
                break;
            default:
                break;
            }
        }
        present.assign(values);
    }
    // Moved-away entries passed at their old place, still standing there:
    // the mirror position each had when passed, and how many such entries
    // had been taken out by then. Every entry taken out since from before
    // one of them moved it up by one.
    std::vector<std::size_t> passedAt(passed ? runs.size() : 0, 0);
    std::vector<std::size_t> takenWhenPassed(passed ? runs.size() : 0, 0);
    std::vector<bool> standing(passed ? runs.size() : 0, false);
    PrefixSums<std::int64_t> taken(passed ? runs.size() : 0);
    std::size_t takenCount = 0;

    for (std::size_t r = 0; r < runs.size(); ++r) {
        const ReplayRun& run = runs[r];
        const std::size_t length = run.length > 0 ? std::size_t(run.length) : 0;
        switch (run.type) {
        case ChildChangeList::Modified:
            if (steps.modify) {
                for (std::size_t k = 0; k < length; ++k)
                    steps.modify(mirror + k, content + k);
            }
            mirror += length;
            content += length;
            break;
        case ChildChangeList::Kept:
            mirror += length;
            content += length;
            break;
        case ChildChangeList::Removed:
            for (std::size_t k = 0; k < length; ++k) {
                if (steps.remove)
                    steps.remove(mirror);
            }
            break;
        case ChildChangeList::Inserted:
            for (std::size_t k = 0; k < length; ++k) {
                if (steps.insert)
                    steps.insert(mirror, content);
                ++mirror;
                ++content;
            }
            break;
        case ChildChangeList::MovedAway: {
            const std::int64_t partner = std::int64_t(r) + run.partner;
            if (partner > std::int64_t(r)) {
                // The entry goes further down: it stays here until its new
                // place is reached.
                passedAt[r] = mirror;
                takenWhenPassed[r] = takenCount;
                standing[r] = true;
                ++mirror;
            }
            // Otherwise its move already happened at the partner.
            break;
        }
        case ChildChangeList::MovedHere: {
            const std::int64_t partner = std::int64_t(r) + run.partner;
            if (partner < 0 || partner >= std::int64_t(runs.size()) || partner == std::int64_t(r))
                break; // malformed pair: nothing to move
            const std::size_t away = std::size_t(partner);
            if (partner < std::int64_t(r)) {
                // The entry was passed at its old place: take it from there.
                if (!standing[away])
                    break;
                standing[away] = false;
                const std::size_t takenSince = std::size_t(taken.below(away)) - takenWhenPassed[away];
                const std::size_t from = passedAt[away] - takenSince;
                taken.add(away, 1);
                ++takenCount;
                const std::size_t to = mirror - 1;
                if (steps.move && from != to)
                    steps.move(from, to);
                ++content;
            } else {
                // The entry comes from further down.
                const std::size_t from = mirror + std::size_t(present.below(away) - present.below(r + 1));
                present.add(away, -1);
                if (steps.move && from != mirror)
                    steps.move(from, mirror);
                ++mirror;
                ++content;
            }
            break;
        }
        default:
            break;
        }
    }
}

BaseObject* ChildChangeReplay::ChildCursor::at(std::size_t index)
{
    const std::size_t size = m_list.size();
    if (index >= size)
        return nullptr;
    // A list that keeps its array of children up to date is read from it.
    // The cursor's own place is then forgotten: a later walk (should the
    // array go stale) starts from an end of the list.
    if (const std::vector<BaseObject*>* children = m_list.recordedChildArray()) {
        m_index = kChildCursorUnknownPlace;
        return (*children)[index];
    }
    // So is one whose record a removal inside it left with empty slots.
    if (BaseObject* child = m_list.recordedChildAt(index)) {
        m_index = kChildCursorUnknownPlace;
        return child;
    }
    const std::size_t fromHere = m_index == kChildCursorUnknownPlace ? kChildCursorUnknownPlace
                                 : index > m_index      ? index - m_index
                                                        : m_index - index;
    if (index < fromHere && index < size - index) {
        m_position = m_list.begin();
        m_index = 0;
    } else if (size - index <= fromHere) {
        // On a tie the back wins: its children are the ones an edit just
        // appended, still warm.
        m_position = m_list.end();
        m_index = size;
    }
    for (; m_index < index; ++m_index)
        ++m_position;
    for (; m_index > index; --m_index)
        --m_position;
    return *m_position;
}

void ChildChangeReplay::insertAll(std::size_t count, const Steps& steps)
{
    if (!steps.insert)
        return;
    for (std::size_t i = 0; i < count; ++i)
        steps.insert(i, i);
}

} // namespace Ptv::Data
