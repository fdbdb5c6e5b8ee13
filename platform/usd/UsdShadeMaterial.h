/*
 * Declares the material handle, a node graph with named terminal outputs for each render context.
 * A handle comes from an existing prim through Get or a constructor, or from Define, and its
 * outputs are then created, connected and traced back to a shader.
 */
#pragma once

#include "platform/usd/UsdShadeNodeGraph.h"
#include "platform/usd/UsdShadeShader.h"

namespace Ptv::Usd {

/// A material ("Material"): a node graph whose surface, displacement and
/// volume outputs are fed by shaders.
class UsdShadeMaterial : public UsdShadeNodeGraph
{
public:
    using UsdShadeNodeGraph::UsdShadeNodeGraph;
    // Takes just the prim from the other schema object, whatever that object's own type;
    // isCompatible holds the test for a material.
    explicit UsdShadeMaterial(const UsdSchemaBase& schema)
        : UsdShadeNodeGraph(schema.GetPrim())
    {
    }

    // The token is built on the first call and shared afterwards, so returning a reference is
    // valid for the rest of the program.
    static const TfToken& schemaTypeName()
    {
        static const TfToken name("Material");
        return name;
    }
    static UsdShadeMaterial Get(const TfWeakPtr<UsdStage>& stage, const SdfPath& path)
    {
        return usdSchemaGet<UsdShadeMaterial>(stage, path);
    }
    static UsdShadeMaterial Define(const TfWeakPtr<UsdStage>& stage, const SdfPath& path)
    {
        return usdSchemaDefine<UsdShadeMaterial>(stage, path);
    }

    /// "outputs:surface", or "outputs:<context>:surface" for a render context.
    UsdShadeOutput CreateSurfaceOutput(const TfToken& renderContext = UsdShadeTokens->universalRenderContext) const;
    // Does not create anything: a missing output comes back as a handle that tests false.
    UsdShadeOutput GetSurfaceOutput(const TfToken& renderContext = UsdShadeTokens->universalRenderContext) const;
    UsdShadeOutput CreateDisplacementOutput(
        const TfToken& renderContext = UsdShadeTokens->universalRenderContext) const;
    UsdShadeOutput GetDisplacementOutput(const TfToken& renderContext = UsdShadeTokens->universalRenderContext) const;
    UsdShadeOutput CreateVolumeOutput(const TfToken& renderContext = UsdShadeTokens->universalRenderContext) const;
    UsdShadeOutput GetVolumeOutput(const TfToken& renderContext = UsdShadeTokens->universalRenderContext) const;
    /// The shader connected (through node graphs) to the surface output.
    UsdShadeShader ComputeSurfaceSource(const TfToken& renderContext = UsdShadeTokens->universalRenderContext,
                                        TfToken* sourceName = nullptr, UsdShadeAttributeType* sourceType = nullptr) const;

protected:
    // Narrows the test to the material type, so a plain node graph does not qualify.
    bool isCompatible() const override { return m_prim.isA(schemaTypeName()); }

private:
    // Returns the name without the "outputs:" prefix; passing an already prefixed terminal would
    // put the prefix in twice.
    static TfToken outputName(const TfToken& renderContext, const TfToken& terminal);
};

} // namespace Ptv::Usd
