#pragma once

#include "iray/types/Data.h"

#include <memory>
#include <utility>

namespace Ptv::IRay {

/// What the values of the atomic kinds (bool, int, float, double, string)
/// share: a payload of type `V`, `V()` by default, made and copied the same
/// way; `Self` is the value class, `TypeClass` the class of its new types.
/// The type is not checked against the class. Each kind adds its text form.
template<class Self, class V, class TypeClass>
class MDLAtomicValue : public Data
{
public:
    MDLAtomicValue(Type::SPtr type, const V& value) : Data(std::move(type)), m_value(value) {}

    /// The default payload, of the given type.
    static std::shared_ptr<Self> create(Type::SPtr type) { return std::make_shared<Self>(std::move(type), V()); }
    static std::shared_ptr<Self> create(Type::SPtr type, const V& value)
    {
        return std::make_shared<Self>(std::move(type), value);
    }
    /// The value with a new type of modifier none.
    static std::shared_ptr<Self> create(const V& value)
    {
        return std::make_shared<Self>(TypeClass::create(Type::None), value);
    }
    /// The default payload with a new type of modifier none.
    static std::shared_ptr<Self> createDefault() { return create(V()); }

    const V& getValue() const { return m_value; }
    void setValue(const V& value) { m_value = value; }

    void reset() override { m_value = V(); }
    SPtr cloneWithModifier(DataFactory factory, Type::Modifier modifier) const override
    {
        return std::make_shared<Self>(getType()->cloneWithModifier(factory, modifier), m_value);
    }
    SPtr clone() const override { return std::make_shared<Self>(getType(), m_value); }

protected:
    V m_value;
};

} // namespace Ptv::IRay
