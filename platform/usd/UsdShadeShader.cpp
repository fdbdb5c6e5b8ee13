/*
 * Stores a shader's identifier in two attributes and its registry metadata in one dictionary on
 * the prim. Metadata edits read the whole dictionary, change one key and write it back.
 */
#include "platform/usd/UsdShadeShader.h"

#include "platform/usd/SdfChangeBlock.h"
#include "platform/usd/SdfFieldKeys.h"
#include "platform/usd/VtDictionary.h"

namespace Ptv::Usd {

namespace {

VtDictionary sdrMetadataOf(const UsdPrim& prim)
{
    // Stays empty when the prim has no such metadata, so callers need no separate case.
    VtDictionary metadata;
    prim.GetMetadata(SdfFieldKeys->SdrMetadata, &metadata);
    return metadata;
}

} // namespace

bool UsdShadeShader::SetShaderId(const TfToken& id) const
{
    SdfChangeBlock block;
    return CreateImplementationSourceAttr().Set(UsdShadeTokens->id) && CreateIdAttr().Set(id);
}

bool UsdShadeShader::GetShaderId(TfToken* id) const
{
    // Starting from "id" makes an unauthored implementation source count as "id"; any other
    // authored source makes the call return false without reading the identifier.
    TfToken source = UsdShadeTokens->id;
    GetImplementationSourceAttr().Get(&source);
    return source == UsdShadeTokens->id && GetIdAttr().Get(id);
}

std::string UsdShadeShader::GetSdrMetadataByKey(const TfToken& key) const
{
    const VtDictionary metadata = sdrMetadataOf(m_prim);
    auto found = metadata.find(key.GetString());
    return found == metadata.end() ? std::string() : found->second.GetWithDefault<std::string>();
}

void UsdShadeShader::SetSdrMetadataByKey(const TfToken& key, const std::string& value) const
{
    VtDictionary metadata = sdrMetadataOf(m_prim);
    metadata[key.GetString()] = VtValue(value);
    m_prim.SetMetadata(SdfFieldKeys->SdrMetadata, VtValue(metadata));
}

bool UsdShadeShader::HasSdrMetadataByKey(const TfToken& key) const
{
    return sdrMetadataOf(m_prim).count(key.GetString()) > 0;
}

void UsdShadeShader::ClearSdrMetadataByKey(const TfToken& key) const
{
    VtDictionary metadata = sdrMetadataOf(m_prim);
    if (metadata.erase(key.GetString()) == 0)
        return;
    // Removing the last key clears the field itself instead of leaving an empty dictionary
    // authored.
    if (metadata.empty())
        m_prim.ClearMetadata(SdfFieldKeys->SdrMetadata);
    else
        m_prim.SetMetadata(SdfFieldKeys->SdrMetadata, VtValue(metadata));
}

} // namespace Ptv::Usd
