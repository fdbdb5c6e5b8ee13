/*
 * Keeps matrix entries as separate Data objects in one flat list. The constructor chooses the
 * entry kind from the type's scalar and fills the list with zeros. Bulk reads and writes share two
 * templates that cast entries to the expected kind, so a float list does not fit a double matrix.
 * Both clone methods build a fresh matrix first and then replace its entries.
 */
#include "iray/types/MDLMatrix.h"

#include "iray/types/MDLDouble.h"
#include "iray/types/MDLFloat.h"
#include "iray/types/MDLText.h"

namespace Ptv::IRay {

namespace {

bool isMatrixDimension(std::uint64_t count)
{
    return count >= 2 && count <= 4;
}

} // namespace

MDLMatrix::MDLMatrix(std::shared_ptr<MDLTypeMatrix> type) : Data(type), m_matrixType(std::move(type))
{
    const Type::SPtr scalar = m_matrixType->getElementType(0);
    Data::SPtr prototype;
    if (std::dynamic_pointer_cast<MDLTypeFloat>(scalar))
        prototype = MDLFloat::create(0.0f);
    else if (std::dynamic_pointer_cast<MDLTypeDouble>(scalar))
        prototype = MDLDouble::create(0.0);
    // Any other scalar leaves the list empty, which readValues and writeValues report as false.
    if (!prototype)
        return;
    // Reads the counts through m_matrixType, because the type parameter has been moved from. Three
    // columns and two rows give 6 entries.
    const std::uint64_t count = getElementCount();
    m_elements.reserve(static_cast<std::size_t>(count));
    // Entries need their own clones: pushing the prototype itself would make a write to one entry
    // change them all.
    for (std::uint64_t i = 0; i < count; ++i)
        m_elements.push_back(prototype->clone());
}

std::shared_ptr<MDLMatrix> MDLMatrix::create(const std::shared_ptr<MDLTypeMatrix>& type)
{
    return type ? std::make_shared<MDLMatrix>(type) : nullptr;
}

std::shared_ptr<MDLMatrix> MDLMatrix::createFloatMatrix(std::uint64_t columns, std::uint64_t rows)
{
    if (!isMatrixDimension(columns) || !isMatrixDimension(rows))
        return nullptr;
    return create(MDLTypeMatrix::create(MDLTypeFloat::create(), columns, rows));
}

std::shared_ptr<MDLMatrix> MDLMatrix::createDoubleMatrix(std::uint64_t columns, std::uint64_t rows)
{
    if (!isMatrixDimension(columns) || !isMatrixDimension(rows))
        return nullptr;
    return create(MDLTypeMatrix::create(MDLTypeDouble::create(), columns, rows));
}

template<class Value, class T>
bool MDLMatrix::readValues(std::vector<T>& values) const
{
    // Returns before the clear, so the caller's list keeps its contents when the matrix has no
    // entries.
    if (m_elements.empty())
        return false;
    values.clear();
    values.reserve(m_elements.size());
    for (const Data::SPtr& element : m_elements) {
        const auto typed = std::dynamic_pointer_cast<Value>(element);
        if (!typed)
            return false;
        values.push_back(typed->getValue());
    }
    return true;
}

template<class Value, class T>
bool MDLMatrix::writeValues(const std::vector<T>& values)
{
    // A shorter list is accepted: 4 values for a 3 by 3 matrix set entries 0 to 3 and leave the
    // other 5.
    if (m_elements.empty() || values.size() > m_elements.size())
        return false;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto typed = std::dynamic_pointer_cast<Value>(m_elements[i]);
        if (!typed)
            return false;
        typed->setValue(values[i]);
    }
    return true;
}

bool MDLMatrix::getValues(std::vector<float>& values) const
{
    return readValues<MDLFloat>(values);
}

bool MDLMatrix::getValues(std::vector<double>& values) const
{
    return readValues<MDLDouble>(values);
}

bool MDLMatrix::setValues(const std::vector<float>& values)
{
    return writeValues<MDLFloat>(values);
}

bool MDLMatrix::setValues(const std::vector<double>& values)
{
    return writeValues<MDLDouble>(values);
}

void MDLMatrix::reset()
{
    // getElements hands out the list for changing, so an entry may be null here.
    for (const Data::SPtr& element : m_elements) {
        if (element)
            element->reset();
    }
}

std::string MDLMatrix::toString() const
{
    return joinSeparated(m_elements, ';');
}

bool MDLMatrix::fromString(const std::string& text)
{
    // Parsing works on copies, which replace the entries only once the whole text has been
    // accepted.
    DataList parsed = cloneElements(m_elements);
    if (!parseSeparatedElements(parsed, text, ';'))
        return false;
    m_elements = std::move(parsed);
    return true;
}

Data::SPtr MDLMatrix::cloneWithModifier(DataFactory factory, Type::Modifier modifier) const
{
    auto type = std::dynamic_pointer_cast<MDLTypeMatrix>(m_matrixType->cloneWithModifier(factory, modifier));
    if (!type)
        return nullptr;
    auto copy = std::make_shared<MDLMatrix>(std::move(type));
    copy->m_elements = cloneElements(m_elements);
    return copy;
}

Data::SPtr MDLMatrix::clone() const
{
    auto copy = std::make_shared<MDLMatrix>(m_matrixType);
    copy->m_elements = cloneElements(m_elements);
    return copy;
}

} // namespace Ptv::IRay
