#pragma once

#include "iray/types/Data.h"
#include "iray/types/MDLTypeEnum.h"

namespace Ptv::IRay {

class Context;

/// An enum value: the code of one enumerator of its type (0 for a type
/// without enumerators). Its text form is the code.
class MDLEnum final : public Data
{
public:
    MDLEnum(std::shared_ptr<MDLTypeEnum> type, std::int32_t value);

    /// A value holding the first enumerator's code; empty for no type.
    static std::shared_ptr<MDLEnum> create(const std::shared_ptr<MDLTypeEnum>& type);
    /// A value of the enum type of that name, found by the context's type
    /// manager; empty, with "Enum type not found '<name>'" or "Type
    /// '<name>' is not an enum" logged, when there is none.
    static std::shared_ptr<MDLEnum> create(Context& context, const std::string& typeName);

    std::int32_t getValue() const { return m_value; }
    /// Each false, leaving the value, when the type has no such enumerator.
    bool setValue(std::int32_t code);
    bool setValueByName(const std::string& name);
    bool setValueByIndex(std::uint32_t position);
    /// Name and index of the first enumerator of the code; an empty name and
    /// index 0 with `notFound` set when none has it.
    std::string getValueName(bool* notFound = nullptr) const;
    std::uint32_t getValueIndex(bool* notFound = nullptr) const;
    const std::shared_ptr<MDLTypeEnum>& getEnumType() const { return m_enumType; }

    void reset() override;
    std::string toString() const override;
    /// An integer at the start of the text that is a code of the type.
    bool fromString(const std::string& text) override;
    SPtr cloneWithModifier(DataFactory factory, Type::Modifier modifier) const override;
    SPtr clone() const override;

private:
    std::int32_t m_value;
    std::shared_ptr<MDLTypeEnum> m_enumType;
};

} // namespace Ptv::IRay
