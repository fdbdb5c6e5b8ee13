#pragma once

#include "platform/usd/SdfTypes.h"
#include "platform/usd/SdfValueTypeName.h"
#include "platform/usd/UsdAttribute.h"
#include "platform/usd/UsdObject.h"
#include "platform/usd/UsdPrimFlags.h"
#include "platform/usd/UsdRelationship.h"

#include <vector>

namespace Ptv::Usd {

class UsdPrim;
class UsdReferences;
class UsdPayloads;
class UsdVariantSets;
class UsdVariantSet;
using UsdPrimSiblingRange = std::vector<UsdPrim>;
using UsdPrimSubtreeRange = std::vector<UsdPrim>;

/// A composed prim of a stage.
class UsdPrim : public UsdObject
{
public:
    using UsdObject::UsdObject;

    TfToken GetTypeName() const;
    bool SetTypeName(const TfToken& typeName) const;
    bool ClearTypeName() const { return SetTypeName(TfToken()); }
    SdfSpecifier GetSpecifier() const;
    bool SetSpecifier(SdfSpecifier specifier) const;

    bool IsPseudoRoot() const;
    bool IsActive() const;
    bool SetActive(bool active) const;
    bool IsLoaded() const;
    /// This prim and its ancestors have defining specifiers.
    bool IsDefined() const;
    bool HasDefiningSpecifier() const;
    /// A class prim or below one.
    bool IsAbstract() const;
    bool IsInstanceable() const;
    bool SetInstanceable(bool instanceable) const;
    /// Instanceable with arcs of its own: its descendants are instance
    /// proxies.
    bool IsInstance() const;
    bool IsInstanceProxy() const;
    bool HasPayload() const;

    /// The schema test: the prim's type is the schema's or derives from it.
    template <class Schema>
    bool IsA() const
    {
        return isA(Schema::schemaTypeName());
    }
    bool isA(const TfToken& schemaTypeName) const;
    /// Whether the applied API schema of that name is recorded on the prim.
    template <class Schema>
    bool HasAPI() const
    {
        return hasAPI(Schema::schemaTypeName());
    }
    bool hasAPI(const TfToken& schemaName) const;
    /// Records an applied API schema on the prim.
    bool applyAPI(const TfToken& schemaName) const;
    TfTokenVector GetAppliedSchemas() const;

    UsdPrim GetParent() const;
    UsdPrim GetChild(const TfToken& name) const;
    /// Children passing the default predicate.
    UsdPrimSiblingRange GetChildren() const;
    UsdPrimSiblingRange GetAllChildren() const;
    UsdPrimSiblingRange GetFilteredChildren(const Usd_PrimFlagsPredicate& predicate) const;
    TfTokenVector GetChildrenNames() const;
    TfTokenVector GetAllChildrenNames() const;
    UsdPrimSubtreeRange GetDescendants() const;
    UsdPrimSubtreeRange GetAllDescendants() const;
    UsdPrimSubtreeRange GetFilteredDescendants(const Usd_PrimFlagsPredicate& predicate) const;
    /// The prim's flags (library internal).
    uint32_t flags() const;

    /// Properties of all specs and of the schema, in dictionary order of
    /// their names.
    std::vector<UsdProperty> GetProperties() const;
    std::vector<UsdProperty> GetAuthoredProperties() const;
    TfTokenVector GetPropertyNames() const;
    TfTokenVector GetAuthoredPropertyNames() const;
    UsdProperty GetProperty(const TfToken& name) const;
    bool HasProperty(const TfToken& name) const;
    bool RemoveProperty(const TfToken& name) const;

    std::vector<UsdAttribute> GetAttributes() const;
    std::vector<UsdAttribute> GetAuthoredAttributes() const;
    UsdAttribute GetAttribute(const TfToken& name) const;
    bool HasAttribute(const TfToken& name) const;
    /// The attribute, authored in the root layer with the type when no spec
    /// of it is there yet.
    UsdAttribute CreateAttribute(const TfToken& name, const SdfValueTypeName& typeName, bool custom = true,
                                 SdfVariability variability = SdfVariabilityVarying) const;

    std::vector<UsdRelationship> GetRelationships() const;
    std::vector<UsdRelationship> GetAuthoredRelationships() const;
    UsdRelationship GetRelationship(const TfToken& name) const;
    bool HasRelationship(const TfToken& name) const;
    UsdRelationship CreateRelationship(const TfToken& name, bool custom = true) const;

    UsdReferences GetReferences() const;
    UsdPayloads GetPayloads() const;
    bool HasAuthoredReferences() const;
    bool HasAuthoredPayloads() const;
    void Load() const;
    void Unload() const;

    UsdVariantSets GetVariantSets() const;
    UsdVariantSet GetVariantSet(const std::string& name) const;
    bool HasVariantSets() const;

private:
    /// Names of the properties of the specs and, unless `authoredOnly`, of
    /// the schema; relationships, attributes or both.
    TfTokenVector propertyNames(bool authoredOnly, int kind) const;
};

} // namespace Ptv::Usd
