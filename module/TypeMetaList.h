#pragma once

#include "module/TypeMeta.h"

namespace Ptv::Module {

/// Metadata of a list type: the element type and the element count.
class Type::TypeMetaList : public Type::Meta
{
public:
    TypeMetaList(Type element, std::uint64_t size);

    const Type& getElement() const { return m_element; }
    std::uint64_t getSize() const { return m_size; }

    bool equals(const Meta& other) const override;
    std::string getName() const override;
    std::string getElementTypeName() const override;
    std::uint64_t getDimensionCount() const override;
    std::uint64_t getDimension(std::uint64_t index) const override;

private:
    Type m_element;
    std::uint64_t m_size = 0;
};

} // namespace Ptv::Module
