#pragma once

#include <array>
#include <cassert>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "module/BitList.h"
#include "module/ColorRGB.h"
#include "module/ColorRGBA.h"
#include "module/Enum.h"
#include "module/Matrix.h"
#include "module/Matrix3f.h"
#include "module/Matrix4d.h"
#include "module/Matrix4f.h"
#include "module/OpaqueCustomValue.h"
#include "module/SpotColor.h"
#include "module/Struct.h"
#include "module/Transform.h"
#include "module/TypeMeta.h"
#include "module/Value.h"

namespace Ptv::Module {

class Plugin;

/// The kind code of a payload type of a fixed kind (2 "bool" to 29
/// "string"); 0 for every other type.
template <typename T>
inline constexpr int payloadKind = 0;
template <> inline constexpr int payloadKind<bool> = Type::KindBool;
template <> inline constexpr int payloadKind<std::array<bool, 2>> = Type::KindBool2;
template <> inline constexpr int payloadKind<std::array<bool, 3>> = Type::KindBool3;
template <> inline constexpr int payloadKind<std::array<bool, 4>> = Type::KindBool4;
template <> inline constexpr int payloadKind<int> = Type::KindInt;
template <> inline constexpr int payloadKind<std::array<int, 2>> = Type::KindInt2;
template <> inline constexpr int payloadKind<std::array<int, 3>> = Type::KindInt3;
template <> inline constexpr int payloadKind<std::array<int, 4>> = Type::KindInt4;
template <> inline constexpr int payloadKind<unsigned int> = Type::KindUInt;
template <> inline constexpr int payloadKind<std::array<unsigned int, 2>> = Type::KindUInt2;
template <> inline constexpr int payloadKind<std::array<unsigned int, 3>> = Type::KindUInt3;
template <> inline constexpr int payloadKind<std::array<unsigned int, 4>> = Type::KindUInt4;
template <> inline constexpr int payloadKind<float> = Type::KindFloat;
template <> inline constexpr int payloadKind<std::array<float, 2>> = Type::KindFloat2;
template <> inline constexpr int payloadKind<std::array<float, 3>> = Type::KindFloat3;
template <> inline constexpr int payloadKind<std::array<float, 4>> = Type::KindFloat4;
template <> inline constexpr int payloadKind<double> = Type::KindDouble;
template <> inline constexpr int payloadKind<std::array<double, 2>> = Type::KindDouble2;
template <> inline constexpr int payloadKind<std::array<double, 3>> = Type::KindDouble3;
template <> inline constexpr int payloadKind<std::array<double, 4>> = Type::KindDouble4;
template <> inline constexpr int payloadKind<ColorRGB> = Type::KindColorRGB;
template <> inline constexpr int payloadKind<ColorRGBA> = Type::KindColorRGBA;
template <> inline constexpr int payloadKind<SpotColor> = Type::KindSpotColor;
template <> inline constexpr int payloadKind<Matrix3f> = Type::KindMatrix3f;
template <> inline constexpr int payloadKind<Matrix4f> = Type::KindMatrix4f;
template <> inline constexpr int payloadKind<Matrix4d> = Type::KindMatrix4d;
template <> inline constexpr int payloadKind<Transform> = Type::KindTransform;
template <> inline constexpr int payloadKind<std::string> = Type::KindString;

/// What a record of payload type T stores: T itself, except for a list of
/// bools, which is packed into a `BitList`.
template <typename T>
struct ValuePayloadStorage
{
    using type = T;
};
template <>
struct ValuePayloadStorage<std::vector<bool>>
{
    using type = BitList;
};

template <typename T>
struct ValueIsArray : std::false_type
{
};
template <typename T, std::size_t N>
struct ValueIsArray<std::array<T, N>> : std::true_type
{
};

template <typename T>
struct ValueIsList : std::false_type
{
};
template <typename E>
struct ValueIsList<std::vector<E>> : std::true_type
{
};

/// Whether a record of payload type T may carry the kind code (checked by
/// assertion when a record is built): the payload's fixed kind; 32, 33, 34
/// for enums, structs and matrices; 30 or 0 for plug-ins (a value made
/// without an instance has the empty type); 35 for the payloads of custom
/// kinds. A list record carries the type it was made for, normally a list
/// type (`Value::makeListData` keeps any type it is given).
template <typename T>
constexpr bool valueKindFits(int kind)
{
    if constexpr (payloadKind<T> != 0)
        return kind == payloadKind<T>;
    else if constexpr (ValueIsList<T>::value)
        return true;
    else if constexpr (std::is_same_v<T, Enum>)
        return kind == Type::KindEnum;
    else if constexpr (std::is_same_v<T, Struct>)
        return kind == Type::KindStruct;
    else if constexpr (std::is_same_v<T, Matrix>)
        return kind == Type::KindMatrix;
    else if constexpr (std::is_same_v<T, std::shared_ptr<Plugin>>)
        return kind == Type::KindPlugin || kind == Type::KindEmpty;
    else
        return kind == Type::KindCustom;
}

/// Calls `visit.template operator()<T>()` with the payload type T of a kind
/// and returns its answer: `Value` for 0 (the elements of a list without
/// element type), the payloads of 2 "bool" to 29 "string", the plug-in
/// pointer for 30, `Enum`, `Struct` and `Matrix` for 32 to 34. Answers
/// `fallback` for 1 "void", 31 "list", 35 "custom" and unknown codes.
template <typename R, typename Visit>
R visitPayloadType(int kind, Visit&& visit, R fallback)
{
    switch (kind) {
    case Type::KindEmpty:
        return visit.template operator()<Value>();
    case Type::KindBool:
        return visit.template operator()<bool>();
    case Type::KindBool2:
        return visit.template operator()<std::array<bool, 2>>();
    case Type::KindBool3:
        return visit.template operator()<std::array<bool, 3>>();
    case Type::KindBool4:
        return visit.template operator()<std::array<bool, 4>>();
    case Type::KindInt:
        return visit.template operator()<int>();
    case Type::KindInt2:
        return visit.template operator()<std::array<int, 2>>();
    case Type::KindInt3:
        return visit.template operator()<std::array<int, 3>>();
    case Type::KindInt4:
        return visit.template operator()<std::array<int, 4>>();
    case Type::KindUInt:
        return visit.template operator()<unsigned int>();
    case Type::KindUInt2:
        return visit.template operator()<std::array<unsigned int, 2>>();
    case Type::KindUInt3:
        return visit.template operator()<std::array<unsigned int, 3>>();
    case Type::KindUInt4:
        return visit.template operator()<std::array<unsigned int, 4>>();
    case Type::KindFloat:
        return visit.template operator()<float>();
    case Type::KindFloat2:
        return visit.template operator()<std::array<float, 2>>();
    case Type::KindFloat3:
        return visit.template operator()<std::array<float, 3>>();
    case Type::KindFloat4:
        return visit.template operator()<std::array<float, 4>>();
    case Type::KindDouble:
        return visit.template operator()<double>();
    case Type::KindDouble2:
        return visit.template operator()<std::array<double, 2>>();
    case Type::KindDouble3:
        return visit.template operator()<std::array<double, 3>>();
    case Type::KindDouble4:
        return visit.template operator()<std::array<double, 4>>();
    case Type::KindColorRGB:
        return visit.template operator()<ColorRGB>();
    case Type::KindColorRGBA:
        return visit.template operator()<ColorRGBA>();
    case Type::KindSpotColor:
        return visit.template operator()<SpotColor>();
    case Type::KindMatrix3f:
        return visit.template operator()<Matrix3f>();
    case Type::KindMatrix4f:
        return visit.template operator()<Matrix4f>();
    case Type::KindMatrix4d:
        return visit.template operator()<Matrix4d>();
    case Type::KindTransform:
        return visit.template operator()<Transform>();
    case Type::KindString:
        return visit.template operator()<std::string>();
    case Type::KindPlugin:
        return visit.template operator()<std::shared_ptr<Plugin>>();
    case Type::KindEnum:
        return visit.template operator()<Enum>();
    case Type::KindStruct:
        return visit.template operator()<Struct>();
    case Type::KindMatrix:
        return visit.template operator()<Matrix>();
    default:
        return fallback;
    }
}

/// A value record: the value's Type (kind, modifier, shared metadata), set
/// when the record is built and never changed, in front of the payload of a
/// derived class.
class Value::Data
{
public:
    explicit Data(Type type)
        : m_type(std::move(type))
    {
    }
    virtual ~Data();
    Data& operator=(const Data&) = delete;

    /// A new record of the same class: same Type (metadata shared), payload
    /// copied.
    virtual std::unique_ptr<Data> clone() const = 0;
    /// Same kind, modifier, metadata (this record's metadata decides) and
    /// record class, and equal payloads.
    virtual bool equals(const Data& other) const = 0;
    /// Address of the payload; null for a record without one.
    virtual const void* getRawData() const;
    void* getRawData() { return const_cast<void*>(std::as_const(*this).getRawData()); }

    const Type& getType() const { return m_type; }
    int getKind() const { return m_type.getKind(); }
    int getModifier() const { return m_type.getModifier(); }
    const std::shared_ptr<const Type::Meta>& getMeta() const { return m_type.getMeta(); }

protected:
    Data(const Data&) = default;
    /// Kinds and modifiers equal; metadata both absent or this record's
    /// accepting the other's.
    bool equalsType(const Data& other) const;

private:
    Type m_type;
};

} // namespace Ptv::Module
