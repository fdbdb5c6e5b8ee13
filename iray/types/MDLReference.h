#pragma once

#include "iray/types/Data.h"

#include <string>

namespace Ptv::IRay {

/// A value that names something of the renderer: a resource (its database
/// name) or a distribution function. Base of the texture, light-profile,
/// BSDF-measurement and distribution-function values; any text is its text
/// form.
class MDLReference : public Data
{
public:
    MDLReference(Type::SPtr type, std::string text = std::string());

    static std::shared_ptr<MDLReference> create(Type::SPtr type, const std::string& text);

    const std::string& getValue() const { return m_text; }
    void setValue(const std::string& text);

    void reset() override;
    std::string toString() const override;
    bool fromString(const std::string& text) override;
    /// A value of the receiver's own class with the type's copy and the text.
    SPtr cloneWithModifier(DataFactory factory, Type::Modifier modifier) const override;
    SPtr clone() const override;

protected:
    /// A new value of the receiver's own class of that type, same text.
    virtual std::shared_ptr<MDLReference> makeSame(Type::SPtr type) const;

private:
    std::string m_text;
};

} // namespace Ptv::IRay
