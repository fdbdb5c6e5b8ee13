#pragma once

#include "iray/types/Data.h"
#include "iray/types/MDLTypeString.h"

#include <string>

namespace Ptv::IRay {

/// A value of the string kind. The type is not checked against the class.
class MDLString final : public Data
{
public:
    MDLString(Type::SPtr type, const std::string& value);

    /// The default payload, of the given type.
    static std::shared_ptr<MDLString> create(Type::SPtr type);
    static std::shared_ptr<MDLString> create(Type::SPtr type, const std::string& value);
    /// The value with a new type of modifier none.
    static std::shared_ptr<MDLString> create(const std::string& value);
    /// The default payload with a new type of modifier none.
    static std::shared_ptr<MDLString> createDefault();

    const std::string& getValue() const { return m_value; }
    void setValue(const std::string& value) { m_value = value; }

    void reset() override;
    std::string toString() const override;
    bool fromString(const std::string& text) override;
    SPtr cloneWithModifier(DataFactory factory, Type::Modifier modifier) const override;
    SPtr clone() const override;

private:
    std::string m_value;
};

} // namespace Ptv::IRay
