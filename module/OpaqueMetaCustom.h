#pragma once

#include <string>

#include "module/TypeMeta.h"

namespace Ptv::Module {

/// Metadata of a custom kind known only by its name; equal to another
/// opaque metadata of the same name.
class OpaqueMetaCustom : public Type::Meta
{
public:
    explicit OpaqueMetaCustom(std::string name);

    bool equals(const Meta& other) const override;
    std::string getName() const override;
    std::string getElementTypeName() const override;
    std::uint64_t getDimensionCount() const override;
    std::uint64_t getDimension(std::uint64_t index) const override;

private:
    std::string m_name;
};

} // namespace Ptv::Module
