#pragma once

#include "iray/types/MDLTypeDF.h"

namespace Ptv::IRay {

/// The hair BSDF type, "mdl::hair_bsdf".
class MDLTypeHairBSDF final : public MDLTypeDF
{
public:
    explicit MDLTypeHairBSDF(Modifier modifier = None);

    static std::shared_ptr<MDLTypeHairBSDF> create(Modifier modifier = None);

    SPtr cloneWithModifier(const DataFactory& factory, Modifier modifier) const override;
    /// An empty value sharing `self`.
    std::shared_ptr<Data> createDefaultData(const DataFactory& factory, const SPtr& self) const override;
};

} // namespace Ptv::IRay
