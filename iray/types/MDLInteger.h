#pragma once

#include "iray/types/Data.h"
#include "iray/types/MDLTypeInteger.h"

#include <string>

namespace Ptv::IRay {

/// A value of the int kind. The type is not checked against the class.
class MDLInteger final : public Data
{
public:
    MDLInteger(Type::SPtr type, const std::int32_t& value);

    /// The default payload, of the given type.
    static std::shared_ptr<MDLInteger> create(Type::SPtr type);
    static std::shared_ptr<MDLInteger> create(Type::SPtr type, const std::int32_t& value);
    /// The value with a new type of modifier none.
    static std::shared_ptr<MDLInteger> create(const std::int32_t& value);
    /// The default payload with a new type of modifier none.
    static std::shared_ptr<MDLInteger> createDefault();

    const std::int32_t& getValue() const { return m_value; }
    void setValue(const std::int32_t& value) { m_value = value; }

    void reset() override;
    std::string toString() const override;
    bool fromString(const std::string& text) override;
    SPtr cloneWithModifier(DataFactory factory, Type::Modifier modifier) const override;
    SPtr clone() const override;

private:
    std::int32_t m_value;
};

} // namespace Ptv::IRay
