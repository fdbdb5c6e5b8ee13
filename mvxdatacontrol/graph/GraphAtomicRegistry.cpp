/*
 * Holds the node-kind providers and answers queries by asking them in turn. Both queries walk a
 * snapshot of raw pointers, because a provider that adds another during its call may make
 * m_providers reallocate, which would invalidate iterators into it.
 */
#include "mvxdatacontrol/graph/GraphAtomicRegistry.h"

#include "mvxdatacontrol/graph/GraphAtomic.h"
#include "mvxdatacontrol/graph/GraphAtomicProvider.h"

namespace Ptv::MVXDataControl {

GraphAtomicRegistry::GraphAtomicRegistry() = default;
GraphAtomicRegistry::~GraphAtomicRegistry() = default;

GraphAtomicRegistry& GraphAtomicRegistry::instance()
{
    static GraphAtomicRegistry registry;
    return registry;
}

// Takes ownership; a null provider is dropped, so the walks can call each pointer untested.
void GraphAtomicRegistry::addProvider(std::unique_ptr<GraphAtomicProvider> provider)
{
    if (provider)
        m_providers.push_back(std::move(provider));
}

std::vector<const GraphAtomicProvider*> GraphAtomicRegistry::providers() const
{
    std::vector<const GraphAtomicProvider*> providers;
    providers.reserve(m_providers.size());
    for (const auto& provider : m_providers)
        providers.push_back(provider.get());
    return providers;
}

// Duplicates stay: a URL listed by two providers appears twice here, while createAtomic returns
// only the earlier provider's atomic.
QList<std::shared_ptr<GraphAtomic>> GraphAtomicRegistry::getAtomics() const
{
    QList<std::shared_ptr<GraphAtomic>> atomics;
    for (const GraphAtomicProvider* provider : providers())
        atomics.append(provider->getAtomics());
    return atomics;
}

std::shared_ptr<GraphAtomic> GraphAtomicRegistry::createAtomic(const QString& url) const
{
    for (const GraphAtomicProvider* provider : providers()) {
        if (std::shared_ptr<GraphAtomic> atomic = provider->createAtomic(url))
            return atomic;
    }
    return nullptr;
}

} // namespace Ptv::MVXDataControl
