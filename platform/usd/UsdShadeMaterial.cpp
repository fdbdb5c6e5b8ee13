/*
 * Gives a material its surface, displacement and volume outputs and finds the shader behind the
 * surface. The create and get methods differ only in the terminal name they pass through
 * outputName, so both address the same attribute for a given render context.
 */
#include "platform/usd/UsdShadeMaterial.h"

namespace Ptv::Usd {

TfToken UsdShadeMaterial::outputName(const TfToken& renderContext, const TfToken& terminal)
{
    if (renderContext.IsEmpty())
        return terminal;
    // Context "ri" and terminal "surface" give "ri:surface"; the "outputs:" prefix is added later,
    // when the output is created or looked up.
    return TfToken(renderContext.GetString() + ":" + terminal.GetString());
}

UsdShadeOutput UsdShadeMaterial::CreateSurfaceOutput(const TfToken& renderContext) const
{
    return CreateOutput(outputName(renderContext, UsdShadeTokens->surface), SdfValueTypeNames->Token);
}

UsdShadeOutput UsdShadeMaterial::GetSurfaceOutput(const TfToken& renderContext) const
{
    return GetOutput(outputName(renderContext, UsdShadeTokens->surface));
}

UsdShadeOutput UsdShadeMaterial::CreateDisplacementOutput(const TfToken& renderContext) const
{
    return CreateOutput(outputName(renderContext, UsdShadeTokens->displacement), SdfValueTypeNames->Token);
}

UsdShadeOutput UsdShadeMaterial::GetDisplacementOutput(const TfToken& renderContext) const
{
    return GetOutput(outputName(renderContext, UsdShadeTokens->displacement));
}

UsdShadeOutput UsdShadeMaterial::CreateVolumeOutput(const TfToken& renderContext) const
{
    return CreateOutput(outputName(renderContext, UsdShadeTokens->volume), SdfValueTypeNames->Token);
}

UsdShadeOutput UsdShadeMaterial::GetVolumeOutput(const TfToken& renderContext) const
{
    return GetOutput(outputName(renderContext, UsdShadeTokens->volume));
}

UsdShadeShader UsdShadeMaterial::ComputeSurfaceSource(const TfToken& renderContext, TfToken* sourceName,
                                                      UsdShadeAttributeType* sourceType) const
{
    const UsdShadeOutput output = GetSurfaceOutput(renderContext);
    // Only the requested context is tried; there is no fallback to another one.
    if (!output)
        return UsdShadeShader();
    // Asking for shader outputs only keeps authored input values out, and the first producer with
    // a usable shader wins.
    for (const UsdAttribute& producer : output.GetValueProducingAttributes(true)) {
        const UsdShadeShader shader(producer.GetPrim());
        if (!shader)
            continue;
        const auto [name, type] = UsdShadeUtils::GetBaseNameAndType(producer.GetName());
        // Both results are optional and are written only on success, so callers should test the
        // returned shader before reading them.
        if (sourceName)
            *sourceName = name;
        if (sourceType)
            *sourceType = type;
        return shader;
    }
    return UsdShadeShader();
}

} // namespace Ptv::Usd
