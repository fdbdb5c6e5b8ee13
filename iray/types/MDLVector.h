#pragma once

#include "iray/types/Data.h"
#include "iray/types/MDLTypeVector.h"

namespace Ptv::IRay {

/// A vector value: bool, int, float or double components.
class MDLVector final : public Data
{
public:
    /// Components made from one prototype chosen by the element type (bool,
    /// int, float, double, each with a new type of modifier none); no
    /// component for any other element type.
    explicit MDLVector(std::shared_ptr<MDLTypeVector> type);

    static std::shared_ptr<MDLVector> create(const std::shared_ptr<MDLTypeVector>& type);
    /// Vectors of n zero components of a new vector type.
    static std::shared_ptr<MDLVector> createBoolVector(std::uint64_t count);
    static std::shared_ptr<MDLVector> createIntVector(std::uint64_t count);
    static std::shared_ptr<MDLVector> createFloatVector(std::uint64_t count);
    static std::shared_ptr<MDLVector> createDoubleVector(std::uint64_t count);
    /// Vectors of the given components, each with a new scalar type of its
    /// own.
    static std::shared_ptr<MDLVector> create(bool x, bool y);
    static std::shared_ptr<MDLVector> create(bool x, bool y, bool z);
    static std::shared_ptr<MDLVector> create(bool x, bool y, bool z, bool w);
    static std::shared_ptr<MDLVector> create(std::int32_t x, std::int32_t y);
    static std::shared_ptr<MDLVector> create(std::int32_t x, std::int32_t y, std::int32_t z);
    static std::shared_ptr<MDLVector> create(std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t w);
    static std::shared_ptr<MDLVector> create(float x, float y);
    static std::shared_ptr<MDLVector> create(float x, float y, float z);
    static std::shared_ptr<MDLVector> create(float x, float y, float z, float w);
    static std::shared_ptr<MDLVector> create(double x, double y);
    static std::shared_ptr<MDLVector> create(double x, double y, double z);
    static std::shared_ptr<MDLVector> create(double x, double y, double z, double w);

    /// Replaces the component at the position; false, changing nothing,
    /// outside the components.
    bool setComponent(std::size_t position, Data::SPtr value);
    DataList& getComponents() { return m_components; }
    const DataList& getComponents() const { return m_components; }
    /// The component count of the type.
    std::uint64_t getComponentCount() const { return m_vectorType->getSize(); }
    const std::shared_ptr<MDLTypeVector>& getVectorType() const { return m_vectorType; }

    void reset() override;
    /// Component texts joined by ";": "1;0.5;0.25".
    std::string toString() const override;
    /// Exactly one piece per component, parsed into copies that replace the
    /// components only when all parsed.
    bool fromString(const std::string& text) override;
    SPtr cloneWithModifier(DataFactory factory, Type::Modifier modifier) const override;
    SPtr clone() const override;

private:
    std::shared_ptr<MDLTypeVector> m_vectorType;
    DataList m_components;
};

} // namespace Ptv::IRay
