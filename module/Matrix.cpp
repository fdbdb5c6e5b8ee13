#include "module/Matrix.h"

#include "module/ValueDataT.h"

namespace Ptv::Module {

Matrix::Matrix(std::shared_ptr<MatrixDesc> desc)
    : m_desc(std::move(desc))
{
    if (!m_desc)
        return;
    if (!fitsDefault(*m_desc))
        return;
    const Value cell = Value::createDefault(m_desc->element);
    m_values.assign(std::size_t(*cellCount(*m_desc)), cell);
}

Matrix::Matrix(std::shared_ptr<MatrixDesc> desc, std::vector<Value> values)
    : m_desc(std::move(desc))
    , m_values(std::move(values))
{
}

bool Matrix::fitsDefault(const MatrixDesc& desc)
{
    const std::optional<std::uint64_t> count = cellCount(desc);
    return count && Value::defaultFits(desc.element, *count);
}

std::optional<std::uint64_t> Matrix::cellCount(const MatrixDesc& desc)
{
    std::uint64_t count = 0;
    if (__builtin_mul_overflow(desc.dim0, desc.dim1, &count))
        return std::nullopt;
    return count;
}

bool operator==(const Matrix& a, const Matrix& b)
{
    return a.m_values == b.m_values;
}

} // namespace Ptv::Module
