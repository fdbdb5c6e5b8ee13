/*
 * Finds, creates and removes the primvars of a prim, accepting names with or without the
 * "primvars:" prefix. Single-primvar calls pass the name through attributeName first, so both
 * spellings reach the same attribute. The list calls filter the prim's attributes with IsPrimvar,
 * then narrow the result by whether a value exists. Nothing is cached here; each call asks the
 * prim again.
 */
#include "platform/usd/UsdGeomPrimvarsAPI.h"

#include "platform/usd/SdfChangeBlock.h"

namespace Ptv::Usd {

TfToken UsdGeomPrimvarsAPI::attributeName(const TfToken& name) const
{
    // Only a prefix at position 0 counts: "st" becomes "primvars:st", while "primvars:st" comes
    // back unchanged.
    const std::string& text = name.GetString();
    if (text.rfind("primvars:", 0) == 0)
        return name;
    return TfToken("primvars:" + text);
}

UsdGeomPrimvar UsdGeomPrimvarsAPI::CreatePrimvar(const TfToken& name, const SdfValueTypeName& typeName,
                                                 const TfToken& interpolation, int elementSize) const
{
    const TfToken fullName = attributeName(name);
    if (!UsdGeomPrimvar::IsValidPrimvarName(fullName))
        return UsdGeomPrimvar();
    // Groups the creation and the metadata edits below into one batch of change notices.
    SdfChangeBlock block;
    const UsdGeomPrimvar primvar(m_prim.CreateAttribute(fullName, typeName, true));
    if (!primvar)
        return primvar;
    if (!interpolation.IsEmpty())
        primvar.SetInterpolation(interpolation);
    if (elementSize != -1)
        primvar.SetElementSize(elementSize);
    return primvar;
}

UsdGeomPrimvar UsdGeomPrimvarsAPI::GetPrimvar(const TfToken& name) const
{
    // The result may be undefined when there is no such attribute; callers test it, as HasPrimvar
    // and RemovePrimvar do.
    return UsdGeomPrimvar(m_prim.GetAttribute(attributeName(name)));
}

bool UsdGeomPrimvarsAPI::HasPrimvar(const TfToken& name) const
{
    return GetPrimvar(name).IsDefined();
}

bool UsdGeomPrimvarsAPI::RemovePrimvar(const TfToken& name) const
{
    const UsdGeomPrimvar primvar = GetPrimvar(name);
    if (!primvar)
        return false;
    SdfChangeBlock block;
    // The indices go first, while the primvar they are looked up through still exists. Only the
    // removal of the primvar itself decides the return value.
    m_prim.RemoveProperty(primvar.GetIndicesAttr().GetName());
    return m_prim.RemoveProperty(primvar.GetName());
}

std::vector<UsdGeomPrimvar> UsdGeomPrimvarsAPI::GetPrimvars() const
{
    std::vector<UsdGeomPrimvar> primvars;
    for (const UsdAttribute& attribute : m_prim.GetAttributes()) {
        if (UsdGeomPrimvar::IsPrimvar(attribute))
            primvars.emplace_back(attribute);
    }
    return primvars;
}

std::vector<UsdGeomPrimvar> UsdGeomPrimvarsAPI::GetAuthoredPrimvars() const
{
    std::vector<UsdGeomPrimvar> primvars;
    // Starts from authored attributes, so primvars known only from the schema do not appear,
    // unlike in GetPrimvars.
    for (const UsdAttribute& attribute : m_prim.GetAuthoredAttributes()) {
        if (UsdGeomPrimvar::IsPrimvar(attribute))
            primvars.emplace_back(attribute);
    }
    return primvars;
}

std::vector<UsdGeomPrimvar> UsdGeomPrimvarsAPI::GetPrimvarsWithValues() const
{
    std::vector<UsdGeomPrimvar> primvars;
    for (const UsdGeomPrimvar& primvar : GetPrimvars()) {
        if (primvar.HasValue())
            primvars.push_back(primvar);
    }
    return primvars;
}

std::vector<UsdGeomPrimvar> UsdGeomPrimvarsAPI::GetPrimvarsWithAuthoredValues() const
{
    std::vector<UsdGeomPrimvar> primvars;
    for (const UsdGeomPrimvar& primvar : GetAuthoredPrimvars()) {
        if (primvar.HasAuthoredValue())
            primvars.push_back(primvar);
    }
    return primvars;
}

} // namespace Ptv::Usd
