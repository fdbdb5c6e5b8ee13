#pragma once

#include "iray/types/MDLType.h"

namespace Ptv::IRay {

/// The type of a reference to a definition's parameter, "mdl::paramref".
class MDLTypeParameterReference final : public MDLType
{
public:
    explicit MDLTypeParameterReference(Modifier modifier = None);

    static std::shared_ptr<MDLTypeParameterReference> create(Modifier modifier = None);

    SPtr cloneWithModifier(const DataFactory& factory, Modifier modifier) const override;
    /// A reference to parameter 0 sharing `self`, without referenced type.
    std::shared_ptr<Data> createDefaultData(const DataFactory& factory, const SPtr& self) const override;
};

} // namespace Ptv::IRay
