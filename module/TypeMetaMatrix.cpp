/*
 * Answers the type queries for a matrix from a shared description that may be null. Each method
 * that reads the description tests it first.
 */
#include "module/TypeMetaMatrix.h"

#include "module/MatrixDesc.h"

namespace Ptv::Module {

Type::TypeMetaMatrix::TypeMetaMatrix(std::shared_ptr<MatrixDesc> desc)
    : m_desc(std::move(desc))
{
}

bool Type::TypeMetaMatrix::equals(const Meta& other) const
{
    const auto* matrix = dynamic_cast<const TypeMetaMatrix*>(&other);
    if (!matrix)
        return false;
    // With a description missing on either side, the pointer comparison is true only when both are
    // null.
    if (!m_desc || !matrix->m_desc)
        return m_desc == matrix->m_desc;
    return m_desc->dim0 == matrix->m_desc->dim0 && m_desc->dim1 == matrix->m_desc->dim1 &&
           m_desc->element == matrix->m_desc->element;
}

std::string Type::TypeMetaMatrix::getName() const
{
    return std::string();
}

std::string Type::TypeMetaMatrix::getElementTypeName() const
{
    return m_desc ? m_desc->element.toString() : std::string();
}

std::uint64_t Type::TypeMetaMatrix::getDimensionCount() const
{
    return 2;
}

std::uint64_t Type::TypeMetaMatrix::getDimension(std::uint64_t index) const
{
    if (!m_desc)
        return 0;
    // For dim0 3 and dim1 4, index 0 gives 3, index 1 gives 4 and index 2 gives 0.
    return index == 0 ? m_desc->dim0 : index == 1 ? m_desc->dim1 : 0;
}

} // namespace Ptv::Module
