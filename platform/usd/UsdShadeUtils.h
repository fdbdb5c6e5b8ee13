#pragma once

#include "platform/usd/TfToken.h"

#include <utility>

namespace Ptv::Usd {

/// Whether a shading attribute is an input ("inputs:" prefix) or an output
/// ("outputs:").
enum class UsdShadeAttributeType
{
    Invalid,
    Input,
    Output
};

/// Name helpers of shading attributes.
class UsdShadeUtils
{
public:
    static std::string GetPrefixForAttributeType(UsdShadeAttributeType type);
    /// The name without its prefix and the type the prefix tells.
    static std::pair<TfToken, UsdShadeAttributeType> GetBaseNameAndType(const TfToken& fullName);
    static UsdShadeAttributeType GetType(const TfToken& fullName) { return GetBaseNameAndType(fullName).second; }
    static TfToken GetFullName(const TfToken& baseName, UsdShadeAttributeType type);
};

} // namespace Ptv::Usd
