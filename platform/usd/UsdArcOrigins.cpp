#include "platform/usd/UsdArcOrigins.h"

#include "platform/usd/UsdCompositionWork.h"

#include <algorithm>
#include <utility>

namespace Ptv::Usd::Detail {

namespace {

/// Whether the path is `base` followed by the names.
bool isMoved(const SdfPath& path, const SdfPath& base, const std::vector<TfToken>& names)
{
    if (names.empty())
        return path == base;
    if (path.GetPathElementCount() != base.GetPathElementCount() + names.size())
        return false;
    SdfPath at = path;
    for (size_t i = names.size(); i-- > 0;) {
        if (at.GetNameToken() != names[i])
            return false;
        at = at.GetParentPath();
    }
    return at == base;
}

/// The path without the names it ends with; empty when it does not end
/// with them.
SdfPath withoutMoved(const SdfPath& path, const std::vector<TfToken>& names)
{
    SdfPath at = path;
    for (size_t i = names.size(); i-- > 0;) {
        if (at.IsEmpty() || at.IsAbsoluteRootPath() || at.GetNameToken() != names[i])
            return SdfPath();
        at = at.GetParentPath();
    }
    return at;
}

/// The site followed by the names.
ArcSite moved(const ArcSite& site, const std::vector<TfToken>& names)
{
    ArcSite at = site;
    for (const TfToken& name : names)
        at.path = at.path.AppendChild(name);
    return at;
}

/// Whether the site followed by the names lies at, above or below the
/// target in the layer's stack.
bool movedRelates(const ArcSite& site, const std::vector<TfToken>& names, const SdfLayer* layer,
                  const SdfPath& target)
{
    if (site.layer != layer)
        return false;
    if (names.empty())
        return site.path.HasPrefix(target) || target.HasPrefix(site.path);
    const size_t base = site.path.GetPathElementCount();
    const size_t depth = target.GetPathElementCount();
    SdfPath at = target;
    if (base + names.size() <= depth) {
        // The target's ancestor as deep as the moved site is the moved site.
        for (size_t i = depth; i > base + names.size(); --i)
            at = at.GetParentPath();
        return isMoved(at, site.path, names);
    }
    if (depth <= base)
        return site.path.HasPrefix(target);
    // The target lies between the site and the moved site.
    for (size_t i = depth; i > base; --i) {
        if (at.GetNameToken() != names[i - base - 1])
            return false;
        at = at.GetParentPath();
    }
    return at == site.path;
}

/// The names from the root down to the path (at or below it).
std::vector<TfToken> namesBelow(const SdfPath& root, const SdfPath& path)
{
    std::vector<TfToken> names;
    for (SdfPath at = path; at != root && !at.IsEmpty(); at = at.GetParentPath())
        names.push_back(at.GetNameToken());
    std::reverse(names.begin(), names.end());
    return names;
}

/// Prepends the link's names to those gathered below it.
void prepend(std::vector<TfToken>& names, const std::vector<TfToken>& above)
{
    if (!above.empty())
        names.insert(names.begin(), above.begin(), above.end());
}

/// Sorts the sites and keeps each once, in an order alike in every run.
void sortDistinct(std::vector<ArcSite>& sites)
{
    std::sort(sites.begin(), sites.end(), ArcSiteCounts::before);
    sites.erase(std::unique(sites.begin(), sites.end()), sites.end());
}

} // namespace

size_t ArcOrigins::size() const
{
    if (m_link)
        return m_link->size;
    return m_counts ? m_counts->size() : 0;
}

bool ArcOrigins::holds(const ArcSite& site) const
{
    if (!m_link)
        return m_counts && m_counts->holds(site);
    std::vector<TfToken> names;
    for (const Link* link = m_link.get(); link; link = link->up.get()) {
        if (link->site.layer == site.layer && isMoved(site.path, link->site.path, names))
            return true;
        prepend(names, link->moved);
        if (link->counts) {
            const SdfPath at = withoutMoved(site.path, names);
            return !at.IsEmpty() && link->counts->holds(ArcSite{site.layer, at});
        }
    }
    return false;
}

bool ArcOrigins::relatesTo(const SdfPath& root, const SdfPath& path, const SdfLayer* layer,
                           const SdfPath& target) const
{
    std::vector<TfToken> names = namesBelow(root, path);
    if (!m_link)
        return m_counts && m_counts->relatesTo(names, layer, target);
    for (const Link* link = m_link.get(); link; link = link->up.get()) {
        if (movedRelates(link->site, names, layer, target))
            return true;
        prepend(names, link->moved);
        if (link->counts)
            return link->counts->relatesTo(names, layer, target);
    }
    return false;
}

std::vector<ArcSite> ArcOrigins::sites() const
{
    std::vector<ArcSite> all;
    if (!m_link) {
        if (m_counts)
            m_counts->forEach([&all](const ArcSite& site) { all.push_back(site); });
        return all;
    }
    std::vector<TfToken> names;
    for (const Link* link = m_link.get(); link; link = link->up.get()) {
        all.push_back(moved(link->site, names));
        prepend(names, link->moved);
        if (link->counts)
            link->counts->forEach([&](const ArcSite& site) { all.push_back(moved(site, names)); });
    }
    sortDistinct(all);
    return all;
}

void ArcOrigins::own()
{
    if (m_link) {
        // The first link's site and the sites of the range it lies in, each
        // once, as a copy would have counted them in when the chain came.
        countCompositionWork(m_link->size);
        const std::shared_ptr<const Link> link = std::exchange(m_link, nullptr);
        m_counts = std::make_shared<ArcSiteCounts>();
        // Sites not moved keep their order: one merge.
        if (!link->up && link->moved.empty()) {
            m_counts->countIn(link->site, link->counts ? *link->counts : ArcSiteCounts());
            return;
        }
        std::vector<ArcSite> sites;
        if (link->up) {
            ArcOrigins above;
            above.m_link = link->up;
            sites = above.sites();
        } else if (link->counts) {
            link->counts->forEach([&sites](const ArcSite& site) { sites.push_back(site); });
        }
        for (ArcSite& site : sites)
            site = moved(site, link->moved);
        sites.push_back(link->site);
        m_counts->countIn(std::move(sites));
        return;
    }
    // Ranges reached from it share its set as it is: it changes a copy.
    if (!m_counts)
        m_counts = std::make_shared<ArcSiteCounts>();
    else if (m_counts.use_count() > 1) {
        countCompositionWork(m_counts->size());
        m_counts = std::make_shared<ArcSiteCounts>(*m_counts);
    }
}

bool ArcOrigins::count(const ArcSite& site, bool in)
{
    own();
    return m_counts->count(site, in);
}

void ArcOrigins::countIn(std::vector<ArcSite> sites)
{
    own();
    m_counts->countIn(std::move(sites));
}

void ArcOrigins::countIn(const ArcSite& site, const ArcOrigins& other)
{
    if (other.m_link) {
        std::vector<ArcSite> sites = other.sites();
        sites.push_back(site);
        countIn(std::move(sites));
        return;
    }
    own();
    // The other's set is in order: one merge.
    m_counts->countIn(site, other.m_counts ? *other.m_counts : ArcSiteCounts());
}

void ArcOrigins::share(const ArcSite& site, const ArcOrigins& other, const SdfPath& root, const SdfPath& path)
{
    auto link = std::make_shared<Link>();
    link->site = site;
    link->moved = namesBelow(root, path);
    link->up = other.m_link;
    if (!other.m_link && other.m_counts && !other.m_counts->empty())
        link->counts = other.m_counts;
    link->size = other.size() + 1;
    m_link = std::move(link);
    m_counts.reset();
}

} // namespace Ptv::Usd::Detail
