#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "module/MatrixDesc.h"
#include "module/Value.h"

namespace Ptv::Module {

/// Payload of a "matrix" value: the shared matrix description and the
/// element values in storage order (rows x columns when built from the
/// description). Copying clones every element.
class Matrix
{
public:
    Matrix() = default;
    /// Rows x columns clones of the element type's default; no elements
    /// for a null description or one whose cells would exceed
    /// `Value::maxDefaultBytes`.
    explicit Matrix(std::shared_ptr<MatrixDesc> desc);
    /// The description with the given cells, as many as they are.
    Matrix(std::shared_ptr<MatrixDesc> desc, std::vector<Value> values);

    const std::shared_ptr<MatrixDesc>& getDesc() const { return m_desc; }
    const std::vector<Value>& getValues() const { return m_values; }
    std::vector<Value>& getValues() { return m_values; }

    /// Rows x columns of the description; none when the product does not
    /// fit in 64 bits.
    static std::optional<std::uint64_t> cellCount(const MatrixDesc& desc);
    /// Whether the cells of the description, each a copy of the element's
    /// default with all it nests, stay within `Value::maxDefaultBytes`
    /// (`Value::defaultBytes`).
    static bool fitsDefault(const MatrixDesc& desc);

    /// The same number of cells, equal (Value equality) position by
    /// position. Descriptions are not compared.
    friend bool operator==(const Matrix& a, const Matrix& b);

private:
    std::shared_ptr<MatrixDesc> m_desc;
    std::vector<Value> m_values;
};

} // namespace Ptv::Module
