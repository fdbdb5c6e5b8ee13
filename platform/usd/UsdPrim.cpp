/*
 * Implements the prim handle: state queries read the composed entry's flags and type name, edits
 * go to the stage's edit layer, and navigation and property methods hand out new stage-and-path
 * handles. Entries are looked up on each call, since authoring can drop the composed prim. Child
 * and descendant queries are driven by a flags predicate, and the property lists are all built
 * from propertyNames. Most edits refuse the pseudo-root up front, because ensureSpec reports
 * success for it without creating a spec.
 */
#include "platform/usd/UsdPrim.h"

#include "platform/usd/SdfChangeBlock.h"
#include "platform/usd/SdfFieldKeys.h"
#include "platform/usd/UsdPayloads.h"
#include "platform/usd/UsdPrimRange.h"
#include "platform/usd/UsdReferences.h"
#include "platform/usd/UsdResolve.h"
#include "platform/usd/UsdStage.h"
#include "platform/usd/UsdVariantSets.h"
#include "platform/usd/VtArray.h"

#include <algorithm>
#include <unordered_set>

namespace Ptv::Usd {

namespace {

// Local to this source, which is why propertyNames takes the kind as an int.
enum PropertyKind
{
    AnyProperty,
    AttributesOnly,
    RelationshipsOnly
};

bool kindMatches(int kind, bool isRelationship)
{
    // For the two specific kinds, the comparison asks whether "relationships wanted" equals "is a
    // relationship". AttributesOnly with an attribute gives false == false, a match; with a
    // relationship it gives false == true, no match.
    return kind == AnyProperty || (kind == RelationshipsOnly) == isRelationship;
}

void sortPropertyNames(TfTokenVector& names)
{
    // Dictionary order compares digit runs as numbers, so "attr2" comes before "attr10", which a
    // plain string sort would reverse.
    std::sort(names.begin(), names.end(),
              [](const TfToken& a, const TfToken& b) { return TfDictionaryLessThan(a.GetString(), b.GetString()); });
}

} // namespace

TfToken UsdPrim::GetTypeName() const
{
    const Detail::PrimEntry* entry = primEntry();
    return entry ? entry->typeName : TfToken();
}

bool UsdPrim::SetTypeName(const TfToken& typeName) const
{
    if (!IsValid() || IsPseudoRoot())
        return false;
    SdfChangeBlock block;
    // Creates at most an over spec, so setting a type does not by itself define the prim.
    if (!ensureSpec())
        return false;
    liveStage()->editLayer().SetPrimTypeName(m_path, typeName);
    return true;
}

SdfSpecifier UsdPrim::GetSpecifier() const
{
    const Detail::PrimEntry* entry = primEntry();
    // An invalid prim reports over, the specifier that defines nothing.
    return entry ? entry->specifier : SdfSpecifierOver;
}

bool UsdPrim::SetSpecifier(SdfSpecifier specifier) const
{
    if (!IsValid() || IsPseudoRoot())
        return false;
    SdfChangeBlock block;
    if (!liveStage()->editLayer().CreatePrimSpec(m_path, specifier))
        return false;
    // The creation above passes the specifier for a new spec; this call also covers a spec that
    // was already there with another one.
    liveStage()->editLayer().SetPrimSpecifier(m_path, specifier);
    return true;
}

// An invalid prim has no flags set, so each flag query built on this, IsActive included, answers
// false for it.
uint32_t UsdPrim::flags() const
{
    const Detail::PrimEntry* entry = primEntry();
    return entry ? entry->flags : 0u;
}

bool UsdPrim::IsPseudoRoot() const
{
    // The path alone is not enough: a root path whose stage has gone is invalid, not a
    // pseudo-root.
    return m_path.IsAbsoluteRootPath() && IsValid();
}

bool UsdPrim::IsActive() const
{
    return flags() & Usd_PrimActiveFlag;
}

bool UsdPrim::SetActive(bool active) const
{
    // A dead handle passes the pseudo-root test but then fails in SetMetadata, so the result is
    // still false.
    return !IsPseudoRoot() && SetMetadata(SdfFieldKeys->Active, VtValue(active));
}

bool UsdPrim::IsLoaded() const
{
    return flags() & Usd_PrimLoadedFlag;
}

bool UsdPrim::IsDefined() const
{
    return flags() & Usd_PrimDefinedFlag;
}

bool UsdPrim::HasDefiningSpecifier() const
{
    return flags() & Usd_PrimHasDefiningSpecifierFlag;
}

bool UsdPrim::IsAbstract() const
{
    return flags() & Usd_PrimAbstractFlag;
}

// Reads the authored request, whereas IsInstance reads the composed flag; the two can differ. A
// missing or non-bool value counts as false.
bool UsdPrim::IsInstanceable() const
{
    bool instanceable = false;
    return GetMetadata(SdfFieldKeys->Instanceable, &instanceable) && instanceable;
}

bool UsdPrim::SetInstanceable(bool instanceable) const
{
    return !IsPseudoRoot() && SetMetadata(SdfFieldKeys->Instanceable, VtValue(instanceable));
}

bool UsdPrim::IsInstance() const
{
    return flags() & Usd_PrimInstanceFlag;
}

bool UsdPrim::IsInstanceProxy() const
{
    return flags() & Usd_PrimInstanceProxyFlag;
}

bool UsdPrim::HasPayload() const
{
    return flags() & Usd_PrimHasPayloadFlag;
}

bool UsdPrim::isA(const TfToken& schemaTypeName) const
{
    const Detail::PrimEntry* entry = primEntry();
    return entry && Detail::SchemaRegistry::instance().isA(entry->typeName, schemaTypeName);
}

TfTokenVector UsdPrim::GetAppliedSchemas() const
{
    VtArray<TfToken> schemas;
    // Takes the strongest authored list alone, with no merging across specs. Without a list of the
    // expected type the result is empty.
    GetMetadata(SdfFieldKeys->ApiSchemas, &schemas);
    return TfTokenVector(schemas.begin(), schemas.end());
}

bool UsdPrim::hasAPI(const TfToken& schemaName) const
{
    const TfTokenVector schemas = GetAppliedSchemas();
    return std::find(schemas.begin(), schemas.end(), schemaName) != schemas.end();
}

// Works on the edit layer's own list, since that is where the result is written. An absent or
// differently typed field starts as an empty list.
bool UsdPrim::applyAPI(const TfToken& schemaName) const
{
    if (!IsValid() || IsPseudoRoot())
        return false;
    UsdStage* stage = liveStage();
    VtArray<TfToken> schemas;
    if (const Detail::PrimSpecData* spec = stage->editLayer().GetPrimData(m_path)) {
        if (const VtValue* held = spec->field(SdfFieldKeys->ApiSchemas))
            schemas = held->GetWithDefault<VtArray<TfToken>>();
    }
    // Applying a schema already in this list succeeds without an edit, so repeated calls add no
    // duplicates.
    if (std::find(schemas.begin(), schemas.end(), schemaName) != schemas.end())
        return true;
    schemas.push_back(schemaName);
    return SetMetadata(SdfFieldKeys->ApiSchemas, VtValue(schemas));
}

UsdPrim UsdPrim::GetParent() const
{
    if (!IsValid() || IsPseudoRoot())
        return UsdPrim();
    return UsdPrim(m_stage, m_path.GetParentPath());
}

UsdPrim UsdPrim::GetChild(const TfToken& name) const
{
    const Detail::PrimEntry* entry = primEntry();
    // Looks the child up in the composed stage, so a name with no prim gives an invalid handle
    // rather than a path to nothing.
    if (!entry || !liveStage()->findChildEntry(*entry, name))
        return UsdPrim();
    return UsdPrim(m_stage, m_path.AppendChild(name));
}

UsdPrimSiblingRange UsdPrim::GetFilteredChildren(const Usd_PrimFlagsPredicate& predicate) const
{
    UsdPrimSiblingRange children;
    const Detail::PrimEntry* entry = primEntry();
    if (!entry)
        return children;
    Usd_PrimFlagsPredicate effective = predicate;
    // Children of an instance proxy are proxies too, so a predicate that skips proxies would hide
    // all of them. Having reached a proxy, the caller is taken to want them. An instance itself
    // gets no such treatment: there the caller must ask for proxies.
    if (entry->flags & Usd_PrimInstanceProxyFlag)
        effective.TraverseInstanceProxies(true);
    UsdStage* stage = liveStage();
    const std::vector<TfToken> names = stage->childNames(*entry).toVector();
    // With mask 0 the predicate tests no ordinary flag, so handles can be built from names alone.
    if (effective.mask() == 0) {
        // Every child named is a prim, and one flag alone could turn it
        // away: whether it is an instance proxy, as every child of an
        // instance or proxy is. The children are not composed for that.
        const bool proxies = entry->flags & (Usd_PrimInstanceFlag | Usd_PrimInstanceProxyFlag);
        if (proxies && !effective.IncludeInstanceProxiesInTraversal())
            return children;
        children.reserve(names.size());
        for (const TfToken& name : names)
            children.emplace_back(m_stage, m_path.AppendChild(name));
        return children;
    }
    for (const TfToken& name : names) {
        const Detail::PrimEntry* child = stage->findChildEntry(*entry, name);
        // Otherwise the flags are needed, so each child's entry is looked up; names without an
        // entry are skipped and the rest keep the order of childNames.
        if (child && effective.accepts(child->flags))
            children.emplace_back(m_stage, child->path);
    }
    return children;
}

UsdPrimSiblingRange UsdPrim::GetChildren() const
{
    return GetFilteredChildren(UsdPrimDefaultPredicate);
}

UsdPrimSiblingRange UsdPrim::GetAllChildren() const
{
    return GetFilteredChildren(UsdPrimAllPrimsPredicate);
}

TfTokenVector UsdPrim::GetChildrenNames() const
{
    TfTokenVector names;
    for (const UsdPrim& child : GetChildren())
        names.push_back(child.GetName());
    return names;
}

TfTokenVector UsdPrim::GetAllChildrenNames() const
{
    TfTokenVector names;
    for (const UsdPrim& child : GetAllChildren())
        names.push_back(child.GetName());
    return names;
}

UsdPrimSubtreeRange UsdPrim::GetFilteredDescendants(const Usd_PrimFlagsPredicate& predicate) const
{
    UsdPrimSubtreeRange descendants;
    if (!IsValid())
        return descendants;
    bool first = true;
    for (const UsdPrim& prim : UsdPrimRange(*this, predicate)) {
        // The range starts with this prim itself, which is not its own descendant, so the first
        // item is dropped.
        if (!first)
            descendants.push_back(prim);
        first = false;
    }
    return descendants;
}

UsdPrimSubtreeRange UsdPrim::GetDescendants() const
{
    return GetFilteredDescendants(UsdPrimDefaultPredicate);
}

UsdPrimSubtreeRange UsdPrim::GetAllDescendants() const
{
    return GetFilteredDescendants(UsdPrimAllPrimsPredicate);
}

// Collects names from the prim specs, then from the schema unless authoredOnly is set, each name
// once. With specs listing [b, a2] and [a2, a10] and a schema property c, the result is a2, a10,
// b, c; authoredOnly leaves out c.
TfTokenVector UsdPrim::propertyNames(bool authoredOnly, int kind) const
{
    TfTokenVector names;
    const Detail::PrimEntry* entry = primEntry();
    if (!entry)
        return names;
    std::unordered_set<TfToken, TfToken::HashFunctor> seen;
    Detail::forEachPrimSpec(*entry, [&](const Detail::PrimNode&, const SdfLayer&, const Detail::PrimSpecData& spec) {
        for (const TfToken& name : spec.propertyOrder) {
            // The kind is tested before the insert, so only a listed name is marked as seen. The
            // lookup relies on every name in propertyOrder having an entry in properties.
            if (kindMatches(kind, spec.properties.at(name).isRelationship) && seen.insert(name).second)
                names.push_back(name);
        }
        return true;
    });
    if (!authoredOnly) {
        for (const Detail::SchemaProperty* property : Detail::SchemaRegistry::instance().properties(entry->typeName)) {
            if (kindMatches(kind, property->isRelationship) && seen.insert(property->name).second)
                names.push_back(property->name);
        }
    }
    // Sorting last makes the order independent of which layer or schema supplied a name.
    sortPropertyNames(names);
    return names;
}

TfTokenVector UsdPrim::GetPropertyNames() const
{
    return propertyNames(false, AnyProperty);
}

TfTokenVector UsdPrim::GetAuthoredPropertyNames() const
{
    return propertyNames(true, AnyProperty);
}

std::vector<UsdProperty> UsdPrim::GetProperties() const
{
    std::vector<UsdProperty> properties;
    for (const TfToken& name : propertyNames(false, AnyProperty))
        properties.emplace_back(m_stage, m_path.AppendProperty(name));
    return properties;
}

std::vector<UsdProperty> UsdPrim::GetAuthoredProperties() const
{
    std::vector<UsdProperty> properties;
    for (const TfToken& name : propertyNames(true, AnyProperty))
        properties.emplace_back(m_stage, m_path.AppendProperty(name));
    return properties;
}

// Builds the handle without checking that the property exists; HasProperty adds that check through
// IsValid.
UsdProperty UsdPrim::GetProperty(const TfToken& name) const
{
    if (!IsValid() || IsPseudoRoot())
        return UsdProperty();
    return UsdProperty(m_stage, m_path.AppendProperty(name));
}

bool UsdPrim::HasProperty(const TfToken& name) const
{
    return GetProperty(name).IsValid();
}

// Removes only the edit layer's spec. The property stays valid if another layer's spec or the
// schema still defines it.
bool UsdPrim::RemoveProperty(const TfToken& name) const
{
    UsdStage* stage = liveStage();
    if (!stage || !IsValid() || IsPseudoRoot())
        return false;
    SdfChangeBlock block;
    return stage->editLayer().RemovePropertySpec(m_path.AppendProperty(name));
}

std::vector<UsdAttribute> UsdPrim::GetAttributes() const
{
    std::vector<UsdAttribute> attributes;
    for (const TfToken& name : propertyNames(false, AttributesOnly))
        attributes.emplace_back(m_stage, m_path.AppendProperty(name));
    return attributes;
}

std::vector<UsdAttribute> UsdPrim::GetAuthoredAttributes() const
{
    std::vector<UsdAttribute> attributes;
    for (const TfToken& name : propertyNames(true, AttributesOnly))
        attributes.emplace_back(m_stage, m_path.AppendProperty(name));
    return attributes;
}

UsdAttribute UsdPrim::GetAttribute(const TfToken& name) const
{
    if (!IsValid() || IsPseudoRoot())
        return UsdAttribute();
    return UsdAttribute(m_stage, m_path.AppendProperty(name));
}

bool UsdPrim::HasAttribute(const TfToken& name) const
{
    return GetAttribute(name).IsValid();
}

// Makes sure that the edit layer has a spec for the attribute. If one is already there, typeName,
// custom and variability are ignored and its handle is returned unchanged.
UsdAttribute UsdPrim::CreateAttribute(const TfToken& name, const SdfValueTypeName& typeName, bool custom,
                                      SdfVariability variability) const
{
    UsdStage* stage = liveStage();
    const SdfPath path = m_path.AppendProperty(name);
    // An empty path means that the name could not be appended as a property.
    if (!stage || !IsValid() || IsPseudoRoot() || path.IsEmpty())
        return UsdAttribute();
    SdfLayer& layer = stage->editLayer();
    if (!layer.GetPropertyData(path)) {
        const UsdAttribute existing(m_stage, path);
        SdfValueTypeName type = typeName;
        // With no type given, an attribute defined elsewhere lends its composed type. This is read
        // before any authoring. If no type is found either way, nothing is created.
        if (!type && existing.IsValid())
            type = existing.GetTypeName();
        if (!type)
            return UsdAttribute();
        // Covers the over spec and the property spec together, and closes before the handle is
        // returned.
        SdfChangeBlock block;
        if (!layer.CreatePrimSpec(m_path, SdfSpecifierOver)
            || !layer.CreatePropertySpec(path, false, type, custom, variability))
            return UsdAttribute();
    }
    return UsdAttribute(m_stage, path);
}

std::vector<UsdRelationship> UsdPrim::GetRelationships() const
{
    std::vector<UsdRelationship> relationships;
    for (const TfToken& name : propertyNames(false, RelationshipsOnly))
        relationships.emplace_back(m_stage, m_path.AppendProperty(name));
    return relationships;
}

std::vector<UsdRelationship> UsdPrim::GetAuthoredRelationships() const
{
    std::vector<UsdRelationship> relationships;
    for (const TfToken& name : propertyNames(true, RelationshipsOnly))
        relationships.emplace_back(m_stage, m_path.AppendProperty(name));
    return relationships;
}

UsdRelationship UsdPrim::GetRelationship(const TfToken& name) const
{
    if (!IsValid() || IsPseudoRoot())
        return UsdRelationship();
    return UsdRelationship(m_stage, m_path.AppendProperty(name));
}

bool UsdPrim::HasRelationship(const TfToken& name) const
{
    return GetRelationship(name).IsValid();
}

// Follows CreateAttribute, but needs no type: a relationship has targets rather than a value, so
// an empty type name is stored with uniform variability. An existing spec in the edit layer is
// left as it is, whatever custom says.
UsdRelationship UsdPrim::CreateRelationship(const TfToken& name, bool custom) const
{
    UsdStage* stage = liveStage();
    const SdfPath path = m_path.AppendProperty(name);
    if (!stage || !IsValid() || IsPseudoRoot() || path.IsEmpty())
        return UsdRelationship();
    SdfLayer& layer = stage->editLayer();
    if (!layer.GetPropertyData(path)) {
        SdfChangeBlock block;
        if (!layer.CreatePrimSpec(m_path, SdfSpecifierOver)
            || !layer.CreatePropertySpec(path, true, SdfValueTypeName(), custom, SdfVariabilityUniform))
            return UsdRelationship();
    }
    return UsdRelationship(m_stage, path);
}

UsdReferences UsdPrim::GetReferences() const
{
    return UsdReferences(*this);
}

UsdPayloads UsdPrim::GetPayloads() const
{
    return UsdPayloads(*this);
}

bool UsdPrim::HasAuthoredReferences() const
{
    const Detail::PrimEntry* entry = primEntry();
    bool found = false;
    if (entry) {
        Detail::forEachPrimSpec(*entry, [&](const Detail::PrimNode&, const SdfLayer&, const Detail::PrimSpecData& spec) {
            found = spec.references.HasKeys();
            // Continues only while nothing is found, so a later spec without references cannot
            // overwrite a true result.
            return !found;
        });
    }
    return found;
}

// Inspects the specs' list ops, whereas HasPayload reads the flag on the composed entry. An
// invalid prim gives false.
bool UsdPrim::HasAuthoredPayloads() const
{
    const Detail::PrimEntry* entry = primEntry();
    bool found = false;
    if (entry) {
        Detail::forEachPrimSpec(*entry, [&](const Detail::PrimNode&, const SdfLayer&, const Detail::PrimSpecData& spec) {
            found = spec.payloads.HasKeys();
            return !found;
        });
    }
    return found;
}

// Does nothing once the stage is gone; otherwise the path goes to the stage without a validity
// check here.
void UsdPrim::Load() const
{
    if (UsdStage* stage = liveStage())
        stage->Load(m_path);
}

void UsdPrim::Unload() const
{
    if (UsdStage* stage = liveStage())
        stage->Unload(m_path);
}

UsdVariantSets UsdPrim::GetVariantSets() const
{
    return UsdVariantSets(*this);
}

UsdVariantSet UsdPrim::GetVariantSet(const std::string& name) const
{
    return UsdVariantSet(*this, name);
}

bool UsdPrim::HasVariantSets() const
{
    return !GetVariantSets().GetNames().empty();
}

bool Usd_PrimFlagsPredicate::operator()(const UsdPrim& prim) const
{
    // Validity is tested first because an invalid prim has flags 0, which a predicate that
    // requires no flags could accept.
    return prim.IsValid() && accepts(prim.flags());
}

} // namespace Ptv::Usd
