/*
 * Implements the value handle around one owned record, where a null record means empty. Copies
 * clone the record, moves transfer it, and queries and edits test for null or a matching payload
 * before they touch it. Package parameters, plug-ins and enums enter through factories that pair a
 * payload with its type, while text goes through the parser and writer or, for custom types,
 * through the type's own conversion.
 */
#include "module/Value.h"

#include <boost/any.hpp>

#include "data/Vec.h"
#include "module/Plugin.h"
#include "module/ValueDataT.h"
#include "module/ValueParser.h"
#include "module/ValueWriter.h"

namespace Ptv::Module {

namespace {

template <typename T, int N>
Value valueFromVec(const Ptv::Data::Vec<T, N>& vec)
{
    // A one-component vector becomes a bare scalar record, so Vec<float, 1> gives a float and not
    // an array of one.
    if constexpr (N == 1) {
        return Value::DataT<T>::create(vec[0]);
    } else {
        std::array<T, N> components;
        for (int i = 0; i < N; ++i)
            components[i] = vec[i];
        return Value::DataT<std::array<T, N>>::create(components);
    }
}

template <typename T, int N>
bool valueTryVec(const boost::any& any, Value& result)
{
    // The pointer form of any_cast returns null on a type mismatch instead of throwing, and result
    // then stays untouched.
    if (const auto* vec = boost::any_cast<Ptv::Data::Vec<T, N>>(&any)) {
        result = valueFromVec(*vec);
        return true;
    }
    return false;
}

} // namespace

Value::Value() = default;

Value::Value(std::unique_ptr<Data> data)
    : m_data(std::move(data))
{
}

Value::Value(const Type& type)
    : m_data(makeDefaultData(type))
{
}

Value::Value(const Value& other)
    : m_data(other.m_data ? other.m_data->clone() : nullptr)
{
}

Value::Value(Value&& other) noexcept = default;

Value& Value::operator=(const Value& other)
{
    // The clone is made before the old record is dropped, so self-assignment works and a throwing
    // clone leaves this value unchanged.
    std::unique_ptr<Data> copy = other.m_data ? other.m_data->clone() : nullptr;
    m_data = std::move(copy);
    return *this;
}

Value& Value::operator=(Value&& other) noexcept = default;

Value::~Value() = default;

std::unique_ptr<Value::Data> Value::release()
{
    // Moving from a unique_ptr leaves it null, which is what makes this value empty afterwards.
    return std::move(m_data);
}

Type Value::getType() const
{
    return m_data ? m_data->getType() : Type();
}

int Value::getKind() const
{
    return m_data ? m_data->getKind() : int(Type::KindEmpty);
}

bool operator==(const Value& a, const Value& b)
{
    if (!a.m_data || !b.m_data)
        return !a.m_data && !b.m_data;
    return a.m_data->equals(*b.m_data);
}

Value Value::fromAny(const boost::any& any)
{
    if (const bool* flag = boost::any_cast<bool>(&any))
        return DataT<bool>::create(*flag);
    Value result;
    // any_cast matches exact types without numeric conversion, so each vector size needs its own
    // attempt and the chain stops at the first match.
    if (valueTryVec<float, 1>(any, result) || valueTryVec<float, 2>(any, result) ||
        valueTryVec<float, 3>(any, result) || valueTryVec<float, 4>(any, result))
        return result;
    // Values above the int range wrap: 4294967295 becomes -1.
    if (const unsigned int* number = boost::any_cast<unsigned int>(&any))
        return DataT<int>::create(static_cast<int>(*number));
    if (valueTryVec<int, 1>(any, result) || valueTryVec<int, 2>(any, result) || valueTryVec<int, 3>(any, result) ||
        valueTryVec<int, 4>(any, result))
        return result;
    if (const std::string* text = boost::any_cast<std::string>(&any))
        return DataT<std::string>::create(*text);
    return Value();
}

Value Value::makePluginValue(std::shared_ptr<Plugin> plugin)
{
    // The type is built first because the next statement moves the plug-in pointer away.
    Type type = plugin ? Type::makePlugin(plugin->getPluginDesc()) : Type();
    return Value(std::make_unique<DataT<std::shared_ptr<Plugin>>>(std::move(type), std::move(plugin)));
}

Value Value::fromEnum(Enum value)
{
    // The description is read here, before the enum is moved into the record.
    Type type = Type::makeEnum(value.getDesc());
    return Value(std::make_unique<DataT<Enum>>(std::move(type), std::move(value)));
}

bool Value::setStructMember(const std::string& path, const Value& value)
{
    // The payload is edited in place, and get returns null for any other record, which ends in
    // false.
    Struct* payload = get<Struct>();
    return payload && payload->setMember(path, value);
}

bool Value::setEnumValue(int value)
{
    Enum* payload = get<Enum>();
    return payload && payload->setValue(value);
}

std::string Value::toTypedString(bool* ok, bool quoteStrings) const
{
    return valueToTypedString(*this, ok, quoteStrings);
}

Value Value::fromString(const std::string& text, const Type& type, bool* ok)
{
    return parseValue(text, type, ok);
}

Value Value::fromCustomText(const Type& type, const std::string& text)
{
    Value value = createDefault(type);
    // A type without a default record leaves value empty, so the read returns false and the result
    // is empty too.
    return value.readDataFromText(text) ? std::move(value) : Value();
}

bool Value::readDataFromText(const std::string& text)
{
    void* payload = m_data ? m_data->getRawData() : nullptr;
    return payload && m_data->getType().valueFromString(payload, text);
}

std::string Value::customToString() const
{
    // The unique_ptr does not pass on the constness of this method, so as_const is what selects
    // the const access to the payload.
    const void* payload = m_data ? std::as_const(*m_data).getRawData() : nullptr;
    return payload ? m_data->getType().valueToString(payload) : std::string();
}

} // namespace Ptv::Module
