#pragma once

#include "platform/usd/SdfPath.h"
#include "platform/usd/TfNotice.h"
#include "platform/usd/TfToken.h"
#include "platform/usd/TfWeakPtr.h"

#include <map>
#include <vector>

namespace Ptv::Usd {

class UsdStage;
class UsdObject;

/// The notices a stage sends, with the stage (as a weak pointer) as sender.
class UsdNotice
{
public:
    /// Base of the stage notices.
    class StageNotice : public TfNotice
    {
    public:
        explicit StageNotice(const TfWeakPtr<UsdStage>& stage)
            : m_stage(stage)
        {
        }
        const TfWeakPtr<UsdStage>& GetStage() const { return m_stage; }

    private:
        TfWeakPtr<UsdStage> m_stage;
    };

    /// Sent after every change of what the stage holds.
    class StageContentsChanged : public StageNotice
    {
    public:
        using StageNotice::StageNotice;
    };

    /// Which paths changed: resynced paths (prims added, removed or
    /// recomposed, with everything below them) and paths whose fields
    /// changed (property values, metadata).
    class ObjectsChanged : public StageNotice
    {
    public:
        ObjectsChanged(const TfWeakPtr<UsdStage>& stage, SdfPathVector resynced,
                       std::map<SdfPath, TfTokenVector> changedFields);

        const SdfPathVector& GetResyncedPaths() const { return m_resynced; }
        SdfPathVector GetChangedInfoOnlyPaths() const;
        /// True when the object or an ancestor was resynced.
        bool ResyncedObject(const UsdObject& object) const;
        bool ChangedInfoOnly(const UsdObject& object) const;
        bool AffectedObject(const UsdObject& object) const
        {
            return ResyncedObject(object) || ChangedInfoOnly(object);
        }
        /// True when fields changed at exactly this path.
        bool HasChangedFields(const SdfPath& path) const;
        bool HasChangedFields(const UsdObject& object) const;
        TfTokenVector GetChangedFields(const SdfPath& path) const;

    private:
        SdfPathVector m_resynced;
        std::map<SdfPath, TfTokenVector> m_changedFields;
    };
};

} // namespace Ptv::Usd
