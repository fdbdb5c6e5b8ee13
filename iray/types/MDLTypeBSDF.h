#pragma once

#include "iray/types/MDLTypeDF.h"

namespace Ptv::IRay {

/// The BSDF type, "mdl::bsdf".
class MDLTypeBSDF final : public MDLTypeDF
{
public:
    explicit MDLTypeBSDF(Modifier modifier = None);

    static std::shared_ptr<MDLTypeBSDF> create(Modifier modifier = None);

    SPtr cloneWithModifier(const DataFactory& factory, Modifier modifier) const override;
    /// An empty value sharing `self`.
    std::shared_ptr<Data> createDefaultData(const DataFactory& factory, const SPtr& self) const override;
};

} // namespace Ptv::IRay
