#include "module/ValueData.h"

namespace Ptv::Module {

Value::Data::~Data() = default;

const void* Value::Data::getRawData() const
{
    return nullptr;
}

bool Value::Data::equalsType(const Data& other) const
{
    if (getKind() != other.getKind() || getModifier() != other.getModifier())
        return false;
    if (!getMeta())
        return !other.getMeta();
    return other.getMeta() && getMeta()->equals(*other.getMeta());
}

} // namespace Ptv::Module
