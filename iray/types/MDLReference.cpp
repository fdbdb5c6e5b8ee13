/*
 * Keeps a renderer name as plain text beside its type. Both clone methods go through the virtual
 * makeSame, so a derived class that overrides it gets copies of its own class. Parsing takes any
 * text as it stands and cannot refuse it.
 */
#include "iray/types/MDLReference.h"

namespace Ptv::IRay {

MDLReference::MDLReference(Type::SPtr type, std::string text) : Data(std::move(type)), m_text(std::move(text))
{
}

std::shared_ptr<MDLReference> MDLReference::create(Type::SPtr type, const std::string& text)
{
    return std::make_shared<MDLReference>(std::move(type), text);
}

void MDLReference::setValue(const std::string& text)
{
    if (text != m_text)
        m_text = text;
}

void MDLReference::reset()
{
    m_text.clear();
}

std::string MDLReference::toString() const
{
    return m_text;
}

bool MDLReference::fromString(const std::string& text)
{
    m_text = text;
    return true;
}

Data::SPtr MDLReference::cloneWithModifier(DataFactory factory, Type::Modifier modifier) const
{
    return makeSame(getType()->cloneWithModifier(factory, modifier));
}

Data::SPtr MDLReference::clone() const
{
    return makeSame(getType());
}

// A derived class that does not override this is cloned as a plain MDLReference.
std::shared_ptr<MDLReference> MDLReference::makeSame(Type::SPtr type) const
{
    return std::make_shared<MDLReference>(std::move(type), m_text);
}

} // namespace Ptv::IRay
