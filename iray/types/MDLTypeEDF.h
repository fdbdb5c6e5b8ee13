#pragma once

#include "iray/types/MDLTypeDF.h"

namespace Ptv::IRay {

/// The EDF type, "mdl::edf".
class MDLTypeEDF final : public MDLTypeDF
{
public:
    explicit MDLTypeEDF(Modifier modifier = None);

    static std::shared_ptr<MDLTypeEDF> create(Modifier modifier = None);

    SPtr cloneWithModifier(const DataFactory& factory, Modifier modifier) const override;
    /// An empty value sharing `self`.
    std::shared_ptr<Data> createDefaultData(const DataFactory& factory, const SPtr& self) const override;
};

} // namespace Ptv::IRay
