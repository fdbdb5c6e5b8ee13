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

} // namespace

bool visitUSDShadeInputUpstream(const UsdShadeInput& input, const USDShaderVisitor& visitor,
                                USDVisitedShaders& visited)
{
    if (!input.IsDefined())
        return false;
    for (const UsdShadeConnectionSourceInfo& source : input.GetConnectedSources()) {
        const UsdShadeShader shader = shaderOfSource(source);
        if (!shader.GetPrim().IsValid())
            continue;
        if (!visitUSDShadeShaderUpstream(shader, source, visitor, visited))
            return false;
    }
    return true;
}

bool visitUSDShadeShaderUpstream(const UsdShadeShader& shader, const UsdShadeConnectionSourceInfo& source,
                                 const USDShaderVisitor& visitor, USDVisitedShaders& visited)
{
    if (!shader.GetPrim().IsValid())
        return false;
    if (!visited.insert(shader.GetPath()).second)
        return true;
    if (!visitor(shader, source))
        return false;
    for (const UsdShadeInput& input : shader.GetInputs(true)) {
        if (!visitUSDShadeInputUpstream(input, visitor, visited))
            return false;
    }
    return true;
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
    VtValue value;
    if (sourceInput.Get(&value)) {
        destinationInput.ClearSources();
        destinationInput.Set(castVtValueToType(value, destinationInput.GetTypeName().GetType()));
    }
    for (const UsdShadeConnectionSourceInfo& source : sourceInput.GetConnectedSources()) {
        if (source.sourceType == UsdShadeAttributeType::Input) {
            copyMaterialInputConnection(sourceShader, source, destinationShader, destinationInput);
            continue;
        }
        const UsdShadeShader upstream = shaderOfSource(source);
        if (!upstream.GetPrim().IsValid())
            continue;
        auto found = copies.find(upstream.GetPath());
        const bool firstCopy = found == copies.end();
        if (firstCopy) {
            const std::optional<UsdShadeShader> copy = duplicateUSDShader(upstream, destinationShader.GetPrim());
            if (!copy || !copy->GetPrim().IsValid())
                continue;
            found = copies.emplace(upstream.GetPath(), *copy).first;
        }
        const UsdShadeShader copy = found->second;
        if (!destinationInput.ConnectToSource(copy.ConnectableAPI(), source.sourceName, UsdShadeAttributeType::Output,
                                              SdfValueTypeName()))
            continue;
        // A shader copied before has had its inputs copied already: walking
        // it again would repeat that work for every path leading to it, and
        // never end on a cycle.
        if (!firstCopy)
            continue;
        for (const UsdShadeInput& upstreamInput : upstream.GetInputs(true)) {
            const UsdShadeInput copyInput = copy.GetInput(upstreamInput.GetBaseName());
            if (copyInput.IsDefined())
                copyUSDShadeInputGraph(upstream, upstreamInput, copy, copyInput, copies);
        }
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
