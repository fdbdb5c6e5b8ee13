#pragma once

#include "iray/types/Data.h"
#include "iray/types/MDLTypeFloat.h"

#include <string>

namespace Ptv::IRay {

/// A value of the float kind. The type is not checked against the class.
class MDLFloat final : public Data
{
public:
    MDLFloat(Type::SPtr type, const float& value);

    /// The default payload, of the given type.
    static std::shared_ptr<MDLFloat> create(Type::SPtr type);
    static std::shared_ptr<MDLFloat> create(Type::SPtr type, const float& value);
    /// The value with a new type of modifier none.
    static std::shared_ptr<MDLFloat> create(const float& value);
    /// The default payload with a new type of modifier none.
    static std::shared_ptr<MDLFloat> createDefault();

    const float& getValue() const { return m_value; }
    void setValue(const float& value) { m_value = value; }

    void reset() override;
    std::string toString() const override;
    bool fromString(const std::string& text) override;
    SPtr cloneWithModifier(DataFactory factory, Type::Modifier modifier) const override;
    SPtr clone() const override;

private:
    float m_value;
};

} // namespace Ptv::IRay
