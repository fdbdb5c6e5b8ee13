#pragma once

#include <memory>
#include <vector>

#include <QList>
#include <QString>

namespace Ptv::MVXDataControl {

class GraphAtomic;
class GraphAtomicProvider;

/// The process-wide list of node-kind providers, asked in the order they
/// were added. Main thread only.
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

    std::vector<std::unique_ptr<GraphAtomicProvider>> m_providers;
};

} // namespace Ptv::MVXDataControl
