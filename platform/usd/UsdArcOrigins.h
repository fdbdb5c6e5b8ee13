#pragma once

// The sites the chains of arcs reaching a range of the arc bookkeeping went
// through, shared with the range they were reached from (library internal).

#include "platform/usd/SdfPath.h"
#include "platform/usd/TfToken.h"
#include "platform/usd/UsdArcDependencies.h"
#include "platform/usd/UsdArcSiteCounts.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace Ptv::Usd::Detail {

/// The origins of a range: while one chain reaches it, the site it was
/// reached from and the origins of the range that site lies in (as they
/// were then, moved down to the site), shared rather than copied, so that
/// linking a range costs the same at every depth; once another chain
/// reaches it or a site comes or goes, a counted set of its own
/// (`ArcSiteCounts`), which the ranges reached from it share until it
/// changes again.
class ArcOrigins
{
public:
    bool empty() const { return !m_link && (!m_counts || m_counts->empty()); }
    /// The sites it holds, a site met through two ways of one chain counted
    /// twice while shared.
    size_t size() const;
    bool holds(const ArcSite& site) const;
    /// Counts the site in or out; true when it came or went.
    bool count(const ArcSite& site, bool in);
    /// Counts the sites in, at once.
    void countIn(std::vector<ArcSite> sites);
    /// Counts in, at once, the site and the other's sites (each once, not
    /// moved).
    void countIn(const ArcSite& site, const ArcOrigins& other);
    /// Whether it is still the chain shared when the range was reached (no
    /// counted set of its own yet).
    bool shared() const { return m_link != nullptr; }
    /// Becomes the site and the other's sites, moved down from `root` to
    /// `path` (the site's path, at or below `root`), shared; what it held
    /// before is let go.
    void share(const ArcSite& site, const ArcOrigins& other, const SdfPath& root, const SdfPath& path);
    /// Each site held, once.
    std::vector<ArcSite> sites() const;
    /// Whether one of the sites, given at the depth of `root` and moved down
    /// to `path` (at or below `root`), lies at, above or below the target
    /// in the layer's stack.
    bool relatesTo(const SdfPath& root, const SdfPath& path, const SdfLayer* layer, const SdfPath& target) const;

private:
    /// One link of a shared chain: the site, and the sites of the range
    /// it lies in as they were (a chain further up or a counted set), which
    /// are moved down by the names from that range's root to the site.
    struct Link
    {
        ArcSite site;
        std::vector<TfToken> moved;
        std::shared_ptr<const Link> up;
        std::shared_ptr<const ArcSiteCounts> counts;
        size_t size = 0;
    };
    /// Makes the counted set of its own from the chain shared.
    void own();

    std::shared_ptr<const Link> m_link;
    std::shared_ptr<ArcSiteCounts> m_counts;
};

} // namespace Ptv::Usd::Detail
