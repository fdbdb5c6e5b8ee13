#pragma once

#include "iray/types/MDLTypeDF.h"

namespace Ptv::IRay {

/// The VDF type, "mdl::vdf".
class MDLTypeVDF final : public MDLTypeDF
{
public:
    explicit MDLTypeVDF(Modifier modifier = None);

    static std::shared_ptr<MDLTypeVDF> create(Modifier modifier = None);

    SPtr cloneWithModifier(const DataFactory& factory, Modifier modifier) const override;
    /// An empty value sharing `self`.
    std::shared_ptr<Data> createDefaultData(const DataFactory& factory, const SPtr& self) const override;
};

} // namespace Ptv::IRay
