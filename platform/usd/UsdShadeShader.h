/*
 * Wraps a prim of type "Shader" and groups three kinds of access to it. Identity goes through the
 * two info attributes, which SetShaderId and GetShaderId use as a pair. Inputs and outputs are
 * forwarded to UsdShadeConnectableAPI, and registry texts live in prim metadata. The object keeps
 * no copy of these values, so reads go back to the prim.
 */
#pragma once

#include "platform/usd/UsdShadeConnectableAPI.h"
#include "platform/usd/UsdShadeInput.h"
#include "platform/usd/UsdShadeOutput.h"
#include "platform/usd/UsdShadeTokens.h"

#include <string>

namespace Ptv::Usd {

/// A shading node ("Shader"): its identifier ("info:id"), inputs, outputs
/// and string metadata for the shader registry ("sdrMetadata").
class UsdShadeShader : public UsdTyped
{
public:
    using UsdTyped::UsdTyped;
    // Adopts the other schema's prim as it is; the test for the "Shader" type is in
    // isCompatible().
    explicit UsdShadeShader(const UsdSchemaBase& schema)
        : UsdTyped(schema.GetPrim())
    {
    }

    static const TfToken& schemaTypeName()
    {
        static const TfToken name("Shader");
        return name;
    }
    static UsdShadeShader Get(const TfWeakPtr<UsdStage>& stage, const SdfPath& path)
    {
        return usdSchemaGet<UsdShadeShader>(stage, path);
    }
    static UsdShadeShader Define(const TfWeakPtr<UsdStage>& stage, const SdfPath& path)
    {
        return usdSchemaDefine<UsdShadeShader>(stage, path);
    }

    // A fresh wrapper over the same prim; the input and output methods below all go through it.
    UsdShadeConnectableAPI ConnectableAPI() const { return UsdShadeConnectableAPI(m_prim); }

    UsdAttribute GetIdAttr() const { return schemaAttribute(UsdShadeTokens->infoId); }
    // The attribute is uniform, so the identifier does not vary over time. SetShaderId calls this
    // without a default value and sets the identifier on the returned attribute.
    UsdAttribute CreateIdAttr(const VtValue& defaultValue = VtValue(), bool writeSparsely = false) const
    {
        return createSchemaAttribute(UsdShadeTokens->infoId, SdfValueTypeNames->Token, false, SdfVariabilityUniform,
                                     defaultValue, writeSparsely);
    }
    UsdAttribute GetImplementationSourceAttr() const { return schemaAttribute(UsdShadeTokens->infoImplementationSource); }
    // Names where the shader's implementation comes from. GetShaderId yields an identifier only
    // while this reads "id" or has no value.
    UsdAttribute CreateImplementationSourceAttr(const VtValue& defaultValue = VtValue(),
                                                bool writeSparsely = false) const
    {
        return createSchemaAttribute(UsdShadeTokens->infoImplementationSource, SdfValueTypeNames->Token, false,
                                     SdfVariabilityUniform, defaultValue, writeSparsely);
    }
    /// Sets the identifier (and the implementation source "id").
    bool SetShaderId(const TfToken& id) const;
    /// The identifier, when the implementation source is "id" and one is
    /// authored.
    bool GetShaderId(TfToken* id) const;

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

    /// The text stored under the key of the shader's registry metadata,
    /// empty when none.
    std::string GetSdrMetadataByKey(const TfToken& key) const;
    // Replaces the text under this key and keeps the other keys.
    void SetSdrMetadataByKey(const TfToken& key, const std::string& value) const;
    // Tells a missing key from one holding empty text, which GetSdrMetadataByKey returns alike.
    bool HasSdrMetadataByKey(const TfToken& key) const;
    // Makes no edit when the key is absent.
    void ClearSdrMetadataByKey(const TfToken& key) const;

protected:
    // Must agree with schemaTypeName(), which is why the name is taken from there.
    bool isCompatible() const override { return m_prim.isA(schemaTypeName()); }
};

} // namespace Ptv::Usd
