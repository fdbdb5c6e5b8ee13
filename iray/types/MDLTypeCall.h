#pragma once

#include "iray/types/MDLType.h"

namespace Ptv::IRay {

/// The type of a call value, "mdl::call".
class MDLTypeCall final : public MDLType
{
public:
    explicit MDLTypeCall(Modifier modifier = None);

    static std::shared_ptr<MDLTypeCall> create(Modifier modifier = None);

    SPtr cloneWithModifier(const DataFactory& factory, Modifier modifier) const override;
    /// A call value sharing `self` with an empty element name.
    std::shared_ptr<Data> createDefaultData(const DataFactory& factory, const SPtr& self) const override;
};

} // namespace Ptv::IRay
