#pragma once

#include "iray/types/MDLTypeCompound.h"

#include <string>

namespace Ptv::IRay {

/// An array type: element type and size; size -1 marks a deferred-size
/// array, whose length each value decides. Named "mdl::float[4]",
/// "mdl::float[N]" (deferred with size symbol) or "mdl::float[]".
class MDLTypeArray final : public MDLTypeCompound
{
public:
    /// Deferred size, size -1.
    MDLTypeArray(SPtr elementType, const std::string& sizeSymbol, Modifier modifier);
    /// Fixed size, empty symbol.
    MDLTypeArray(SPtr elementType, std::int32_t size, Modifier modifier);

    static std::shared_ptr<MDLTypeArray> create(SPtr elementType, std::int32_t size, Modifier modifier = None);
    /// Deferred size with an empty size symbol.
    static std::shared_ptr<MDLTypeArray> create(SPtr elementType, Modifier modifier = None);

    SPtr cloneWithModifier(const DataFactory& factory, Modifier modifier) const override;
    /// An array value of this very type: default elements for a fixed size,
    /// none for a deferred size.
    std::shared_ptr<Data> createDefaultData(const DataFactory& factory, const SPtr& self) const override;
    /// The size; 0 for a deferred-size array.
    std::uint64_t getSize() const override;
    SPtr getElementType(std::int32_t) const override { return m_elementType; }

    std::int32_t getArraySize() const { return m_size; }
    bool isDeferredSize() const { return m_size < 0; }
    const std::string& getSizeSymbol() const { return m_sizeSymbol; }

private:
    SPtr m_elementType;
    std::int32_t m_size;
    std::string m_sizeSymbol;
};

} // namespace Ptv::IRay
