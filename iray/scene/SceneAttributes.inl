#pragma once

#include <string>
#include <type_traits>

namespace Ptv::IRay::SceneAttributes {

namespace Detail {

template<class V>
struct FloatCount
{
    static constexpr std::size_t value = 0;
};
template<std::size_t N>
struct FloatCount<std::array<float, N>>
{
    static constexpr std::size_t value = N;
};

} // namespace Detail

template<class V>
bool write(rsdk::IScene_element* set, const char* name, const V& value, const char* typeName)
{
    const rsdk::Handle<rsdk::IInterface> attribute = editOrCreate(set, name, typeName);
    if (!attribute)
        return false;
    if constexpr (std::is_same_v<V, AttributeColor>) {
        const float rgba[4] = {value.r, value.g, value.b, value.a};
        return writeFloats(attribute.get(), rgba, 4, true);
    } else if constexpr (Detail::FloatCount<V>::value > 0) {
        return writeFloats(attribute.get(), value.data(), value.size(), false);
    } else if constexpr (std::is_same_v<V, std::string>) {
        if (std::string(typeName) == "Ref")
            return setReference(set, name, value).code == 0;
        return writeText(attribute.get(), value);
    } else {
        static_assert(std::is_arithmetic_v<V>, "attribute values are numbers, vectors, colours or texts");
        return writeNumber(attribute.get(), static_cast<double>(value));
    }
}

template<class V>
bool read(const rsdk::IScene_element* set, const char* name, V& value)
{
    if constexpr (std::is_same_v<V, std::string>) {
        return readText(set, name, value);
    } else {
        const rsdk::Handle<const rsdk::IInterface> attribute = access(set, name);
        if (!attribute)
            return false;
        if constexpr (std::is_same_v<V, AttributeColor>) {
            float rgba[4];
            if (!readFloats(attribute.get(), rgba, 4, true))
                return false;
            value = AttributeColor{rgba[0], rgba[1], rgba[2], rgba[3]};
            return true;
        } else if constexpr (Detail::FloatCount<V>::value > 0) {
            V floats{};
            if (!readFloats(attribute.get(), floats.data(), floats.size(), false))
                return false;
            value = floats;
            return true;
        } else {
            static_assert(std::is_arithmetic_v<V>, "attribute values are numbers, vectors, colours or texts");
            double number = 0.0;
            if (!readNumber(attribute.get(), number))
                return false;
            if constexpr (std::is_same_v<V, bool>)
                value = number != 0.0;
            else
                value = static_cast<V>(number);
            return true;
        }
    }
}

} // namespace Ptv::IRay::SceneAttributes
