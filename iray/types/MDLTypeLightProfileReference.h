#pragma once

#include "iray/types/MDLTypeResource.h"

namespace Ptv::IRay {

/// The light-profile type, "mdl::light_profile".
class MDLTypeLightProfileReference final : public MDLTypeResource
{
public:
    explicit MDLTypeLightProfileReference(Modifier modifier = None);

    static std::shared_ptr<MDLTypeLightProfileReference> create(Modifier modifier = None);

    SPtr cloneWithModifier(const DataFactory& factory, Modifier modifier) const override;
    /// An empty value of a new type of modifier none (not `self`).
    std::shared_ptr<Data> createDefaultData(const DataFactory& factory, const SPtr& self) const override;
};

} // namespace Ptv::IRay
