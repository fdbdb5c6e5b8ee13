#pragma once

#include "iray/types/MDLTypeAtomic.h"

namespace Ptv::IRay {

/// The string type, named "mdl::string" whatever its modifier.
class MDLTypeString final : public MDLTypeAtomic
{
public:
    explicit MDLTypeString(Modifier modifier = None);

    /// A new type object on every call.
    static std::shared_ptr<MDLTypeString> create(Modifier modifier = None);

    SPtr cloneWithModifier(const DataFactory& factory, Modifier modifier) const override;
    /// The default value with a new type of modifier none (not `self`).
    std::shared_ptr<Data> createDefaultData(const DataFactory& factory, const SPtr& self) const override;
};

} // namespace Ptv::IRay
