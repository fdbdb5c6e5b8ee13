#pragma once

#include "platform/usd/SdfValueTypeName.h"
#include "platform/usd/UsdShadeConnectableAPI.h"
#include "platform/usd/UsdShadeUtils.h"

namespace Ptv::Usd {

/// The source of a connection: the connectable prim, the base name of its
/// input or output, which of the two it is, and its type.
struct UsdShadeConnectionSourceInfo
{
    UsdShadeConnectableAPI source;
    TfToken sourceName;
    UsdShadeAttributeType sourceType = UsdShadeAttributeType::Invalid;
    SdfValueTypeName typeName;

    UsdShadeConnectionSourceInfo() = default;
    UsdShadeConnectionSourceInfo(const UsdShadeConnectableAPI& sourceApi, const TfToken& name,
                                 UsdShadeAttributeType type, const SdfValueTypeName& valueType = SdfValueTypeName())
        : source(sourceApi)
        , sourceName(name)
        , sourceType(type)
        , typeName(valueType)
    {
    }

    bool IsValid() const
    {
        return sourceType != UsdShadeAttributeType::Invalid && !sourceName.IsEmpty() && static_cast<bool>(source);
    }
    explicit operator bool() const { return IsValid(); }

    friend bool operator==(const UsdShadeConnectionSourceInfo& a, const UsdShadeConnectionSourceInfo& b)
    {
        return a.source.GetPrim() == b.source.GetPrim() && a.sourceName == b.sourceName
            && a.sourceType == b.sourceType && a.typeName == b.typeName;
    }
};

} // namespace Ptv::Usd
