#pragma once

#include <string>
#include <type_traits>

#include "data/Vec.h"
#include "mvxdata/desc/FunctionsEnum.h"

namespace Ptv::MVXDataControl {

/// The value types of the parameters of node descriptions, by the
/// description's type word: 4 `bool`, 16 `unsigned int`, 32 to 128
/// `Vec<int, 2..4>`, 256, 258 and 4084 `Vec<float, 1>`, 512 `Vec<float, 2>`,
/// 1024 `Vec<float, 3>`, 2048, 2049, 2304 and 2307 `Vec<float, 4>`, 0x4000
/// and 0x8000 `std::string`; no value type for any other word. With them,
/// the one-node function graphs that yield a constant of a value type or
/// read a graph input of a type word.
namespace ParameterValueTypes {

/// Stands for the value type T in a call of a generic function.
template <typename T>
struct Tag
{
    using type = T;
};

/// Calls the function with the tag of the value type the type word selects;
/// false, nothing called, for a word without one.
template <typename F>
bool with(unsigned int word, F&& function)
{
    using Ptv::Data::Vec;
    switch (word) {
    case 4: function(Tag<bool>{}); return true;
    case 16: function(Tag<unsigned int>{}); return true;
    case 32: function(Tag<Vec<int, 2>>{}); return true;
    case 64: function(Tag<Vec<int, 3>>{}); return true;
    case 128: function(Tag<Vec<int, 4>>{}); return true;
    case 256:
    case 258:
    case 4084: function(Tag<Vec<float, 1>>{}); return true;
    case 512: function(Tag<Vec<float, 2>>{}); return true;
    case 1024: function(Tag<Vec<float, 3>>{}); return true;
    case 2048:
    case 2049:
    case 2304:
    case 2307: function(Tag<Vec<float, 4>>{}); return true;
    case 0x4000:
    case 0x8000: function(Tag<std::string>{}); return true;
    default: return false;
    }
}

/// Whether the value type may carry a spot colour.
template <typename T>
constexpr bool isColorVector =
    std::is_same_v<T, Ptv::Data::Vec<float, 3>> || std::is_same_v<T, Ptv::Data::Vec<float, 4>>;

/// The kind of the one-node constant function of a value type.
template <typename T>
constexpr int constantFunctionKind()
{
    using Ptv::Data::Vec;
    namespace Desc = Ptv::MVXData::Desc;
    if constexpr (std::is_same_v<T, bool>)
        return Desc::FUNCTION_CONST_BOOL;
    else if constexpr (std::is_same_v<T, unsigned int>)
        return Desc::FUNCTION_CONST_INT1;
    else if constexpr (std::is_same_v<T, Vec<int, 2>>)
        return Desc::FUNCTION_CONST_INT2;
    else if constexpr (std::is_same_v<T, Vec<int, 3>>)
        return Desc::FUNCTION_CONST_INT3;
    else if constexpr (std::is_same_v<T, Vec<int, 4>>)
        return Desc::FUNCTION_CONST_INT4;
    else if constexpr (std::is_same_v<T, Vec<float, 1>>)
        return Desc::FUNCTION_CONST_FLOAT1;
    else if constexpr (std::is_same_v<T, Vec<float, 2>>)
        return Desc::FUNCTION_CONST_FLOAT2;
    else if constexpr (std::is_same_v<T, Vec<float, 3>>)
        return Desc::FUNCTION_CONST_FLOAT3;
    else if constexpr (std::is_same_v<T, Vec<float, 4>>)
        return Desc::FUNCTION_CONST_FLOAT4;
    else
        return Desc::FUNCTION_CONST_STRING;
}

/// The kind of the function that reads a graph input of the type word; -1
/// for a word without one.
inline int inputReadingFunctionKind(unsigned int word)
{
    namespace Desc = Ptv::MVXData::Desc;
    switch (word) {
    case 4: return Desc::FUNCTION_GET_BOOL;
    case 16: return Desc::FUNCTION_GET_INTEGER1;
    case 32: return Desc::FUNCTION_GET_INTEGER2;
    case 64: return Desc::FUNCTION_GET_INTEGER3;
    case 128: return Desc::FUNCTION_GET_INTEGER4;
    case 256: return Desc::FUNCTION_GET_FLOAT1;
    case 512: return Desc::FUNCTION_GET_FLOAT2;
    case 1024: return Desc::FUNCTION_GET_FLOAT3;
    case 2048: return Desc::FUNCTION_GET_FLOAT4;
    case 0x4000:
    case 0x8000: return Desc::FUNCTION_GET_STRING;
    default: return -1;
    }
}

} // namespace ParameterValueTypes

} // namespace Ptv::MVXDataControl
