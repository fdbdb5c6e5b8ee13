/*
 * Holds one rendering result and judges its freshness by comparing three stamps drawn from one
 * modification counter. A host calls takeRequestStamp before rendering and setValue afterwards; an
 * invalidation in between draws a later stamp than the request, so the late result is stored but
 * still counts as outdated.
 */
#include "mvxdatacontrol/graph/GraphRenderCache.h"

#include "data/ModificationContext.h"

namespace Ptv::MVXDataControl {

namespace {

bool sameRenderValue(const GraphRenderCache::Value& held, const GraphRenderCache::Value& offered)
{
    if (held.index() != offered.index())
        return false;
    if (const auto* owned = std::get_if<std::unique_ptr<GraphRenderResult>>(&held)) {
        const auto& other = std::get<std::unique_ptr<GraphRenderResult>>(offered);
        if (!*owned || !other)
            return !*owned && !other;
        return (*owned)->equals(*other);
    }
    if (const auto* shared = std::get_if<std::shared_ptr<GraphRenderResult>>(&held))
        return *shared == std::get<std::shared_ptr<GraphRenderResult>>(offered);
    return true; // both none
}

} // namespace

GraphRenderCache::GraphRenderCache()
    : QObject(nullptr)
{
}

GraphRenderCache::~GraphRenderCache() = default;

void GraphRenderCache::setValue(Value&& value)
{
    // Drawn before the comparison, so an equal result stays silent yet still answers the latest
    // request.
    m_valueStamp = Ptv::Data::ModificationContext::drawModificationNumber();
    if (sameRenderValue(m_value, value))
        return;
    m_value = std::move(value);
    changed();
}

void GraphRenderCache::clear()
{
    invalidate();
}

void GraphRenderCache::invalidate()
{
    m_invalidationStamp = Ptv::Data::ModificationContext::drawModificationNumber();
    if (!hasValue())
        return;
    m_value = std::monostate();
    changed();
}

std::uint64_t GraphRenderCache::takeRequestStamp()
{
    m_requestStamp = Ptv::Data::ModificationContext::drawModificationNumber();
    return m_requestStamp;
}

bool GraphRenderCache::isUpToDate() const
{
    // Invalidation 3, request 5, value 6 is current; a new request at 7 makes it outdated until
    // setValue draws a later stamp.
    return hasValue() && m_invalidationStamp < m_requestStamp && m_requestStamp < m_valueStamp;
}

} // namespace Ptv::MVXDataControl
