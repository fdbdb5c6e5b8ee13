#pragma once

#include "platform/usd/SdfListOp.h"
#include "platform/usd/SdfTypes.h"
#include "platform/usd/SdfValueTypeName.h"
#include "platform/usd/UsdProperty.h"
#include "platform/usd/UsdTimeCode.h"

#include <vector>

namespace Ptv::Usd {

/// A typed, possibly time-sampled value of a prim. Reads resolve through the
/// prim's composition: at the default time the strongest default; at a
/// numeric time the strongest opinion with samples (the sample at or before
/// the time, no interpolation) or a default; the schema's fallback last.
/// Typed reads succeed only for the exact type of the value.
class UsdAttribute : public UsdProperty
{
public:
    using UsdProperty::UsdProperty;

    /// True when the attribute exists (as an attribute, not a relationship).
    bool IsValid() const;
    explicit operator bool() const { return IsValid(); }

    SdfValueTypeName GetTypeName() const;
    TfToken GetRoleName() const { return GetTypeName().GetRole(); }
    SdfVariability GetVariability() const;

    bool Get(VtValue* value, UsdTimeCode time = UsdTimeCode::Default()) const;
    template <class T>
    bool Get(T* value, UsdTimeCode time = UsdTimeCode::Default()) const
    {
        VtValue held;
        if (!value || !Get(&held, time) || !held.IsHolding<T>())
            return false;
        *value = held.UncheckedGet<T>();
        return true;
    }
    /// Writes the value (converted to the attribute's type when it is a
    /// number, vector or matrix of another precision) at the time; false
    /// when the attribute is not defined or the type does not fit.
    bool Set(const VtValue& value, UsdTimeCode time = UsdTimeCode::Default()) const;
    template <class T>
    bool Set(const T& value, UsdTimeCode time = UsdTimeCode::Default()) const
    {
        return Set(VtValue(value), time);
    }
    bool Set(const char* value, UsdTimeCode time = UsdTimeCode::Default()) const
    {
        return Set(VtValue(std::string(value)), time);
    }
    /// Removes the root layer's default and samples.
    bool Clear() const;
    bool ClearDefault() const;
    bool ClearAtTime(UsdTimeCode time) const;

    /// An authored value or a fallback.
    bool HasValue() const;
    bool HasAuthoredValue() const;
    bool HasAuthoredValueOpinion() const { return HasAuthoredValue(); }
    bool HasFallbackValue() const;
    bool GetTimeSamples(std::vector<double>* times) const;
    size_t GetNumTimeSamples() const;
    bool ValueMightBeTimeVarying() const { return GetNumTimeSamples() > 1; }

    TfToken GetColorSpace() const;
    void SetColorSpace(const TfToken& colorSpace) const;
    bool HasColorSpace() const;
    bool ClearColorSpace() const;

    /// Connections, mapped into the stage's namespace.
    bool GetConnections(SdfPathVector* sources) const;
    bool SetConnections(const SdfPathVector& sources) const;
    bool AddConnection(const SdfPath& source, UsdListPosition position = UsdListPositionBackOfPrependList) const;
    bool RemoveConnection(const SdfPath& source) const;
    bool ClearConnections() const;
    bool HasAuthoredConnections() const;
};

using UsdAttributeVector = std::vector<UsdAttribute>;

} // namespace Ptv::Usd
