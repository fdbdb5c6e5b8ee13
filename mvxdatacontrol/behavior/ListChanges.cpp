#include "mvxdatacontrol/behavior/ListChanges.h"

#include <algorithm>

#include "data/PrefixSums.h"

namespace Ptv::MVXDataControl {

namespace {

using MirrorRun = Ptv::Data::ChildChangeList::Run;

/// Marks of the number the first pass of a walk leaves for a MovedHere run.
constexpr std::uint32_t MirrorMovePaired = 0x80000000u;
constexpr std::uint32_t MirrorMoveParked = 0x40000000u;
constexpr std::uint32_t MirrorMoveValue = 0x3fffffffu;

std::size_t mirrorRunLength(const MirrorRun& run)
{
    if (run.type == Ptv::Data::ChildChangeList::MovedAway || run.type == Ptv::Data::ChildChangeList::MovedHere)
        return 1;
    return run.length > 0 ? std::size_t(run.length) : 0;
}

/// The run index of the partner of a move run; -1 when there is none in
/// the list.
std::int64_t mirrorPartnerOf(const std::vector<MirrorRun>& runs, std::size_t r)
{
    const std::int64_t partner = std::int64_t(r) + runs[r].partner;
    if (partner < 0 || partner >= std::int64_t(runs.size()) || partner == std::int64_t(r))
        return -1;
    return partner;
}

} // namespace

ListMirrorWalk::~ListMirrorWalk() = default;

void walkListChanges(const Ptv::Data::ChildChangeList& changes, std::size_t mirrorSize, std::size_t containerSize,
                     bool positions, ListMirrorWalk& walk)
{
    using Ptv::Data::ChildChangeList;
    const std::vector<MirrorRun>& runs = changes.runs();
    if (runs.empty())
        return;

    // One number per MovedHere run, written when the first pass meets the
    // MovedAway run of its pair (so that the walk reads it in run order and
    // never jumps to the partner): the old index of an entry taken up from
    // further down, or the park rank of an entry that moves further down.
    std::vector<std::uint32_t> moveInfo(runs.size(), 0);
    std::size_t parkRuns = 0;
    {
        std::size_t place = 0;
        for (std::size_t r = 0; r < runs.size(); ++r) {
            const MirrorRun& run = runs[r];
            if (run.type == ChildChangeList::MovedAway) {
                const std::int64_t here = mirrorPartnerOf(runs, r);
                if (here >= 0) {
                    if (run.partner > 0)
                        moveInfo[std::size_t(here)] = MirrorMovePaired | MirrorMoveParked | std::uint32_t(parkRuns++);
                    else
                        moveInfo[std::size_t(here)] = MirrorMovePaired | std::uint32_t(place);
                }
            }
            if (run.type != ChildChangeList::Inserted && run.type != ChildChangeList::MovedHere)
                place += mirrorRunLength(run);
        }
    }

    // Positions: every entry put before the cursor takes the next slot
    // number and a relinked entry leaves a dead slot behind, so that an
    // entry's place is its slot less the dead slots below it.
    std::vector<std::uint32_t> parkedSlot(positions ? parkRuns : 0, 0);
    Ptv::Data::PrefixSums<std::uint32_t> deadParked(positions ? parkRuns : 0);
    Ptv::Data::PrefixSums<std::uint32_t> takenUp(positions ? mirrorSize : 0);
    std::uint32_t slots = 0;
    std::uint32_t parks = 0;
    std::uint32_t before = 0; // entries before the cursor

    std::size_t oldPlace = 0;
    std::size_t content = 0;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const MirrorRun& run = runs[r];
        const std::size_t length = mirrorRunLength(run);
        switch (run.type) {
        case ChildChangeList::Kept:
        case ChildChangeList::Modified: {
            const std::size_t count = std::min({length, mirrorSize - std::min(oldPlace, mirrorSize),
                                                containerSize - std::min(content, containerSize)});
            if (count > 0 && !walk.keep(std::uint32_t(count)))
                return;
            oldPlace += count;
            content += count;
            slots += std::uint32_t(count);
            before += std::uint32_t(count);
            if (count < length)
                return;
            break;
        }
        case ChildChangeList::Removed:
            for (std::size_t k = 0; k < length; ++k) {
                if (oldPlace >= mirrorSize || !walk.dispose())
                    return;
                ++oldPlace;
            }
            break;
        case ChildChangeList::Inserted:
            for (std::size_t k = 0; k < length; ++k) {
                if (content >= containerSize || !walk.create(std::uint32_t(content)))
                    return;
                ++content;
                ++slots;
                ++before;
            }
            break;
        case ChildChangeList::MovedAway: {
            if (oldPlace >= mirrorSize)
                return;
            if (run.partner > 0 && mirrorPartnerOf(runs, r) >= 0) {
                // Leaves later: it stays in place until its new place comes.
                if (!walk.park(parks))
                    return;
                if (positions)
                    parkedSlot[parks] = slots;
                ++parks;
                ++slots;
                ++before;
            }
            // Otherwise it was taken up to its new place already.
            ++oldPlace;
            break;
        }
        case ChildChangeList::MovedHere: {
            const std::uint32_t pair = moveInfo[r];
            if (!(pair & MirrorMovePaired) || runs[r].partner == 0)
                break; // not a move pair: nothing to do
            if (content >= containerSize)
                return;
            const std::uint32_t info = pair & MirrorMoveValue;
            if (pair & MirrorMoveParked) {
                std::uint32_t former = 0;
                std::uint32_t target = 0;
                if (positions) {
                    former = parkedSlot[info] - deadParked.below(info);
                    target = before - 1;
                    deadParked.add(info, 1);
                }
                if (!walk.relink(info, former, target))
                    return;
            } else {
                const std::size_t from = info;
                if (from >= mirrorSize || from < oldPlace)
                    return;
                std::uint32_t former = 0;
                std::uint32_t target = 0;
                if (positions) {
                    // The entries still in their old order between the
                    // cursor and the entry, less those taken up already.
                    const std::uint32_t between =
                        std::uint32_t(from - oldPlace) - (takenUp.below(from) - takenUp.below(oldPlace));
                    former = before + between;
                    target = before;
                    takenUp.add(from, 1);
                }
                if (!walk.takeUp(std::uint32_t(from), std::uint32_t(oldPlace), former, target))
                    return;
                ++before;
            }
            ++slots;
            ++content;
            break;
        }
        default:
            break;
        }
    }
}

} // namespace Ptv::MVXDataControl
