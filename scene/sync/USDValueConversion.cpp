/*
 * Turns module values into USD values, and copies two- and three-component float vectors between
 * the program's arrays and USD's. toUSDValue switches on the value's kind and hands the payload to
 * a helper for its shape; where a payload cannot be had, the result is the empty VtValue, so a
 * caller has one case to test. The other functions keep no state and can be called in any order.
 */
#include "scene/sync/USDValueConversion.h"

#include "module/ValueDataT.h"
#include "platform/usd/GfMatrix.h"
#include "platform/usd/SdfAssetPath.h"
#include "platform/usd/TfToken.h"
#include "platform/usd/UsdVariantSets.h"

namespace Ptv::SceneGraph {

namespace {

// The null test also covers a payload that is not held as T: nothing is dereferenced, and the
// empty value goes back.
template <typename T>
VtValue plainUSDValue(const Module::Value& value)
{
    const T* payload = value.get<T>();
    return payload ? VtValue(*payload) : VtValue();
}

template <typename T, int N>
VtValue vectorUSDValue(const Module::Value& value)
{
    // The array type fixes the length at N, which the GfVec constructor relies on when it copies N
    // components from a bare pointer.
    const auto* payload = value.get<std::array<T, std::size_t(N)>>();
    return payload ? VtValue(GfVec<T, N>(payload->data())) : VtValue();
}

VtValue enumUSDValue(const Module::Value& value)
{
    const Module::Enum* payload = value.get<Module::Enum>();
    if (!payload)
        return VtValue();
    // The item's name is authored, not its number, and as a token: VtValue keeps the exact type it
    // is given, so a std::string here would be a different kind of value.
    const std::optional<std::string> name = payload->getItemName();
    return name ? VtValue(TfToken(*name)) : VtValue();
}

VtValue customUSDValue(const Module::Value& value)
{
    // The custom kind does not tell the payload's type, so the cast does. Another payload type, or
    // null data, casts to null.
    const auto* assetPath = dynamic_cast<const Module::Value::DataT<SdfAssetPath>*>(value.getData());
    return assetPath ? VtValue(assetPath->value) : VtValue();
}

} // namespace

VtValue toUSDValue(const Module::Value& value)
{
    using Module::Type;
    switch (value.getKind()) {
    case Type::KindBool:
        return plainUSDValue<bool>(value);
    case Type::KindInt:
        return plainUSDValue<int>(value);
    case Type::KindInt2:
        return vectorUSDValue<int, 2>(value);
    case Type::KindInt3:
        return vectorUSDValue<int, 3>(value);
    case Type::KindInt4:
        return vectorUSDValue<int, 4>(value);
    case Type::KindUInt:
        return plainUSDValue<unsigned int>(value);
    case Type::KindFloat:
        return plainUSDValue<float>(value);
    case Type::KindFloat2:
        return vectorUSDValue<float, 2>(value);
    case Type::KindFloat3:
        return vectorUSDValue<float, 3>(value);
    case Type::KindFloat4:
        return vectorUSDValue<float, 4>(value);
    case Type::KindDouble:
        return plainUSDValue<double>(value);
    case Type::KindDouble2:
        return vectorUSDValue<double, 2>(value);
    case Type::KindDouble3:
        return vectorUSDValue<double, 3>(value);
    case Type::KindDouble4:
        return vectorUSDValue<double, 4>(value);
    case Type::KindColorRGB:
        if (const auto* color = value.get<Module::ColorRGB>())
            return VtValue(GfVec3f(color->r, color->g, color->b));
        return VtValue();
    case Type::KindColorRGBA:
        if (const auto* color = value.get<Module::ColorRGBA>())
            return VtValue(GfVec4f(color->r, color->g, color->b, color->a));
        return VtValue();
    case Type::KindMatrix4d:
        if (const auto* matrix = value.get<Module::Matrix4d>()) {
            GfMatrix4d result;
            // A default-constructed GfMatrix4d has unset elements, so they are filled before the
            // matrix is wrapped. The values go over in stored order, without a transpose.
            result.Set(matrix->values.data());
            return VtValue(result);
        }
        return VtValue();
    case Type::KindString:
        return plainUSDValue<std::string>(value);
    case Type::KindEnum:
        return enumUSDValue(value);
    case Type::KindCustom:
        return customUSDValue(value);
    default:
        return VtValue();
    }
}

QString getUSDPathName(const SdfPath& path)
{
    return QString::fromStdString(path.GetName());
}

VtArray<GfVec2f> toVtVec2fArray(const Vec2f* values, std::size_t count)
{
    // With a count of 0 the loop never reads `values`.
    VtArray<GfVec2f> result;
    result.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        result.push_back(GfVec2f(values[i][0], values[i][1]));
    return result;
}

std::vector<Vec2f> toVec2fVector(const VtArray<GfVec2f>& values)
{
    std::vector<Vec2f> result;
    result.reserve(values.size());
    for (const GfVec2f& value : values)
        result.push_back({value[0], value[1]});
    return result;
}

VtArray<GfVec3f> toVtVec3fArray(const Vec3f* values, std::size_t count)
{
    VtArray<GfVec3f> result;
    result.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        result.push_back(GfVec3f(values[i][0], values[i][1], values[i][2]));
    return result;
}

std::vector<Vec3f> toVec3fVector(const VtArray<GfVec3f>& values)
{
    std::vector<Vec3f> result;
    result.reserve(values.size());
    for (const GfVec3f& value : values)
        result.push_back({value[0], value[1], value[2]});
    return result;
}

bool hasUSDVariantSets(const UsdPrim& prim)
{
    return prim.IsValid() && prim.HasVariantSets();
}

bool setUSDVariantSelection(const UsdPrim& prim, const std::string& variantSetName, const std::string& variantName)
{
    if (!prim.IsValid())
        return false;
    const UsdVariantSet variantSet = prim.GetVariantSet(variantSetName);
    if (!variantSet.IsValid())
        return false;
    return variantSet.SetVariantSelection(variantName);
}

TrailingNumberSplit splitTrailingNumber(std::string_view name)
{
    // In "a007" the last non-digit is at 0, so the number starts at 1. "123" has no non-digit, and
    // the number starts at 0 with an empty stem.
    const std::size_t lastNonDigit = name.find_last_not_of("0123456789");
    const std::size_t numberStart = lastNonDigit == std::string_view::npos ? 0 : lastNonDigit + 1;
    // True for a name ending in a non-digit and for the empty name (0 == 0). It must precede
    // std::stoi, which throws on an empty string.
    if (numberStart == name.size())
        return {std::string(name), -1};
    // Leading zeros are lost: "a007" and "a7" give equal splits, so the name cannot be rebuilt
    // from the result.
    return {std::string(name.substr(0, numberStart)), std::stoi(std::string(name.substr(numberStart)), nullptr, 10)};
}

} // namespace Ptv::SceneGraph
