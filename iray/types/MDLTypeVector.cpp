#include "iray/types/MDLTypeVector.h"

#include "iray/types/MDLTypeBoolean.h"
#include "iray/types/MDLTypeDouble.h"
#include "iray/types/MDLTypeFloat.h"
#include "iray/types/MDLTypeInteger.h"
#include "iray/types/MDLVector.h"

namespace Ptv::IRay {

namespace {

MDLPath vectorName(const Type::SPtr& elementType, std::uint64_t size)
{
    return MDLPath((elementType ? elementType->getName().str() : std::string()) + std::to_string(size));
}

} // namespace

MDLTypeVector::MDLTypeVector(SPtr elementType, std::uint64_t size, Modifier modifier)
    : MDLTypeCompound(vectorName(elementType, size), modifier), m_elementType(std::move(elementType)), m_size(size)
{
    measureRepeated(m_elementType, size);
}

std::shared_ptr<MDLTypeVector> MDLTypeVector::create(SPtr elementType, std::uint64_t size, Modifier modifier)
{
    return std::make_shared<MDLTypeVector>(std::move(elementType), size, modifier);
}

std::shared_ptr<MDLTypeVector> MDLTypeVector::createBool(std::uint64_t size, Modifier modifier)
{
    return create(MDLTypeBoolean::create(), size, modifier);
}

std::shared_ptr<MDLTypeVector> MDLTypeVector::createInteger(std::uint64_t size, Modifier modifier)
{
    return create(MDLTypeInteger::create(), size, modifier);
}

std::shared_ptr<MDLTypeVector> MDLTypeVector::createFloat(std::uint64_t size, Modifier modifier)
{
    return create(MDLTypeFloat::create(), size, modifier);
}

std::shared_ptr<MDLTypeVector> MDLTypeVector::createDouble(std::uint64_t size, Modifier modifier)
{
    return create(MDLTypeDouble::create(), size, modifier);
}

Type::SPtr MDLTypeVector::cloneWithModifier(const DataFactory&, Modifier modifier) const
{
    return create(m_elementType, m_size, modifier);
}

std::shared_ptr<Data> MDLTypeVector::createDefaultData(const DataFactory&, const SPtr& self) const
{
    return MDLVector::create(std::static_pointer_cast<MDLTypeVector>(self));
}

} // namespace Ptv::IRay
