#pragma once

#include "iray/types/MDLTypeAtomic.h"

namespace Ptv::IRay {

/// The bool type, named "mdl::bool" whatever its modifier.
class MDLTypeBoolean final : public MDLTypeAtomic
{
public:
    explicit MDLTypeBoolean(Modifier modifier = None);

    /// A new type object on every call.
    static std::shared_ptr<MDLTypeBoolean> create(Modifier modifier = None);

    SPtr cloneWithModifier(const DataFactory& factory, Modifier modifier) const override;
    /// The default value with a new type of modifier none (not `self`).
    std::shared_ptr<Data> createDefaultData(const DataFactory& factory, const SPtr& self) const override;
};

} // namespace Ptv::IRay
