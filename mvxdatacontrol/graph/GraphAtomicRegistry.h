#pragma once

#include <memory>
#include <vector>

#include <QList>
#include <QString>

namespace Ptv::MVXDataControl {

class GraphAtomic;
class GraphAtomicProvider;

/// The process-wide list of node-kind providers, asked in the order they
/// were added. Main thread only. A provider may add another from inside
/// its call: the call under way asks the providers there were when it
/// began, the next call asks the new one too.
class GraphAtomicRegistry
{
public:
    static GraphAtomicRegistry& instance();

    void addProvider(std::unique_ptr<GraphAtomicProvider> provider);
    /// Every provider's atomics, providers in order.
    QList<std::shared_ptr<GraphAtomic>> getAtomics() const;
    /// The first provider's atomic of the URL; empty when none knows it.
    std::shared_ptr<GraphAtomic> createAtomic(const QString& url) const;

private:
    GraphAtomicRegistry();
    ~GraphAtomicRegistry();

    /// The providers as they stand, for a walk that a provider's call may
    /// not disturb (the providers are never removed, so each stays).
    std::vector<const GraphAtomicProvider*> providers() const;

    std::vector<std::unique_ptr<GraphAtomicProvider>> m_providers;
};

} // namespace Ptv::MVXDataControl
