#pragma once

#include "iray/types/MDLTypeAtomic.h"

namespace Ptv::IRay {

/// The float type, named "mdl::float" whatever its modifier.
class MDLTypeFloat final : public MDLTypeAtomic
{
public:
    explicit MDLTypeFloat(Modifier modifier = None);

    /// A new type object on every call.
    static std::shared_ptr<MDLTypeFloat> create(Modifier modifier = None);

    SPtr cloneWithModifier(const DataFactory& factory, Modifier modifier) const override;
    /// The default value with a new type of modifier none (not `self`).
    std::shared_ptr<Data> createDefaultData(const DataFactory& factory, const SPtr& self) const override;
};

} // namespace Ptv::IRay
