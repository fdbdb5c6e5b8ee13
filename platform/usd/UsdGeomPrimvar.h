/*
 * Wraps a single attribute handle so it can be read and written as a primvar. Value calls go
 * straight to that attribute, while ComputeFlattened joins the values with the separate indices
 * attribute. The handle is the only state, so a const object can still author values through it.
 * Construction checks nothing, so test IsDefined before relying on the object.
 */
#pragma once

#include "platform/usd/UsdAttribute.h"
#include "platform/usd/VtArray.h"

#include <vector>

namespace Ptv::Usd {

/// A primvar: an attribute named "primvars:<name>" with an interpolation
/// ("constant" when not authored), an element size and optional indices in
/// "primvars:<name>:indices".
class UsdGeomPrimvar
{
public:
    UsdGeomPrimvar() = default;
    explicit UsdGeomPrimvar(const UsdAttribute& attribute)
        : m_attribute(attribute)
    {
    }

    /// True for an attribute in the primvars namespace (its indices excepted).
    static bool IsPrimvar(const UsdAttribute& attribute);
    static bool IsValidPrimvarName(const TfToken& name);

    // Being in the namespace is not enough: a correctly named handle must also refer to a valid
    // attribute. The bool conversion uses the same test.
    bool IsDefined() const { return IsPrimvar(m_attribute) && m_attribute.IsValid(); }
    explicit operator bool() const { return IsDefined(); }
    const UsdAttribute& GetAttr() const { return m_attribute; }
    const TfToken& GetName() const { return m_attribute.GetName(); }
    /// The name without the "primvars:" namespace.
    TfToken GetPrimvarName() const;
    TfToken GetBaseName() const { return m_attribute.GetBaseName(); }
    SdfValueTypeName GetTypeName() const { return m_attribute.GetTypeName(); }

    TfToken GetInterpolation() const;
    bool SetInterpolation(const TfToken& interpolation) const;
    bool HasAuthoredInterpolation() const;
    int GetElementSize() const;
    bool SetElementSize(int elementSize) const;
    bool HasAuthoredElementSize() const;

    bool Get(VtValue* value, UsdTimeCode time = UsdTimeCode::Default()) const { return m_attribute.Get(value, time); }
    template <class T>
    bool Get(T* value, UsdTimeCode time = UsdTimeCode::Default()) const
    {
        return m_attribute.Get(value, time);
    }
    // Const because the write goes to the attribute and the handle held here does not change.
    template <class T>
    bool Set(const T& value, UsdTimeCode time = UsdTimeCode::Default()) const
    {
        return m_attribute.Set(value, time);
    }
    bool HasValue() const { return m_attribute.HasValue(); }
    bool HasAuthoredValue() const { return m_attribute.HasAuthoredValue(); }
    bool GetTimeSamples(std::vector<double>* times) const { return m_attribute.GetTimeSamples(times); }
    bool ValueMightBeTimeVarying() const { return m_attribute.ValueMightBeTimeVarying(); }

    UsdAttribute GetIndicesAttr() const;
    UsdAttribute CreateIndicesAttr() const;
    bool GetIndices(VtArray<int>* indices, UsdTimeCode time = UsdTimeCode::Default()) const;
    bool SetIndices(const VtArray<int>& indices, UsdTimeCode time = UsdTimeCode::Default()) const;
    bool IsIndexed() const;
    /// The values with the indices applied (the values themselves when not
    /// indexed); false when an index is out of range.
    template <class T>
    bool ComputeFlattened(VtArray<T>* values, UsdTimeCode time = UsdTimeCode::Default()) const
    {
        VtArray<T> authored;
        if (!values || !Get(&authored, time))
            return false;
        VtArray<int> indices;
        // A failed read of the indices is taken to mean "not indexed", so the authored values are
        // returned as they stand.
        if (!GetIndices(&indices, time)) {
            *values = authored;
            return true;
        }
        // Built in a local array so that a bad index leaves the caller's array untouched. Authored
        // values {a, b} with indices {1, 0, 1} give {b, a, b}, so the result is as long as the
        // index list.
        VtArray<T> flattened;
        flattened.reserve(indices.size());
        for (int index : indices) {
            // The sign is tested first because a negative index would turn into a huge number when
            // cast to size_t.
            if (index < 0 || static_cast<size_t>(index) >= authored.size())
                return false;
            flattened.push_back(authored[static_cast<size_t>(index)]);
        }
        *values = flattened;
        return true;
    }

    // Compares the handles, not the values they hold.
    friend bool operator==(const UsdGeomPrimvar& a, const UsdGeomPrimvar& b) { return a.m_attribute == b.m_attribute; }

private:
    UsdAttribute m_attribute;
};

} // namespace Ptv::Usd
