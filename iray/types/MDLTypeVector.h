#pragma once

#include "iray/types/MDLTypeCompound.h"

namespace Ptv::IRay {

/// A vector type: element type and component count, named after them
/// ("mdl::float3").
class MDLTypeVector final : public MDLTypeCompound
{
public:
    MDLTypeVector(SPtr elementType, std::uint64_t size, Modifier modifier);

    static std::shared_ptr<MDLTypeVector> create(SPtr elementType, std::uint64_t size, Modifier modifier = None);
    /// Vectors of a new atomic element type of modifier none.
    static std::shared_ptr<MDLTypeVector> createBool(std::uint64_t size, Modifier modifier = None);
    static std::shared_ptr<MDLTypeVector> createInteger(std::uint64_t size, Modifier modifier = None);
    static std::shared_ptr<MDLTypeVector> createFloat(std::uint64_t size, Modifier modifier = None);
    static std::shared_ptr<MDLTypeVector> createDouble(std::uint64_t size, Modifier modifier = None);
    static std::shared_ptr<MDLTypeVector> createBool2(Modifier modifier = None) { return createBool(2, modifier); }
    static std::shared_ptr<MDLTypeVector> createBool3(Modifier modifier = None) { return createBool(3, modifier); }
    static std::shared_ptr<MDLTypeVector> createBool4(Modifier modifier = None) { return createBool(4, modifier); }
    static std::shared_ptr<MDLTypeVector> createInteger2(Modifier modifier = None) { return createInteger(2, modifier); }
    static std::shared_ptr<MDLTypeVector> createInteger3(Modifier modifier = None) { return createInteger(3, modifier); }
    static std::shared_ptr<MDLTypeVector> createInteger4(Modifier modifier = None) { return createInteger(4, modifier); }
    static std::shared_ptr<MDLTypeVector> createFloat2(Modifier modifier = None) { return createFloat(2, modifier); }
    static std::shared_ptr<MDLTypeVector> createFloat3(Modifier modifier = None) { return createFloat(3, modifier); }
    static std::shared_ptr<MDLTypeVector> createFloat4(Modifier modifier = None) { return createFloat(4, modifier); }
    static std::shared_ptr<MDLTypeVector> createDouble2(Modifier modifier = None) { return createDouble(2, modifier); }
    static std::shared_ptr<MDLTypeVector> createDouble3(Modifier modifier = None) { return createDouble(3, modifier); }
    static std::shared_ptr<MDLTypeVector> createDouble4(Modifier modifier = None) { return createDouble(4, modifier); }

    SPtr cloneWithModifier(const DataFactory& factory, Modifier modifier) const override;
    /// A vector value of this very type.
    std::shared_ptr<Data> createDefaultData(const DataFactory& factory, const SPtr& self) const override;
    std::uint64_t getSize() const override { return m_size; }
    /// The element type, whatever the index.
    SPtr getElementType(std::int32_t) const override { return m_elementType; }

private:
    SPtr m_elementType;
    std::uint64_t m_size;
};

} // namespace Ptv::IRay
