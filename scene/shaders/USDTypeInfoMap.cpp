/*
 * Maps C++ value types known to USD to a module type and a converter. The register helpers fill
 * one table, which is built by the first lookup and only read afterwards, so the references that
 * findTypeInfo hands out stay valid. Most types go through registerType, which can add an entry
 * for the array form too, while asset paths get a single entry without one.
 */
#include "scene/shaders/USDTypeInfoMap.h"

#include "scene/SceneGraph/SceneGraphNames.h"
#include "scene/entities/USDModuleConversion.h"
#include "scene/shaders/USDAssetPathType.h"

#include "core/Log.h"
#include "module/ValueDataT.h"
#include "platform/usd/SdfAssetPath.h"
#include "platform/usd/VtArray.h"

#include <string>
#include <typeindex>
#include <unordered_map>

namespace Ptv::SceneGraph {

namespace {

using USDTypeInfoMap = std::unordered_map<std::type_index, TypeInfo>;

template <typename Content, typename UsdType>
Content identityToModule(const UsdType& value)
{
    return value;
}

/// The entry of U and, when the USD type system knows VtArray<U>, of the
/// array as a list of size 0 of the entry type.
template <typename UsdType, typename Content, typename Converter>
void registerType(USDTypeInfoMap& map, const Module::Type& type, Converter convert)
{
    // The lambda captures the type and the converter by value because it lives on in the table
    // after this call. It reads the VtValue as UsdType, so the caller must pass a value that holds
    // exactly that type.
    map[std::type_index(typeid(UsdType))] = TypeInfo{
        type, [type, convert](const VtValue& value) {
            return Module::Value(std::make_unique<Module::Value::DataT<Content>>(type, convert(value.Get<UsdType>())));
        }};
    // An array type that the USD type system does not know gets no entry, so only the element type
    // can be looked up.
    if (TfType::FindByTypeid(typeid(VtArray<UsdType>)).IsUnknown())
        return;
    const Module::Type listType = Module::Type::makeList(type, 0);
    map[std::type_index(typeid(VtArray<UsdType>))] = TypeInfo{
        listType, [listType, convert](const VtValue& value) {
            const VtArray<UsdType>& array = value.Get<VtArray<UsdType>>();
            // The default value of a list of size 0 supplies the vector that is filled here. The
            // type keeps size 0 whatever the array's length: a VtArray of 3 floats gives 3
            // elements under the same list type as an array of 10.
            Module::Value result = Module::Value::createDefault(listType);
            auto* elements = result.get<std::vector<Content>>();
            elements->reserve(array.size());
            for (const UsdType& element : array)
                elements->push_back(convert(element));
            return result;
        }};
}

template <typename UsdType>
void registerCustomType(USDTypeInfoMap& map)
{
    // The type and the value both come from the asset-path helpers, so UsdType has to be accepted
    // as an SdfAssetPath.
    map[std::type_index(typeid(UsdType))] = TypeInfo{
        makeUSDAssetPathType(), [](const VtValue& value) { return makeUSDAssetPathValue(value.Get<UsdType>()); }};
}

template <typename T>
void registerPlainType(USDTypeInfoMap& map, int kind)
{
    registerType<T, T>(map, Module::Type(kind), &identityToModule<T, T>);
}

template <typename T, int N>
void registerVectorType(USDTypeInfoMap& map, int kind)
{
    registerType<GfVec<T, N>, std::array<T, std::size_t(N)>>(map, Module::Type(kind), &toModuleArray<T, N>);
}

USDTypeInfoMap buildUSDTypeInfoMap()
{
    using Module::Type;
    USDTypeInfoMap map;
    // The 19 registrations below give at most 35 entries, 16 of them for arrays, so the table does
    // not rehash while it is filled.
    map.reserve(100);
    map[std::type_index(TfType::GetUnknownType().GetTypeid())] = TypeInfo{Type(Type::KindEmpty), &toEmptyModuleValue};
    map[std::type_index(typeid(void))] = TypeInfo{Type(Type::KindVoid), &toEmptyModuleValue};
    registerPlainType<bool>(map, Type::KindBool);
    registerPlainType<int>(map, Type::KindInt);
    registerVectorType<int, 2>(map, Type::KindInt2);
    registerVectorType<int, 3>(map, Type::KindInt3);
    registerVectorType<int, 4>(map, Type::KindInt4);
    registerPlainType<unsigned int>(map, Type::KindUInt);
    registerPlainType<float>(map, Type::KindFloat);
    registerVectorType<float, 2>(map, Type::KindFloat2);
    registerVectorType<float, 3>(map, Type::KindFloat3);
    registerVectorType<float, 4>(map, Type::KindFloat4);
    registerPlainType<double>(map, Type::KindDouble);
    registerVectorType<double, 2>(map, Type::KindDouble2);
    registerVectorType<double, 3>(map, Type::KindDouble3);
    registerVectorType<double, 4>(map, Type::KindDouble4);
    // The matrix needs its own converter, since its USD class and its module content are different
    // types.
    registerType<GfMatrix4d, Module::Matrix4d>(map, Type(Type::KindMatrix4d), &toModuleMatrix4d);
    registerPlainType<std::string>(map, Type::KindString);
    registerCustomType<SdfAssetPath>(map);
    return map;
}

const USDTypeInfoMap& getUSDTypeInfoMap()
{
    // A function-local static is initialised once even when several threads make the first call
    // together.
    static const USDTypeInfoMap map = buildUSDTypeInfoMap();
    return map;
}

} // namespace

std::optional<std::reference_wrapper<const TypeInfo>> findTypeInfo(const TfType& type)
{
    const USDTypeInfoMap& map = getUSDTypeInfoMap();
    // The match is on the exact C++ type; a class derived from a registered one is not found.
    const auto found = map.find(std::type_index(type.GetTypeid()));
    if (found != map.end())
        return std::cref(found->second);
    Core::Log::warning(getSceneGraphLogCategory(),
                       QStringLiteral("Do Not recognize Type: ") +
                           QString::fromStdString(TfType::GetCanonicalTypeName(type.GetTypeid())));
    return std::nullopt;
}

} // namespace Ptv::SceneGraph
