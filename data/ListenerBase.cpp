#include "data/ListenerBase.h"

#include <atomic>

namespace Ptv::Data {

namespace {
// Listeners die on the data thread, but a listener made elsewhere may die
// elsewhere: the count is atomic (relaxed, it orders nothing).
std::atomic<std::uint64_t> g_listenerDeaths{0};
} // namespace

ListenerBase::~ListenerBase()
{
    g_listenerDeaths.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t ListenerBase::deathCount()
{
    return g_listenerDeaths.load(std::memory_order_relaxed);
}

} // namespace Ptv::Data
