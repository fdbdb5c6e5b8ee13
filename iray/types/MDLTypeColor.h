#pragma once

#include "iray/types/MDLTypeCompound.h"

namespace Ptv::IRay {

/// The colour type, "mdl::color": three float components, each colour type
/// with a float element type of its own.
class MDLTypeColor final : public MDLTypeCompound
{
public:
    explicit MDLTypeColor(Modifier modifier = None);

    static std::shared_ptr<MDLTypeColor> create(Modifier modifier = None);

    SPtr cloneWithModifier(const DataFactory& factory, Modifier modifier) const override;
    /// Three zeros with a new colour type of modifier none (not `self`).
    std::shared_ptr<Data> createDefaultData(const DataFactory& factory, const SPtr& self) const override;
    std::uint64_t getSize() const override { return 3; }
    SPtr getElementType(std::int32_t) const override { return m_elementType; }

private:
    SPtr m_elementType;
};

} // namespace Ptv::IRay
