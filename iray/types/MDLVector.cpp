#include "iray/types/MDLVector.h"

#include "iray/types/MDLBoolean.h"
#include "iray/types/MDLDouble.h"
#include "iray/types/MDLFloat.h"
#include "iray/types/MDLInteger.h"
#include "iray/types/MDLText.h"

namespace Ptv::IRay {

namespace {

/// The zero component of a scalar element type, empty for other types.
Data::SPtr vectorPrototype(const Type::SPtr& elementType)
{
    if (std::dynamic_pointer_cast<MDLTypeBoolean>(elementType))
        return MDLBoolean::create(false);
    if (std::dynamic_pointer_cast<MDLTypeInteger>(elementType))
        return MDLInteger::create(0);
    if (std::dynamic_pointer_cast<MDLTypeFloat>(elementType))
        return MDLFloat::create(0.0f);
    if (std::dynamic_pointer_cast<MDLTypeDouble>(elementType))
        return MDLDouble::create(0.0);
    return nullptr;
}

template<class Value, class T, std::size_t N>
std::shared_ptr<MDLVector> vectorOf(std::shared_ptr<MDLVector> vector, const T (&values)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        vector->setComponent(i, Value::create(values[i]));
    return vector;
}

} // namespace

MDLVector::MDLVector(std::shared_ptr<MDLTypeVector> type) : Data(type), m_vectorType(std::move(type))
{
    if (!m_vectorType || m_vectorType->getSize() == 0)
        return;
    const Data::SPtr prototype = vectorPrototype(m_vectorType->getElementType(0));
    if (!prototype)
        return;
    m_components.reserve(static_cast<std::size_t>(m_vectorType->getSize()));
    for (std::uint64_t i = 0; i < m_vectorType->getSize(); ++i)
        m_components.push_back(prototype->clone());
}

std::shared_ptr<MDLVector> MDLVector::create(const std::shared_ptr<MDLTypeVector>& type)
{
    return type ? std::make_shared<MDLVector>(type) : nullptr;
}

std::shared_ptr<MDLVector> MDLVector::createBoolVector(std::uint64_t count)
{
    return create(MDLTypeVector::createBool(count));
}

std::shared_ptr<MDLVector> MDLVector::createIntVector(std::uint64_t count)
{
    return create(MDLTypeVector::createInteger(count));
}

std::shared_ptr<MDLVector> MDLVector::createFloatVector(std::uint64_t count)
{
    return create(MDLTypeVector::createFloat(count));
}

std::shared_ptr<MDLVector> MDLVector::createDoubleVector(std::uint64_t count)
{
    return create(MDLTypeVector::createDouble(count));
}

std::shared_ptr<MDLVector> MDLVector::create(bool x, bool y)
{
    return vectorOf<MDLBoolean>(createBoolVector(2), {x, y});
}

std::shared_ptr<MDLVector> MDLVector::create(bool x, bool y, bool z)
{
    return vectorOf<MDLBoolean>(createBoolVector(3), {x, y, z});
}

std::shared_ptr<MDLVector> MDLVector::create(bool x, bool y, bool z, bool w)
{
    return vectorOf<MDLBoolean>(createBoolVector(4), {x, y, z, w});
}

std::shared_ptr<MDLVector> MDLVector::create(std::int32_t x, std::int32_t y)
{
    return vectorOf<MDLInteger>(createIntVector(2), {x, y});
}

std::shared_ptr<MDLVector> MDLVector::create(std::int32_t x, std::int32_t y, std::int32_t z)
{
    return vectorOf<MDLInteger>(createIntVector(3), {x, y, z});
}

std::shared_ptr<MDLVector> MDLVector::create(std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t w)
{
    return vectorOf<MDLInteger>(createIntVector(4), {x, y, z, w});
}

std::shared_ptr<MDLVector> MDLVector::create(float x, float y)
{
    return vectorOf<MDLFloat>(createFloatVector(2), {x, y});
}

std::shared_ptr<MDLVector> MDLVector::create(float x, float y, float z)
{
    return vectorOf<MDLFloat>(createFloatVector(3), {x, y, z});
}

std::shared_ptr<MDLVector> MDLVector::create(float x, float y, float z, float w)
{
    return vectorOf<MDLFloat>(createFloatVector(4), {x, y, z, w});
}

std::shared_ptr<MDLVector> MDLVector::create(double x, double y)
{
    return vectorOf<MDLDouble>(createDoubleVector(2), {x, y});
}

std::shared_ptr<MDLVector> MDLVector::create(double x, double y, double z)
{
    return vectorOf<MDLDouble>(createDoubleVector(3), {x, y, z});
}

std::shared_ptr<MDLVector> MDLVector::create(double x, double y, double z, double w)
{
    return vectorOf<MDLDouble>(createDoubleVector(4), {x, y, z, w});
}

bool MDLVector::setComponent(std::size_t position, Data::SPtr value)
{
    if (position >= m_components.size())
        return false;
    m_components[position] = std::move(value);
    return true;
}

void MDLVector::reset()
{
    for (const Data::SPtr& component : m_components) {
        if (component)
            component->reset();
    }
}

std::string MDLVector::toString() const
{
    return joinSeparated(m_components, ';');
}

bool MDLVector::fromString(const std::string& text)
{
    DataList parsed = cloneElements(m_components);
    if (!parseSeparatedElements(parsed, text, ';'))
        return false;
    m_components = std::move(parsed);
    return true;
}

Data::SPtr MDLVector::cloneWithModifier(DataFactory factory, Type::Modifier modifier) const
{
    auto type = std::dynamic_pointer_cast<MDLTypeVector>(m_vectorType->cloneWithModifier(factory, modifier));
    if (!type)
        return nullptr;
    auto copy = std::make_shared<MDLVector>(std::move(type));
    copy->m_components = cloneElements(m_components);
    return copy;
}

Data::SPtr MDLVector::clone() const
{
    auto copy = std::make_shared<MDLVector>(m_vectorType);
    copy->m_components = cloneElements(m_components);
    return copy;
}

} // namespace Ptv::IRay
