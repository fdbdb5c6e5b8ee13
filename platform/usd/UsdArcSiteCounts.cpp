/*
 * Keeps a counted set of arc sites as a vector of entries sorted by `before`, one entry for each
 * distinct site. Lookups are binary searches through `find`, single changes insert or erase at the
 * place it gives, and batches are sorted and then merged in one pass. `relatesTo` turns its
 * question about moved sites into lookups of the target's ancestors. All of this rests on the
 * entries staying in the order of `before`.
 */
#include "platform/usd/UsdArcSiteCounts.h"

#include "platform/usd/SdfLayer.h"
#include "platform/usd/TfToken.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <utility>

namespace Ptv::Usd::Detail {

bool ArcSiteCounts::holds(const ArcSite& site) const
{
    // `find` gives the first entry not before the site, which may be another site, hence the
    // comparison.
    const auto at = find(site);
    return at != m_entries.end() && at->site == site;
}

bool ArcSiteCounts::count(const ArcSite& site, bool in)
{
    const auto at = find(site);
    const bool held = at != m_entries.end() && at->site == site;
    if (in) {
        if (held)
            return ++at->count, false;
        m_entries.insert(at, Entry{site, 1});
        return true;
    }
    // Counting out a site that isn't held changes nothing. A count of 2 drops to 1 and gives
    // false; a count of 1 drops to 0 and the entry goes.
    if (!held || --at->count > 0)
        return false;
    m_entries.erase(at);
    return true;
}

void ArcSiteCounts::countIn(std::vector<ArcSite> sites)
{
    std::sort(sites.begin(), sites.end(), before);
    merge(sites);
}

void ArcSiteCounts::countIn(const ArcSite& site, const ArcSiteCounts& other)
{
    // The site goes in at its sorted place, so the list needs no sorting. The other set's counts
    // are not carried over: each of its entries adds one. If it holds `site` too, the two stand
    // side by side and add two.
    std::vector<ArcSite> sites;
    sites.reserve(other.m_entries.size() + 1);
    const auto at = other.find(site);
    for (auto entry = other.m_entries.begin(); entry != at; ++entry)
        sites.push_back(entry->site);
    sites.push_back(site);
    for (auto entry = at; entry != other.m_entries.end(); ++entry)
        sites.push_back(entry->site);
    merge(sites);
}

bool ArcSiteCounts::holdsBelow(const SdfLayer* layer, const SdfPath& path) const
{
    // The order within a layer is by hash, so sites under one path are scattered. The scan
    // therefore walks on from the place of the layer's empty path until another layer begins.
    for (auto at = find(ArcSite{layer, SdfPath()}); at != m_entries.end() && at->site.layer == layer; ++at) {
        if (at->site.path.HasPrefix(path))
            return true;
    }
    return false;
}

bool ArcSiteCounts::relatesTo(const std::vector<TfToken>& below, const SdfLayer* layer, const SdfPath& target) const
{
    if (empty())
        return false;
    // The target's ancestors, the absolute root first and the target last.
    std::vector<SdfPath> ancestors;
    for (SdfPath at = target; !at.IsEmpty(); at = at.GetParentPath()) {
        ancestors.push_back(at);
        if (at.IsAbsoluteRootPath())
            break;
    }
    std::reverse(ancestors.begin(), ancestors.end());
    // Also the target's index: for /A/B the list is /, /A, /A/B and the depth is 2.
    const size_t depth = ancestors.size() - 1;
    const size_t moved = below.size();
    const auto held = [&](const SdfPath& at) { return holds(ArcSite{layer, at}); };
    // Whether the ancestor at depth `end` ends with the first `count` names
    // moved down.
    const auto endsWith = [&](size_t end, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            // With `end` 3 and `count` 2 this compares the ancestors at 2 and 3 with the first two
            // names.
            if (ancestors[end - count + 1 + i].GetNameToken() != below[i])
                return false;
        }
        return true;
    };
    // Moved down to an ancestor of the target (or the target).
    for (size_t end = moved + 1; end <= depth; ++end) {
        if (endsWith(end, moved) && held(ancestors[end - moved]))
            return true;
    }
    // Moved down below the target: a site at or below it, or a site above
    // it whose names moved down pass through it.
    if (holdsBelow(layer, target))
        return true;
    // Site /A with names B, C and target /A/B: `count` 1 matches B and finds /A. All names matched
    // is the loop above, none matched is `holdsBelow`.
    for (size_t count = 1; count < moved && count < depth; ++count) {
        if (endsWith(depth, count) && held(ancestors[depth - count]))
            return true;
    }
    return false;
}

bool ArcSiteCounts::before(const ArcSite& a, const ArcSite& b)
{
    // By the layers' making and the paths' hashes (a path's text on the
    // rare tie): the same order in every run, wherever the layers and the
    // path nodes were allocated.
    if (a.layer != b.layer) {
        // Reads both layers, so they must be alive whenever sites of different layers are
        // compared.
        const uint64_t aMade = a.layer->MadeAs();
        const uint64_t bMade = b.layer->MadeAs();
        // `std::less` orders unrelated pointers totally, which a bare `<` does not promise.
        return aMade != bMade ? aMade < bMade : std::less<const SdfLayer*>()(a.layer, b.layer);
    }
    const size_t aHash = a.path.GetHash();
    const size_t bHash = b.path.GetHash();
    return aHash != bHash ? aHash < bHash : a.path < b.path;
}

// Expects `sites` sorted by `before` and moves from them. Entries a:1, c:2 merged with a, b, b
// give a:2, b:2, c:2.
void ArcSiteCounts::merge(std::vector<ArcSite>& sites)
{
    std::vector<Entry> merged;
    merged.reserve(m_entries.size() + sites.size());
    auto held = m_entries.begin();
    for (ArcSite& site : sites) {
        while (held != m_entries.end() && before(held->site, site))
            merged.push_back(std::move(*held++));
        if (held != m_entries.end() && held->site == site) {
            // `held` stays where it is, so a repeat of the site in the batch counts onto the same
            // entry.
            ++held->count;
            continue;
        }
        // A new site repeated in the batch was just appended, so only the last entry needs a look.
        if (!merged.empty() && merged.back().site == site)
            ++merged.back().count;
        else
            merged.push_back(Entry{std::move(site), 1});
    }
    merged.insert(merged.end(), std::make_move_iterator(held), std::make_move_iterator(m_entries.end()));
    m_entries = std::move(merged);
}

// The place given is also where a missing site must be inserted to keep the order, as `count`
// does.
std::vector<ArcSiteCounts::Entry>::iterator ArcSiteCounts::find(const ArcSite& site)
{
    return std::lower_bound(m_entries.begin(), m_entries.end(), site,
                            [](const Entry& entry, const ArcSite& key) { return before(entry.site, key); });
}

std::vector<ArcSiteCounts::Entry>::const_iterator ArcSiteCounts::find(const ArcSite& site) const
{
    return std::lower_bound(m_entries.begin(), m_entries.end(), site,
                            [](const Entry& entry, const ArcSite& key) { return before(entry.site, key); });
}

} // namespace Ptv::Usd::Detail
