#include "platform/rsdk/src/Values.h"

#include "platform/rsdk/src/Library.h"
#include "platform/rsdk/src/TypeViews.h"

#include <string>
#include <vector>

namespace rsdk::impl {

namespace {

template<class T>
int order(const T& lhs, const T& rhs)
{
    return lhs < rhs ? -1 : (rhs < lhs ? 1 : 0);
}

template<class I, IValue::Kind K>
class ValueView : public Object<I>, public ValueHolder
{
public:
    explicit ValueView(TypeRef type) : ValueHolder(std::move(type)) {}
    IValue::Kind get_kind() const override { return K; }
    const IType* get_type() const override { return makeTypeView(typeDesc()); }
};

template<class I, IValue::Kind K, class T>
class ScalarValue final : public ValueView<I, K>
{
public:
    ScalarValue(TypeRef type, T value) : ValueView<I, K>(std::move(type)), m_value(value) {}
    T get_value() const override { return m_value; }
    void set_value(T value) override { m_value = value; }
    IValue* cloneValue() const override { return new ScalarValue(this->typeDesc(), m_value); }
    int compareValue(const ValueHolder& other) const override
    {
        return order(m_value, static_cast<const ScalarValue&>(other).m_value);
    }

private:
    T m_value;
};

using BoolValue = ScalarValue<IValue_bool, IValue::VK_BOOL, bool>;
using IntValue = ScalarValue<IValue_int, IValue::VK_INT, std::int32_t>;
using FloatValue = ScalarValue<IValue_float, IValue::VK_FLOAT, float>;
using DoubleValue = ScalarValue<IValue_double, IValue::VK_DOUBLE, double>;

class StringValue final : public ValueView<IValue_string, IValue::VK_STRING>
{
public:
    StringValue(TypeRef type, std::string value) : ValueView(std::move(type)), m_value(std::move(value)) {}
    const char* get_value() const override { return m_value.c_str(); }
    void set_value(const char* value) override { m_value = value ? value : ""; }
    IValue* cloneValue() const override { return new StringValue(typeDesc(), m_value); }
    int compareValue(const ValueHolder& other) const override
    {
        return order(m_value, static_cast<const StringValue&>(other).m_value);
    }

private:
    std::string m_value;
};

class EnumValue final : public ValueView<IValue_enum, IValue::VK_ENUM>
{
public:
    EnumValue(TypeRef type, std::size_t index) : ValueView(std::move(type)), m_index(index) {}
    std::int32_t get_value() const override
    {
        return m_index < typeDesc()->values.size() ? typeDesc()->values[m_index].code : 0;
    }
    std::size_t get_index() const override { return m_index; }
    std::int32_t set_value(std::int32_t code) override
    {
        const auto& values = typeDesc()->values;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (values[i].code == code) {
                m_index = i;
                return 0;
            }
        }
        return -1;
    }
    std::int32_t set_index(std::size_t index) override
    {
        if (index >= typeDesc()->values.size())
            return -1;
        m_index = index;
        return 0;
    }
    const char* get_name() const override
    {
        return m_index < typeDesc()->values.size() ? typeDesc()->values[m_index].name.c_str() : "";
    }
    IValue* cloneValue() const override { return new EnumValue(typeDesc(), m_index); }
    int compareValue(const ValueHolder& other) const override
    {
        return order(get_value(), static_cast<const EnumValue&>(other).get_value());
    }

private:
    std::size_t m_index;
};

template<class I, IValue::Kind K>
class CompoundValue : public ValueView<I, K>
{
public:
    CompoundValue(TypeRef type, std::vector<Handle<IValue>> items)
        : ValueView<I, K>(std::move(type)), m_items(std::move(items))
    {
    }
    std::size_t get_size() const override { return m_items.size(); }
    const IValue* get_value(std::size_t index) const override
    {
        return index < m_items.size() ? retained(m_items[index].get()) : nullptr;
    }
    IValue* get_value(std::size_t index) override
    {
        return index < m_items.size() ? retained(m_items[index].get()) : nullptr;
    }
    std::int32_t set_value(std::size_t index, IValue* value) override
    {
        if (!value)
            return -1;
        if (index >= m_items.size())
            return -2;
        const ValueHolder* holder = valueOf(value);
        if (!holder || compareTypes(holder->typeDesc(), stripAliases(componentType(this->typeDesc(), index))) != 0)
            return -3;
        m_items[index] = Handle<IValue>::retained(value);
        return 0;
    }
    int compareValue(const ValueHolder& other) const override
    {
        const auto& items = static_cast<const CompoundValue&>(other).m_items;
        if (const int sizes = order(m_items.size(), items.size()))
            return sizes;
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            if (const int each = compareValues(m_items[i].get(), items[i].get()))
                return each;
        }
        return 0;
    }

protected:
    std::vector<Handle<IValue>> clonedItems() const
    {
        std::vector<Handle<IValue>> copies;
        copies.reserve(m_items.size());
        for (const auto& item : m_items)
            copies.emplace_back(valueOf(item.get())->cloneValue());
        return copies;
    }
    std::vector<Handle<IValue>> m_items;
};

