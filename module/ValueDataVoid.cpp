#include "module/ValueDataVoid.h"

namespace Ptv::Module {

Value::DataVoid::DataVoid()
    : Data(Type(Type::KindVoid))
{
}

std::unique_ptr<Value::Data> Value::DataVoid::clone() const
{
    return std::make_unique<DataVoid>();
}

bool Value::DataVoid::equals(const Data& other) const
{
    return other.getKind() == Type::KindVoid;
}

} // namespace Ptv::Module
