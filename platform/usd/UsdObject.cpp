/*
 * Resolves a stage-and-path handle to the composed prim it lies on, reads metadata from the specs
 * behind that prim or property, and writes edits to the stage's edit layer. The handle caches
 * nothing composed: primEntry looks the prim up afresh on each call, and a dead stage or missing
 * prim comes back as null, which callers turn into false or an empty value. Setters go through
 * ensureSpec before they touch a field, whereas clearing creates no spec. Custom data is merged
 * across specs; other keys take the strongest opinion alone.
 */
#include "platform/usd/UsdObject.h"

#include "platform/usd/SdfChangeBlock.h"
#include "platform/usd/SdfFieldKeys.h"
#include "platform/usd/UsdPrim.h"
#include "platform/usd/UsdResolve.h"
#include "platform/usd/UsdStage.h"

namespace Ptv::Usd {

namespace {

const Detail::FieldMap& specFields(const Detail::PrimSpecData& spec)
{
    return spec.fields;
}

const Detail::FieldMap& specFields(const Detail::PropertySpecData& spec)
{
    return spec.fields;
}

/// Calls `visit(fields)` for the field maps of the object's specs, strongest
/// first, until it answers false.
template <class Visit>
void forEachObjectFields(const Detail::PrimEntry& entry, const SdfPath& path, Visit visit)
{
    // Property and prim specs are walked by different helpers; the visitor's answer is passed
    // straight through, so false ends either walk early.
    if (path.IsPropertyPath()) {
        Detail::forEachPropertySpec(entry, path.GetNameToken(),
                                    [&](const Detail::PrimNode&, const SdfLayer&, const Detail::PropertySpecData& spec) {
                                        return visit(specFields(spec));
                                    });
    } else {
        Detail::forEachPrimSpec(entry, [&](const Detail::PrimNode&, const SdfLayer&, const Detail::PrimSpecData& spec) {
            return visit(specFields(spec));
        });
    }
}

// Returns a copy of one layer's own custom data, not the composed result. The by-key edits start
// from it because writing a composed dictionary back would copy weaker layers' entries into the
// edited layer.
VtDictionary rootLayerCustomData(const SdfLayer& layer, const SdfPath& path)
{
    const Detail::FieldMap* fields = nullptr;
    if (path.IsPropertyPath()) {
        if (const Detail::PropertySpecData* spec = layer.GetPropertyData(path))
            fields = &spec->fields;
    } else if (const Detail::PrimSpecData* spec = layer.GetPrimData(path)) {
        fields = &spec->fields;
    }
    if (!fields)
        return VtDictionary();
    auto found = fields->find(SdfFieldKeys->CustomData);
    // A field holding something other than a dictionary yields the default, an empty one.
    return found == fields->end() ? VtDictionary() : found->second.GetWithDefault<VtDictionary>();
}

} // namespace

// A prim is valid once it has a composed entry. A property also needs a definition: the schema is
// asked first, and only if it has none are the specs searched.
bool UsdObject::IsValid() const
{
    const Detail::PrimEntry* entry = primEntry();
    if (!entry)
        return false;
    if (!m_path.IsPropertyPath())
        return true;
    if (Detail::schemaProperty(*entry, m_path.GetNameToken()))
        return true;
    bool found = false;
    Detail::forEachPropertySpec(*entry, m_path.GetNameToken(),
                                [&](const Detail::PrimNode&, const SdfLayer&, const Detail::PropertySpecData&) {
                                    found = true;
                                    // One spec is enough to prove existence, so the walk stops
                                    // here.
                                    return false;
                                });
    return found;
}

UsdPrim UsdObject::GetPrim() const
{
    return UsdPrim(m_stage, m_path.GetPrimPath());
}

// For a property path this gives the owning prim's entry, so a non-null result does not prove that
// the property exists. It does prove that the stage is alive, which lets callers use liveStage()
// unchecked afterwards.
const Detail::PrimEntry* UsdObject::primEntry() const
{
    UsdStage* stage = liveStage();
    return stage ? stage->findEntry(m_path.GetPrimPath()) : nullptr;
}

bool UsdObject::ensureSpec() const
{
    const Detail::PrimEntry* entry = primEntry();
    if (!entry)
        return false;
    SdfLayer& layer = liveStage()->editLayer();
    const SdfPath primPath = m_path.GetPrimPath();
    // The pseudo-root needs no spec created, so this succeeds without authoring. Callers that must
    // not edit the root have to refuse it themselves.
    if (primPath.IsAbsoluteRootPath())
        return !m_path.IsPropertyPath();
    // A prim needs only its own spec, and a property already specified in this layer keeps its
    // definition, so neither needs the lookup below.
    if (!m_path.IsPropertyPath() || layer.GetPropertyData(m_path))
        return layer.CreatePrimSpec(primPath, SdfSpecifierOver);
    // The composed definition of the property, read before anything is
    // authored (authoring drops the composed prim): its strongest spec, else
    // the schema.
    bool isRelationship = false;
    SdfValueTypeName typeName;
    bool custom = true;
    SdfVariability variability = SdfVariabilityVarying;
    bool defined = false;
    Detail::forEachPropertySpec(*entry, m_path.GetNameToken(),
                                [&](const Detail::PrimNode&, const SdfLayer&, const Detail::PropertySpecData& spec) {
                                    isRelationship = spec.isRelationship;
                                    typeName = spec.typeName;
                                    custom = spec.custom;
                                    variability = spec.variability;
                                    defined = true;
                                    // Specs come strongest first, so stopping at the first takes
                                    // the whole definition from one spec rather than mixing fields
                                    // of several.
                                    return false;
                                });
    if (!defined) {
        const Detail::SchemaProperty* schema = Detail::schemaProperty(*entry, m_path.GetNameToken());
        if (!schema)
            return false;
        isRelationship = schema->isRelationship;
        typeName = schema->typeName;
        // A property that the schema defines is by definition not custom.
        custom = false;
        variability = schema->variability;
    }
    // The prim spec must exist before a property spec can be placed on it; the block groups both
    // edits into one change.
    SdfChangeBlock block;
    if (!layer.CreatePrimSpec(primPath, SdfSpecifierOver))
        return false;
    return layer.CreatePropertySpec(m_path, isRelationship, typeName, custom, variability);
}

// Gives the strongest opinion for the key and leaves *value untouched when there is none. Schema
// definitions are not consulted, so a property known only from its schema has no metadata here.
bool UsdObject::GetMetadata(const TfToken& key, VtValue* value) const
{
    const Detail::PrimEntry* entry = primEntry();
    if (!entry || !value)
        return false;
    // Custom data needs merging, which the strongest-wins search below would not do. An empty
    // merged dictionary counts as no value.
    if (key == SdfFieldKeys->CustomData) {
        const VtDictionary customData = GetCustomData();
        if (customData.empty())
            return false;
        *value = VtValue(customData);
        return true;
    }
    bool found = false;
    forEachObjectFields(*entry, m_path, [&](const Detail::FieldMap& fields) {
        auto field = fields.find(key);
        if (field == fields.end())
            return true;
        *value = field->second;
        found = true;
        return false;
    });
    return found;
}

bool UsdObject::SetMetadata(const TfToken& key, const VtValue& value) const
{
    // An empty value is what ClearMetadata passes to erase a field, so it is refused here instead
    // of silently clearing.
    if (key.IsEmpty() || value.IsEmpty())
        return false;
    // Opened before ensureSpec so that creating the spec and setting the field fall within one
    // change.
    SdfChangeBlock block;
    if (!ensureSpec())
        return false;
    liveStage()->editLayer().SetSpecField(m_path, key, value);
    return true;
}

// Erases the edit layer's opinion only, so GetMetadata may still find a value from another layer
// afterwards. True means that the object was valid, not that a value was there to erase.
bool UsdObject::ClearMetadata(const TfToken& key) const
{
    UsdStage* stage = liveStage();
    if (!stage || !IsValid())
        return false;
    SdfChangeBlock block;
    stage->editLayer().SetSpecField(m_path, key, VtValue());
    return true;
}

bool UsdObject::HasMetadata(const TfToken& key) const
{
    return HasAuthoredMetadata(key);
}

// Fetches the value just to learn whether one exists; through GetMetadata, an empty custom data
// dictionary counts as absent.
bool UsdObject::HasAuthoredMetadata(const TfToken& key) const
{
    VtValue value;
    return GetMetadata(key, &value);
}

VtDictionary UsdObject::GetCustomData() const
{
    const Detail::PrimEntry* entry = primEntry();
    if (!entry)
        return VtDictionary();
    // Weaker opinions first, each stronger one merged over them.
    std::vector<const VtDictionary*> opinions;
    forEachObjectFields(*entry, m_path, [&](const Detail::FieldMap& fields) {
        auto field = fields.find(SdfFieldKeys->CustomData);
        if (field != fields.end() && field->second.IsHolding<VtDictionary>())
            opinions.push_back(&field->second.UncheckedGet<VtDictionary>());
        return true;
    });
    VtDictionary result;
    // Specs were collected strongest first, so the reverse walk starts with the weakest. With
    // {a:1} over {a:2, b:3}, result is first {a:2, b:3} and then {a:1, b:3}.
    for (auto it = opinions.rbegin(); it != opinions.rend(); ++it)
        result = VtDictionaryOverRecursive(**it, result);
    return result;
}

VtValue UsdObject::GetCustomDataByKey(const TfToken& keyPath) const
{
    const VtDictionary customData = GetCustomData();
    const VtValue* value = customData.GetValueAtPath(keyPath.GetString());
    // The pointer refers into the local dictionary, so the value is copied out before that goes
    // away.
    return value ? *value : VtValue();
}

void UsdObject::SetCustomData(const VtDictionary& customData) const
{
    SetMetadata(SdfFieldKeys->CustomData, VtValue(customData));
}

void UsdObject::SetCustomDataByKey(const TfToken& keyPath, const VtValue& value) const
{
    UsdStage* stage = liveStage();
    if (!stage || keyPath.IsEmpty() || !IsValid())
        return;
    // Reads, changes and rewrites the whole dictionary, so the other entries of this layer survive
    // the edit.
    VtDictionary customData = rootLayerCustomData(stage->editLayer(), m_path);
    customData.SetValueAtPath(keyPath.GetString(), value);
    SetMetadata(SdfFieldKeys->CustomData, VtValue(customData));
}

void UsdObject::ClearCustomData() const
{
    ClearMetadata(SdfFieldKeys->CustomData);
}

void UsdObject::ClearCustomDataByKey(const TfToken& keyPath) const
{
    UsdStage* stage = liveStage();
    if (!stage || !IsValid())
        return;
    if (keyPath.IsEmpty()) {
        ClearCustomData();
        return;
    }
    VtDictionary customData = rootLayerCustomData(stage->editLayer(), m_path);
    customData.EraseValueAtPath(keyPath.GetString());
    SdfChangeBlock block;
    stage->editLayer().SetSpecField(m_path, SdfFieldKeys->CustomData,
                                    customData.empty() ? VtValue() : VtValue(customData));
}

bool UsdObject::HasAuthoredCustomData() const
{
    return !GetCustomData().empty();
}

bool UsdObject::HasAuthoredCustomDataKey(const TfToken& keyPath) const
{
    return GetCustomData().GetValueAtPath(keyPath.GetString()) != nullptr;
}

std::string UsdObject::GetDisplayName() const
{
    std::string name;
    // The typed overload writes only when the held value is a string, so a missing or differently
    // typed field gives an empty name.
    GetMetadata(SdfFieldKeys->DisplayName, &name);
    return name;
}

bool UsdObject::SetDisplayName(const std::string& name) const
{
    return SetMetadata(SdfFieldKeys->DisplayName, VtValue(name));
}

bool UsdObject::ClearDisplayName() const
{
    return ClearMetadata(SdfFieldKeys->DisplayName);
}

bool UsdObject::HasAuthoredDisplayName() const
{
    return HasAuthoredMetadata(SdfFieldKeys->DisplayName);
}

} // namespace Ptv::Usd