/// Vectors, matrices and colours: components only.
template<class I, IValue::Kind K>
class PlainCompoundValue final : public CompoundValue<I, K>
{
public:
    using CompoundValue<I, K>::CompoundValue;
    IValue* cloneValue() const override { return new PlainCompoundValue(this->typeDesc(), this->clonedItems()); }
};

class ArrayValue final : public CompoundValue<IValue_array, IValue::VK_ARRAY>
{
public:
    using CompoundValue::CompoundValue;
    std::int32_t set_size(std::size_t size) override
    {
        int scripted = 0;
        if (Library::get().takeScript("IValue_array::set_size", scripted) && scripted != 0)
            return scripted;
        if (typeDesc()->immediate)
            return -1;
        // The elements are bounded as those of an array type of that size.
        if (!typeBoundsError(arrayType(typeDesc()->element, size)).empty())
            return -2;
        if (size < m_items.size())
            m_items.resize(size);
        while (m_items.size() < size)
            m_items.emplace_back(createDefaultValue(typeDesc()->element));
        return 0;
    }
    IValue* cloneValue() const override { return new ArrayValue(typeDesc(), clonedItems()); }
};

class StructValue final : public CompoundValue<IValue_struct, IValue::VK_STRUCT>
{
public:
    using CompoundValue::CompoundValue;
    const IValue* get_field(const char* name) const override
    {
        const std::int64_t index = fieldIndex(name);
        return index < 0 ? nullptr : CompoundValue::get_value(static_cast<std::size_t>(index));
    }
    std::int32_t set_field(const char* name, IValue* value) override
    {
        const std::int64_t index = fieldIndex(name);
        return index < 0 ? -2 : set_value(static_cast<std::size_t>(index), value);
    }
    IValue* cloneValue() const override { return new StructValue(typeDesc(), clonedItems()); }

private:
    std::int64_t fieldIndex(const char* name) const
    {
        if (!name)
            return -1;
        const auto found = typeDesc()->fieldsByName.find(name);
        return found == typeDesc()->fieldsByName.end() ? -1 : static_cast<std::int64_t>(found->second);
    }
};

class InvalidDfValue final : public ValueView<IValue_invalid_df, IValue::VK_INVALID_DF>
{
public:
    using ValueView::ValueView;
    IValue* cloneValue() const override { return new InvalidDfValue(typeDesc()); }
    int compareValue(const ValueHolder&) const override { return 0; }
};

template<class I, IValue::Kind K>
class ResourceValue final : public ValueView<I, K>
{
public:
    ResourceValue(TypeRef type, const char* value)
        : ValueView<I, K>(std::move(type)), m_set(value != nullptr), m_value(value ? value : "")
    {
    }
    const char* get_value() const override { return m_set ? m_value.c_str() : nullptr; }
    std::int32_t set_value(const char* value) override
    {
        m_set = value != nullptr;
        m_value = value ? value : "";
        return 0;
    }
    IValue* cloneValue() const override { return new ResourceValue(this->typeDesc(), get_value()); }
    int compareValue(const ValueHolder& other) const override
    {
        const auto& that = static_cast<const ResourceValue&>(other);
        if (const int set = order(m_set, that.m_set))
            return set;
        return order(m_value, that.m_value);
    }

private:
    bool m_set;
    std::string m_value;
};

const TypeRef& floatDesc()
{
    static const TypeRef type = simpleType(IType::TK_FLOAT);
    return type;
}

std::vector<Handle<IValue>> defaults(const TypeRef& element, std::size_t count)
{
    std::vector<Handle<IValue>> items;
    items.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        items.emplace_back(createDefaultValue(element));
    return items;
}

} // namespace

IValue* makeBool(bool value)
{
    return new BoolValue(simpleType(IType::TK_BOOL), value);
}

