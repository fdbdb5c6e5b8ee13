/*
 * Describes array types of fixed or deferred size, told apart by the sign of m_size. The
 * constructors build the name from the element type's name and the size text, then pass the
 * element type and its repeat count to measureRepeated. Default values are made only after a
 * bounds check on the type.
 */
#include "iray/types/MDLTypeArray.h"

#include "iray/types/MDLArray.h"

namespace Ptv::IRay {

namespace {

// Without an element type only the brackets remain, such as "[4]".
MDLPath arrayName(const Type::SPtr& elementType, const std::string& size)
{
    return MDLPath((elementType ? elementType->getName().str() : std::string()) + "[" + size + "]");
}

} // namespace

MDLTypeArray::MDLTypeArray(SPtr elementType, const std::string& sizeSymbol, Modifier modifier)
    : MDLTypeCompound(arrayName(elementType, sizeSymbol), modifier), m_elementType(std::move(elementType)),
      m_size(-1), m_sizeSymbol(sizeSymbol)
{
    measureRepeated(m_elementType, 1);
}

MDLTypeArray::MDLTypeArray(SPtr elementType, std::int32_t size, Modifier modifier)
    : MDLTypeCompound(arrayName(elementType, std::to_string(size)), modifier),
      m_elementType(std::move(elementType)), m_size(size)
{
    // A negative size counts as one repetition, as for a deferred array; the cast alone would turn
    // -1 into a huge unsigned count.
    measureRepeated(m_elementType, size < 0 ? 1 : static_cast<std::uint64_t>(size));
}

std::shared_ptr<MDLTypeArray> MDLTypeArray::create(SPtr elementType, std::int32_t size, Modifier modifier)
{
    return std::make_shared<MDLTypeArray>(std::move(elementType), size, modifier);
}

std::shared_ptr<MDLTypeArray> MDLTypeArray::create(SPtr elementType, Modifier modifier)
{
    return std::make_shared<MDLTypeArray>(std::move(elementType), std::string(), modifier);
}

Type::SPtr MDLTypeArray::cloneWithModifier(const DataFactory&, Modifier modifier) const
{
    // The size constructor would name a deferred array "[-1]" after its element and lose the
    // symbol.
    if (m_size < 0)
        return std::make_shared<MDLTypeArray>(m_elementType, m_sizeSymbol, modifier);
    return std::make_shared<MDLTypeArray>(m_elementType, m_size, modifier);
}

std::shared_ptr<Data> MDLTypeArray::createDefaultData(const DataFactory& factory, const SPtr& self) const
{
    // Values are walked a level per element: none is made of a type that
    // holds more or nests deeper than a type may.
    if (!isWithinTypeBounds(self))
        return nullptr;
    return MDLArray::create(factory, self);
}

std::uint64_t MDLTypeArray::getSize() const
{
    return m_size < 0 ? 0 : static_cast<std::uint64_t>(m_size);
}

} // namespace Ptv::IRay
