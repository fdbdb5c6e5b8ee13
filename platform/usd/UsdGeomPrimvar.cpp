/*
 * Treats an attribute in the "primvars:" namespace as a primvar and manages its interpolation,
 * element size and optional indices. Interpolation and element size are metadata on the attribute,
 * while the indices are a sibling attribute named after it with ":indices" added. The name tests
 * keep that sibling from being taken for a primvar itself.
 */
#include "platform/usd/UsdGeomPrimvar.h"

#include "platform/usd/SdfChangeBlock.h"
#include "platform/usd/UsdGeomTokens.h"
#include "platform/usd/UsdPrim.h"

namespace Ptv::Usd {

namespace {

const std::string& primvarsPrefix()
{
    static const std::string prefix = "primvars:";
    return prefix;
}

const std::string& indicesSuffix()
{
    static const std::string suffix = ":indices";
    return suffix;
}

bool endsWithIndices(const std::string& name)
{
    // The size test comes first so that the unsigned subtraction can't wrap for short names. For
    // "st:indices" the comparison starts at 10 - 8 = 2.
    return name.size() > indicesSuffix().size()
        && name.compare(name.size() - indicesSuffix().size(), indicesSuffix().size(), indicesSuffix()) == 0;
}

} // namespace

bool UsdGeomPrimvar::IsPrimvar(const UsdAttribute& attribute)
{
    const std::string& name = attribute.GetName().GetString();
    // "primvars:st" passes; the bare prefix and "primvars:st:indices" do not.
    return name.size() > primvarsPrefix().size() && name.compare(0, primvarsPrefix().size(), primvarsPrefix()) == 0
        && !endsWithIndices(name);
}

bool UsdGeomPrimvar::IsValidPrimvarName(const TfToken& name)
{
    const std::string& text = name.GetString();
    return !text.empty() && !endsWithIndices(text) && SdfPath::IsValidNamespacedIdentifier(text);
}

TfToken UsdGeomPrimvar::GetPrimvarName() const
{
    const std::string& name = GetName().GetString();
    // Without the prefix the result is an empty token; "primvars:skel:weights" gives
    // "skel:weights".
    if (name.compare(0, primvarsPrefix().size(), primvarsPrefix()) != 0)
        return TfToken();
    return TfToken(name.substr(primvarsPrefix().size()));
}

TfToken UsdGeomPrimvar::GetInterpolation() const
{
    TfToken interpolation;
    if (m_attribute.GetMetadata(UsdGeomTokens->interpolation, &interpolation))
        return interpolation;
    return UsdGeomTokens->constant;
}

bool UsdGeomPrimvar::SetInterpolation(const TfToken& interpolation) const
{
    return m_attribute.SetMetadata(UsdGeomTokens->interpolation, interpolation);
}

bool UsdGeomPrimvar::HasAuthoredInterpolation() const
{
    return m_attribute.HasAuthoredMetadata(UsdGeomTokens->interpolation);
}

int UsdGeomPrimvar::GetElementSize() const
{
    // Counts the consecutive array values that form one element: 12 floats at size 4 are 3
    // elements.
    int elementSize = 1;
    m_attribute.GetMetadata(UsdGeomTokens->elementSize, &elementSize);
    return elementSize;
}

bool UsdGeomPrimvar::SetElementSize(int elementSize) const
{
    return m_attribute.SetMetadata(UsdGeomTokens->elementSize, elementSize);
}

bool UsdGeomPrimvar::HasAuthoredElementSize() const
{
    return m_attribute.HasAuthoredMetadata(UsdGeomTokens->elementSize);
}

UsdAttribute UsdGeomPrimvar::GetIndicesAttr() const
{
    const UsdPrim prim = m_attribute.GetPrim();
    return prim.GetAttribute(TfToken(GetName().GetString() + indicesSuffix()));
}

UsdAttribute UsdGeomPrimvar::CreateIndicesAttr() const
{
    const UsdPrim prim = m_attribute.GetPrim();
    // Sets no value, so IsIndexed does not turn true through this call alone.
    return prim.CreateAttribute(TfToken(GetName().GetString() + indicesSuffix()), SdfValueTypeNames->IntArray, true);
}

bool UsdGeomPrimvar::GetIndices(VtArray<int>* indices, UsdTimeCode time) const
{
    return GetIndicesAttr().Get(indices, time);
}

bool UsdGeomPrimvar::SetIndices(const VtArray<int>& indices, UsdTimeCode time) const
{
    SdfChangeBlock block;
    // Creates the attribute if needed. Indices pick from the primvar's values: {red, blue} with
    // {0, 1, 1} reads red, blue, blue.
    return CreateIndicesAttr().Set(indices, time);
}

bool UsdGeomPrimvar::IsIndexed() const
{
    return GetIndicesAttr().HasAuthoredValue();
}

} // namespace Ptv::Usd
