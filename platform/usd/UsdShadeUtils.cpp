/*
 * Maps between base names and prefixed attribute names; the prefix alone decides whether an
 * attribute is an input or an output.
 */
#include "platform/usd/UsdShadeUtils.h"

namespace Ptv::Usd {

std::string UsdShadeUtils::GetPrefixForAttributeType(UsdShadeAttributeType type)
{
    switch (type) {
    case UsdShadeAttributeType::Input:
        return "inputs:";
    case UsdShadeAttributeType::Output:
        return "outputs:";
    default:
        return std::string();
    }
}

std::pair<TfToken, UsdShadeAttributeType> UsdShadeUtils::GetBaseNameAndType(const TfToken& fullName)
{
    const std::string& name = fullName.GetString();
    for (UsdShadeAttributeType type : {UsdShadeAttributeType::Input, UsdShadeAttributeType::Output}) {
        const std::string prefix = GetPrefixForAttributeType(type);
        // The name must be longer than the prefix: "inputs:file" gives "file" and Input, while a
        // bare "inputs:" comes back unchanged as Invalid.
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0)
            return {TfToken(name.substr(prefix.size())), type};
    }
    return {fullName, UsdShadeAttributeType::Invalid};
}

// The type Invalid has no prefix, so the base name is returned unchanged.
TfToken UsdShadeUtils::GetFullName(const TfToken& baseName, UsdShadeAttributeType type)
{
    return TfToken(GetPrefixForAttributeType(type) + baseName.GetString());
}

} // namespace Ptv::Usd
