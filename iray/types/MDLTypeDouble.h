#pragma once

#include "iray/types/MDLTypeAtomic.h"

namespace Ptv::IRay {

/// The double type, named "mdl::double" whatever its modifier.
class MDLTypeDouble final : public MDLTypeAtomic
{
public:
    explicit MDLTypeDouble(Modifier modifier = None);

    /// A new type object on every call.
    static std::shared_ptr<MDLTypeDouble> create(Modifier modifier = None);

    SPtr cloneWithModifier(const DataFactory& factory, Modifier modifier) const override;
    /// The default value with a new type of modifier none (not `self`).
    std::shared_ptr<Data> createDefaultData(const DataFactory& factory, const SPtr& self) const override;
};

} // namespace Ptv::IRay
