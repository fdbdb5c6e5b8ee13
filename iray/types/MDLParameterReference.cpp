/*
 * Stores a parameter's position and, optionally, the type of that parameter, which is separate
 * from the reference's own type. The text form carries the index alone, so reading text leaves the
 * referenced type as it was.
 */
#include "iray/types/MDLParameterReference.h"

#include "iray/types/MDLText.h"
#include "iray/types/MDLTypeParameterReference.h"

namespace Ptv::IRay {

MDLParameterReference::MDLParameterReference(Type::SPtr type, std::uint64_t index, Type::SPtr referencedType)
    : Data(std::move(type)), m_index(index), m_referencedType(std::move(referencedType))
{
}

std::shared_ptr<MDLParameterReference> MDLParameterReference::create(Type::SPtr type)
{
    return create(std::move(type), 0);
}

std::shared_ptr<MDLParameterReference> MDLParameterReference::create(Type::SPtr type, std::uint64_t index)
{
    return std::make_shared<MDLParameterReference>(std::move(type), index, nullptr);
}

std::shared_ptr<MDLParameterReference> MDLParameterReference::createReferencing(Type::SPtr referencedType,
                                                                                std::uint64_t index)
{
    return std::make_shared<MDLParameterReference>(MDLTypeParameterReference::create(), index,
                                                   std::move(referencedType));
}

void MDLParameterReference::reset()
{
    m_index = 0;
}

std::string MDLParameterReference::toString() const
{
    return std::to_string(m_index);
}

bool MDLParameterReference::fromString(const std::string& text)
{
    // Parsed into a local so that bad text keeps the old index.
    std::uint64_t parsed = 0;
    if (!parseUInt64(text, parsed))
        return false;
    m_index = parsed;
    return true;
}

Data::SPtr MDLParameterReference::cloneWithModifier(DataFactory factory, Type::Modifier modifier) const
{
    // Needs a non-null own type. Going through create drops the referenced type, so a caller that
    // wants it must set it again on the copy.
    return create(getType()->cloneWithModifier(factory, modifier), m_index);
}

Data::SPtr MDLParameterReference::clone() const
{
    // Passes on its own type without cloning it.
    return create(getType(), m_index);
}

} // namespace Ptv::IRay
