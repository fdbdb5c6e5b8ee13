/*
 * Translates USD types and values into module ones through lookups in the type-info map. The
 * `getModuleType` overloads hand over to one another until the `TfType` form makes the lookup, and
 * `toModuleValue` uses the same map, keyed by the C++ type the value holds.
 */
#include "scene/entities/USDModuleConversion.h"

#include "scene/shaders/USDTypeInfoMap.h"

#include "platform/usd/SdfValueTypeName.h"

namespace Ptv::SceneGraph {

Module::Matrix4d toModuleMatrix4d(const GfMatrix4d& matrix)
{
    Module::Matrix4d result;
    const double* elements = matrix.GetArray();
    for (std::size_t i = 0; i < result.values.size(); ++i)
        result.values[i] = elements[i];
    return result;
}

Module::Value toEmptyModuleValue(const VtValue&)
{
    return Module::Value();
}

Module::Type getModuleType(const TfType& type)
{
    const auto info = findTypeInfo(type);
    return info ? info->get().type : Module::Type();
}

Module::Type getModuleType(const TfToken& typeName)
{
    return getModuleType(TfType::FindByName(typeName.GetString()));
}

Module::Type getModuleType(const SdfValueTypeName& typeName)
{
    if (!typeName)
        return Module::Type();
    return getModuleType(typeName.GetType());
}

Module::Type getModuleType(const NdrSdfTypeIndicator& indicator)
{
    const SdfValueTypeName& sdfType = indicator.GetSdfType();
    // The empty test must come first, since `GetType` is asked only of a named type. A token Sdf
    // type is not looked up as such: the registry's own type name decides.
    if (!sdfType || sdfType.GetType().IsA<TfToken>())
        return getModuleType(indicator.GetNdrType());
    return getModuleType(sdfType);
}

Module::Value toModuleValue(const VtValue& value)
{
    if (value.IsEmpty())
        return Module::Value();
    const auto info = findTypeInfo(TfType::FindByTypeid(value.GetTypeid()));
    return info ? info->get().convert(value) : Module::Value();
}

} // namespace Ptv::SceneGraph