IValue* makeInt(std::int32_t value)
{
    return new IntValue(simpleType(IType::TK_INT), value);
}

IValue* makeFloat(float value)
{
    return new FloatValue(floatDesc(), value);
}

IValue* makeDouble(double value)
{
    return new DoubleValue(simpleType(IType::TK_DOUBLE), value);
}

IValue* makeString(const char* value)
{
    return new StringValue(simpleType(IType::TK_STRING), value ? value : "");
}

IValue* makeEnum(const TypeRef& type, std::size_t index)
{
    const TypeRef stripped = stripAliases(type);
    if (!stripped || stripped->kind != IType::TK_ENUM || (index >= stripped->values.size() && index != 0))
        return nullptr;
    return new EnumValue(stripped, index);
}

IValue* makeColor(float red, float green, float blue)
{
    std::vector<Handle<IValue>> items;
    items.emplace_back(makeFloat(red));
    items.emplace_back(makeFloat(green));
    items.emplace_back(makeFloat(blue));
    return new PlainCompoundValue<IValue_color, IValue::VK_COLOR>(simpleType(IType::TK_COLOR), std::move(items));
}

IValue* makeResource(const TypeRef& typeIn, const char* value)
{
    const TypeRef type = stripAliases(typeIn);
    if (!type)
        return nullptr;
    switch (type->kind) {
    case IType::TK_TEXTURE:
        return new ResourceValue<IValue_texture, IValue::VK_TEXTURE>(type, value);
    case IType::TK_LIGHT_PROFILE:
        return new ResourceValue<IValue_light_profile, IValue::VK_LIGHT_PROFILE>(type, value);
    case IType::TK_BSDF_MEASUREMENT:
        return new ResourceValue<IValue_bsdf_measurement, IValue::VK_BSDF_MEASUREMENT>(type, value);
    default:
        return nullptr;
    }
}

IValue* createDefaultValue(const TypeRef& typeIn)
{
    const TypeRef type = stripAliases(typeIn);
    if (!type)
        return nullptr;
    switch (type->kind) {
    case IType::TK_ALIAS:
        return nullptr;
    case IType::TK_BOOL:
        return new BoolValue(type, false);
    case IType::TK_INT:
        return new IntValue(type, 0);
    case IType::TK_ENUM:
        return new EnumValue(type, 0);
    case IType::TK_FLOAT:
        return new FloatValue(type, 0.0f);
    case IType::TK_DOUBLE:
        return new DoubleValue(type, 0.0);
    case IType::TK_STRING:
        return new StringValue(type, std::string());
    case IType::TK_VECTOR:
        return new PlainCompoundValue<IValue_vector, IValue::VK_VECTOR>(type, defaults(type->element, type->size));
    case IType::TK_MATRIX:
        return new PlainCompoundValue<IValue_matrix, IValue::VK_MATRIX>(type, defaults(type->element, type->size));
    case IType::TK_COLOR:
        return new PlainCompoundValue<IValue_color, IValue::VK_COLOR>(type, defaults(floatDesc(), 3));
    case IType::TK_ARRAY:
        return new ArrayValue(type, type->immediate ? defaults(type->element, type->size)
                                                    : std::vector<Handle<IValue>>());
    case IType::TK_STRUCT: {
        std::vector<Handle<IValue>> fields;
        for (const auto& field : type->fields)
            fields.emplace_back(createDefaultValue(field.type));
        return new StructValue(type, std::move(fields));
    }
    case IType::TK_TEXTURE:
    case IType::TK_LIGHT_PROFILE:
    case IType::TK_BSDF_MEASUREMENT:
        return makeResource(type, nullptr);
    case IType::TK_BSDF:
    case IType::TK_HAIR_BSDF:
    case IType::TK_EDF:
    case IType::TK_VDF:
        return new InvalidDfValue(type);
    }
    return nullptr;
}

const ValueHolder* valueOf(const IInterface* value)
{
    return dynamic_cast<const ValueHolder*>(value);
}

int compareValues(const IValue* lhs, const IValue* rhs)
{
    const ValueHolder* left = valueOf(lhs);
    const ValueHolder* right = valueOf(rhs);
    if (!left || !right)
        return left ? 1 : (right ? -1 : 0);
    if (const int kinds = order(lhs->get_kind(), rhs->get_kind()))
        return kinds;
    if (const int types = compareTypes(left->typeDesc(), right->typeDesc()))
        return types;
    return left->compareValue(*right);
}

} // namespace rsdk::impl
