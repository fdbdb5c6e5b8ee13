#include "mvxdatacontrol/behavior/ListChanges.h"

#include <algorithm>

namespace Ptv::MVXDataControl {

namespace {

using MirrorRun = Ptv::Data::ChildChangeList::Run;

/// Counts of marked places with a prefix query, for the positions of moves.
class MirrorPlaceCounter
{
public:
    explicit MirrorPlaceCounter(std::size_t size)
        : m_tree(size + 1, 0)
    {
    }
    void mark(std::size_t place)
    {
        for (std::size_t i = place + 1; i < m_tree.size(); i += i & (~i + 1))
            ++m_tree[i];
    }
    /// Marked places below `place`.
    std::uint32_t below(std::size_t place) const
    {
        std::uint32_t sum = 0;
        for (std::size_t i = std::min(place, m_tree.size() - 1); i > 0; i -= i & (~i + 1))
            sum += m_tree[i];
        return sum;
    }

private:
    std::vector<std::uint32_t> m_tree;
};

bool runHoldsOldPlaces(std::int32_t type)
{
    return type == Ptv::Data::ChildChangeList::Kept || type == Ptv::Data::ChildChangeList::Modified
           || type == Ptv::Data::ChildChangeList::Removed || type == Ptv::Data::ChildChangeList::MovedAway;
}

std::size_t runLength(const MirrorRun& run)
{
    if (run.type == Ptv::Data::ChildChangeList::MovedAway || run.type == Ptv::Data::ChildChangeList::MovedHere)
        return 1;
    return run.length > 0 ? std::size_t(run.length) : 0;
}

} // namespace

std::vector<ListMirrorStep> planListChanges(const Ptv::Data::ChildChangeList& changes, std::size_t mirrorSize,
                                            std::size_t containerSize, bool positions)
{
    using Ptv::Data::ChildChangeList;
    const std::vector<MirrorRun>& runs = changes.runs();
    std::vector<ListMirrorStep> steps;
    steps.reserve(runs.size());

    // The old place of the first entry of each run (runs that hold no old
    // place start where the next one does).
    std::vector<std::size_t> oldStart(runs.size(), 0);
    std::size_t parkRuns = 0;
    {
        std::size_t place = 0;
        for (std::size_t r = 0; r < runs.size(); ++r) {
            oldStart[r] = place;
            if (runHoldsOldPlaces(runs[r].type))
                place += runLength(runs[r]);
            if (runs[r].type == ChildChangeList::MovedAway && runs[r].partner > 0)
                ++parkRuns;
        }
    }

    // Position bookkeeping, only when asked for. Every entry put before the
    // cursor takes the next slot number; a relinked entry leaves a dead slot
    // behind. An entry's place is its slot minus the dead slots below it.
    std::vector<std::uint32_t> parkedSlot;   // by run: slot of a parked entry
    std::vector<std::uint32_t> parkedOrder;  // by run: rank among the parked ones
    MirrorPlaceCounter deadParked(positions ? parkRuns : 0);
    MirrorPlaceCounter takenUp(positions ? mirrorSize : 0);
    if (positions) {
        parkedSlot.assign(runs.size(), 0);
        parkedOrder.assign(runs.size(), 0);
    }
    std::uint32_t slots = 0;
    std::uint32_t parks = 0;
    std::uint32_t before = 0; // entries before the cursor

    std::size_t oldPlace = 0;
    std::size_t content = 0;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const MirrorRun& run = runs[r];
        const std::size_t length = runLength(run);
        switch (run.type) {
        case ChildChangeList::Kept:
        case ChildChangeList::Modified: {
            const std::size_t count = std::min({length, mirrorSize - std::min(oldPlace, mirrorSize),
                                                containerSize - std::min(content, containerSize)});
            if (count > 0) {
                ListMirrorStep step;
                step.kind = ListMirrorStep::Keep;
                step.count = std::uint32_t(count);
                steps.push_back(step);
            }
            oldPlace += count;
            content += count;
            slots += std::uint32_t(count);
            before += std::uint32_t(count);
            if (count < length)
                return steps;
            break;
        }
        case ChildChangeList::Removed:
            for (std::size_t k = 0; k < length; ++k) {
                if (oldPlace >= mirrorSize)
                    return steps;
                ListMirrorStep step;
                step.kind = ListMirrorStep::Dispose;
                step.oldIndex = std::uint32_t(oldPlace++);
                steps.push_back(step);
            }
            break;
        case ChildChangeList::Inserted:
            for (std::size_t k = 0; k < length; ++k) {
                if (content >= containerSize)
                    return steps;
                ListMirrorStep step;
                step.kind = ListMirrorStep::Create;
                step.contentIndex = std::uint32_t(content++);
                steps.push_back(step);
                ++slots;
                ++before;
            }
            break;
        case ChildChangeList::MovedAway: {
            if (oldPlace >= mirrorSize)
                return steps;
            const std::int64_t partner = std::int64_t(r) + run.partner;
            if (partner > std::int64_t(r) && partner < std::int64_t(runs.size())) {
                // Leaves later: it stays in place until its new place comes.
                ListMirrorStep step;
                step.kind = ListMirrorStep::Park;
                step.oldIndex = std::uint32_t(oldPlace);
                steps.push_back(step);
                if (positions) {
                    parkedSlot[r] = slots;
                    parkedOrder[r] = parks;
                }
                ++parks;
                ++slots;
                ++before;
            }
            // Otherwise it was taken up to its new place already.
            ++oldPlace;
            break;
        }
        case ChildChangeList::MovedHere: {
            const std::int64_t partner = std::int64_t(r) + run.partner;
            if (partner < 0 || partner >= std::int64_t(runs.size()) || partner == std::int64_t(r)
                || runs[std::size_t(partner)].type != ChildChangeList::MovedAway)
                break; // not a move pair: nothing to do
            if (content >= containerSize)
                return steps;
            const std::size_t from = oldStart[std::size_t(partner)];
            if (from >= mirrorSize)
                return steps;
            ListMirrorStep step;
            step.oldIndex = std::uint32_t(from);
            if (partner < std::int64_t(r)) {
                step.kind = ListMirrorStep::Relink;
                if (positions) {
                    const std::size_t p = std::size_t(partner);
                    step.former = parkedSlot[p] - deadParked.below(parkedOrder[p]);
                    step.target = before - 1;
                    deadParked.mark(parkedOrder[p]);
                }
                ++slots;
            } else {
                step.kind = ListMirrorStep::TakeUp;
                if (positions) {
                    // The entries still in their old order between the
                    // cursor and the entry, less those taken up already.
                    const std::uint32_t between = std::uint32_t(from - oldPlace)
                                                  - (takenUp.below(from) - takenUp.below(oldPlace));
                    step.former = before + between;
                    step.target = before;
                    takenUp.mark(from);
                }
                ++slots;
                ++before;
            }
            steps.push_back(step);
            ++content;
            break;
        }
        default:
            break;
        }
    }
    return steps;
}

} // namespace Ptv::MVXDataControl
