#pragma once

#include "data/DataPointerBox.h"

namespace Ptv::MVXData::Content {
class CompNode;
}

namespace Ptv::MVXDataControl {

class InvalidationContext;

/// What a process-wide cache of the parameters compositing nodes inherit
/// from their context offers: forgetting what it holds for a node. A host
/// that keeps such a cache registers a Qt object implementing it in the
/// component table; the compositing node controllers tell it about every
/// invalidation of their node. This program registers none.
class IGlobalInheritedParamsCache
{
public:
    virtual ~IGlobalInheritedParamsCache() = default;
    /// The node was reached by the invalidation pass: what the cache holds
    /// for it is stale.
    virtual void invalidate(const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::CompNode>& node,
                            const InvalidationContext& context) = 0;
};

} // namespace Ptv::MVXDataControl
