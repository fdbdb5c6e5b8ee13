/*
 * Authors the shader nodes behind a material's surface and rewires them. setUSDTextureShaderInput
 * drives the build from the source end: primvar reader, then the optional 2D transform, then the
 * texture, and last the surface input, so each node exists before something connects to it.
 * Coordinates flow through the "result" outputs into the "st" input of the texture. A build that
 * fails midway returns false and leaves the nodes made so far on the stage.
 * insertUSDTransform2dShader changes an existing chain, and getUSDTextureTransform2dShader tells
 * whether a transform already feeds a texture directly.
 */
#include "scene/sync/USDTextureNetwork.h"

#include "scene/shaders/SdrShaderNodeLookup.h"
#include "scene/sync/USDMaterialTokens.h"
#include "scene/sync/USDPrimNaming.h"
#include "scene/sync/USDPrivateTokens.h"
#include "scene/sync/USDShaderInputs.h"

#include "platform/usd/UsdImagingTokens.h"

namespace Ptv::SceneGraph {

namespace {

struct TextureNetworkTokens
{
    const TfToken primvarReader{"PrimvarReader"};
    const TfToken transform2d{"Transform2d"};
    const TfToken uvTexture{"UVTexture"};
    const TfToken in{"in"};
};

const TextureNetworkTokens& textureNetworkTokens()
{
    // Constructed on first call, so the tokens do not depend on the initialisation order of other
    // static objects.
    static const TextureNetworkTokens tokens;
    return tokens;
}

/// A shader of the id under the parent, named "<prefix>_<baseName>" made
/// unique among the parent's children.
UsdShadeShader defineNetworkShader(const TfWeakPtr<UsdStage>& stage, const SdfPath& parentPath, const TfToken& prefix,
                                   const TfToken& baseName, const TfToken& shaderId)
{
    if (!stage)
        return UsdShadeShader();
    // The unique name means that a second network for the same input gets new nodes beside the old
    // ones instead of editing them.
    const SdfPath path = makeUniqueUSDChildPath(*stage, parentPath, makePrefixedUSDToken(prefix, baseName));
    if (path.IsEmpty())
        return UsdShadeShader();
    const UsdShadeShader shader = UsdShadeShader::Define(stage, path);
    // The id tells renderers which node this is. Passing false authors it in full rather than only
    // where it differs from the value already there.
    if (shader.GetPrim().IsValid())
        shader.CreateIdAttr(VtValue(shaderId), false);
    return shader;
}

/// The first connected source of the input when it is a shader.
std::optional<UsdShadeShader> firstSourceShader(const UsdShadeInput& input)
{
    if (!input.IsDefined())
        return std::nullopt;
    const std::vector<UsdShadeConnectionSourceInfo> sources = input.GetConnectedSources();
    if (sources.empty())
        return std::nullopt;
    // Further sources are ignored, and a first source that is a node graph gives nothing even if a
    // shader follows it.
    const UsdPrim prim = sources.front().source.GetPrim();
    if (!prim.IsValid() || !prim.IsA<UsdShadeShader>())
        return std::nullopt;
    return UsdShadeShader(prim);
}

} // namespace

std::optional<UsdShadeShader> createUSDSurfaceShader(const TfRefPtr<UsdStage>& stage, const SdfPath& materialPath,
                                                     const TfToken& shaderId)
{
    // Tested before anything is removed, so an unknown id leaves an earlier shader at that path
    // untouched.
    if (!findSdrShaderNode(shaderId, {}))
        return std::nullopt;
    const SdfPath path = materialPath.AppendElementToken(TfToken("SurfaceShader_" + shaderId.GetString()));
    // Define would keep the inputs and connections of a prim already there; removing it first
    // makes the new shader start empty. For the id "UsdPreviewSurface" the child is named
    // "SurfaceShader_UsdPreviewSurface".
    stage->RemovePrim(path);
    const UsdShadeShader shader = UsdShadeShader::Define(stage, path);
    shader.CreateIdAttr(VtValue(shaderId), false);
    return shader;
}

std::optional<UsdShadeShader> findUSDSurfaceShader(const UsdShadeNodeGraph& material, const TfToken& shaderId)
{
    // The output may not exist on the material, so the attribute is checked before its connections
    // are read.
    const UsdShadeOutput surface = material.GetOutput(USDPrivateTokens->surface);
    if (!UsdShadeOutput::IsOutput(surface.GetAttr()))
        return std::nullopt;
    for (const UsdShadeConnectionSourceInfo& source : surface.GetConnectedSources()) {
        const UsdPrim prim = source.source.GetPrim();
        // Sources that are not shaders, such as nested node graphs, are passed over and not
        // searched.
        if (!prim.IsValid() || !prim.IsA<UsdShadeShader>())
            continue;
        const UsdShadeShader shader(prim);
        if (shaderId.IsEmpty() || getUSDShaderId(shader) == shaderId)
            return shader;
    }
    return std::nullopt;
}

std::optional<UsdShadeShader> findUSDSurfaceShader(const UsdShadeNodeGraph& material)
{
    // The empty token matches whichever shader is connected first.
    return findUSDSurfaceShader(material, TfToken());
}

UsdShadeShader createUSDPrimvarReaderShader(const TfWeakPtr<UsdStage>& stage, const SdfPath& parentPath,
                                            const TfToken& prefix)
{
    const UsdShadeShader reader = defineNetworkShader(stage, parentPath, prefix, textureNetworkTokens().primvarReader,
                                                      UsdImagingTokens->UsdPrimvarReader_float2);
    if (!reader.GetPrim().IsValid())
        return reader;
    const UsdShadeInput varname =
        getOrCreateUSDShadeShaderInput(reader, USDMaterialTokens->varname, SdfValueTypeNames->Token);
    // Names the primvar to read, so a mesh needs its texture coordinates under "st" for this
    // reader to find them.
    if (varname.IsDefined())
        varname.Set(USDMaterialTokens->st);
    return reader;
}

std::optional<UsdShadeShader> createUSDTransform2dShader(const TfWeakPtr<UsdStage>& stage, const SdfPath& parentPath,
                                                         const TfToken& prefix)
{
    const UsdShadeShader transform = defineNetworkShader(stage, parentPath, prefix, textureNetworkTokens().transform2d,
                                                         UsdImagingTokens->UsdTransform2d);
    // Failure is an empty optional here, while the reader and texture builders return an invalid
    // shader; callers have to test each in its own way.
    if (!transform.GetPrim().IsValid() || !transform.GetIdAttr().IsValid())
        return std::nullopt;
    // A scale of (1, 1) leaves the coordinates as they are until setUSDTransform2dScale or a
    // similar edit changes them.
    if (isUSDTransform2dShader(transform))
        setUSDTransform2dMetadata(transform, GfVec2f(1.0f, 1.0f));
    return transform;
}

UsdShadeShader createUSDUVTextureShader(const TfWeakPtr<UsdStage>& stage, const SdfPath& parentPath,
                                        const TfToken& prefix, const UsdShadeShader& coordinateSource,
                                        const std::optional<ScaleBias>& scaleBias, const USDTextureOutput& output)
{
    const UsdShadeShader texture = defineNetworkShader(stage, parentPath, prefix, textureNetworkTokens().uvTexture,
                                                       UsdImagingTokens->UsdUVTexture);
    if (!texture.GetPrim().IsValid())
        return texture;
    const auto& types = SdfValueTypeNames;
    // ConnectToSource creates the "result" output on the source if it is missing, which is why the
    // reader and transform builders do not declare one. The empty type name makes that output take
    // the type of this input, Float2.
    texture.CreateInput(USDMaterialTokens->st, types->Float2)
        .ConnectToSource(coordinateSource.ConnectableAPI(), USDMaterialTokens->result, UsdShadeAttributeType::Output,
                         SdfValueTypeName());
    // Repeating in both directions makes a coordinate of 1.25 sample the same place as 0.25.
    texture.CreateInput(USDPrivateTokens->wrapS, types->Token).Set(USDPrivateTokens->repeat);
    texture.CreateInput(USDPrivateTokens->wrapT, types->Token).Set(USDPrivateTokens->repeat);
    // The node gives this opaque pink when its image cannot be read. No image path is passed to
    // this function, so the file has to be set on the returned shader separately.
    texture.CreateInput(USDMaterialTokens->fallback, types->Float4).Set(GfVec4f(1.0f, 0.2f, 0.7f, 1.0f));
    if (scaleBias)
        setUSDUVTextureScaleBias(texture, *scaleBias);
    // setUSDTextureShaderInput looks this output up again by its authored name, so it has to be
    // created before the surface is connected.
    texture.CreateOutput(output.first, output.second);
    return texture;
}

bool setUSDTextureShaderInput(const UsdShadeShader& surfaceShader, const TfToken& inputName,
                              const std::optional<ScaleBias>& scaleBias, const USDTextureOutput& output,
                              const std::optional<GfVec2f>& transformScale)
{
    const UsdPrim prim = surfaceShader.GetPrim();
    if (!prim.IsValid() || prim.GetPath().IsEmpty())
        return false;
    const TfWeakPtr<UsdStage> stage = prim.GetStage();
    if (!stage)
        return false;
    const SdfPath& parentPath = prim.GetPath();

    const UsdShadeShader reader = createUSDPrimvarReaderShader(stage, parentPath, inputName);
    if (!reader.GetPrim().IsValid())
        return false;
    // The texture reads from this node: the reader itself, or the transform once that has been
    // placed after it.
    UsdShadeShader coordinateSource = reader;
    if (transformScale) {
        const std::optional<UsdShadeShader> transform = createUSDTransform2dShader(stage, parentPath, inputName);
        if (!transform || !setUSDTransform2dScale(*transform, *transformScale))
            return false;
        // The transform takes over the reader's output, giving the chain reader, transform,
        // texture.
        transform->CreateInput(textureNetworkTokens().in, SdfValueTypeNames->Float2)
            .ConnectToSource(reader.ConnectableAPI(), USDMaterialTokens->result, UsdShadeAttributeType::Output,
                             SdfValueTypeName());
        coordinateSource = *transform;
    }

    const UsdShadeShader texture =
        createUSDUVTextureShader(stage, parentPath, inputName, coordinateSource, scaleBias, output);
    if (!texture.GetPrim().IsValid())
        return false;
    std::optional<UsdShadeOutput> textureOutput;
    // Only authored outputs are considered, so outputs that merely come from a schema are not
    // picked. With ("rgb", Float3) as the requested output, "rgb" is what gets connected.
    for (const UsdShadeOutput& authored : texture.GetOutputs(true)) {
        if (!authored.GetBaseName().IsEmpty()) {
            textureOutput = authored;
            break;
        }
    }
    // The type comes from the shader registry, not from the texture output. Since this is settled
    // before the old input is removed, an undeclared input returns false with its former value or
    // connection intact.
    const std::optional<SdfValueTypeName> inputType = getSdrShaderInputType(surfaceShader, inputName);
    if (!textureOutput || !inputType)
        return false;
    // An existing input would keep its old type when created again, so it is removed first; its
    // old value and connections go with it.
    removeUSDShadeShaderInput(surfaceShader, inputName);
    surfaceShader.CreateInput(inputName, *inputType)
        .ConnectToSource(texture.ConnectableAPI(), textureOutput->GetBaseName(), UsdShadeAttributeType::Output,
                         SdfValueTypeName());
    return true;
}

// Turns reader to texture into reader to transform to texture. The transform has to exist already,
// and both shaders must be valid.
bool insertUSDTransform2dShader(const UsdShadeShader& texture, const UsdShadeShader& transform)
{
    const UsdShadeInput st = texture.GetInput(USDMaterialTokens->st);
    if (!st.IsDefined())
        return false;
    // These are copies, so the former source is still known after the disconnect below.
    const std::vector<UsdShadeConnectionSourceInfo> sources = st.GetConnectedSources();
    if (sources.empty())
        return false;
    // An invalid attribute as argument removes all connections of the input, not one particular
    // source.
    st.DisconnectSource(UsdAttribute());
    const UsdPrim former = sources.front().source.GetPrim();
    if (!former.IsValid() || !former.IsA<UsdShadeShader>())
        return false;
    // The transform is fed before the texture is pointed at it. The former source is always read
    // through its "result" output, whichever output was connected before.
    const UsdShadeInput in = transform.CreateInput(textureNetworkTokens().in, SdfValueTypeNames->Float2);
    if (!in.ConnectToSource(UsdShadeShader(former).ConnectableAPI(), USDMaterialTokens->result,
                            UsdShadeAttributeType::Output, SdfValueTypeName()))
        return false;
    return texture.CreateInput(USDMaterialTokens->st, SdfValueTypeNames->Float2)
        .ConnectToSource(transform.ConnectableAPI(), USDMaterialTokens->result, UsdShadeAttributeType::Output,
                         SdfValueTypeName());
}

std::optional<UsdShadeShader> getUSDTextureTransform2dShader(const UsdShadeShader& texture)
{
    if (!texture.GetPrim().IsValid())
        return std::nullopt;
    // Only the node directly connected to "st" is looked at; a transform further up the chain is
    // not found.
    const std::optional<UsdShadeShader> source = firstSourceShader(texture.GetInput(USDMaterialTokens->st));
    if (!source || !isUSDTransform2dShader(*source))
        return std::nullopt;
    return source;
}

} // namespace Ptv::SceneGraph
