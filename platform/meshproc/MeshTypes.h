#pragma once

// Shared vocabulary of the mesh-processing layer: what an attribute is
// attached to, what its values mean, how it may be written and grown, and
// the ten value types an attribute may hold.

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace Ptv::MeshProc {

/// Thrown by the mesh and its operations on invalid requests or input.
class Error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

using AttributeId = uint32_t;
inline constexpr AttributeId invalid_attribute_id = std::numeric_limits<AttributeId>::max();

/// The element an attribute gives one value (row) to.
enum class AttributeElement : int {
    Vertex = 1,
    Facet = 2,
    Edge = 4,
    Corner = 8,
    Value = 16,
    /// A value buffer plus one value index per corner.
    Indexed = 32,
};

/// What the values mean.
enum class AttributeUsage : int {
    Vector = 1,
    Scalar = 2,
    Position = 4,
    Normal = 8,
    Tangent = 16,
    Bitangent = 32,
    Color = 64,
    UV = 128,
    VertexIndex = 256,
    FacetIndex = 512,
    CornerIndex = 1024,
    EdgeIndex = 2048,
};

/// How a write to a shared buffer behaves. Recorded only: buffers are
/// never shared here, so every write is a plain write.
enum class AttributeWritePolicy : int { ErrorIfReadOnly = 0, WarnAndCopy = 1, SilentCopy = 2 };
/// How growing an external buffer behaves. Recorded only, as above.
enum class AttributeGrowthPolicy : int { ErrorIfExternal = 0, AllowWithinCapacity = 1, WarnAndCopy = 2, SilentCopy = 3 };
/// Whether a reserved name ("$...") may be created.
enum class AttributeCreatePolicy : int { ErrorIfReserved = 0, Force = 1 };
/// Whether a reserved name ("$...") may be deleted.
enum class AttributeDeletePolicy : int { ErrorIfReserved = 0, Force = 1 };

/// The value types of attributes.
enum class AttributeValueType : int {
    Int8,
    Int16,
    Int32,
    Int64,
    UInt8,
    UInt16,
    UInt32,
    UInt64,
    Float,
    Double,
};

template <class T>
constexpr AttributeValueType valueTypeOf()
{
    if constexpr (std::is_same_v<T, int8_t>)
        return AttributeValueType::Int8;
    else if constexpr (std::is_same_v<T, int16_t>)
        return AttributeValueType::Int16;
    else if constexpr (std::is_same_v<T, int32_t>)
        return AttributeValueType::Int32;
    else if constexpr (std::is_same_v<T, int64_t>)
        return AttributeValueType::Int64;
    else if constexpr (std::is_same_v<T, uint8_t>)
        return AttributeValueType::UInt8;
    else if constexpr (std::is_same_v<T, uint16_t>)
        return AttributeValueType::UInt16;
    else if constexpr (std::is_same_v<T, uint32_t>)
        return AttributeValueType::UInt32;
    else if constexpr (std::is_same_v<T, uint64_t>)
        return AttributeValueType::UInt64;
    else if constexpr (std::is_same_v<T, float>)
        return AttributeValueType::Float;
    else {
        static_assert(std::is_same_v<T, double>, "not an attribute value type");
        return AttributeValueType::Double;
    }
}

/// Calls `f(T{})` with the C++ type of the value type.
template <class F>
decltype(auto) visitValueType(AttributeValueType type, F&& f)
{
    switch (type) {
    case AttributeValueType::Int8:
        return f(int8_t{});
    case AttributeValueType::Int16:
        return f(int16_t{});
    case AttributeValueType::Int32:
        return f(int32_t{});
    case AttributeValueType::Int64:
        return f(int64_t{});
    case AttributeValueType::UInt8:
        return f(uint8_t{});
    case AttributeValueType::UInt16:
        return f(uint16_t{});
    case AttributeValueType::UInt32:
        return f(uint32_t{});
    case AttributeValueType::UInt64:
        return f(uint64_t{});
    case AttributeValueType::Float:
        return f(float{});
    case AttributeValueType::Double:
        break;
    }
    return f(double{});
}

} // namespace Ptv::MeshProc
