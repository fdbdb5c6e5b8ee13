#pragma once

#include "iray/types/MDLTypeCompound.h"

namespace Ptv::IRay {

/// A matrix type: scalar element type, columns and rows (the length of one
/// column), named "mdl::" + scalar name + columns + "x" + rows
/// ("mdl::float3x4").
class MDLTypeMatrix final : public MDLTypeCompound
{
public:
    MDLTypeMatrix(SPtr scalarType, std::uint64_t columns, std::uint64_t rows, Modifier modifier);

    /// A new matrix type; a column vector given as element gives its own
    /// element type.
    static std::shared_ptr<MDLTypeMatrix> create(SPtr elementType, std::uint64_t columns, std::uint64_t rows,
                                                 Modifier modifier = None);
    /// The element type of a vector type, else the type itself.
    static SPtr getScalarType(const SPtr& type);
    static MDLPath getTypeName(const SPtr& scalarType, std::uint64_t columns, std::uint64_t rows);

    SPtr cloneWithModifier(const DataFactory& factory, Modifier modifier) const override;
    /// A matrix value of this very type: columns × rows scalar entries.
    std::shared_ptr<Data> createDefaultData(const DataFactory& factory, const SPtr& self) const override;
    /// The column count.
    std::uint64_t getSize() const override { return m_columns; }
    /// The scalar element type at every index.
    SPtr getElementType(std::int32_t) const override { return m_scalarType; }

    std::uint64_t getColumnCount() const { return m_columns; }
    std::uint64_t getRowCount() const { return m_rows; }

private:
    SPtr m_scalarType;
    std::uint64_t m_columns;
    std::uint64_t m_rows;
};

} // namespace Ptv::IRay
