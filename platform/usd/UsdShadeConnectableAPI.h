#pragma once

#include "platform/usd/UsdSchemaBase.h"
#include "platform/usd/UsdShadeUtils.h"

#include <vector>

namespace Ptv::Usd {

class UsdShadeInput;
class UsdShadeOutput;
struct UsdShadeConnectionSourceInfo;

/// The inputs and outputs of a shading prim (shader, node graph, material)
/// and the connections between them. A connection is a connection path of
/// the consuming attribute naming the source attribute.
class UsdShadeConnectableAPI : public UsdAPISchemaBase
{
public:
    using UsdAPISchemaBase::UsdAPISchemaBase;
    explicit UsdShadeConnectableAPI(const UsdSchemaBase& schema)
        : UsdAPISchemaBase(schema.GetPrim())
    {
    }

    bool IsShader() const;
    bool IsNodeGraph() const;
    bool IsContainer() const { return IsNodeGraph(); }

    UsdShadeInput CreateInput(const TfToken& name, const SdfValueTypeName& typeName) const;
    UsdShadeInput GetInput(const TfToken& name) const;
    std::vector<UsdShadeInput> GetInputs(bool onlyAuthored = true) const;
    UsdShadeOutput CreateOutput(const TfToken& name, const SdfValueTypeName& typeName) const;
    UsdShadeOutput GetOutput(const TfToken& name) const;
    std::vector<UsdShadeOutput> GetOutputs(bool onlyAuthored = true) const;

    /// Connects the shading attribute to the source's input or output of
    /// that name (created on the source with the type, or the attribute's
    /// type, when missing), replacing its connections.
    static bool ConnectToSource(const UsdAttribute& shadingAttribute, const UsdShadeConnectableAPI& source,
                                const TfToken& sourceName,
                                UsdShadeAttributeType sourceType = UsdShadeAttributeType::Output,
                                SdfValueTypeName typeName = SdfValueTypeName());
    static bool ConnectToSource(const UsdAttribute& shadingAttribute, const SdfPath& sourcePath);
    static bool ConnectToSource(const UsdAttribute& shadingAttribute, const UsdShadeConnectionSourceInfo& source);
    /// The sources of the connections that name a prim's input or output;
    /// the other paths go to `invalidSourcePaths`.
    static std::vector<UsdShadeConnectionSourceInfo> GetConnectedSources(const UsdAttribute& shadingAttribute,
                                                                         SdfPathVector* invalidSourcePaths = nullptr);
    static bool HasConnectedSource(const UsdAttribute& shadingAttribute);
    /// Removes the connection to the source attribute, or, without one,
    /// authors an empty connection list.
    static bool DisconnectSource(const UsdAttribute& shadingAttribute,
                                 const UsdAttribute& sourceAttribute = UsdAttribute());
    /// Removes the root layer's connection opinion.
    static bool ClearSources(const UsdAttribute& shadingAttribute);
    /// What an input or output takes its value from (see
    /// `UsdShadeInput::GetValueProducingAttributes`).
    static std::vector<UsdAttribute> GetValueProducingAttributes(const UsdAttribute& shadingAttribute,
                                                                 bool shaderOutputsOnly);
};

} // namespace Ptv::Usd
