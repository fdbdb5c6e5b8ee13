#pragma once

#include "platform/usd/UsdGeomImageable.h"
#include "platform/usd/VtArray.h"

#include <string>
#include <vector>

namespace Ptv::Usd {

/// A named set of element indices (faces, in practice) of its parent
/// geometry, grouped in families; a family's type ("partition",
/// "nonOverlapping", "unrestricted") is recorded on the parent as
/// "subsetFamily:<family>:familyType".
class UsdGeomSubset : public UsdTyped
{
public:
    using UsdTyped::UsdTyped;
    explicit UsdGeomSubset(const UsdSchemaBase& schema)
        : UsdTyped(schema.GetPrim())
    {
    }

    static const TfToken& schemaTypeName()
    {
        static const TfToken name("GeomSubset");
        return name;
    }
    static UsdGeomSubset Get(const TfWeakPtr<UsdStage>& stage, const SdfPath& path)
    {
        return usdSchemaGet<UsdGeomSubset>(stage, path);
    }
    static UsdGeomSubset Define(const TfWeakPtr<UsdStage>& stage, const SdfPath& path)
    {
        return usdSchemaDefine<UsdGeomSubset>(stage, path);
    }

    UsdAttribute GetElementTypeAttr() const { return schemaAttribute(UsdGeomTokens->elementType); }
    UsdAttribute CreateElementTypeAttr(const VtValue& defaultValue = VtValue(), bool writeSparsely = false) const
    {
        return createSchemaAttribute(UsdGeomTokens->elementType, SdfValueTypeNames->Token, false,
                                     SdfVariabilityUniform, defaultValue, writeSparsely);
    }
    UsdAttribute GetIndicesAttr() const { return schemaAttribute(UsdGeomTokens->indices); }
    UsdAttribute CreateIndicesAttr(const VtValue& defaultValue = VtValue(), bool writeSparsely = false) const
    {
        return createSchemaAttribute(UsdGeomTokens->indices, SdfValueTypeNames->IntArray, false,
                                     SdfVariabilityVarying, defaultValue, writeSparsely);
    }
    UsdAttribute GetFamilyNameAttr() const { return schemaAttribute(UsdGeomTokens->familyName); }
    UsdAttribute CreateFamilyNameAttr(const VtValue& defaultValue = VtValue(), bool writeSparsely = false) const
    {
        return createSchemaAttribute(UsdGeomTokens->familyName, SdfValueTypeNames->Token, false,
                                     SdfVariabilityUniform, defaultValue, writeSparsely);
    }

    /// Defines a subset under the geometry (or takes the one of that name)
    /// and authors its element type, indices and family; the family type is
    /// recorded when the family name is not empty.
    static UsdGeomSubset CreateGeomSubset(const UsdGeomImageable& geom, const TfToken& subsetName,
                                          const TfToken& elementType, const VtArray<int>& indices,
                                          const TfToken& familyName = TfToken(),
                                          const TfToken& familyType = TfToken());
    /// The same under the first free name among subsetName, subsetName_1, ...
    static UsdGeomSubset CreateUniqueGeomSubset(const UsdGeomImageable& geom, const TfToken& subsetName,
                                                const TfToken& elementType, const VtArray<int>& indices,
                                                const TfToken& familyName = TfToken(),
                                                const TfToken& familyType = TfToken());
    static std::vector<UsdGeomSubset> GetAllGeomSubsets(const UsdGeomImageable& geom);
    /// The subsets of the element type and, unless empty, the family.
    static std::vector<UsdGeomSubset> GetGeomSubsets(const UsdGeomImageable& geom,
                                                     const TfToken& elementType = TfToken(),
                                                     const TfToken& familyName = TfToken());
    static std::vector<TfToken> GetAllGeomSubsetFamilyNames(const UsdGeomImageable& geom);
    static bool SetFamilyType(const UsdGeomImageable& geom, const TfToken& familyName, const TfToken& familyType);
    /// "unrestricted" when not recorded.
    static TfToken GetFamilyType(const UsdGeomImageable& geom, const TfToken& familyName);
    /// The indices below `elementCount` that no subset holds, ascending.
    static VtArray<int> GetUnassignedIndices(const std::vector<UsdGeomSubset>& subsets, size_t elementCount,
                                             UsdTimeCode time = UsdTimeCode::EarliestTime());
    /// Whether the subsets are well formed for the family type: every index
    /// in range and of one element type; no index in two subsets
    /// ("nonOverlapping", "partition"); every element in one subset
    /// ("partition").
    static bool ValidateSubsets(const std::vector<UsdGeomSubset>& subsets, size_t elementCount,
                                const TfToken& familyType, std::string* reason = nullptr);

protected:
    bool isCompatible() const override { return m_prim.isA(schemaTypeName()); }
};

} // namespace Ptv::Usd
