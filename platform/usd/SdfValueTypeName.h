/*
 * Declares value types as small handles compared by identity, with one macro list as the source of
 * the whole set. The list is expanded twice: here into a pair of members per row, and in
 * SdfValueTypeName.cpp into the calls that fill those members and the name table, so a new row
 * reaches both. Code obtains a handle by name through Find or by member through SdfValueTypeNames;
 * both lead to the same record and so compare equal.
 */
#pragma once

#include "platform/usd/TfToken.h"
#include "platform/usd/TfType.h"
#include "platform/usd/VtValue.h"

#include <ostream>
#include <string>

namespace Ptv::Usd {

/// The value type of an attribute as USD names it ("float3", "color3f[]",
/// "texCoord2f[]"): the C++ type of its values, a role and whether it is an
/// array. Names that share a C++ type (float2[] and texCoord2f[]) are
/// still different value types.
class SdfValueTypeName
{
public:
    // Public although its fields are defined only in the .cpp, because the table there, which is
    // not a member of this class, creates the records.
    struct Info;

    SdfValueTypeName() = default;
    // Takes no ownership: the record must outlive the handle and its copies. A null pointer gives
    // the same invalid handle as the default constructor.
    explicit SdfValueTypeName(const Info* info)
        : m_info(info)
    {
    }

    TfToken GetAsToken() const;
    // The references returned here and by GetRole and GetDefaultValue point into the shared record
    // or a static, not into the handle, so they outlive a temporary such as the result of Find.
    const TfType& GetType() const;
    const TfToken& GetRole() const;
    bool IsArray() const;
    // An invalid name is neither scalar nor array, so !IsArray() is no substitute for this test.
    bool IsScalar() const { return m_info && !IsArray(); }
    // A scalar type returns itself here, as an array type does from GetArrayType. There are no
    // arrays of arrays, and an invalid name stays invalid.
    SdfValueTypeName GetScalarType() const;
    SdfValueTypeName GetArrayType() const;
    /// A value of the type (zero, empty or identity).
    const VtValue& GetDefaultValue() const;

    explicit operator bool() const { return m_info != nullptr; }
    // Comparing addresses is enough because each name has one record. Float3 and Color3f both hold
    // GfVec3f yet are unequal, since their records differ; two invalid names are equal.
    friend bool operator==(const SdfValueTypeName& a, const SdfValueTypeName& b) { return a.m_info == b.m_info; }
    friend bool operator!=(const SdfValueTypeName& a, const SdfValueTypeName& b) { return a.m_info != b.m_info; }
    // Agrees with ==, but rests on an address, so the value can differ between runs and must not
    // be stored.
    size_t GetHash() const { return std::hash<const void*>()(m_info); }

    /// The value type of a name ("float3[]"), invalid for an unknown name.
    static SdfValueTypeName Find(const std::string& name);

private:
    const Info* m_info = nullptr;
};

std::ostream& operator<<(std::ostream& out, const SdfValueTypeName& typeName);

// The value types: member name, USD name, C++ type, role.
#define PTV_SDF_VALUE_TYPES(X)                                                                                          \
    X(Bool, "bool", bool, "")                                                                                          \
    X(Int, "int", int, "")                                                                                             \
    X(UInt, "uint", unsigned int, "")                                                                                  \
    X(Int64, "int64", int64_t, "")                                                                                     \
    X(UInt64, "uint64", uint64_t, "")                                                                                  \
    X(Float, "float", float, "")                                                                                       \
    X(Double, "double", double, "")                                                                                    \
    X(String, "string", std::string, "")                                                                               \
    X(Token, "token", TfToken, "")                                                                                     \
    X(Asset, "asset", SdfAssetPath, "")                                                                                \
    X(Int2, "int2", GfVec2i, "")                                                                                       \
    X(Int3, "int3", GfVec3i, "")                                                                                       \
    X(Int4, "int4", GfVec4i, "")                                                                                       \
    X(Float2, "float2", GfVec2f, "")                                                                                   \
    X(Float3, "float3", GfVec3f, "")                                                                                   \
    X(Float4, "float4", GfVec4f, "")                                                                                   \
    X(Double2, "double2", GfVec2d, "")                                                                                 \
    X(Double3, "double3", GfVec3d, "")                                                                                 \
    X(Double4, "double4", GfVec4d, "")                                                                                 \
    X(Point3f, "point3f", GfVec3f, "Point")                                                                            \
    X(Point3d, "point3d", GfVec3d, "Point")                                                                            \
    X(Vector3f, "vector3f", GfVec3f, "Vector")                                                                         \
    X(Vector3d, "vector3d", GfVec3d, "Vector")                                                                         \
    X(Normal3f, "normal3f", GfVec3f, "Normal")                                                                         \
    X(Normal3d, "normal3d", GfVec3d, "Normal")                                                                         \
    X(Color3f, "color3f", GfVec3f, "Color")                                                                            \
    X(Color3d, "color3d", GfVec3d, "Color")                                                                            \
    X(Color4f, "color4f", GfVec4f, "Color")                                                                            \
    X(Color4d, "color4d", GfVec4d, "Color")                                                                            \
    X(Quatf, "quatf", GfQuatf, "")                                                                                     \
    X(Quatd, "quatd", GfQuatd, "")                                                                                     \
    X(Matrix3d, "matrix3d", GfMatrix3d, "")                                                                            \
    X(Matrix4d, "matrix4d", GfMatrix4d, "")                                                                            \
    X(TexCoord2f, "texCoord2f", GfVec2f, "TextureCoordinate")                                                          \
    X(TexCoord2d, "texCoord2d", GfVec2d, "TextureCoordinate")

/// The value types by member: `SdfValueTypeNames->Float3Array`.
struct SdfValueTypeNamesType
{
// The type and role columns go unused in this expansion, so the header needs none of the vector,
// matrix, asset path or array headers. The Float3 row becomes the two members Float3 and
// Float3Array.
#define PTV_SDF_VALUE_TYPE_MEMBERS(member, name, type, role) SdfValueTypeName member, member##Array;
    PTV_SDF_VALUE_TYPES(PTV_SDF_VALUE_TYPE_MEMBERS)
#undef PTV_SDF_VALUE_TYPE_MEMBERS
};

/// Access to the value types, built on first use.
struct SdfValueTypeNamesAccess
{
    // The language applies -> again to the returned pointer, so SdfValueTypeNames->Float3 reads a
    // member of the table.
    const SdfValueTypeNamesType* operator->() const;
};

// Holds no data, so static initialisers in other source files can use it: operator-> builds the
// table on demand, whatever the order of initialisation.
inline constexpr SdfValueTypeNamesAccess SdfValueTypeNames{};

} // namespace Ptv::Usd
