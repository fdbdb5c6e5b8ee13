/*
 * Reads and edits the connections between shading attributes, which are stored as paths on the
 * consuming attribute. The ConnectToSource overloads reduce their arguments to prim, base name and
 * kind and end in the first one, which does the writing. GetConnectedSources goes the other way,
 * turning stored paths back into source descriptions, and the search for value producers is built
 * on it. Failures are reported by false, an empty list or an undefined handle.
 */
#include "platform/usd/UsdShadeConnectableAPI.h"

#include "platform/usd/SdfChangeBlock.h"
#include "platform/usd/UsdShadeConnectionSourceInfo.h"
#include "platform/usd/UsdShadeInput.h"
#include "platform/usd/UsdShadeOutput.h"

#include <unordered_set>
#include <vector>

namespace Ptv::Usd {

namespace {

const TfToken& shaderSchemaName()
{
    static const TfToken name("Shader");
    return name;
}

const TfToken& nodeGraphSchemaName()
{
    static const TfToken name("NodeGraph");
    return name;
}

/// The attributes that produce the attribute's value through its
/// connections, depth first in connection order; a list of attributes whose
/// sources are still to go through rather than recursion: a chain of
/// connections may be longer than the stack.
void collectValueProducers(const UsdAttribute& start, bool shaderOutputsOnly, std::vector<UsdAttribute>& result)
{
    // One level of the walk: the sources of an attribute and the index of the next one to follow.
    struct Pending
    {
        std::vector<UsdShadeConnectionSourceInfo> sources;
        size_t next = 0;
    };
    // Holds the attributes already walked, so one reached by two routes is expanded once. Shader
    // outputs bypass this set and are listed for each connection that reaches them.
    std::unordered_set<SdfPath, SdfPath::Hash> visited;
    std::vector<Pending> pending;
    const auto visit = [&](const UsdAttribute& attribute) {
        if (!visited.insert(attribute.GetPath()).second)
            return; // a cycle
        // Paths that name no prim's input or output are left out here, so an attribute with
        // nothing but such connections counts as unconnected and can still supply its own value.
        std::vector<UsdShadeConnectionSourceInfo> sources = UsdShadeConnectableAPI::GetConnectedSources(attribute);
        if (sources.empty()) {
            // Only an unconnected input ends the walk with its own value. An unconnected output
            // that gets here adds nothing, even with an authored value.
            const bool isInput = UsdShadeUtils::GetType(attribute.GetName()) == UsdShadeAttributeType::Input;
            if (!shaderOutputsOnly && isInput && attribute.HasAuthoredValue())
                result.push_back(attribute);
            return;
        }
        pending.push_back(Pending{std::move(sources), 0});
    };
    visit(start);
    while (!pending.empty()) {
        Pending& current = pending.back();
        if (current.next == current.sources.size()) {
            pending.pop_back();
            continue;
        }
        // The index advances before the visit, so this level resumes with its next source once the
        // levels pushed above it are done. With sources A and B, everything found through A is
        // listed before B.
        const UsdShadeConnectionSourceInfo source = current.sources[current.next++];
        const UsdAttribute sourceAttribute =
            source.source.GetPrim().GetAttribute(UsdShadeUtils::GetFullName(source.sourceName, source.sourceType));
        // GetConnectedSources also returns sources whose prim exists but lacks the attribute; they
        // are dropped here.
        if (!sourceAttribute)
            continue;
        // A shader output is a final producer. Node-graph outputs, and inputs of either kind of
        // prim, merely pass a value on and are followed further.
        if (source.sourceType == UsdShadeAttributeType::Output && source.source.IsShader())
            result.push_back(sourceAttribute);
        else
            visit(sourceAttribute); // may move `current`
    }
}

} // namespace

bool UsdShadeConnectableAPI::IsShader() const
{
    return m_prim.isA(shaderSchemaName());
}

bool UsdShadeConnectableAPI::IsNodeGraph() const
{
    return m_prim.isA(nodeGraphSchemaName());
}

UsdShadeInput UsdShadeConnectableAPI::CreateInput(const TfToken& name, const SdfValueTypeName& typeName) const
{
    return UsdShadeInput(m_prim, name, typeName);
}

UsdShadeInput UsdShadeConnectableAPI::GetInput(const TfToken& name) const
{
    const UsdShadeInput input(m_prim.GetAttribute(UsdShadeUtils::GetFullName(name, UsdShadeAttributeType::Input)));
    // The handle tests true only for a valid attribute with the input prefix; otherwise callers
    // get a default handle that tests false.
    return input ? input : UsdShadeInput();
}

std::vector<UsdShadeInput> UsdShadeConnectableAPI::GetInputs(bool onlyAuthored) const
{
    std::vector<UsdShadeInput> inputs;
    for (const UsdAttribute& attribute : onlyAuthored ? m_prim.GetAuthoredAttributes() : m_prim.GetAttributes()) {
        // The prim's attribute list is not limited to shading ones, so the name prefix decides
        // what is kept.
        if (UsdShadeInput::IsInput(attribute))
            inputs.emplace_back(attribute);
    }
    return inputs;
}

UsdShadeOutput UsdShadeConnectableAPI::CreateOutput(const TfToken& name, const SdfValueTypeName& typeName) const
{
    return UsdShadeOutput(m_prim, name, typeName);
}

UsdShadeOutput UsdShadeConnectableAPI::GetOutput(const TfToken& name) const
{
    const UsdShadeOutput output(m_prim.GetAttribute(UsdShadeUtils::GetFullName(name, UsdShadeAttributeType::Output)));
    return output ? output : UsdShadeOutput();
}

std::vector<UsdShadeOutput> UsdShadeConnectableAPI::GetOutputs(bool onlyAuthored) const
{
    std::vector<UsdShadeOutput> outputs;
    for (const UsdAttribute& attribute : onlyAuthored ? m_prim.GetAuthoredAttributes() : m_prim.GetAttributes()) {
        if (UsdShadeOutput::IsOutput(attribute))
            outputs.emplace_back(attribute);
    }
    return outputs;
}

bool UsdShadeConnectableAPI::ConnectToSource(const UsdAttribute& shadingAttribute,
                                             const UsdShadeConnectableAPI& source, const TfToken& sourceName,
                                             UsdShadeAttributeType sourceType, SdfValueTypeName typeName)
{
    // Everything is checked before the first edit, so a refused call neither creates a source
    // attribute nor touches existing connections.
    if (!shadingAttribute || !source.GetPrim().IsValid() || sourceName.IsEmpty()
        || sourceType == UsdShadeAttributeType::Invalid)
        return false;
    const TfToken fullName = UsdShadeUtils::GetFullName(sourceName, sourceType);
    // Opened ahead of both edits, so creating the source attribute and setting the connection fall
    // within one change block.
    SdfChangeBlock block;
    UsdAttribute sourceAttribute = source.GetPrim().GetAttribute(fullName);
    if (!sourceAttribute) {
        // Without a type from the caller, the new source attribute takes the consumer's:
        // connecting a float input to a missing output creates a float output.
        sourceAttribute = source.GetPrim().CreateAttribute(fullName, typeName ? typeName : shadingAttribute.GetTypeName(),
                                                           false);
        if (!sourceAttribute)
            return false;
    }
    // Sets a list of exactly one path, so earlier connections are replaced and not added to.
    return shadingAttribute.SetConnections({sourceAttribute.GetPath()});
}

bool UsdShadeConnectableAPI::ConnectToSource(const UsdAttribute& shadingAttribute, const SdfPath& sourcePath)
{
    if (!shadingAttribute || !sourcePath.IsPropertyPath())
        return false;
    // "/Mat/Tex.outputs:rgb" splits into prim "/Mat/Tex", base name "rgb" and kind Output. A name
    // of neither kind gives Invalid, which the overload called below refuses.
    const auto [name, type] = UsdShadeUtils::GetBaseNameAndType(sourcePath.GetNameToken());
    const UsdPrim sourcePrim = shadingAttribute.GetStage() ? shadingAttribute.GetStage()->GetPrimAtPath(
                                                                 sourcePath.GetPrimPath())
                                                           : UsdPrim();
    // Unlike a missing attribute, a missing prim is not created; an attribute without a stage ends
    // here too.
    if (!sourcePrim)
        return false;
    return ConnectToSource(shadingAttribute, UsdShadeConnectableAPI(sourcePrim), name, type);
}

bool UsdShadeConnectableAPI::ConnectToSource(const UsdAttribute& shadingAttribute,
                                             const UsdShadeConnectionSourceInfo& source)
{
    return ConnectToSource(shadingAttribute, source.source, source.sourceName, source.sourceType, source.typeName);
}

std::vector<UsdShadeConnectionSourceInfo> UsdShadeConnectableAPI::GetConnectedSources(
    const UsdAttribute& shadingAttribute, SdfPathVector* invalidSourcePaths)
{
    std::vector<UsdShadeConnectionSourceInfo> sources;
    SdfPathVector paths;
    if (!shadingAttribute.GetConnections(&paths))
        return sources;
    const TfWeakPtr<UsdStage> stage = shadingAttribute.GetStage();
    for (const SdfPath& path : paths) {
        const UsdPrim prim = stage && path.IsPropertyPath() ? stage->GetPrimAtPath(path.GetPrimPath()) : UsdPrim();
        const auto [name, type] = UsdShadeUtils::GetBaseNameAndType(path.GetNameToken());
        // Rejected paths are appended to the caller's list without clearing it first, and the
        // remaining paths are still read.
        if (!prim || type == UsdShadeAttributeType::Invalid) {
            if (invalidSourcePaths)
                invalidSourcePaths->push_back(path);
            continue;
        }
        const UsdAttribute sourceAttribute = prim.GetAttribute(path.GetNameToken());
        // A missing source attribute does not make the connection invalid: the entry is kept with
        // an empty type name.
        sources.emplace_back(UsdShadeConnectableAPI(prim), name, type,
                             sourceAttribute ? sourceAttribute.GetTypeName() : SdfValueTypeName());
    }
    return sources;
}

bool UsdShadeConnectableAPI::HasConnectedSource(const UsdAttribute& shadingAttribute)
{
    // Connections whose paths are all rejected count as none, so this can be false while paths are
    // authored.
    return !GetConnectedSources(shadingAttribute).empty();
}

bool UsdShadeConnectableAPI::DisconnectSource(const UsdAttribute& shadingAttribute,
                                              const UsdAttribute& sourceAttribute)
{
    if (!shadingAttribute)
        return false;
    // An invalid source handle is treated like an omitted one, and the call then goes on to empty
    // the whole list.
    if (sourceAttribute)
        return shadingAttribute.RemoveConnection(sourceAttribute.GetPath());
    return shadingAttribute.SetConnections({});
}

bool UsdShadeConnectableAPI::ClearSources(const UsdAttribute& shadingAttribute)
{
    return shadingAttribute && shadingAttribute.ClearConnections();
}

std::vector<UsdAttribute> UsdShadeConnectableAPI::GetValueProducingAttributes(const UsdAttribute& shadingAttribute,
                                                                              bool shaderOutputsOnly)
{
    std::vector<UsdAttribute> result;
    if (!shadingAttribute)
        return result;
    collectValueProducers(shadingAttribute, shaderOutputsOnly, result);
    return result;
}

} // namespace Ptv::Usd
