/*
 * Keeps an array's elements in step with its array type, creating new ones through the data
 * factory. Resizing and parsing both check the bounds before they allocate, then let resizeList
 * trim or fill the list. Parsing works on cloned elements and swaps them in at the end, while
 * resizing changes the live list and rolls back when memory runs out.
 */
#include "iray/types/MDLArray.h"

#include "iray/types/MDLText.h"

#include <algorithm>
#include <new>

namespace Ptv::IRay {

// The type is copied into the base and only then moved into the member, so both handles share one
// type object.
MDLArray::MDLArray(DataFactory factory, std::shared_ptr<MDLTypeArray> type)
    : Data(type), m_factory(factory), m_arrayType(std::move(type))
{
    // A size of zero or below creates no elements.
    if (m_arrayType->getArraySize() > 0)
        resizeList(m_elements, static_cast<std::uint64_t>(m_arrayType->getArraySize()));
}

MDLArray::MDLArray(DataFactory factory, std::shared_ptr<MDLTypeArray> type, DataList elements)
    : Data(type), m_factory(factory), m_arrayType(std::move(type)), m_elements(std::move(elements))
{
}

std::shared_ptr<MDLArray> MDLArray::create(DataFactory factory, const Type::SPtr& type)
{
    auto arrayType = std::dynamic_pointer_cast<MDLTypeArray>(type);
    if (!arrayType)
        return nullptr;
    return std::make_shared<MDLArray>(factory, std::move(arrayType));
}

void MDLArray::resizeList(DataList& elements, std::uint64_t count) const
{
    if (elements.size() > count)
        elements.resize(static_cast<std::size_t>(count));
    elements.reserve(static_cast<std::size_t>(count));
    // Position 0 supplies the type of every new element.
    const Type::SPtr elementType = m_arrayType->getElementType(0);
    while (elements.size() < count)
        elements.push_back(m_factory.createData(elementType));
}

bool MDLArray::resize(std::uint64_t count)
{
    // An unchanged count succeeds even for a fixed-size array, so this test comes before the
    // deferred-size one.
    if (count == m_elements.size())
        return true;
    if (!m_arrayType->isDeferredSize())
        return false;
    // A count past what a type may hold, or beyond what memory can hold, is
    // refused, the elements as they were.
    if (!holdsWithinBounds(count) || count > m_elements.max_size())
        return false;
    const std::size_t before = m_elements.size();
    try {
        resizeList(m_elements, count);
    } catch (const std::bad_alloc&) {
        // Only growth can leave extra elements here; cutting back to the old count drops the new
        // ones and keeps the originals.
        if (m_elements.size() > before)
            m_elements.resize(before);
        return false;
    }
    return true;
}

bool MDLArray::holdsWithinBounds(std::uint64_t count) const
{
    const Type::SPtr elementType = m_arrayType->getElementType(0);
    // At least 1 is used, which avoids a division by zero. Dividing the limit instead of
    // multiplying the count avoids overflow: with 3 values per element, up to MaxTypeValues / 3
    // elements fit.
    const std::uint64_t each = std::max<std::uint64_t>(elementType ? elementType->getValueCount() : 1, 1);
    return count <= MaxTypeValues / each;
}

void MDLArray::reset()
{
    for (const Data::SPtr& element : m_elements) {
        // An element may be empty where the factory could make none.
        if (element)
            element->reset();
    }
}

std::string MDLArray::toString() const
{
    return joinBracketed(m_elements, '[', ']');
}

bool MDLArray::fromString(const std::string& text)
{
    bool wellFormed = true;
    const std::vector<std::string> groups = splitBracketGroups(text, '[', ']', &wellFormed);
    if (!wellFormed)
        return false;
    // For example, two groups are refused by a fixed-size array of three.
    if (groups.size() != m_elements.size() && !m_arrayType->isDeferredSize())
        return false;
    if (!holdsWithinBounds(groups.size()))
        return false;
    DataList parsed = cloneElements(m_elements);
    resizeList(parsed, groups.size());
    if (!parseElements(parsed, groups))
        return false;
    m_elements = std::move(parsed);
    return true;
}

std::shared_ptr<MDLArray> MDLArray::copyWithType(std::shared_ptr<MDLTypeArray> type) const
{
    // The copy holds copies of the elements, whatever their count.
    return std::shared_ptr<MDLArray>(new MDLArray(m_factory, std::move(type), cloneElements(m_elements)));
}

Data::SPtr MDLArray::cloneWithModifier(DataFactory factory, Type::Modifier modifier) const
{
    auto type = std::dynamic_pointer_cast<MDLTypeArray>(m_arrayType->cloneWithModifier(factory, modifier));
    // Null when the cloned type is not an array type.
    return type ? copyWithType(std::move(type)) : nullptr;
}

Data::SPtr MDLArray::clone() const
{
    return copyWithType(m_arrayType);
}

} // namespace Ptv::IRay
