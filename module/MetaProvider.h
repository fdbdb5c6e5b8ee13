#pragma once

#include <memory>

#include "module/TypeMeta.h"

namespace Ptv::Module {

/// Maker of the metadata of one custom kind; owned by the custom-kind
/// registry of `Type`.
class MetaProvider
{
public:
    MetaProvider() = default;
    virtual ~MetaProvider();
    MetaProvider(const MetaProvider&) = delete;
    MetaProvider& operator=(const MetaProvider&) = delete;

    /// New metadata for the provider's custom kind; may be empty.
    virtual std::shared_ptr<const Type::Meta> createMeta() const = 0;
};

} // namespace Ptv::Module
