/*
 * Answers questions about one batch of stage changes from two collections taken over at
 * construction: a list of resynced paths, which also cover what lies below them, and a map from
 * path to changed fields, which is matched exactly.
 */
#include "platform/usd/UsdNotice.h"

#include "platform/usd/UsdObject.h"

namespace Ptv::Usd {

UsdNotice::ObjectsChanged::ObjectsChanged(const TfWeakPtr<UsdStage>& stage, SdfPathVector resynced,
                                          std::map<SdfPath, TfTokenVector> changedFields)
    : StageNotice(stage)
    , m_resynced(std::move(resynced))
    , m_changedFields(std::move(changedFields))
{
}

// The paths come in the map's order, each once.
SdfPathVector UsdNotice::ObjectsChanged::GetChangedInfoOnlyPaths() const
{
    SdfPathVector paths;
    paths.reserve(m_changedFields.size());
    for (const auto& [path, fields] : m_changedFields)
        paths.push_back(path);
    return paths;
}

bool UsdNotice::ObjectsChanged::ResyncedObject(const UsdObject& object) const
{
    for (const SdfPath& path : m_resynced) {
        // With /A resynced, /A and /A/B match and /AB does not, since prefixes go by whole path
        // elements.
        if (object.GetPath().HasPrefix(path))
            return true;
    }
    return false;
}

bool UsdNotice::ObjectsChanged::ChangedInfoOnly(const UsdObject& object) const
{
    // Resynced paths are not consulted, so an object can answer true here and to ResyncedObject.
    return m_changedFields.count(object.GetPath()) > 0;
}

bool UsdNotice::ObjectsChanged::HasChangedFields(const SdfPath& path) const
{
    auto found = m_changedFields.find(path);
    // A path recorded with an empty field list gives false here, though ChangedInfoOnly gives true
    // for it.
    return found != m_changedFields.end() && !found->second.empty();
}

bool UsdNotice::ObjectsChanged::HasChangedFields(const UsdObject& object) const
{
    return HasChangedFields(object.GetPath());
}

TfTokenVector UsdNotice::ObjectsChanged::GetChangedFields(const SdfPath& path) const
{
    auto found = m_changedFields.find(path);
    return found == m_changedFields.end() ? TfTokenVector() : found->second;
}

} // namespace Ptv::Usd
