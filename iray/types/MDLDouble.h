#pragma once

#include "iray/types/Data.h"
#include "iray/types/MDLTypeDouble.h"

#include <string>

namespace Ptv::IRay {

/// A value of the double kind. The type is not checked against the class.
class MDLDouble final : public Data
{
public:
    MDLDouble(Type::SPtr type, const double& value);

    /// The default payload, of the given type.
    static std::shared_ptr<MDLDouble> create(Type::SPtr type);
    static std::shared_ptr<MDLDouble> create(Type::SPtr type, const double& value);
    /// The value with a new type of modifier none.
    static std::shared_ptr<MDLDouble> create(const double& value);
    /// The default payload with a new type of modifier none.
    static std::shared_ptr<MDLDouble> createDefault();

    const double& getValue() const { return m_value; }
    void setValue(const double& value) { m_value = value; }

    void reset() override;
    std::string toString() const override;
    bool fromString(const std::string& text) override;
    SPtr cloneWithModifier(DataFactory factory, Type::Modifier modifier) const override;
    SPtr clone() const override;

private:
    double m_value;
};

} // namespace Ptv::IRay
