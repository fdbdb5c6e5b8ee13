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

Module::Type getModuleTypeForSdfTypeIndicator(const NdrSdfTypeIndicator& indicator)
{
    const SdfValueTypeName& sdfType = indicator.GetSdfType();
    const TfType type = (!sdfType || sdfType == SdfValueTypeNames->Token)
                            ? TfType::FindByName(indicator.GetNdrType().GetString())
                            : sdfType.GetType();
    const auto info = findTypeInfo(type);
    return info ? info->get().type : Module::Type();
}

Module::Value convertVtValueToModuleValue(const VtValue& value)
{
    if (value.IsEmpty())
        return Module::Value();
    const auto info = findTypeInfo(TfType::FindByTypeid(value.GetTypeid()));
    return info ? info->get().convert(value) : Module::Value();
}

} // namespace Ptv::SceneGraph
