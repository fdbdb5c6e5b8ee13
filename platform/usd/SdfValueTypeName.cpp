/*
 * Builds one table of value type records from the PTV_SDF_VALUE_TYPES list and answers the queries
 * of SdfValueTypeName from it. A handle is only a pointer to a record, so its queries read through
 * that pointer and give an empty result when it is null. The table is made at the first call of
 * valueTypeTable, reached through Find or SdfValueTypeNames, and is const from then on, so lookups
 * take no lock.
 */
#include "platform/usd/SdfValueTypeName.h"

#include "platform/usd/GfMatrix.h"
#include "platform/usd/GfQuat.h"
#include "platform/usd/GfVec.h"
#include "platform/usd/SdfAssetPath.h"
#include "platform/usd/VtArray.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Ptv::Usd {

struct SdfValueTypeName::Info
{
    TfToken name;
    TfType type;
    TfToken role;
    bool isArray = false;
    // Both records of a pair set both links, one of them to itself: from "float3" or "float3[]"
    // alike, scalar leads to "float3" and array to "float3[]".
    const Info* scalar = nullptr;
    const Info* array = nullptr;
    VtValue defaultValue;
};

namespace {

// T{} value-initialises, so plain numbers start at 0 rather than undefined. Matrices and
// quaternions are picked out because their neutral value is the identity.
template <class T>
T zeroValueOf()
{
    if constexpr (std::is_same_v<T, GfMatrix3d> || std::is_same_v<T, GfMatrix4d>)
        return T(1.0);
    else if constexpr (std::is_same_v<T, GfQuatf> || std::is_same_v<T, GfQuatd>)
        return T::GetIdentity();
    else
        return T{};
}

struct ValueTypeTable
{
    // Records are held by pointer so that their addresses survive the growth of the vector;
    // handles, links and byName all point at them.
    std::vector<std::unique_ptr<SdfValueTypeName::Info>> infos;
    std::unordered_map<std::string, const SdfValueTypeName::Info*> byName;
    SdfValueTypeNamesType names;

    template <class T>
    void add(SdfValueTypeName& scalarName, SdfValueTypeName& arrayName, const char* name, const char* role)
    {
        auto scalar = std::make_unique<SdfValueTypeName::Info>();
        auto array = std::make_unique<SdfValueTypeName::Info>();
        scalar->name = TfToken(name);
        scalar->type = TfType::Find<T>();
        scalar->role = TfToken(role);
        scalar->defaultValue = VtValue(zeroValueOf<T>());
        array->name = TfToken(std::string(name) + "[]");
        array->type = TfType::Find<VtArray<T>>();
        array->role = scalar->role;
        array->isArray = true;
        array->defaultValue = VtValue(VtArray<T>());
        scalar->scalar = array->scalar = scalar.get();
        scalar->array = array->array = array.get();
        scalarName = SdfValueTypeName(scalar.get());
        arrayName = SdfValueTypeName(array.get());
        byName.emplace(scalar->name.GetString(), scalar.get());
        byName.emplace(array->name.GetString(), array.get());
        // The moves come last: they leave scalar and array null, and the links, handles and map
        // entries above still need them.
        infos.push_back(std::move(scalar));
        infos.push_back(std::move(array));
    }

    ValueTypeTable()
    {
#define PTV_SDF_VALUE_TYPE_ADD(member, name, type, role) add<type>(names.member, names.member##Array, name, role);
        PTV_SDF_VALUE_TYPES(PTV_SDF_VALUE_TYPE_ADD)
#undef PTV_SDF_VALUE_TYPE_ADD
    }
};

const ValueTypeTable& valueTypeTable()
{
    static const ValueTypeTable table;
    return table;
}

} // namespace

const SdfValueTypeNamesType* SdfValueTypeNamesAccess::operator->() const
{
    return &valueTypeTable().names;
}

SdfValueTypeName SdfValueTypeName::Find(const std::string& name)
{
    const auto& table = valueTypeTable();
    auto found = table.byName.find(name);
    return found == table.byName.end() ? SdfValueTypeName() : SdfValueTypeName(found->second);
}

TfToken SdfValueTypeName::GetAsToken() const
{
    return m_info ? m_info->name : TfToken();
}

const TfType& SdfValueTypeName::GetType() const
{
    // The result is a reference, so an invalid name needs an object that outlives the call.
    static const TfType unknown;
    return m_info ? m_info->type : unknown;
}

const TfToken& SdfValueTypeName::GetRole() const
{
    static const TfToken none;
    return m_info ? m_info->role : none;
}

bool SdfValueTypeName::IsArray() const
{
    return m_info && m_info->isArray;
}

SdfValueTypeName SdfValueTypeName::GetScalarType() const
{
    return SdfValueTypeName(m_info ? m_info->scalar : nullptr);
}

SdfValueTypeName SdfValueTypeName::GetArrayType() const
{
    return SdfValueTypeName(m_info ? m_info->array : nullptr);
}

const VtValue& SdfValueTypeName::GetDefaultValue() const
{
    static const VtValue empty;
    return m_info ? m_info->defaultValue : empty;
}

std::ostream& operator<<(std::ostream& out, const SdfValueTypeName& typeName)
{
    return out << typeName.GetAsToken();
}

} // namespace Ptv::Usd
