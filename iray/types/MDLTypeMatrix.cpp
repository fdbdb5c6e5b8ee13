#include "iray/types/MDLTypeMatrix.h"

#include <algorithm>

#include "iray/types/MDLMatrix.h"
#include "iray/types/MDLNames.h"
#include "iray/types/MDLTypeVector.h"

namespace Ptv::IRay {

MDLTypeMatrix::MDLTypeMatrix(SPtr scalarType, std::uint64_t columns, std::uint64_t rows, Modifier modifier)
    : MDLTypeCompound(getTypeName(scalarType, columns, rows), modifier), m_scalarType(std::move(scalarType)),
      m_columns(columns), m_rows(rows)
{
    measureRepeated(m_scalarType,
                    std::min<std::uint64_t>(columns, MaxTypeValues + 1) * std::min<std::uint64_t>(rows, MaxTypeValues + 1));
}

std::shared_ptr<MDLTypeMatrix> MDLTypeMatrix::create(SPtr elementType, std::uint64_t columns, std::uint64_t rows,
                                                     Modifier modifier)
{
    return std::make_shared<MDLTypeMatrix>(getScalarType(elementType), columns, rows, modifier);
}

Type::SPtr MDLTypeMatrix::getScalarType(const SPtr& type)
{
    if (const auto vector = std::dynamic_pointer_cast<MDLTypeVector>(type))
        return vector->getElementType(0);
    return type;
}

MDLPath MDLTypeMatrix::getTypeName(const SPtr& scalarType, std::uint64_t columns, std::uint64_t rows)
{
    const std::string scalar = scalarType ? getSimpleName(scalarType->getName()) : std::string();
    return MDLPath(scalar + std::to_string(columns) + "x" + std::to_string(rows));
}

Type::SPtr MDLTypeMatrix::cloneWithModifier(const DataFactory&, Modifier modifier) const
{
    return create(m_scalarType, m_columns, m_rows, modifier);
}

std::shared_ptr<Data> MDLTypeMatrix::createDefaultData(const DataFactory&, const SPtr& self) const
{
    return MDLMatrix::create(std::static_pointer_cast<MDLTypeMatrix>(self));
}

} // namespace Ptv::IRay
