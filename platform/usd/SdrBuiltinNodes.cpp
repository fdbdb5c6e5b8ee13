/*
 * Describes the built-in shader nodes as rows of name, kind, default and direction, and turns them
 * into NdrNode objects. makeSdrBuiltinNodes writes the rows, makeSdrBuiltinNode adds the metadata
 * the nodes share, and makeSdrBuiltinProperty maps a row's kind to an Sdf value type and a type
 * token. Nothing is cached: each call builds a new set and hands its ownership to the caller, and
 * SdrRegistry adds the nodes in the order of the vector.
 */
#include "platform/usd/SdrBuiltinNodes.h"

#include "platform/usd/GfVec.h"
#include "platform/usd/SdfAssetPath.h"
#include "platform/usd/UsdImagingTokens.h"

#include <utility>

namespace Ptv::Usd {

namespace {

// The kind picks the types, not the direction. Result maps exactly as Float does, and Color,
// Float2 and Float4 serve inputs and outputs alike, so an output row must also set isOutput.
enum class SdrBuiltinKind
{
    Color,
    Float,
    Normal,
    Int,
    Bool,
    Float2,
    Float4,
    Token,
    Asset,
    Terminal,
    Result
};

// The rows below are filled by position, so reordering these fields would change what each brace
// means.
struct SdrBuiltinProperty
{
    const char* name;
    SdrBuiltinKind kind;
    // The literal decides the type held: 0.0f for a Float row, 0 for Int, false for Bool. Nothing
    // here checks it against kind, so a plain 0 in a Float row would hold an int.
    VtValue defaultValue;
    bool isOutput = false;
};

std::unique_ptr<NdrProperty> makeSdrBuiltinProperty(const SdrBuiltinProperty& spec)
{
    const auto& types = SdfValueTypeNames;
    SdfValueTypeName sdfType;
    const char* ndrType = "";
    // There is no default case: a kind without its own case would keep an invalid value type and
    // an empty type token.
    switch (spec.kind)
    {
    case SdrBuiltinKind::Color: sdfType = types->Color3f; ndrType = "color"; break;
    case SdrBuiltinKind::Float: sdfType = types->Float; ndrType = "float"; break;
    case SdrBuiltinKind::Normal: sdfType = types->Normal3f; ndrType = "normal"; break;
    case SdrBuiltinKind::Int: sdfType = types->Int; ndrType = "int"; break;
    case SdrBuiltinKind::Bool: sdfType = types->Bool; ndrType = "bool"; break;
    case SdrBuiltinKind::Float2: sdfType = types->Float2; ndrType = "float2"; break;
    case SdrBuiltinKind::Float4: sdfType = types->Float4; ndrType = "float4"; break;
    case SdrBuiltinKind::Token: sdfType = types->Token; ndrType = "token"; break;
    case SdrBuiltinKind::Asset: sdfType = types->Asset; ndrType = "asset"; break;
    // The value type is the same as for Token, so only the type token "terminal" tells the two
    // apart.
    case SdrBuiltinKind::Terminal: sdfType = types->Token; ndrType = "terminal"; break;
    case SdrBuiltinKind::Result: sdfType = types->Float; ndrType = "float"; break;
    }
    const TfToken name(spec.name);
    // For example, the row "metallic", Float, 0.0f becomes an input of type "float" with default
    // 0, while "r", Result, VtValue(), true becomes an output of the same type with an empty
    // default.
    return std::make_unique<SdrShaderProperty>(name, TfToken(ndrType), NdrSdfTypeIndicator(sdfType, TfToken(ndrType)),
                                               spec.defaultValue, spec.isOutput, NdrTokenMap{}, std::string{},
                                               name);
}

std::unique_ptr<NdrNode> makeSdrBuiltinNode(const TfToken& identifier, const TfToken& family,
                                            const std::vector<SdrBuiltinProperty>& properties)
{
    NdrNodeInfo info;
    info.identifier = identifier;
    info.version = NdrVersion(1, 0, true);
    info.name = identifier.GetString();
    info.family = family;
    info.context = TfToken("pattern");
    // The built-in nodes share this source type, so a registry lookup with a priority list finds
    // them only if the list has "glslfx".
    info.sourceType = TfToken("glslfx");
    std::vector<std::unique_ptr<NdrProperty>> made;
    made.reserve(properties.size());
    for (const auto& property : properties)
        made.push_back(makeSdrBuiltinProperty(property));
    return std::make_unique<SdrShaderNode>(std::move(info), std::move(made));
}

} // namespace

std::vector<std::unique_ptr<NdrNode>> makeSdrBuiltinNodes()
{
    using K = SdrBuiltinKind;
    const GfVec3f black(0.0f, 0.0f, 0.0f);
    const GfVec3f grey(0.18f, 0.18f, 0.18f);
    const GfVec3f white(1.0f, 1.0f, 1.0f);
    const GfVec3f up(0.0f, 0.0f, 1.0f);
    std::vector<std::unique_ptr<NdrNode>> nodes;

    const TfToken& preview = UsdImagingTokens->UsdPreviewSurface;
    // The name displacement appears twice, as a Float input and as a Terminal output, so a name
    // alone does not identify a property of this node; the direction is needed too.
    std::unique_ptr<NdrNode> previewNode = makeSdrBuiltinNode(
        preview, preview,
        {{"clearcoat", K::Float, 0.0f},      {"clearcoatRoughness", K::Float, 0.01f},
         {"diffuseColor", K::Color, grey},   {"displacement", K::Float, 0.0f},
         {"emissiveColor", K::Color, black}, {"ior", K::Float, 1.5f},
         {"metallic", K::Float, 0.0f},       {"normal", K::Normal, up},
         {"occlusion", K::Float, 1.0f},      {"opacity", K::Float, 1.0f},
         {"opacityThreshold", K::Float, 0.0f}, {"roughness", K::Float, 0.5f},
         {"specularColor", K::Color, black}, {"useSpecularWorkflow", K::Int, 0},
         {"surface", K::Terminal, VtValue(), true}, {"displacement", K::Terminal, VtValue(), true}});
    nodes.push_back(std::move(previewNode));

    // The fourth component is 1, so this fallback differs from the all-zero default of bias.
    const GfVec4f zero4(0.0f, 0.0f, 0.0f, 1.0f);
    // A scale of 1 and a bias of 0 leave a texel as read: 0.5 * 1 + 0 = 0.5.
    nodes.push_back(makeSdrBuiltinNode(
        UsdImagingTokens->UsdUVTexture, UsdImagingTokens->UsdUVTexture,
        {{"file", K::Asset, SdfAssetPath()},
         {"st", K::Float2, GfVec2f(0.0f, 0.0f)},
         {"wrapS", K::Token, TfToken("useMetadata")},
         {"wrapT", K::Token, TfToken("useMetadata")},
         {"fallback", K::Float4, zero4},
         {"scale", K::Float4, GfVec4f(1.0f, 1.0f, 1.0f, 1.0f)},
         {"bias", K::Float4, GfVec4f(0.0f, 0.0f, 0.0f, 0.0f)},
         {"sourceColorSpace", K::Token, TfToken("auto")},
         {"r", K::Result, VtValue(), true},
         {"g", K::Result, VtValue(), true},
         {"b", K::Result, VtValue(), true},
         {"a", K::Result, VtValue(), true},
         {"rgb", K::Color, VtValue(), true},
         {"rgba", K::Float4, VtValue(), true}}));

    // The kinds of fallback and result must stay equal, since the fallback stands in for the
    // result when the primvar is not found.
    nodes.push_back(makeSdrBuiltinNode(UsdImagingTokens->UsdPrimvarReader_float2,
                                       UsdImagingTokens->UsdPrimvarReader_float2,
                                       {{"varname", K::Token, TfToken()},
                                        {"fallback", K::Float2, GfVec2f(0.0f, 0.0f)},
                                        {"result", K::Float2, VtValue(), true}}));

    // The defaults form the identity: (0.25, 0.75) scaled by 1, rotated by 0 and moved by 0 stays
    // (0.25, 0.75).
    nodes.push_back(makeSdrBuiltinNode(UsdImagingTokens->UsdTransform2d, UsdImagingTokens->UsdTransform2d,
                                       {{"in", K::Float2, GfVec2f(0.0f, 0.0f)},
                                        {"rotation", K::Float, 0.0f},
                                        {"scale", K::Float2, GfVec2f(1.0f, 1.0f)},
                                        {"translation", K::Float2, GfVec2f(0.0f, 0.0f)},
                                        {"result", K::Float2, VtValue(), true}}));

    // The only node here whose family differs from its identifier: a listing by family yields the
    // identifier with its _4_0 suffix, which is the key GetNodeByIdentifier needs. Inputs that
    // share a name with UsdPreviewSurface keep their own defaults, such as roughness 0.3 against
    // 0.5, and case counts: IOR here, ior there.
    nodes.push_back(makeSdrBuiltinNode(
        TfToken("OstrelStandardMaterial_4_0"), TfToken("OstrelStandardMaterial"),
        {{"absorptionColor", K::Color, white},      {"absorptionDistance", K::Float, 0.0f},
         {"ambientOcclusion", K::Float, 1.0f},      {"anisotropyAngle", K::Float, 0.0f},
         {"anisotropyLevel", K::Float, 0.0f},       {"baseColor", K::Color, white},
         {"coatColor", K::Color, white},            {"coatIOR", K::Float, 1.6f},
         {"coatNormal", K::Normal, up},             {"coatNormalScale", K::Float, 1.0f},
         {"coatOpacity", K::Float, 0.0f},           {"coatRoughness", K::Float, 0.0f},
         {"coatSpecularLevel", K::Float, 0.5f},     {"combineNormalAndHeight", K::Bool, false},
         {"dispersion", K::Float, 0.0f},            {"emissive", K::Color, black},
         {"emissiveIntensity", K::Float, 1.0f},     {"height", K::Float, 0.5f},
         {"heightLevel", K::Float, 0.5f},           {"heightScale", K::Float, 1.0f},
         {"IOR", K::Float, 1.5f},                   {"metallic", K::Float, 0.0f},
         {"normal", K::Normal, up},                 {"normalScale", K::Float, 1.0f},
         {"opacity", K::Float, 1.0f},               {"roughness", K::Float, 0.3f},
         {"scatter", K::Float, 0.0f},               {"scatteringColor", K::Color, white},
         {"scatteringDistance", K::Float, 0.0f},    {"scatteringDistanceScale", K::Float, 1.0f},
         {"scatteringRayleigh", K::Float, 0.0f},    {"scatteringRedShift", K::Float, 0.0f},
         {"sheenColor", K::Color, white},           {"sheenOpacity", K::Float, 0.0f},
         {"sheenRoughness", K::Float, 0.3f},        {"specularEdgeColor", K::Color, white},
         {"specularLevel", K::Float, 0.5f},         {"translucency", K::Float, 0.0f},
         {"volumeThickness", K::Float, 0.0f},       {"volumeThicknessScale", K::Float, 1.0f},
         {"surface", K::Terminal, VtValue(), true}}));
    return nodes;
}

} // namespace Ptv::Usd
