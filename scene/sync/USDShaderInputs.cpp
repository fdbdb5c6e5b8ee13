/*
 * Gives the rest of the scene code typed access to shader prims, built from a few shared steps.
 * Reads go through getUSDShadeShaderInputValue and then a strict type test; writes first find or
 * create the input with its value type and then set it. The functions for 2D transform nodes check
 * the shader identifier before they touch anything, while those for UV textures leave that check
 * to the caller. Registry questions are answered from the Sdr node found for the shader, not from
 * what is authored on the prim. No state is kept between calls apart from two constant tokens.
 */
#include "scene/sync/USDShaderInputs.h"

#include "scene/entities/TextureEncodingValues.h"
#include "scene/shaders/PredefinedUSDShader.h"
#include "scene/shaders/SdrShaderNodeLookup.h"
#include "scene/sync/USDMaterialTokens.h"
#include "scene/sync/USDPrivateTokens.h"

#include "module/ValueDataT.h"
#include "platform/usd/UsdImagingTokens.h"

namespace Ptv::SceneGraph {

namespace {

const TfToken& initialScaleMetadataKey()
{
    // Built on the first call and then reused, so the token is not looked up again for each
    // access. The getter and the setter of the metadata share this key and must keep doing so.
    static const TfToken key("initial_scale");
    return key;
}

const TfToken& transform2dScaleToken()
{
    static const TfToken scale("scale");
    return scale;
}

// The held type must be exactly T; nothing is converted. An input authored as float3 holds a
// GfVec3f, so asking for a GfVec4f gives nothing, just as a missing input does.
template <typename T>
std::optional<T> getShaderInputAs(const UsdShadeShader& shader, const TfToken& name)
{
    const std::optional<VtValue> value = getUSDShadeShaderInputValue(shader, name);
    if (!value || !value->IsHolding<T>())
        return std::nullopt;
    // The unchecked read is valid only because IsHolding was tested just above.
    return value->UncheckedGet<T>();
}

bool setShaderInput(const UsdShadeShader& shader, const TfToken& name, const SdfValueTypeName& type,
                    const VtValue& value)
{
    const UsdShadeInput input = getOrCreateUSDShadeShaderInput(shader, name, type);
    // Set is reached only for a defined input, so a failed creation and a failed write both come
    // back as false.
    return input.IsDefined() && input.Set(value);
}

} // namespace

TfToken getUSDShaderId(const UsdShadeShader& shader)
{
    TfToken id;
    // The prim is tested first so that an invalid shader never reaches GetShaderId. That call also
    // fails when the shader's implementation source is not an identifier, which gives the empty
    // token too.
    if (!shader.GetPrim().IsValid() || !shader.GetShaderId(&id))
        return TfToken();
    return id;
}

bool isUSDUVTextureShader(const UsdShadeShader& shader)
{
    // An invalid shader has the empty identifier, which equals no node token, so the answer is
    // false without a separate check.
    return getUSDShaderId(shader) == UsdImagingTokens->UsdUVTexture;
}

bool isUSDTransform2dShader(const UsdShadeShader& shader)
{
    return getUSDShaderId(shader) == UsdImagingTokens->UsdTransform2d;
}

std::optional<SdfValueTypeName> getSdrShaderInputType(const UsdShadeShader& shader, const TfToken& inputName)
{
    const SdrShaderNode* node = findSdrShaderNode(shader, {});
    if (!node)
        return std::nullopt;
    const SdrShaderProperty* input = node->GetShaderInput(inputName);
    if (!input)
        return std::nullopt;
    // The registry describes the property in the shading language's own types; this is the Sdf
    // type it maps to.
    return input->GetTypeAsSdfType().GetSdfType();
}

void forAllSdrShaderInputNames(const UsdShadeShader& shader,
                               const std::function<bool(const SdrShaderNode*, const TfToken&)>& visitor)
{
    if (!shader.GetPrim().IsValid())
        return;
    // Reads the identifier attribute itself instead of calling getUSDShaderId, so the shader's
    // implementation source plays no part here.
    const UsdAttribute idAttr = shader.GetIdAttr();
    TfToken id;
    if (!idAttr.IsValid() || !idAttr.Get(&id))
        return;
    const SdrShaderNode* node = findSdrShaderNode(id, {});
    if (!node)
        return;
    for (const TfToken& name : node->GetInputNames()) {
        if (!visitor(node, name))
            return;
    }
}

TextureEncoding getUSDShaderInputTextureEncoding(const UsdShadeShader& shader, const TfToken& inputName)
{
    const auto& registry = PredefinedUSDShader::getRegistry();
    return PredefinedUSDShader::findForShader(registry, shader).findShaderInputDesc(inputName).textureSettings;
}

UsdShadeInput getOrCreateUSDShadeShaderInput(const UsdShadeShader& shader, const TfToken& name,
                                             const SdfValueTypeName& type)
{
    // An input that already has the requested type is returned without authoring anything, so
    // repeated calls are cheap and leave the layer unchanged.
    const UsdShadeInput existing = shader.GetInput(name);
    if (existing.IsDefined() && existing.GetTypeName() == type)
        return existing;
    return shader.CreateInput(name, type);
}

bool removeUSDShadeShaderInput(const UsdShadeShader& shader, const TfToken& name)
{
    const UsdShadeInput input = shader.GetInput(name);
    if (!input.IsDefined())
        return true;
    // RemoveProperty needs the full attribute name with its "inputs:" prefix, which the name
    // parameter lacks. It removes the opinions in the current edit target only.
    return shader.GetPrim().RemoveProperty(input.GetAttr().GetName());
}

std::optional<VtValue> getUSDShadeShaderInputValue(const UsdShadeShader& shader, const TfToken& name)
{
    const UsdShadeInput input = shader.GetInput(name);
    VtValue value;
    // Reads the value of the input's own attribute and does not follow connections. An input that
    // is only connected and has no value gives nothing.
    if (!input.IsDefined() || !input.Get(&value))
        return std::nullopt;
    return value;
}

std::optional<UsdShadeOutput> createUSDShadeShaderOutput(const UsdShadeShader& shader,
                                                         const std::pair<TfToken, SdfValueTypeName>& output)
{
    return shader.CreateOutput(output.first, output.second);
}

std::optional<UsdShadeOutput> getUSDShadeShaderOutput(const UsdShadeShader& shader, const TfToken& name)
{
    const UsdShadeOutput output = shader.GetOutput(name);
    // A missing output has an invalid attribute, which IsOutput rejects, so callers get nothing
    // instead of an undefined output.
    if (!UsdShadeOutput::IsOutput(output.GetAttr()))
        return std::nullopt;
    return output;
}

bool hasUSDConnectedSource(const std::vector<UsdShadeConnectionSourceInfo>& sources, UsdShadeAttributeType type,
                           const SdfPath& primPath, const TfToken& sourceName)
{
    for (const UsdShadeConnectionSourceInfo& source : sources) {
        // All three parts must agree. The type matters because an input and an output of one prim
        // may share a base name and differ only in it.
        if (source.sourceType == type && source.sourceName == sourceName && source.source.GetPath() == primPath)
            return true;
    }
    return false;
}

VtValue castVtValueToType(const VtValue& value, const TfType& type)
{
    if (value.GetTypeid() != type.GetTypeid()) {
        // The cast is empty when no conversion between the two types is registered. The original
        // value is then returned, so callers cannot assume that the result holds the requested
        // type.
        VtValue cast = VtValue::CastToTypeid(value, type.GetTypeid());
        if (!cast.IsEmpty())
            return cast;
    }
    return value;
}

std::optional<GfVec4f> getUSDUVTextureScale(const UsdShadeShader& shader)
{
    return getShaderInputAs<GfVec4f>(shader, USDPrivateTokens->scale);
}

std::optional<GfVec4f> getUSDUVTextureBias(const UsdShadeShader& shader)
{
    return getShaderInputAs<GfVec4f>(shader, USDPrivateTokens->bias);
}

std::optional<ScaleBias> getUSDUVTextureScaleBias(const UsdShadeShader& shader)
{
    const std::optional<GfVec4f> scale = getUSDUVTextureScale(shader);
    const std::optional<GfVec4f> bias = getUSDUVTextureBias(shader);
    if (!scale && !bias)
        return std::nullopt;
    // Starts from the default scale and bias and overwrites only what was read. With a scale of
    // (2, 2, 2, 1) and no bias, the result has that scale and the default bias.
    ScaleBias result;
    if (scale)
        result.scale = *scale;
    if (bias)
        result.bias = *bias;
    return result;
}

bool setUSDUVTextureScale(const UsdShadeShader& shader, const GfVec4f& scale)
{
    return setShaderInput(shader, USDPrivateTokens->scale, SdfValueTypeNames->Float4, VtValue(scale));
}

bool setUSDUVTextureBias(const UsdShadeShader& shader, const GfVec4f& bias)
{
    return setShaderInput(shader, USDPrivateTokens->bias, SdfValueTypeNames->Float4, VtValue(bias));
}

bool setUSDUVTextureScaleBias(const UsdShadeShader& shader, const ScaleBias& scaleBias)
{
    // When the bias fails after this, the new scale stays authored although the answer is false.
    if (!setUSDUVTextureScale(shader, scaleBias.scale))
        return false;
    return setUSDUVTextureBias(shader, scaleBias.bias);
}

bool setUSDUVTextureSourceColorSpace(const UsdShadeShader& shader, std::int32_t colorSpace)
{
    return setShaderInput(shader, USDMaterialTokens->sourceColorSpace, SdfValueTypeNames->Token,
                          VtValue(toUSDColorSpaceToken(colorSpace)));
}

bool connectUSDUVTextureFile(const UsdShadeShader& texture, const UsdShadeInput& materialInput)
{
    const UsdShadeInput file = getOrCreateUSDShadeShaderInput(texture, USDMaterialTokens->file, SdfValueTypeNames->Asset);
    if (!file.IsDefined())
        return false;
    // Connection sources are recorded by base name without the "inputs:" prefix, hence GetBaseName
    // rather than the full attribute name.
    if (hasUSDConnectedSource(file.GetConnectedSources(), UsdShadeAttributeType::Input, materialInput.GetPrim().GetPath(),
                              materialInput.GetBaseName()))
        return true;
    // Connecting replaces the sources the file input had before, so it ends up with this material
    // input alone.
    return file.ConnectToSource(materialInput);
}

std::optional<GfVec2f> getUSDTransform2dScale(const UsdShadeShader& shader)
{
    if (!isUSDTransform2dShader(shader))
        return std::nullopt;
    return getShaderInputAs<GfVec2f>(shader, transform2dScaleToken());
}

bool setUSDTransform2dScale(const UsdShadeShader& shader, const GfVec2f& scale)
{
    if (!isUSDTransform2dShader(shader))
        return false;
    return setShaderInput(shader, transform2dScaleToken(), SdfValueTypeNames->Float2, VtValue(scale));
}

std::optional<GfVec2f> getUSDTransform2dMetadata(const UsdShadeShader& shader)
{
    if (!isUSDTransform2dShader(shader))
        return std::nullopt;
    const std::string text = shader.GetSdrMetadataByKey(initialScaleMetadataKey());
    if (text.empty())
        return std::nullopt;
    const Module::Value value = Module::Value::fromString(text, Module::Type(Module::Type::KindFloat2));
    const auto* scale = value.get<std::array<float, 2>>();
    // Both the stored array and the kind must be those of a float2; text that parses to anything
    // else counts as no metadata.
    if (!scale || value.getKind() != Module::Type::KindFloat2)
        return std::nullopt;
    return GfVec2f((*scale)[0], (*scale)[1]);
}

bool setUSDTransform2dMetadata(const UsdShadeShader& shader, const GfVec2f& initialScale)
{
    if (!isUSDTransform2dShader(shader))
        return false;
    const Module::Value value = Module::Value::DataT<std::array<float, 2>>::create({initialScale[0], initialScale[1]});
    // This text is what getUSDTransform2dMetadata parses back, so the written and the expected
    // format must change together.
    shader.SetSdrMetadataByKey(initialScaleMetadataKey(), value.toTypedString(nullptr, true));
    return true;
}

} // namespace Ptv::SceneGraph
