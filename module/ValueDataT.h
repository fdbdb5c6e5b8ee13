#pragma once

#include <cassert>
#include <memory>
#include <type_traits>
#include <utility>

#include "module/ValueData.h"

namespace Ptv::Module {

/// The record of a payload of type T stored inline after the Type.
template <typename T>
class Value::DataT final : public Value::Data
{
public:
    using Payload = typename ValuePayloadStorage<T>::type;

    DataT(Type type, Payload value)
        : Data(std::move(type))
        , value(std::move(value))
    {
        assert(valueKindFits<T>(getKind()));
    }
    /// A record of the payload's fixed kind, modifier 0, no metadata.
    explicit DataT(Payload value)
        requires(payloadKind<T> != 0)
        : DataT(Type(payloadKind<T>), std::move(value))
    {
    }

    /// A value holding a new record of the payload's fixed kind (modifier 0,
    /// no metadata); for a matrix or struct payload, of `Type::makeMatrix`
    /// or `Type::makeStruct` of its description.
    static Value create(Payload value)
        requires(payloadKind<T> != 0 || std::is_same_v<T, Matrix> || std::is_same_v<T, Struct>)
    {
        if constexpr (std::is_same_v<T, Matrix>) {
            Type type = Type::makeMatrix(value.getDesc());
            return Value(std::make_unique<DataT>(std::move(type), std::move(value)));
        } else if constexpr (std::is_same_v<T, Struct>) {
            Type type = Type::makeStruct(value.getDesc());
            return Value(std::make_unique<DataT>(std::move(type), std::move(value)));
        } else {
            return Value(std::make_unique<DataT>(std::move(value)));
        }
    }
    /// A value holding a new list record of the type with the elements.
    static Value create(Payload elements, const Type& listType)
        requires(ValueIsList<T>::value)
    {
        return Value(std::make_unique<DataT>(listType, std::move(elements)));
    }

    std::unique_ptr<Data> clone() const override { return std::unique_ptr<Data>(new DataT(*this)); }
    bool equals(const Data& other) const override
    {
        if (!equalsType(other))
            return false;
        const auto* same = dynamic_cast<const DataT*>(&other);
        return same && value == same->value;
    }
    const void* getRawData() const override { return &value; }

    Payload value;

private:
    DataT(const DataT&) = default;
};

template <typename T>
const typename Value::DataT<T>::Payload* Value::get() const
{
    const auto* data = dynamic_cast<const DataT<T>*>(m_data.get());
    return data ? &data->value : nullptr;
}

template <typename T>
typename Value::DataT<T>::Payload* Value::get()
{
    auto* data = dynamic_cast<DataT<T>*>(m_data.get());
    return data ? &data->value : nullptr;
}

} // namespace Ptv::Module
