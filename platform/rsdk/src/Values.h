#pragma once

// Value objects of every kind, made by the value factory.

#include "platform/rsdk/Values.h"
#include "platform/rsdk/src/Object.h"
#include "platform/rsdk/src/TypeDesc.h"

namespace rsdk::impl {

/// What every value object of the library holds: its type (aliases
/// stripped).
class ValueHolder
{
public:
    explicit ValueHolder(TypeRef type) : m_type(std::move(type)) {}
    virtual ~ValueHolder() = default;
    const TypeRef& typeDesc() const { return m_type; }
    /// A deep copy.
    virtual IValue* cloneValue() const = 0;
    /// Order of two values of the same kind.
    virtual int compareValue(const ValueHolder& other) const = 0;

private:
    TypeRef m_type;
};

/// The default value of a type (aliases stripped), null for null.
IValue* createDefaultValue(const TypeRef& type);
IValue* makeBool(bool value);
IValue* makeInt(std::int32_t value);
IValue* makeFloat(float value);
IValue* makeDouble(double value);
IValue* makeString(const char* value);
/// Null for an index past the end.
IValue* makeEnum(const TypeRef& type, std::size_t index);
IValue* makeColor(float red, float green, float blue);
IValue* makeResource(const TypeRef& type, const char* value);

/// `IValue_array::set_value`, except that an array keeping its elements
/// packed takes the value's contents and keeps no reference on it: for
/// the stand-in's own fills, which drop the value next.
std::int32_t setElementCopy(IValue_array& array, std::size_t index, IValue* value);

/// The holder behind a value of the library, null for anything else.
const ValueHolder* valueOf(const IInterface* value);
/// 0 for equal values of the same type.
int compareValues(const IValue* lhs, const IValue* rhs);

} // namespace rsdk::impl
