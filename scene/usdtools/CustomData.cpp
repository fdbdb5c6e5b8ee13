#include "scene/usdtools/CustomData.h"

#include "platform/usd/VtDictionary.h"

namespace Ptv::USDTools {

namespace {

/// The namespace strings, made once.
struct CustomDataNames
{
    const std::string topLevelKey = "ostrel";
    const std::string vf = "vf";
    const std::string runtime = "runtime";
    const std::string separator = ":";
    const std::string vfPrefix = topLevelKey + separator + vf + separator;
    const std::string runtimePrefix = topLevelKey + separator + runtime + separator;
};

const CustomDataNames& customDataNames()
{
    static const CustomDataNames names;
    return names;
}

const TfToken& predefinedKey()
{
    static const TfToken key("is_predefined");
    return key;
}

const std::string& predefinedValue()
{
    static const std::string value = "1";
    return value;
}

} // namespace

std::string getCustomDataKeyPrefix(CustomDataNamespace customDataNamespace)
{
    switch (customDataNamespace) {
    case 0:
        return customDataNames().vfPrefix;
    case 1:
        return customDataNames().runtimePrefix;
    default:
        return std::string();
    }
}

std::string getCustomDataNamespaceName(CustomDataNamespace customDataNamespace)
{
    switch (customDataNamespace) {
    case 0:
        return customDataNames().vf;
    case 1:
        return customDataNames().runtime;
    default:
        return std::string();
    }
}

TfToken getCustomDataKey(CustomDataNamespace customDataNamespace, const TfToken& key)
{
    const std::string prefix = getCustomDataKeyPrefix(customDataNamespace);
    if (prefix.empty())
        return TfToken();
    return TfToken(prefix + key.GetString());
}

std::optional<std::string> getCustomData(const UsdObject& object, CustomDataNamespace customDataNamespace,
                                         const TfToken& key)
{
    if (!object.IsValid() || !object.HasAuthoredCustomData() || key.IsEmpty())
        return std::nullopt;
    const VtValue value = object.GetCustomDataByKey(getCustomDataKey(customDataNamespace, key));
    if (!value.IsHolding<std::string>())
        return std::nullopt;
    return value.UncheckedGet<std::string>();
}

CustomDataEntries getAllCustomData(const UsdObject& object, CustomDataNamespace customDataNamespace)
{
    CustomDataEntries entries;
    if (!object.IsValid() || !object.HasAuthoredCustomData())
        return entries;
    const std::string name = getCustomDataNamespaceName(customDataNamespace);
    if (name.empty())
        return entries;
    const VtValue found =
        object.GetCustomDataByKey(TfToken(customDataNames().topLevelKey + customDataNames().separator + name));
    if (!found.IsHolding<VtDictionary>())
        return entries;
    for (const auto& [key, value] : found.UncheckedGet<VtDictionary>()) {
        if (!key.empty() && value.IsHolding<std::string>())
            entries.emplace_back(TfToken(key), value.UncheckedGet<std::string>());
    }
    return entries;
}

bool setCustomData(const UsdObject& object, CustomDataNamespace customDataNamespace, const TfToken& key,
                   const std::string& value)
{
    const TfToken keyPath = getCustomDataKey(customDataNamespace, key);
    // A key holding the separator would address a nested entry (and turn
    // an entry of its first part into a dictionary): refused.
    if (!object.IsValid() || key.IsEmpty() || keyPath.IsEmpty()
        || key.GetString().find(customDataNames().separator) != std::string::npos)
        return false;
    object.SetCustomDataByKey(keyPath, VtValue(value));
    return true;
}

bool setCustomData(const UsdObject& object, CustomDataNamespace customDataNamespace, const CustomDataEntries& entries)
{
    bool all = true;
    for (const auto& [key, value] : entries) {
        if (!setCustomData(object, customDataNamespace, key, value))
            all = false;
    }
    return all;
}

bool clearCustomData(const UsdObject& object, CustomDataNamespace customDataNamespace, const TfToken& key)
{
    // An empty key path would clear the whole custom data of the object,
    // entries of users and of other namespaces included: refused.
    const TfToken keyPath = getCustomDataKey(customDataNamespace, key);
    if (!object.IsValid() || key.IsEmpty() || keyPath.IsEmpty())
        return false;
    object.ClearCustomDataByKey(keyPath);
    return true;
}

bool clearCustomData(const UsdObject& object, CustomDataNamespace customDataNamespace,
                     const CustomDataEntries& entries)
{
    bool all = true;
    for (const auto& entry : entries) {
        if (!clearCustomData(object, customDataNamespace, entry.first))
            all = false;
    }
    return all;
}

bool isPredefined(const UsdObject& object)
{
    const std::optional<std::string> value = getCustomData(object, 1, predefinedKey());
    return value && *value == predefinedValue();
}

bool setPredefined(const UsdObject& object)
{
    return setCustomData(object, 1, predefinedKey(), predefinedValue());
}

} // namespace Ptv::USDTools
