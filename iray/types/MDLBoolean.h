#pragma once

#include "iray/types/Data.h"
#include "iray/types/MDLTypeBoolean.h"

#include <string>

namespace Ptv::IRay {

/// A value of the bool kind. The type is not checked against the class.
class MDLBoolean final : public Data
{
public:
    MDLBoolean(Type::SPtr type, const bool& value);

    /// The default payload, of the given type.
    static std::shared_ptr<MDLBoolean> create(Type::SPtr type);
    static std::shared_ptr<MDLBoolean> create(Type::SPtr type, const bool& value);
    /// The value with a new type of modifier none.
    static std::shared_ptr<MDLBoolean> create(const bool& value);
    /// The default payload with a new type of modifier none.
    static std::shared_ptr<MDLBoolean> createDefault();

    const bool& getValue() const { return m_value; }
    void setValue(const bool& value) { m_value = value; }

    void reset() override;
    std::string toString() const override;
    bool fromString(const std::string& text) override;
    SPtr cloneWithModifier(DataFactory factory, Type::Modifier modifier) const override;
    SPtr clone() const override;

private:
    bool m_value;
};

} // namespace Ptv::IRay
