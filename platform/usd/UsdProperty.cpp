/*
 * Answers questions about a property from its records, strongest first, and makes its edits in the
 * root layer's record alone. The path functions serve attribute connections and relationship
 * targets alike: each takes a Kind and fails when definedKind() reports another. Reads take one
 * whole list, without merging lists of different strength, and map it to stage paths. Edits start
 * from the root layer's own list, so adding a path does not copy in paths from other layers.
 */
#include "platform/usd/UsdProperty.h"

#include "platform/usd/SdfChangeBlock.h"
#include "platform/usd/UsdResolve.h"
#include "platform/usd/UsdStage.h"

#include <algorithm>

namespace Ptv::Usd {

namespace {

/// The paths the root layer's record of the property authors (none when it
/// has no record or authors none).
SdfPathVector rootLayerPaths(const SdfLayer& layer, const SdfPath& path)
{
    // The list is returned by value, so callers can change it freely before writing it back
    // through setPaths().
    const Detail::PropertySpecData* spec = layer.GetPropertyData(path);
    return spec && spec->hasPaths ? spec->paths : SdfPathVector();
}

} // namespace

TfToken UsdProperty::GetBaseName() const
{
    const std::string& name = GetName().GetString();
    // The last colon splits the name, so "a:b:c" has the base name "c" and the namespace "a:b".
    const size_t colon = name.rfind(':');
    return colon == std::string::npos ? GetName() : TfToken(name.substr(colon + 1));
}

TfToken UsdProperty::GetNamespace() const
{
    const std::string& name = GetName().GetString();
    const size_t colon = name.rfind(':');
    return colon == std::string::npos ? TfToken() : TfToken(name.substr(0, colon));
}

std::vector<std::string> UsdProperty::SplitName() const
{
    std::vector<std::string> parts;
    const std::string& name = GetName().GetString();
    size_t start = 0;
    // For "primvars:st" the first pass finds the colon at 8 and takes 8 characters; the second
    // starts at 9, finds none and takes "st". There is always at least one part, and "a::b" gives
    // an empty middle one.
    while (true) {
        const size_t colon = name.find(':', start);
        parts.push_back(name.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos)
            return parts;
        start = colon + 1;
    }
}

bool UsdProperty::IsAuthored() const
{
    const Detail::PrimEntry* entry = primEntry();
    bool found = false;
    if (entry && m_path.IsPropertyPath()) {
        Detail::forEachPropertySpec(*entry, GetName(),
                                    [&](const Detail::PrimNode&, const SdfLayer&, const Detail::PropertySpecData&) {
                                        // One record is enough, so answering false ends the walk.
                                        found = true;
                                        return false;
                                    });
    }
    return found;
}

bool UsdProperty::IsDefined() const
{
    return m_path.IsPropertyPath() && UsdObject::IsValid();
}

bool UsdProperty::IsCustom() const
{
    const Detail::PrimEntry* entry = primEntry();
    bool custom = false;
    if (entry && m_path.IsPropertyPath()) {
        Detail::forEachPropertySpec(*entry, GetName(),
                                    [&](const Detail::PrimNode&, const SdfLayer&, const Detail::PropertySpecData& spec) {
                                        // The strongest record decides even when it says false; a
                                        // property known only from the schema has no record and is
                                        // not custom.
                                        custom = spec.custom;
                                        return false;
                                    });
    }
    return custom;
}

bool UsdProperty::SetCustom(bool custom) const
{
    // The block is opened before ensureSpec(), so creating the record and setting its flag form
    // one change.
    SdfChangeBlock block;
    if (!IsDefined() || !ensureSpec())
        return false;
    liveStage()->editLayer().SetPropertyCustom(m_path, custom);
    return true;
}

UsdProperty::Kind UsdProperty::definedKind() const
{
    const Detail::PrimEntry* entry = primEntry();
    if (!entry || !m_path.IsPropertyPath())
        return Kind::None;
    Kind kind = Kind::None;
    Detail::forEachPropertySpec(*entry, GetName(),
                                [&](const Detail::PrimNode&, const SdfLayer&, const Detail::PropertySpecData& spec) {
                                    // The strongest record settles the kind, even against the
                                    // schema or weaker records that say otherwise.
                                    kind = spec.isRelationship ? Kind::Relationship : Kind::Attribute;
                                    return false;
                                });
    // The schema is asked only when no record exists, which lets an unauthored schema property be
    // read and edited.
    if (kind == Kind::None) {
        if (const Detail::SchemaProperty* schema = Detail::schemaProperty(*entry, GetName()))
            kind = schema->isRelationship ? Kind::Relationship : Kind::Attribute;
    }
    return kind;
}

bool UsdProperty::getPaths(Kind kind, SdfPathVector* paths) const
{
    const Detail::PrimEntry* entry = primEntry();
    if (!entry || !paths || definedKind() != kind)
        return false;
    const bool relationship = kind == Kind::Relationship;
    // Cleared only after the checks, so a failed call leaves the caller's vector as it was.
    paths->clear();
    Detail::forEachPropertySpec(*entry, GetName(),
                                [&](const Detail::PrimNode& node, const SdfLayer&, const Detail::PropertySpecData& spec) {
                                    // Records of the other kind or without a path list are passed
                                    // over. A list authored as empty does count: it ends the walk
                                    // and hides the lists of weaker records.
                                    if (spec.isRelationship != relationship || !spec.hasPaths)
                                        return true;
                                    for (const SdfPath& path : spec.paths) {
                                        const SdfPath mapped = node.mapToStage(path);
                                        // A path that cannot be mapped to the stage is dropped,
                                        // and the call still returns true.
                                        if (!mapped.IsEmpty())
                                            paths->push_back(mapped);
                                    }
                                    return false;
                                });
    return true;
}

bool UsdProperty::setPaths(Kind kind, const SdfPathVector& paths) const
{
    UsdStage* stage = liveStage();
    // Groups the creation of a missing record with the writing of its paths.
    SdfChangeBlock block;
    if (!stage || definedKind() != kind || !ensureSpec())
        return false;
    stage->editLayer().SetPropertyPaths(m_path, paths);
    return true;
}

bool UsdProperty::addPath(Kind kind, const SdfPath& path, UsdListPosition position) const
{
    UsdStage* stage = liveStage();
    if (!stage || path.IsEmpty() || definedKind() != kind)
        return false;
    SdfPathVector paths = rootLayerPaths(stage->editLayer(), m_path);
    // Erasing first keeps the path unique and turns a repeated add into a move: adding /A at the
    // back of /A, /B, /C gives /B, /C, /A.
    paths.erase(std::remove(paths.begin(), paths.end(), path), paths.end());
    // The paths are one plain list without prepend and append parts, so both front positions mean
    // its start and the other positions its end.
    const bool front = position == UsdListPositionFrontOfPrependList || position == UsdListPositionFrontOfAppendList;
    paths.insert(front ? paths.begin() : paths.end(), path);
    return setPaths(kind, paths);
}

bool UsdProperty::removePath(Kind kind, const SdfPath& path, bool rewriteWhenAbsent) const
{
    UsdStage* stage = liveStage();
    if (!stage || definedKind() != kind)
        return false;
    const Detail::PropertySpecData* spec = stage->editLayer().GetPropertyData(m_path);
    // With no list in the root layer there is nothing to remove, and no record is created; a path
    // that comes from another layer stays.
    if (!spec || !spec->hasPaths)
        return true;
    SdfPathVector paths = spec->paths;
    // When nothing matches, the result is the end iterator and the order is untouched, so the
    // erase below does nothing and the same list is written back.
    const auto end = std::remove(paths.begin(), paths.end(), path);
    if (end == paths.end() && !rewriteWhenAbsent)
        return true;
    paths.erase(end, paths.end());
    return setPaths(kind, paths);
}

bool UsdProperty::clearPaths(Kind kind, bool removeSpec) const
{
    UsdStage* stage = liveStage();
    if (!stage || definedKind() != kind)
        return false;
    SdfChangeBlock block;
    // Removing the record also drops whatever else the root layer says about the property; the
    // other branch gives up just its path list. Neither calls ensureSpec(), since clearing needs
    // no new record.
    if (removeSpec)
        stage->editLayer().RemovePropertySpec(m_path);
    else
        stage->editLayer().SetPropertyPaths(m_path, SdfPathVector(), false);
    return true;
}

bool UsdProperty::hasAuthoredPaths(Kind kind) const
{
    // This tests the mapped list, so a list authored as empty, or one whose paths are all dropped
    // in mapping, gives false.
    SdfPathVector paths;
    return getPaths(kind, &paths) && !paths.empty();
}

} // namespace Ptv::Usd
