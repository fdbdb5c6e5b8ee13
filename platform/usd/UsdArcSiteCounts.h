#pragma once

// The sites the chains of arcs reaching a range of the arc bookkeeping went
// through, each counted (library internal).

#include "platform/usd/SdfPath.h"
#include "platform/usd/TfToken.h"
#include "platform/usd/UsdArcDependencies.h"

#include <cstddef>
#include <vector>

namespace Ptv::Usd::Detail {

/// Sites, each with a count, in one vector in the order their layers were
/// made and of their paths' hashes (alike in every run): a site is found
/// by a binary search,
/// those of a layer lie side by side, and many are counted in at once by
/// one merge.
class ArcSiteCounts
{
public:
    bool empty() const { return m_entries.empty(); }
    bool holds(const ArcSite& site) const;
    /// Counts the site in or out; true when it came or went.
    bool count(const ArcSite& site, bool in);
    /// Counts the sites in, at once.
    void countIn(std::vector<ArcSite> sites);
    /// Counts in, at once, the site and the sites held by `other` (each
    /// once).
    void countIn(const ArcSite& site, const ArcSiteCounts& other);
    /// The order of the sites held.
    static bool before(const ArcSite& a, const ArcSite& b);
    template <class Visit>
    void forEach(Visit visit) const
    {
        for (const Entry& entry : m_entries)
            visit(entry.site);
    }
    size_t size() const { return m_entries.size(); }
    /// Whether a site of the layer lies at or below the path.
    bool holdsBelow(const SdfLayer* layer, const SdfPath& path) const;
    /// Whether one of the sites, followed by the names (moved down), lies
    /// at, above or below the target in the layer's stack: a look at the
    /// target's ancestors and at the sites below it, not a walk over the
    /// sites.
    bool relatesTo(const std::vector<TfToken>& below, const SdfLayer* layer, const SdfPath& target) const;

private:
    struct Entry
    {
        ArcSite site;
        size_t count = 0;
    };
    /// Counts in sites given in order.
    void merge(std::vector<ArcSite>& sites);
    std::vector<Entry>::iterator find(const ArcSite& site);
    std::vector<Entry>::const_iterator find(const ArcSite& site) const;

    std::vector<Entry> m_entries;
};

} // namespace Ptv::Usd::Detail
