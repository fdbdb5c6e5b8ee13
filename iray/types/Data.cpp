/*
 * Takes over the type handle at construction and holds it until destruction.
 */
#include "iray/types/Data.h"

namespace Ptv::IRay {

Data::Data(Type::SPtr type) : m_type(std::move(type))
{
}

Data::~Data() = default;

} // namespace Ptv::IRay
