/*
 * Gives typed access to a prim of type "NodeGraph" and forwards its input and output calls to
 * UsdShadeConnectableAPI. The class adds no state of its own: each call wraps the held prim anew,
 * so copies of the object work on the same scene data.
 */
#pragma once

#include "platform/usd/UsdShadeConnectableAPI.h"
#include "platform/usd/UsdShadeInput.h"
#include "platform/usd/UsdShadeOutput.h"
#include "platform/usd/UsdShadeTokens.h"

namespace Ptv::Usd {

/// A container of shaders with inputs and outputs of its own ("NodeGraph").
class UsdShadeNodeGraph : public UsdTyped
{
public:
    using UsdTyped::UsdTyped;
    // Takes over the prim of another schema object without checking its type here; isCompatible()
    // holds the type test.
    explicit UsdShadeNodeGraph(const UsdSchemaBase& schema)
        : UsdTyped(schema.GetPrim())
    {
    }

    static const TfToken& schemaTypeName()
    {
        static const TfToken name("NodeGraph");
        return name;
    }
    static UsdShadeNodeGraph Get(const TfWeakPtr<UsdStage>& stage, const SdfPath& path)
    {
        return usdSchemaGet<UsdShadeNodeGraph>(stage, path);
    }
    static UsdShadeNodeGraph Define(const TfWeakPtr<UsdStage>& stage, const SdfPath& path)
    {
        return usdSchemaDefine<UsdShadeNodeGraph>(stage, path);
    }

    // Built on every call from m_prim, so there is no cached wrapper to keep in step with the
    // prim.
    UsdShadeConnectableAPI ConnectableAPI() const { return UsdShadeConnectableAPI(m_prim); }
    UsdShadeInput CreateInput(const TfToken& name, const SdfValueTypeName& typeName) const
    {
        return ConnectableAPI().CreateInput(name, typeName);
    }
    UsdShadeInput GetInput(const TfToken& name) const { return ConnectableAPI().GetInput(name); }
    std::vector<UsdShadeInput> GetInputs(bool onlyAuthored = true) const { return ConnectableAPI().GetInputs(onlyAuthored); }
    UsdShadeOutput CreateOutput(const TfToken& name, const SdfValueTypeName& typeName) const
    {
        return ConnectableAPI().CreateOutput(name, typeName);
    }
    UsdShadeOutput GetOutput(const TfToken& name) const { return ConnectableAPI().GetOutput(name); }
    std::vector<UsdShadeOutput> GetOutputs(bool onlyAuthored = true) const
    {
        return ConnectableAPI().GetOutputs(onlyAuthored);
    }

protected:
    // Uses the same name as schemaTypeName(), so changing that name also changes which prims are
    // accepted.
    bool isCompatible() const override { return m_prim.isA(schemaTypeName()); }
};

} // namespace Ptv::Usd
