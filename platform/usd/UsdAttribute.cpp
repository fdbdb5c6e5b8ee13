/*
 * Resolves an attribute's type, value and samples by walking the prim's property specs from the
 * strongest, with a callback that returns true to go on and false to stop. Where no spec answers,
 * the type, variability and value come from the schema. Writes and clears go to the stage's edit
 * layer alone, so what a read gives afterwards still depends on the other specs. Colour space is
 * kept as metadata, and connections go through inherited path functions.
 */
#include "platform/usd/UsdAttribute.h"

#include "platform/usd/SdfChangeBlock.h"
#include "platform/usd/SdfFieldKeys.h"
#include "platform/usd/UsdResolve.h"
#include "platform/usd/UsdStage.h"

#include <optional>

namespace Ptv::Usd {

namespace {

/// The value of a record at a time: the default at the default time; at a
/// numeric time the sample at or before it (the first sample before all),
/// else the default.
std::optional<VtValue> specValueAt(const Detail::PropertySpecData& spec, UsdTimeCode time)
{
    // A record without samples answers a numeric time with its default. No value at all means the
    // record has no opinion, which sends `Get` on to the next weaker one.
    if (time.IsDefault() || spec.timeSamples.empty()) {
        if (spec.defaultValue.IsEmpty())
            return std::nullopt;
        return spec.defaultValue;
    }
    // With samples at 1 and 5, time 3 finds 5 and steps back to 1, and time 9 finds the end and
    // steps back to 5. Time 0 finds the first sample, which has none before it and is used itself.
    auto after = spec.timeSamples.upper_bound(time.GetValue());
    if (after == spec.timeSamples.begin())
        return after->second;
    return std::prev(after)->second;
}

} // namespace

bool UsdAttribute::IsValid() const
{
    return definedKind() == Kind::Attribute;
}

SdfValueTypeName UsdAttribute::GetTypeName() const
{
    const Detail::PrimEntry* entry = primEntry();
    SdfValueTypeName typeName;
    if (!entry)
        return typeName;
    Detail::forEachPropertySpec(*entry, GetName(),
                                [&](const Detail::PrimNode&, const SdfLayer&, const Detail::PropertySpecData& spec) {
                                    // A spec that states no type does not hide the type given by a
                                    // weaker one.
                                    if (spec.isRelationship || !spec.typeName)
                                        return true;
                                    typeName = spec.typeName;
                                    return false;
                                });
    if (!typeName) {
        if (const Detail::SchemaProperty* schema = Detail::schemaProperty(*entry, GetName()))
            typeName = schema->typeName;
    }
    return typeName;
}

SdfVariability UsdAttribute::GetVariability() const
{
    const Detail::PrimEntry* entry = primEntry();
    if (!entry)
        return SdfVariabilityVarying;
    // Kept optional so that a spec saying varying is told apart from no spec at all; just the
    // latter asks the schema. The first spec met settles it.
    std::optional<SdfVariability> variability;
    Detail::forEachPropertySpec(*entry, GetName(),
                                [&](const Detail::PrimNode&, const SdfLayer&, const Detail::PropertySpecData& spec) {
                                    variability = spec.variability;
                                    return false;
                                });
    if (!variability) {
        const Detail::SchemaProperty* schema = Detail::schemaProperty(*entry, GetName());
        variability = schema ? schema->variability : SdfVariabilityVarying;
    }
    return *variability;
}

bool UsdAttribute::Get(VtValue* value, UsdTimeCode time) const
{
    const Detail::PrimEntry* entry = primEntry();
    // On each false return the caller's value is left as it was.
    if (!entry || !value || !m_path.IsPropertyPath())
        return false;
    std::optional<VtValue> resolved;
    Detail::forEachPropertySpec(*entry, GetName(),
                                [&](const Detail::PrimNode&, const SdfLayer&, const Detail::PropertySpecData& spec) {
                                    if (spec.isRelationship)
                                        return true;
                                    // At the default time a record with samples but no default
                                    // resolves to nothing, so a weaker record's default can still
                                    // answer. At a numeric time a stronger default ends the walk
                                    // before weaker samples are reached.
                                    resolved = specValueAt(spec, time);
                                    return !resolved;
                                });
    if (!resolved) {
        const Detail::SchemaProperty* schema = Detail::schemaProperty(*entry, GetName());
        if (!schema || schema->fallback.IsEmpty())
            return false;
        resolved = schema->fallback;
    }
    *value = *resolved;
    return true;
}

bool UsdAttribute::Set(const VtValue& value, UsdTimeCode time) const
{
    UsdStage* stage = liveStage();
    if (!stage || value.IsEmpty() || !IsValid())
        return false;
    // The cast comes before anything is authored, so a value that does not fit leaves the layer
    // untouched. Without a known type name the value is stored as given.
    VtValue stored = value;
    const SdfValueTypeName typeName = GetTypeName();
    if (typeName && value.GetTypeid() != typeName.GetType().GetTypeid()) {
        stored = VtValue::CastToTypeid(value, typeName.GetType().GetTypeid());
        if (stored.IsEmpty())
            return false;
    }
    // Opened before `ensureSpec` so that making the spec and writing its value fall within one
    // change block.
    SdfChangeBlock block;
    if (!ensureSpec())
        return false;
    if (time.IsDefault())
        stage->editLayer().SetPropertyDefault(m_path, stored);
    else
        stage->editLayer().SetPropertyTimeSample(m_path, time.GetValue(), stored);
    return true;
}

bool UsdAttribute::Clear() const
{
    UsdStage* stage = liveStage();
    // Having nothing to clear counts as success; false means there is no live stage. No spec is
    // made just to be cleared.
    if (!stage || !stage->editLayer().GetPropertyData(m_path))
        return stage != nullptr;
    SdfChangeBlock block;
    // An empty value is what the reads above take as no default, so weaker opinions and the
    // schema's fallback can show again.
    stage->editLayer().SetPropertyDefault(m_path, VtValue());
    stage->editLayer().ClearPropertyTimeSamples(m_path);
    return true;
}

bool UsdAttribute::ClearDefault() const
{
    return ClearAtTime(UsdTimeCode::Default());
}

bool UsdAttribute::ClearAtTime(UsdTimeCode time) const
{
    UsdStage* stage = liveStage();
    if (!stage || !stage->editLayer().GetPropertyData(m_path))
        return stage != nullptr;
    SdfChangeBlock block;
    // Default and samples are cleared apart: the default time leaves the samples alone, and a
    // numeric time leaves the default alone.
    if (time.IsDefault())
        stage->editLayer().SetPropertyDefault(m_path, VtValue());
    else
        stage->editLayer().SetPropertyTimeSample(m_path, time.GetValue(), VtValue());
    return true;
}

bool UsdAttribute::HasAuthoredValue() const
{
    const Detail::PrimEntry* entry = primEntry();
    bool found = false;
    if (entry && m_path.IsPropertyPath()) {
        Detail::forEachPropertySpec(*entry, GetName(),
                                    [&](const Detail::PrimNode&, const SdfLayer&, const Detail::PropertySpecData& spec) {
                                        // No time is asked for here. A lone sample at 1 makes this
                                        // true, though `Get` at the default time may still find no
                                        // value. Relationship specs of the same name do not count.
                                        found = !spec.isRelationship
                                            && (!spec.defaultValue.IsEmpty() || !spec.timeSamples.empty());
                                        return !found;
                                    });
    }
    return found;
}

bool UsdAttribute::HasFallbackValue() const
{
    const Detail::PrimEntry* entry = primEntry();
    // Looks at the schema alone, so it is also true while an authored value hides the fallback.
    const Detail::SchemaProperty* schema = entry ? Detail::schemaProperty(*entry, GetName()) : nullptr;
    return schema && !schema->fallback.IsEmpty();
}

bool UsdAttribute::HasValue() const
{
    return HasAuthoredValue() || HasFallbackValue();
}

bool UsdAttribute::GetTimeSamples(std::vector<double>* times) const
{
    const Detail::PrimEntry* entry = primEntry();
    // False means no prim or no vector to fill; an attribute without samples gives true and an
    // empty vector.
    if (!entry || !times)
        return false;
    times->clear();
    Detail::forEachPropertySpec(*entry, GetName(),
                                [&](const Detail::PrimNode&, const SdfLayer&, const Detail::PropertySpecData& spec) {
                                    if (spec.isRelationship)
                                        return true;
                                    // The times of one record are given, not a union over the
                                    // layers: the same record `Get` reads at a numeric time. They
                                    // come out in ascending order, and a default in that record
                                    // does not hide its own samples.
                                    if (!spec.timeSamples.empty()) {
                                        for (const auto& [sampleTime, sample] : spec.timeSamples)
                                            times->push_back(sampleTime);
                                        return false;
                                    }
                                    // A stronger default hides weaker samples.
                                    return spec.defaultValue.IsEmpty();
                                });
    return true;
}

size_t UsdAttribute::GetNumTimeSamples() const
{
    std::vector<double> times;
    // A failed read leaves the vector empty and so counts as 0.
    GetTimeSamples(&times);
    return times.size();
}

TfToken UsdAttribute::GetColorSpace() const
{
    TfToken colorSpace;
    // The result is not looked at: without a colour space the token stays empty.
    GetMetadata(SdfFieldKeys->ColorSpace, &colorSpace);
    return colorSpace;
}

void UsdAttribute::SetColorSpace(const TfToken& colorSpace) const
{
    SetMetadata(SdfFieldKeys->ColorSpace, VtValue(colorSpace));
}

bool UsdAttribute::HasColorSpace() const
{
    return HasAuthoredMetadata(SdfFieldKeys->ColorSpace);
}

bool UsdAttribute::ClearColorSpace() const
{
    return ClearMetadata(SdfFieldKeys->ColorSpace);
}

bool UsdAttribute::GetConnections(SdfPathVector* sources) const
{
    // The connection methods from here on hold no logic of their own; each passes the attribute
    // kind on and hands back the result.
    return getPaths(Kind::Attribute, sources);
}

bool UsdAttribute::SetConnections(const SdfPathVector& sources) const
{
    return setPaths(Kind::Attribute, sources);
}

bool UsdAttribute::AddConnection(const SdfPath& source, UsdListPosition position) const
{
    return addPath(Kind::Attribute, source, position);
}

bool UsdAttribute::RemoveConnection(const SdfPath& source) const
{
    return removePath(Kind::Attribute, source, false);
}

bool UsdAttribute::ClearConnections() const
{
    return clearPaths(Kind::Attribute, false);
}

bool UsdAttribute::HasAuthoredConnections() const
{
    return hasAuthoredPaths(Kind::Attribute);
}

} // namespace Ptv::Usd
