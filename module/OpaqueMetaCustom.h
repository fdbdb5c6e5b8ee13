#pragma once

#include <string>

#include "module/TypeMeta.h"

namespace Ptv::Module {

/// Metadata of a custom kind known only by its name: its values stay
/// opaque, each stored as the text it was read from (`OpaqueCustomValue`)
/// and written back unchanged. Equal to another opaque metadata of the same
/// name.
class OpaqueMetaCustom : public Type::Meta
{
public:
    explicit OpaqueMetaCustom(std::string name);

    bool equals(const Meta& other) const override;
    std::string getName() const override;
    std::string getElementTypeName() const override;
    std::uint64_t getDimensionCount() const override;
    std::uint64_t getDimension(std::uint64_t index) const override;
    /// A record of `type` holding the empty text.
    std::unique_ptr<Value::Data> createDefault(const Type& type) const override;
    /// A list record of `listType` holding `Type::getListSize` empty texts.
    std::unique_ptr<Value::Data> createDefaultList(const Type& listType) const override;
    std::string valueToString(const void* payload) const override;
    /// Stores the text as it is; never refuses.
    bool valueFromString(void* payload, const std::string& text) const override;

private:
    std::string m_name;
};

} // namespace Ptv::Module
