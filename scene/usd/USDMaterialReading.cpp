/*
 * Copies materials between stages and reads them into USDMaterialInstance records. Reading picks
 * one surface shader, resolves each of its inputs through connections to the attribute holding the
 * value, and stores the results by input name. Copying builds the material on a temporary stage
 * and transfers the finished prim. The record can also be made from a plain colour, using the
 * first preferred shader type.
 */
#include "scene/usd/USDMaterialReading.h"

#include "scene/SceneGraph/UniformColorMaterialDefinition.h"
#include "scene/SceneGraph/UserMaterialDefinition.h"
#include "scene/entities/TextureEncodingValues.h"
#include "scene/shaders/PredefinedUSDShader.h"
#include "scene/sync/USDShaderGraph.h"
#include "scene/sync/USDShaderInputs.h"
#include "scene/sync/USDValueConversion.h"
#include "scene/usdtools/PrimTests.h"

#include "module/ValueDataT.h"
#include "platform/usd/SdfAssetPath.h"
#include "platform/usd/SdfLayer.h"

namespace Ptv::SceneGraph {

namespace {

constexpr PredefinedUSDShader::InputId diffuseColorId = 1;
constexpr PredefinedUSDShader::InputId baseColorId = 15;

/// Creates on the copy, with their type and value, the inputs of the source
/// material that the shaders feeding its outputs read (a texture reads its
/// "file" from one); false when one cannot be made.
bool copyReadUSDMaterialInputs(const UsdShadeNodeGraph& source, const UsdShadeMaterial& copy)
{
    bool copied = true;
    // Shared by the walks from all outputs, so that a shader reached from two of them need not be
    // walked again.
    USDVisitedShaders visited;
    const USDShaderVisitor copyRead = [&](const UsdShadeShader& shader, const UsdShadeConnectionSourceInfo&) {
        for (const UsdShadeInput& input : shader.GetInputs(true)) {
            for (const UsdShadeConnectionSourceInfo& connected : input.GetConnectedSources()) {
                // Skips a connection to another shader's output, one to an input of some other
                // prim, and an input already made for an earlier reader.
                if (connected.sourceType != UsdShadeAttributeType::Input
                    || connected.source.GetPath() != source.GetPath() || copy.GetInput(connected.sourceName))
                    continue;
                const UsdShadeInput read = source.GetInput(connected.sourceName);
                if (!read.IsDefined())
                    continue;
                const UsdShadeInput made = copy.CreateInput(connected.sourceName, read.GetTypeName());
                VtValue value;
                // An input without a value is still created and counts as copied; only a failed
                // creation or a failed write of an existing value is an error.
                if (!made.IsDefined() || (read.Get(&value) && !made.Set(value)))
                    copied = false;
            }
        }
        return copied;
    };
    for (const UsdShadeOutput& output : source.GetOutputs(true)) {
        for (const UsdShadeConnectionSourceInfo& connected : output.GetConnectedSources()) {
            const UsdPrim prim = connected.source.GetPrim();
            if (prim.IsA<UsdShadeShader>())
                visitUSDShadeShaderUpstream(UsdShadeShader(prim), connected, copyRead, visited);
        }
    }
    return copied;
}

/// Defines the copy of the material at the path; false as soon as a part
/// of it cannot be made (what was made so far stays).
bool buildUSDShadeMaterialCopy(const UsdShadeNodeGraph& source, const TfRefPtr<UsdStage>& stage, const SdfPath& path)
{
    const UsdShadeMaterial material = UsdShadeMaterial::Define(stage, path);
    // The material's inputs are made before the shaders that may read them.
    if (!material || !copyReadUSDMaterialInputs(source, material))
        return false;
    for (const UsdShadeOutput& sourceOutput : source.GetOutputs(true)) {
        // The base name lacks the "outputs:" prefix, which CreateOutput adds again:
        // "outputs:surface" is passed on as "surface".
        const TfToken name = sourceOutput.GetBaseName();
        const UsdShadeOutput output = material.CreateOutput(name, sourceOutput.GetTypeName());
        if (!output)
            return false;
        for (const UsdShadeConnectionSourceInfo& connected : sourceOutput.GetConnectedSources()) {
            const UsdPrim sourcePrim = connected.source.GetPrim();
            // A source that is not a shader is passed over, so the output exists on the copy
            // without that connection.
            if (!sourcePrim.IsA<UsdShadeShader>())
                continue;
            // Each connection defines its own copy, so a shader feeding two outputs is defined
            // twice and needs two different names.
            const SdfPath shaderPath = USDTools::makeUniqueChildPath(material.GetPrim(), sourcePrim.GetName());
            if (shaderPath.IsEmpty())
                return false;
            const std::optional<UsdShadeShader> shader =
                defineUSDShader(UsdShadeShader(sourcePrim), stage, shaderPath);
            // The copy reads the shader output the source reads ("surface <-
            // Surface.out" stays so), not one named like the material's.
            if (!shader
                || !output.ConnectToSource(shader->ConnectableAPI(), connected.sourceName,
                                           UsdShadeAttributeType::Output))
                return false;
        }
    }
    return true;
}

} // namespace

std::optional<UsdShadeMaterial> copyUSDShadeMaterial(const UsdShadeNodeGraph& source,
                                                     const TfRefPtr<UsdStage>& stage, const SdfPath& path)
{
    if (!source || !stage)
        return std::nullopt;
    // Built on a stage of its own first, so that a copy failing half way
    // never costs the prim already at the destination (nor the source when
    // it lies under the destination).
    const UsdStageRefPtr aside = UsdStage::CreateInMemory();
    if (!buildUSDShadeMaterialCopy(source, aside, path))
        return std::nullopt;
    const SdfPath parentPath = path.GetParentPath();
    // The spec can only be copied under an existing parent. A missing one is defined without a
    // type; the absolute root is always there and cannot be defined.
    if (!parentPath.IsAbsoluteRootPath() && !stage->GetPrimAtPath(parentPath).IsDefined()
        && !stage->DefinePrim(parentPath).IsValid())
        return std::nullopt;
    // Writes to the destination's root layer, whatever its current edit target is. The path is the
    // same on both stages.
    if (!stage->GetRootLayer()->CopyPrimSpec(*aside->GetRootLayer(), path, path))
        return std::nullopt;
    // Fetched from the destination stage, because prims of `aside` expire with that stage when the
    // function returns.
    const UsdShadeMaterial material(stage->GetPrimAtPath(path));
    if (!material)
        return std::nullopt;
    return material;
}

USDMaterialInstance readUSDMaterialInstance(const UsdShadeNodeGraph& material)
{
    USDMaterialInstance instance;
    const std::optional<UsdShadeShader> shader = findPreferredUSDShadeShader(getUSDMaterialSurfaceShaders(material));
    if (!shader)
        return instance;
    const TfToken id = getUSDShaderId(*shader);
    // Returning before the inputs are read keeps a rule: a record from here that has input values
    // also has a shader identifier.
    if (id.IsEmpty())
        return instance;
    instance.shaderId = id.GetString();
    // Later inputs of one name win, as the table keeps the first entry:
    // collect first, then store.
    std::unordered_map<std::string, ShaderInputValue> read;
    // False also lists inputs that are not authored; those that yield no value are left out by the
    // test below.
    for (const UsdShadeInput& input : shader->GetInputs(false)) {
        if (std::optional<ShaderInputValue> value = readUSDShaderInputValue(*shader, input.GetAttr()))
            read.insert_or_assign(input.GetBaseName().GetString(), std::move(*value));
    }
    // Names are unique by now, so the map's unspecified order does not affect the result.
    for (auto& [name, value] : read)
        instance.inputs.addShaderInputValue(name, std::move(value));
    return instance;
}

std::optional<ShaderInputValue> readUSDShaderInputValue(const UsdSchemaBase& shader, const UsdAttribute& input)
{
    // The value may sit on another attribute than `input`, such as a texture's file attribute, so
    // value and colour space are both read from the resolved one.
    const std::optional<USDResolvedInputValue> resolved = resolveUSDShadeInputValue(UsdShadeInput(input));
    if (!resolved)
        return std::nullopt;
    VtValue value;
    // Reads at the default time; no value there means no result for this input.
    if (!resolved->attribute.Get(&value))
        return std::nullopt;
    TextureEncoding encoding;
    // An unset or unknown colour space becomes 0.
    encoding.colorSpace = fromUSDColorSpaceToken(resolved->attribute.GetColorSpace()).value_or(0);
    std::optional<ScaleBias> scaleBias;
    if (resolved->texture)
        scaleBias = getUSDUVTextureScaleBias(*resolved->texture);
    // Passes the shader's own input, not the resolved attribute, so that the source recorded with
    // the value names the input being fed.
    return createShaderInputValue(shader, input, value, encoding, scaleBias);
}

ShaderInputValue createShaderInputValue(const UsdSchemaBase& shader, const UsdAttribute& input, const VtValue& value,
                                        const TextureEncoding& textureEncoding,
                                        const std::optional<ScaleBias>& scaleBias)
{
    const UsdShadeInput shaderInput(input);
    ShaderInputValue::Source source(UsdShadeShader(shader.GetPrim()), shaderInput.GetBaseName());
    // A value that is not an asset path takes no texture details: `scaleBias` is dropped here.
    // This test also makes the UncheckedGet below valid.
    if (!value.IsHolding<SdfAssetPath>())
        return ShaderInputValue(value, textureEncoding, std::move(source));
    std::optional<ShaderInputValue::TextureOutput> output;
    const std::vector<UsdShadeConnectionSourceInfo> sources = shaderInput.GetConnectedSources();
    // Only the first connection counts. An input fed by a texture's "rgb" output records "rgb" and
    // its type; one connected to a material input records no output.
    if (!sources.empty() && sources.front().sourceType == UsdShadeAttributeType::Output)
        output.emplace(sources.front().sourceName, sources.front().typeName);
    return ShaderInputValue(value.UncheckedGet<SdfAssetPath>(), textureEncoding, std::move(source), false,
                            std::nullopt, std::move(output), scaleBias);
}

std::vector<UsdShadeShader> getUSDMaterialSurfaceShaders(const UsdShadeNodeGraph& material)
{
    // Keeps the order of outputs and their connections, which matters because the first entry is
    // the fallback choice below. A shader feeding two outputs is listed twice.
    std::vector<UsdShadeShader> shaders;
    for (const UsdShadeOutput& output : material.GetOutputs(true)) {
        for (const UsdShadeConnectionSourceInfo& source : output.GetConnectedSources()) {
            const UsdPrim prim = source.source.GetPrim();
            if (prim.IsValid() && prim.IsA<UsdShadeShader>())
                shaders.emplace_back(prim);
        }
    }
    return shaders;
}

std::optional<UsdShadeShader> findPreferredUSDShadeShader(const std::vector<UsdShadeShader>& shaders)
{
    if (shaders.empty())
        return std::nullopt;
    // The types form the outer loop, so preference beats position: with types A, B and shaders of
    // type B, A, the second shader is returned. If no type matches, the first shader is.
    for (int type : PredefinedUSDShader::getPreferredShaderTypes()) {
        const TfToken& id = PredefinedUSDShader::getShaderId(type);
        for (const UsdShadeShader& shader : shaders) {
            if (getUSDShaderId(shader) == id)
                return shader;
        }
    }
    return shaders.front();
}

USDMaterialInstance createUSDMaterialInstance(const std::shared_ptr<MaterialDefinition>& definition)
{
    if (const auto uniform = std::dynamic_pointer_cast<UniformColorMaterialDefinition>(definition))
        return createUSDMaterialInstance(std::optional<Module::ColorRGBA>(uniform->getUniformColor()));
    // A null definition or one of another class gives an empty record, for which
    // getUSDMaterialShaderId chooses the default shader.
    return USDMaterialInstance();
}

USDMaterialInstance createUSDMaterialInstance(const std::optional<Module::ColorRGBA>& color)
{
    // The list of preferred types must not be empty, as front() on an empty container is
    // undefined.
    const int type = PredefinedUSDShader::getPreferredShaderTypes().front();
    USDMaterialInstance instance;
    instance.shaderId = PredefinedUSDShader::getShaderId(type).GetString();
    if (!color)
        return instance;
    const PredefinedUSDShader& description = PredefinedUSDShader::get(PredefinedUSDShader::getRegistry(), type);
    TfToken name = description.getInputName(diffuseColorId);
    // Same order as in getUSDMaterialDisplayColor: diffuse colour first, then base colour for a
    // shader that has no diffuse input.
    if (name.IsEmpty())
        name = description.getInputName(baseColorId);
    TextureEncoding srgb;
    srgb.colorSpace = 2;
    // toUSDValue turns the colour into a GfVec4f, so alpha is kept: (1, 0, 0, 0.5) is stored with
    // all four components.
    instance.inputs.addShaderInputValue(
        name.GetString(),
        ShaderInputValue(toUSDValue(Module::Value::DataT<Module::ColorRGBA>::create(*color)), srgb));
    return instance;
}

UsdShadeInput getOrCreateUSDShadeNodeGraphInput(const UsdShadeNodeGraph& nodeGraph, const TfToken& name,
                                                const SdfValueTypeName& type)
{
    const UsdShadeInput existing = nodeGraph.GetInput(name);
    // An input of the same name but another type is not reused; CreateInput then authors the
    // requested type under that name.
    if (existing.IsDefined() && existing.GetTypeName() == type)
        return existing;
    return nodeGraph.CreateInput(name, type);
}

GlfSimpleMaterial createDefaultGlfSimpleMaterial()
{
    // Diffuse and emission are not set here and keep the values the constructor gives them.
    GlfSimpleMaterial material;
    material.SetAmbient(GfVec4f(0.2f, 0.2f, 0.2f, 1.0f));
    material.SetSpecular(GfVec4f(0.7f, 0.7f, 0.7f, 1.0f));
    material.SetShininess(32.0);
    return material;
}

} // namespace Ptv::SceneGraph
