#pragma once

#include <memory>

#include <QList>
#include <QString>

namespace Ptv::MVXDataControl {

class GraphAtomic;

/// Lists and creates the node kinds of one kind of graph.
class GraphAtomicProvider
{
public:
    virtual ~GraphAtomicProvider() = default;

    /// The atomic of the URL; empty when the provider does not know it.
    virtual std::shared_ptr<GraphAtomic> createAtomic(const QString& url) const = 0;
    virtual QList<std::shared_ptr<GraphAtomic>> getAtomics() const = 0;
};

} // namespace Ptv::MVXDataControl
