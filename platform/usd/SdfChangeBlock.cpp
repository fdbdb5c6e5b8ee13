#include "platform/usd/SdfChangeBlock.h"

#include <atomic>
#include <map>
#include <utility>

namespace Ptv::Usd {

namespace {

/// The change blocks open on a thread and the followers it changed.
struct ThreadChangeState
{
    int depth = 0;
    /// By follow order, so that flushes keep the order of the followers.
    std::map<uint64_t, std::weak_ptr<Detail::LayerChangeFollower>> due;
};

ThreadChangeState& threadChangeState()
{
    thread_local ThreadChangeState state;
    return state;
}

uint64_t nextFollowOrder()
{
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}

/// Flushes the followers due on this thread, those that the flushes make
/// due as well.
void flushDue(ThreadChangeState& state)
{
    while (!state.due.empty()) {
        // Taken out first: a listener that edits during a flush makes its
        // followers due again, and opens and closes a block of its own,
        // which flushes them before this loop goes on.
        const auto due = std::exchange(state.due, {});
        for (const auto& [order, held] : due) {
            if (const std::shared_ptr<Detail::LayerChangeFollower> follower = held.lock())
                follower->flushChanges();
        }
    }
}

} // namespace

namespace Detail {

LayerChangeFollower::LayerChangeFollower()
    : m_followOrder(nextFollowOrder())
{
}

void requestFlush(const std::shared_ptr<LayerChangeFollower>& follower)
{
    if (!follower)
        return;
    ThreadChangeState& state = threadChangeState();
    state.due.emplace(follower->followOrder(), follower);
    if (state.depth == 0)
        flushDue(state);
}

} // namespace Detail

SdfChangeBlock::SdfChangeBlock()
{
    ++threadChangeState().depth;
}

SdfChangeBlock::~SdfChangeBlock()
{
    ThreadChangeState& state = threadChangeState();
    if (--state.depth > 0)
        return;
    flushDue(state);
}

} // namespace Ptv::Usd
