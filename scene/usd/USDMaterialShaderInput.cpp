/*
 * Writes a shader input value either as a typed constant or as a texture network whose file is
 * read from an asset input on the material. The public setter settles the effective scale/bias
 * first and then picks the branch; a value that holds both a constant and a texture path is
 * written as a constant. Both branches ask the shader registry for the input's type before they
 * remove existing connections, so an undeclared input keeps its network. The caller's map of file
 * inputs is carried from call to call, so one map must serve one material.
 */
#include "scene/usd/USDMaterialShaderInput.h"

#include "scene/shaders/PredefinedUSDShader.h"
#include "scene/sync/USDShaderGraph.h"
#include "scene/sync/USDShaderInputs.h"
#include "scene/sync/USDTextureNetwork.h"

#include "core/Log.h"

#include <algorithm>
#include <cmath>

namespace Ptv::SceneGraph {

namespace {

constexpr PredefinedUSDShader::InputId heightScaleInputId = 21;

const PredefinedUSDShader::ShaderInputDesc& predefinedInputDesc(const UsdShadeShader& shader, const TfToken& name)
{
    return PredefinedUSDShader::findForShader(PredefinedUSDShader::getRegistry(), shader).findShaderInputDesc(name);
}

// Keeps the division in setConstantInput finite: a factor closer to zero than 1e-6 becomes 1e-4,
// so a height of 0.05 with tiling 0 gives 500 instead of infinity. Other factors pass unchanged,
// negative ones included.
float tilingFactor(float factor)
{
    return std::fabs(factor) < 1e-6f ? 1e-4f : factor;
}

void warnUnassignedValue(const UsdShadeMaterial& material, const TfToken& inputName)
{
    Core::Log::warning(QStringLiteral("SceneGraph"),
                       QStringLiteral("Fail to assign value on ShaderNode input '%1[%2]'")
                           .arg(QString::fromStdString(material.GetPath().GetString()),
                                QString::fromStdString(inputName.GetString())));
}

bool setConstantInput(const UsdShadeMaterial& material, const UsdShadeShader& shader, const TfToken& inputName,
                      const ShaderInputValue& value, const std::optional<ScaleBias>& scaleBias)
{
    const std::optional<SdfValueTypeName> type = getSdrShaderInputType(shader, inputName);
    if (!type)
        return false;

    // Dereferenced without a check: the caller takes this branch only when value.value is set.
    VtValue constant = *value.value;
    if (scaleBias) {
        // An empty result means the scale/bias did not apply to this constant, which then goes on
        // unadjusted.
        if (std::optional<VtValue> adjusted = applyScaleBias(constant, *scaleBias))
            constant = std::move(*adjusted);
    }
    // Height follows the tiling by the smaller of the two factors: 0.1 with tiling (2, 4) becomes
    // 0.1 / 2 = 0.05. The step runs after scale/bias and only on a float, so a height of another
    // type is stored without it.
    if (value.textureScale && constant.IsHolding<float>()
        && predefinedInputDesc(shader, inputName).inputId == heightScaleInputId) {
        const GfVec2f& tiling = *value.textureScale;
        constant = VtValue(constant.UncheckedGet<float>() / std::min(tilingFactor(tiling[0]), tilingFactor(tiling[1])));
    }
    // A constant the input's type cannot hold is refused before the input
    // is touched: it keeps its value and whatever network feeds it.
    const VtValue stored = castVtValueToType(constant, type->GetType());
    if (stored.GetTypeid() != type->GetType().GetTypeid()) {
        warnUnassignedValue(material, inputName);
        return false;
    }

    const UsdShadeInput existing = shader.GetInput(inputName);
    if (existing.IsDefined()) {
        // In UsdShade a connected source takes precedence over an authored value, so the constant
        // would have no effect while a connection remained.
        existing.ClearSources();
        // An input of another type is removed here so that the call below creates it anew with the
        // registry's type.
        if (existing.GetTypeName() != *type)
            removeUSDShadeShaderInput(shader, inputName);
    }
    const UsdShadeInput input = getOrCreateUSDShadeShaderInput(shader, inputName, *type);
    if (!input.IsDefined())
        return false;
    if (input.Set(stored))
        return true;
    warnUnassignedValue(material, inputName);
    return false;
}

/// The material input holding the file, made or found once per file.
UsdShadeInput materialFileInput(const UsdShadeMaterial& material, const TfToken& inputName,
                                const SdfAssetPath& texturePath, USDTextureFileInputs& textureFiles)
{
    // The key is the path as authored, not the resolved file, so "a.png" and "./a.png" are two
    // entries. A hit returns the input made for the first user of the file, whatever inputName is
    // asked for now.
    const auto known = textureFiles.find(texturePath.GetAssetPath());
    if (known != textureFiles.end())
        return known->second;
    UsdShadeInput input = material.GetInput(inputName);
    if (!input.IsDefined() || input.GetTypeName() != SdfValueTypeNames->Asset)
        input = material.CreateInput(inputName, SdfValueTypeNames->Asset);
    if (!input.IsDefined())
        return UsdShadeInput();
    input.Set(texturePath);
    textureFiles.emplace(texturePath.GetAssetPath(), input);
    return input;
}

/// The tiling applied through the texture's 2D transform, relative to the
/// scale the transform had before any tiling.
void applyTextureTiling(const UsdShadeShader& shader, const TfToken& inputName, const UsdShadeShader& texture,
                        const GfVec2f& tiling)
{
    // The untiled scale is kept as metadata on the transform, so repeated calls do not compound.
    // With a scale of (2, 2), tiling (3, 1) writes (6, 2); a later call with (1, 1) reads the base
    // (2, 2) back and restores it. The metadata must therefore be stored before the scale is
    // overwritten.
    std::optional<UsdShadeShader> transform = getUSDTextureTransform2dShader(texture);
    GfVec2f base(1.0f, 1.0f);
    if (transform) {
        if (const std::optional<GfVec2f> initial = getUSDTransform2dMetadata(*transform)) {
            base = *initial;
        } else {
            base = getUSDTransform2dScale(*transform).value_or(GfVec2f(1.0f, 1.0f));
            setUSDTransform2dMetadata(*transform, base);
        }
    } else {
        // A new transform starts from the base (1, 1), so its scale equals the tiling.
        transform = createUSDTransform2dShader(shader.GetPrim().GetStage(), shader.GetPath(), inputName);
        if (!transform)
            return;
        insertUSDTransform2dShader(texture, *transform);
    }
    setUSDTransform2dScale(*transform, GfVec2f(base[0] * tiling[0], base[1] * tiling[1]));
}

/// Inputs of the shader, and of every shader upstream of it, that read the
/// texture, connected to the texture's output of that name.
void connectTextureConsumers(const UsdShadeShader& shader, const UsdShadeShader& texture, const TfToken& outputName)
{
    // Consumers are gathered first and reconnected afterwards, so the graph does not change under
    // the walk. One visited set is passed for all inputs of the shader, as several of them may
    // lead to the same upstream shader.
    std::vector<UsdShadeInput> consumers;
    USDVisitedShaders visited;
    const USDShaderVisitor collect = [&consumers, &texture](const UsdShadeShader& upstream,
                                                            const UsdShadeConnectionSourceInfo&) {
        for (const UsdShadeInput& input : upstream.GetInputs(true)) {
            if (isUSDShadeInputConnectedTo(texture, input))
                consumers.push_back(input);
        }
        return true;
    };
    for (const UsdShadeInput& input : shader.GetInputs(true)) {
        if (!input.HasConnectedSource())
            continue;
        if (isUSDShadeInputConnectedTo(texture, input))
            consumers.push_back(input);
        visitUSDShadeInputUpstream(input, collect, visited);
    }
    for (const UsdShadeInput& consumer : consumers) {
        // An input already reading the wanted output is left alone; one reading another output of
        // the same texture is moved to this one.
        if (!hasUSDConnectedSource(consumer.GetConnectedSources(), UsdShadeAttributeType::Output, texture.GetPath(),
                                   outputName))
            consumer.ConnectToSource(texture.ConnectableAPI(), outputName, UsdShadeAttributeType::Output);
    }
}

bool setTextureInput(const UsdShadeMaterial& material, const UsdShadeShader& shader, const TfToken& inputName,
                     const ShaderInputValue& value, std::optional<ScaleBias> scaleBias,
                     USDTextureFileInputs& textureFiles)
{
    const UsdShadeInput fileInput = materialFileInput(material, inputName, *value.texturePath, textureFiles);
    if (!fileInput.IsDefined())
        return false;

    USDTextureOutput output = value.textureOutput.value_or(USDTextureOutput(TfToken("rgb"), SdfValueTypeNames->Color3f));
    if (value.swapRedBlue)
        output.first = swapRedBlueChannelToken(output.first, 0, 1);

    std::vector<UsdShadeShader> textures = findUVTextureUSDShadeShaders(shader.GetInput(inputName));
    // The network is kept only if exactly one UV texture feeds the input and it already has the
    // wanted output, red/blue swap included. With no texture, several, or a missing output, the
    // network is rebuilt.
    const bool reuse = textures.size() == 1 && getUSDShadeShaderOutput(textures.front(), output.first);
    if (!reuse) {
        // Nothing is taken away for an input no new network could feed.
        if (!getSdrShaderInputType(shader, inputName))
            return false;
        deleteUSDShadeShaderInputGraph(shader, inputName);
        bool copied = false;
        if (const auto& source = value.sourceShaderInput) {
            if (!findUVTextureUSDShadeShaders(source->first.GetInput(source->second)).empty()
                && copyUSDShadeShaderInput(source->first, source->second, shader, inputName)) {
                copied = true;
                // The copied network brings its own scale and bias; clearing ours stops the write
                // further down from replacing them.
                scaleBias.reset();
            }
        }
        if (!copied && !setUSDTextureShaderInput(shader, inputName, scaleBias, output, std::nullopt))
            return false;
        // The network is looked up again after building, since the steps below need exactly one
        // texture. A copied graph holding two ends here with false.
        textures = findUVTextureUSDShadeShaders(shader.GetInput(inputName));
        if (textures.size() != 1)
            return false;
        if (!scaleBias && value.textureEncoding.normalMapFormat && !getUSDTextureTransform2dShader(textures.front()))
            Core::Log::warning(
                QStringLiteral("SceneGraph"),
                QStringLiteral("No 'scale' or 'bias' defined on the UsdUVTexture shader '%1' (the rendering may be "
                               "incorrect)")
                    .arg(QString::fromStdString(textures.front().GetPath().GetString())));
    }
    const UsdShadeShader& texture = textures.front();
    if (!texture.GetPrim().IsValid() || !connectUSDUVTextureFile(texture, fileInput))
        return false;
    setUSDUVTextureSourceColorSpace(texture, value.textureEncoding.colorSpace);
    if (scaleBias)
        setUSDUVTextureScaleBias(texture, *scaleBias);
    if (value.textureScale)
        applyTextureTiling(shader, inputName, texture, *value.textureScale);
    // A reused texture was chosen for having this output, so this concerns new and copied ones.
    // The output must exist before consumers are connected to it.
    if (!getUSDShadeShaderOutput(texture, output.first))
        createUSDShadeShaderOutput(texture, output);
    // When the swap changed the channel name, the per-channel scale has to follow it: (0.5, 1, 2,
    // 1) becomes (2, 1, 0.5, 1).
    if (value.textureOutput && output.first != value.textureOutput->first) {
        if (const std::optional<GfVec4f> scale = getUSDUVTextureScale(texture))
            setUSDUVTextureScale(texture, GfVec4f((*scale)[2], (*scale)[1], (*scale)[0], (*scale)[3]));
    }
    connectTextureConsumers(shader, texture, output.first);
    return true;
}

} // namespace

bool setUSDMaterialShaderInputValue(const UsdShadeMaterial& material, const UsdShadeShader& shader,
                                    const TfToken& inputName, const ShaderInputValue& value,
                                    USDTextureFileInputs& textureFiles)
{
    if (!shader.GetPrim().IsValid())
        return false;
    std::optional<ScaleBias> scaleBias = value.scaleBias;
    // A scale/bias given with the value wins; only without one is it derived from the texture
    // encoding and the input's registry settings.
    if (!scaleBias)
        scaleBias = computeTextureEncodingScaleBias(value.textureEncoding,
                                                    predefinedInputDesc(shader, inputName).textureSettings);
    if (value.value)
        return setConstantInput(material, shader, inputName, value, scaleBias);
    if (value.texturePath)
        return setTextureInput(material, shader, inputName, value, scaleBias, textureFiles);
    return false;
}

bool setUSDMaterialShaderInputValue(const UsdShadeMaterial& material, const UsdShadeShader& shader,
                                    const std::string& inputName, const ShaderInputValue& value,
                                    USDTextureFileInputs& textureFiles)
{
    return setUSDMaterialShaderInputValue(material, shader, TfToken(inputName), value, textureFiles);
}

// Compares prims only, so any output of the shader counts; connectTextureConsumers checks the
// output name separately. An input without sources gives false.
bool isUSDShadeInputConnectedTo(const UsdSchemaBase& shader, const UsdShadeInput& input)
{
    for (const UsdShadeConnectionSourceInfo& source : input.GetConnectedSources()) {
        if (source.source.GetPrim() == shader.GetPrim())
            return true;
    }
    return false;
}

} // namespace Ptv::SceneGraph
