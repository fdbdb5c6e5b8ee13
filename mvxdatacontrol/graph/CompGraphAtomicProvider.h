#pragma once

#include "mvxdatacontrol/graph/GraphAtomicProvider.h"

namespace Ptv::MVXDataControl {

/// The node kinds of compositing graphs: the filter atomics, then the colour
/// input, grayscale input, value input and output atomics.
class CompGraphAtomicProvider : public GraphAtomicProvider
{
public:
    /// "graphatomic" URLs with the path "compnode" (and a "uid" item) or one
    /// of the four interface paths; empty for any other URL.
    std::shared_ptr<GraphAtomic> createAtomic(const QString& url) const override;
    QList<std::shared_ptr<GraphAtomic>> getAtomics() const override;
};

} // namespace Ptv::MVXDataControl
