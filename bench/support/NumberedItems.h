// A check of the benchmarks that give many items of one list the same
// requested identifier.
#pragma once

#include <string>
#include <unordered_set>

namespace Ptv::Bench {

/// Whether the list holds n items under n uids, none 0, the last named
/// "<stem>_<n-1>".
template <typename List>
bool numberedAlike(const List& list, int n, const std::string& stem)
{
    std::unordered_set<unsigned int> uids;
    for (const auto* item : list.items())
        uids.insert(item->uid.value());
    return int(list.size()) == n && int(uids.size()) == n && uids.count(0) == 0
        && static_cast<const typename List::ItemType*>(list.back())->identifier.value()
               == stem + "_" + std::to_string(n - 1);
}

} // namespace Ptv::Bench
