#pragma once

#include <memory>

#include "module/TypeMeta.h"

namespace Ptv::Module {

/// Metadata of a matrix type: its shared description (element type and the
/// two dimensions).
class Type::TypeMetaMatrix : public Type::Meta
{
public:
    explicit TypeMetaMatrix(std::shared_ptr<MatrixDesc> desc);

    const std::shared_ptr<MatrixDesc>& getMatrixDesc() const { return m_desc; }

    bool equals(const Meta& other) const override;
    std::string getName() const override;
    std::string getElementTypeName() const override;
    std::uint64_t getDimensionCount() const override;
    std::uint64_t getDimension(std::uint64_t index) const override;

private:
    std::shared_ptr<MatrixDesc> m_desc;
};

} // namespace Ptv::Module
