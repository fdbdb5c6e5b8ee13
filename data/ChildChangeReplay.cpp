#include "data/ChildChangeReplay.h"

#include <map>

namespace Ptv::Data {

namespace {

using ReplayRun = ChildChangeList::Run;

/// A cursor's index when its place in the list is not known.
constexpr std::size_t kChildCursorUnknownPlace = std::size_t(-1);

/// Number of mirror entries the run stands for at the moment the walk is at
/// run `current` (moved-away entries whose move already happened count 0).
std::size_t replayPresentLength(const std::vector<ReplayRun>& runs, std::size_t index, std::size_t current)
{
    const ReplayRun& run = runs[index];
    switch (run.type) {
    case ChildChangeList::Kept:
    case ChildChangeList::Modified:
    case ChildChangeList::Removed:
        return std::size_t(run.length);
    case ChildChangeList::MovedAway:
        return std::int64_t(index) + run.partner > std::int64_t(current) ? 1 : 0;
    default:
        return 0;
    }
}

} // namespace

void ChildChangeReplay::replay(const ChildChangeList& changes, const Steps& steps)
{
    const std::vector<ReplayRun>& runs = changes.runs();
    std::size_t mirror = 0;
    std::size_t content = 0;
    // Moved-away entries still standing at their old place, by run index:
    // their current mirror position.
    std::map<std::size_t, std::size_t> pendingAway;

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
                pendingAway[r] = mirror;
                ++mirror;
            }
            // Otherwise its move already happened at the partner.
            break;
        }
        case ChildChangeList::MovedHere: {
            const std::int64_t partner = std::int64_t(r) + run.partner;
            if (partner < 0 || partner >= std::int64_t(runs.size()))
                break; // malformed pair: nothing to move
            if (partner < std::int64_t(r)) {
                // The entry was passed at its old place: take it from there.
                const auto found = pendingAway.find(std::size_t(partner));
                if (found == pendingAway.end())
                    break;
                const std::size_t from = found->second;
                pendingAway.erase(found);
                for (auto& pending : pendingAway) {
                    if (pending.second > from)
                        --pending.second;
                }
                const std::size_t to = mirror - 1;
                if (steps.move && from != to)
                    steps.move(from, to);
                ++content;
            } else {
                // The entry comes from further down.
                std::size_t from = mirror;
                for (std::size_t k = r + 1; k < std::size_t(partner); ++k)
                    from += replayPresentLength(runs, k, r);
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
