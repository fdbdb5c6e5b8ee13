#include "scene/sync/USDShaderGraph.h"

#include "scene/sync/USDMaterialTokens.h"
#include "scene/sync/USDPrimNaming.h"
#include "scene/sync/USDShaderInputs.h"

#include "platform/usd/UsdPrimRange.h"
#include "platform/usd/UsdShadeMaterial.h"
#include "platform/usd/UsdShadeUtils.h"

namespace Ptv::SceneGraph {

namespace {

UsdShadeShader shaderOfSource(const UsdShadeConnectionSourceInfo& source)
{
    const UsdPrim prim = source.source.GetPrim();
    if (!prim.IsValid() || !prim.IsA<UsdShadeShader>())
        return UsdShadeShader();
    return UsdShadeShader(prim);
}

/// Connections cannot leave the material (or node graph) that holds them,
/// so the consumers of a shader inside a material are inside it too; a
/// shader outside any material may be consumed anywhere on the stage.
UsdPrim findEnclosingMaterial(const UsdPrim& prim)
{
    for (UsdPrim ancestor = prim; ancestor.IsValid(); ancestor = ancestor.GetParent()) {
        if (ancestor.IsA<UsdShadeMaterial>())
            return ancestor;
    }
    return UsdPrim();
}

UsdPrim findConsumerScope(const UsdPrim& prim)
{
    const UsdPrim material = findEnclosingMaterial(prim);
    return material.IsValid() ? material : prim.GetStage()->GetPseudoRoot();
}

/// A connection of a source shader's input to an input of the material
/// around it is made again to the input of that name of the material
/// around the destination shader, when that material has one (a copy of
/// the whole material brings the inputs its shaders read along).
void copyMaterialInputConnection(const UsdShadeShader& sourceShader, const UsdShadeConnectionSourceInfo& source,
                                 const UsdShadeShader& destinationShader, const UsdShadeInput& destinationInput)
{
    const UsdPrim sourceMaterial = findEnclosingMaterial(sourceShader.GetPrim());
    if (!sourceMaterial.IsValid() || source.source.GetPath() != sourceMaterial.GetPath())
        return;
    const UsdPrim destinationMaterial = findEnclosingMaterial(destinationShader.GetPrim());
    if (!destinationMaterial.IsValid())
        return;
    const UsdShadeInput materialInput = UsdShadeMaterial(destinationMaterial).GetInput(source.sourceName);
    if (materialInput.IsDefined())
        destinationInput.ConnectToSource(materialInput);
}

/// The candidates that an attribute outside the candidates (other than the
/// input being cleared) is connected to.
std::vector<UsdShadeShader> findConsumedShaders(const UsdPrim& scope, const USDVisitedShaders& candidates,
                                                const UsdAttribute& clearedInput)
{
    std::vector<UsdShadeShader> consumed;
    USDVisitedShaders seen;
    for (const UsdPrim& prim : UsdPrimRange(scope)) {
        if (candidates.contains(prim.GetPath()))
            continue;
        for (const UsdAttribute& attribute : prim.GetAttributes()) {
            if (attribute == clearedInput)
                continue;
            for (const UsdShadeConnectionSourceInfo& source : UsdShadeConnectableAPI::GetConnectedSources(attribute)) {
                const SdfPath& sourcePath = source.source.GetPath();
                if (candidates.contains(sourcePath) && seen.insert(sourcePath).second)
                    consumed.push_back(UsdShadeShader(source.source.GetPrim()));
            }
        }
    }
    return consumed;
}

/// One level of an upstream walk: the sources of an input, or the authored
/// inputs of a shader entered.
struct UpstreamLevel
{
    std::vector<UsdShadeConnectionSourceInfo> sources;
    std::vector<UsdShadeInput> inputs;
    size_t next = 0;
    bool ofShader = false;
};

UpstreamLevel inputLevel(const UsdShadeInput& input)
{
    return UpstreamLevel{input.GetConnectedSources(), {}, 0, false};
}

/// Whether the walk goes on past the shader: one visited already is passed,
/// one the visitor refuses ends the walk; one entered has its inputs put on
/// the stack.
bool enterUpstreamShader(const UsdShadeShader& shader, const UsdShadeConnectionSourceInfo& source,
                         const USDShaderVisitor& visitor, USDVisitedShaders& visited,
                         std::vector<UpstreamLevel>& levels)
{
    if (!visited.insert(shader.GetPath()).second)
        return true;
    if (!visitor(shader, source))
        return false;
    levels.push_back(UpstreamLevel{{}, shader.GetInputs(true), 0, true});
    return true;
}

/// Depth first, a shader before what feeds it, on a stack of its own: the
/// walk goes as deep as the shading network does.
bool walkUpstream(std::vector<UpstreamLevel>& levels, const USDShaderVisitor& visitor, USDVisitedShaders& visited)
{
    while (!levels.empty()) {
        UpstreamLevel& level = levels.back();
        if (level.ofShader) {
            if (level.next == level.inputs.size()) {
                levels.pop_back();
                continue;
            }
            const UsdShadeInput input = level.inputs[level.next++];
            if (!input.IsDefined())
                return false;
            levels.push_back(inputLevel(input));
            continue;
        }
        if (level.next == level.sources.size()) {
            levels.pop_back();
            continue;
        }
        const UsdShadeConnectionSourceInfo source = level.sources[level.next++];
        const UsdShadeShader shader = shaderOfSource(source);
        if (shader.GetPrim().IsValid() && !enterUpstreamShader(shader, source, visitor, visited, levels))
            return false;
    }
    return true;
}

/// An input being copied (its value copied, its sources gone through), or
/// the inputs of an upstream shader copied for the first time.
struct CopyLevel
{
    UsdShadeShader sourceShader;
    UsdShadeShader destinationShader;
    UsdShadeInput destinationInput;
    std::vector<UsdShadeConnectionSourceInfo> sources;
    std::vector<UsdShadeInput> upstreamInputs;
    size_t next = 0;
    bool ofInput = true;
};

/// Copies the input's value and takes its sources, to be gone through.
CopyLevel beginInputCopy(const UsdShadeShader& sourceShader, const UsdShadeInput& sourceInput,
                         const UsdShadeShader& destinationShader, const UsdShadeInput& destinationInput)
{
    VtValue value;
    if (sourceInput.Get(&value)) {
        destinationInput.ClearSources();
        destinationInput.Set(castVtValueToType(value, destinationInput.GetTypeName().GetType()));
    }
    return CopyLevel{sourceShader, destinationShader, destinationInput, sourceInput.GetConnectedSources(), {}, 0, true};
}

} // namespace

bool visitUSDShadeInputUpstream(const UsdShadeInput& input, const USDShaderVisitor& visitor,
                                USDVisitedShaders& visited)
{
    if (!input.IsDefined())
        return false;
    std::vector<UpstreamLevel> levels;
    levels.push_back(inputLevel(input));
    return walkUpstream(levels, visitor, visited);
}

bool visitUSDShadeShaderUpstream(const UsdShadeShader& shader, const UsdShadeConnectionSourceInfo& source,
                                 const USDShaderVisitor& visitor, USDVisitedShaders& visited)
{
    if (!shader.GetPrim().IsValid())
        return false;
    std::vector<UpstreamLevel> levels;
    if (!enterUpstreamShader(shader, source, visitor, visited, levels))
        return false;
    return walkUpstream(levels, visitor, visited);
}

bool forAllUpstreamUSDShadeShaders(const UsdShadeShader& shader, const TfToken& inputName,
                                   const USDShaderVisitor& visitor)
{
    if (!shader.GetPrim().IsValid() || !visitor)
        return false;
    const UsdShadeInput input = shader.GetInput(inputName);
    if (!input.IsDefined())
        return false;
    USDVisitedShaders visited;
    return visitUSDShadeInputUpstream(input, visitor, visited);
}

std::vector<UsdShadeShader> findUVTextureUSDShadeShaders(const UsdShadeInput& input)
{
    std::vector<UsdShadeShader> textures;
    USDVisitedShaders visited;
    visitUSDShadeInputUpstream(
        input,
        [&textures](const UsdShadeShader& shader, const UsdShadeConnectionSourceInfo&) {
            if (isUSDUVTextureShader(shader))
                textures.push_back(shader);
            return true;
        },
        visited);
    return textures;
}

bool deleteUSDShadeShaderInputGraph(const UsdShadeShader& shader, const TfToken& inputName)
{
    const UsdShadeInput input = shader.GetInput(inputName);
    if (!input.IsDefined())
        return false;

    std::vector<UsdPrim> upstream;
    USDVisitedShaders candidates;
    visitUSDShadeInputUpstream(
        input,
        [&upstream](const UsdShadeShader& visitedShader, const UsdShadeConnectionSourceInfo&) {
            upstream.push_back(visitedShader.GetPrim());
            return true;
        },
        candidates);
    // The consumer itself stays, even when a cycle leads back to it.
    candidates.erase(shader.GetPath());

    // Shaders that feed anything besides this input stay, with all they
    // are fed by.
    USDVisitedShaders kept;
    if (!candidates.empty()) {
        const USDShaderVisitor keep = [](const UsdShadeShader&, const UsdShadeConnectionSourceInfo&) { return true; };
        for (const UsdShadeShader& consumed :
             findConsumedShaders(findConsumerScope(shader.GetPrim()), candidates, input.GetAttr()))
            visitUSDShadeShaderUpstream(consumed, UsdShadeConnectionSourceInfo(), keep, kept);
    }

    bool removed = true;
    const TfWeakPtr<UsdStage> stage = shader.GetPrim().GetStage();
    for (auto prim = upstream.rbegin(); prim != upstream.rend(); ++prim) {
        const SdfPath& path = prim->GetPath();
        if (!candidates.contains(path) || kept.contains(path) || !prim->IsValid())
            continue;
        if (!stage || !stage->RemovePrim(path))
            removed = false;
    }
    input.ClearSources();
    return removed;
}

bool copyUSDShadeShaderInputs(const UsdShadeShader& source, const UsdShadeShader& destination)
{
    if (!source.GetPrim().IsValid() || !destination.GetPrim().IsValid())
        return false;
    bool copied = true;
    for (const UsdShadeInput& input : source.GetInputs(true)) {
        const TfToken name = input.GetBaseName();
        if (!copyUSDShadeShaderInput(source, name, destination, name))
            copied = false;
    }
    return copied;
}

bool copyUSDShadeShaderInput(const UsdShadeShader& source, const TfToken& sourceInputName,
                             const UsdShadeShader& destination, const TfToken& destinationInputName)
{
    if (!source.GetPrim().IsValid() || !destination.GetPrim().IsValid())
        return false;
    const UsdShadeInput sourceInput = source.GetInput(sourceInputName);
    if (!sourceInput.IsDefined())
        return false;
    removeUSDShadeShaderInput(destination, destinationInputName);
    const UsdShadeInput destinationInput = destination.CreateInput(destinationInputName, sourceInput.GetTypeName());
    if (!destinationInput.IsDefined())
        return false;
    USDShaderCopyMap copies;
    return copyUSDShadeInputGraph(source, sourceInput, destination, destinationInput, copies);
}

bool copyUSDShadeInputGraph(const UsdShadeShader& sourceShader, const UsdShadeInput& sourceInput,
                            const UsdShadeShader& destinationShader, const UsdShadeInput& destinationInput,
                            USDShaderCopyMap& copies)
{
    // Depth first on a stack of its own, so that the copy goes as deep as
    // the network does: an upstream shader is copied when first met and its
    // inputs are copied right after it is connected, before the next source.
    std::vector<CopyLevel> levels;
    levels.push_back(beginInputCopy(sourceShader, sourceInput, destinationShader, destinationInput));
    while (!levels.empty()) {
        CopyLevel& level = levels.back();
        if (!level.ofInput) {
            if (level.next == level.upstreamInputs.size()) {
                levels.pop_back();
                continue;
            }
            const UsdShadeInput upstreamInput = level.upstreamInputs[level.next++];
            const UsdShadeShader upstream = level.sourceShader;
            const UsdShadeShader copy = level.destinationShader;
            const UsdShadeInput copyInput = copy.GetInput(upstreamInput.GetBaseName());
            if (copyInput.IsDefined())
                levels.push_back(beginInputCopy(upstream, upstreamInput, copy, copyInput));
            continue;
        }
        if (level.next == level.sources.size()) {
            levels.pop_back();
            continue;
        }
        const UsdShadeConnectionSourceInfo source = level.sources[level.next++];
        if (source.sourceType == UsdShadeAttributeType::Input) {
            copyMaterialInputConnection(level.sourceShader, source, level.destinationShader, level.destinationInput);
            continue;
        }
        const UsdShadeShader upstream = shaderOfSource(source);
        if (!upstream.GetPrim().IsValid())
            continue;
        auto found = copies.find(upstream.GetPath());
        const bool firstCopy = found == copies.end();
        if (firstCopy) {
            const std::optional<UsdShadeShader> copy = duplicateUSDShader(upstream, level.destinationShader.GetPrim());
            if (!copy || !copy->GetPrim().IsValid())
                continue;
            found = copies.emplace(upstream.GetPath(), *copy).first;
        }
        const UsdShadeShader copy = found->second;
        if (!level.destinationInput.ConnectToSource(copy.ConnectableAPI(), source.sourceName,
                                                    UsdShadeAttributeType::Output, SdfValueTypeName()))
            continue;
        // A shader copied before has had its inputs copied already: walking
        // it again would repeat that work for every path leading to it, and
        // never end on a cycle.
        if (firstCopy)
            levels.push_back(CopyLevel{upstream, copy, UsdShadeInput(), {}, upstream.GetInputs(true), 0, false});
    }
    return true;
}

std::optional<UsdShadeShader> duplicateUSDShader(const UsdShadeShader& source, const UsdObject& parent)
{
    const UsdPrim sourcePrim = source.GetPrim();
    const UsdPrim parentPrim = parent.GetPrim();
    if (!sourcePrim.IsValid() || !parentPrim.IsValid())
        return std::nullopt;
    const TfWeakPtr<UsdStage> stage = parentPrim.GetStage();
    if (!stage)
        return std::nullopt;
    const SdfPath path = makeUniqueUSDChildPath(*stage, parentPrim.GetPath(), sourcePrim.GetName());
    const UsdShadeShader copy = UsdShadeShader::Define(stage, path);
    if (!copy.GetPrim().IsValid())
        return std::nullopt;
    const UsdPrim copyPrim = copy.GetPrim();
    for (const UsdAttribute& attribute : sourcePrim.GetAttributes()) {
        if (!attribute.IsAuthored())
            continue;
        const UsdAttribute created =
            copyPrim.CreateAttribute(attribute.GetName(), attribute.GetTypeName(), attribute.IsCustom(),
                                     SdfVariabilityVarying);
        if (!created.IsValid())
            return std::nullopt;
        VtValue value;
        if (attribute.Get(&value))
            created.Set(castVtValueToType(value, created.GetTypeName().GetType()));
    }
    return copy;
}

std::optional<UsdShadeShader> defineUSDShader(const UsdShadeShader& source, const TfRefPtr<UsdStage>& stage,
                                              const SdfPath& path)
{
    if (!source.GetPrim().IsValid() || path.IsEmpty() || !stage)
        return std::nullopt;
    const TfToken id = getUSDShaderId(source);
    if (id.IsEmpty())
        return std::nullopt;
    stage->RemovePrim(path);
    const UsdShadeShader shader = UsdShadeShader::Define(stage, path);
    if (!shader.GetPrim().IsValid())
        return std::nullopt;
    const UsdAttribute idAttr = shader.CreateIdAttr(VtValue(id), false);
    if (idAttr.IsValid() && copyUSDShadeShaderInputs(source, shader))
        return shader;
    stage->RemovePrim(path);
    return std::nullopt;
}

std::optional<USDResolvedInputValue> resolveUSDShadeInputValue(const UsdShadeInput& input)
{
    if (!input.IsDefined())
        return std::nullopt;
    const std::vector<UsdAttribute> producers = input.GetValueProducingAttributes();
    if (producers.empty())
        return std::nullopt;
    const UsdAttribute& first = producers.front();
    if (UsdShadeUtils::GetBaseNameAndType(first.GetName()).second != UsdShadeAttributeType::Output)
        return USDResolvedInputValue{first, std::nullopt};
    const UsdPrim prim = first.GetPrim();
    if (!prim.IsValid() || !prim.IsA<UsdShadeShader>())
        return std::nullopt;
    const UsdShadeShader texture(prim);
    if (!isUSDUVTextureShader(texture))
        return std::nullopt;
    const std::vector<UsdAttribute> fileProducers =
        texture.GetInput(USDMaterialTokens->file).GetValueProducingAttributes();
    if (fileProducers.empty())
        return std::nullopt;
    return USDResolvedInputValue{fileProducers.front(), texture};
}

} // namespace Ptv::SceneGraph
