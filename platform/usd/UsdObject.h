#pragma once

#include "platform/usd/SdfPath.h"
#include "platform/usd/TfToken.h"
#include "platform/usd/TfWeakPtr.h"
#include "platform/usd/VtDictionary.h"
#include "platform/usd/VtValue.h"

#include <string>

namespace Ptv::Usd {

class UsdStage;
class UsdPrim;

namespace Detail {
struct PrimEntry;
}

/// Base of prims and properties: a stage and a path. The handle outlives
/// what it names; `IsValid` tells whether the stage is alive and the object
/// exists there (a property exists when a spec or the prim's schema defines
/// it). Metadata and custom data are read composed and written to the
/// stage's root layer.
class UsdObject
{
public:
    UsdObject() = default;
    UsdObject(const TfWeakPtr<UsdStage>& stage, const SdfPath& path)
        : m_stage(stage)
        , m_path(path)
    {
    }

    bool IsValid() const;
    explicit operator bool() const { return IsValid(); }

    const SdfPath& GetPath() const { return m_path; }
    SdfPath GetPrimPath() const { return m_path.GetPrimPath(); }
    const TfToken& GetName() const { return m_path.GetNameToken(); }
    TfWeakPtr<UsdStage> GetStage() const { return m_stage; }
    UsdPrim GetPrim() const;

    bool GetMetadata(const TfToken& key, VtValue* value) const;
    template <class T>
    bool GetMetadata(const TfToken& key, T* value) const
    {
        VtValue held;
        if (!GetMetadata(key, &held) || !held.IsHolding<T>())
            return false;
        *value = held.UncheckedGet<T>();
        return true;
    }
    bool SetMetadata(const TfToken& key, const VtValue& value) const;
    template <class T>
    bool SetMetadata(const TfToken& key, const T& value) const
    {
        return SetMetadata(key, VtValue(value));
    }
    bool ClearMetadata(const TfToken& key) const;
    bool HasMetadata(const TfToken& key) const;
    bool HasAuthoredMetadata(const TfToken& key) const;

    /// The composed custom data (stronger entries over weaker ones).
    VtDictionary GetCustomData() const;
    /// The value at a key path (elements joined by ':'), empty when none.
    VtValue GetCustomDataByKey(const TfToken& keyPath) const;
    void SetCustomData(const VtDictionary& customData) const;
    void SetCustomDataByKey(const TfToken& keyPath, const VtValue& value) const;
    void ClearCustomData() const;
    /// Clears the entry at the key path; the empty key path clears all of
    /// the root layer's custom data.
    void ClearCustomDataByKey(const TfToken& keyPath) const;
    bool HasCustomData() const { return HasAuthoredCustomData(); }
    bool HasCustomDataKey(const TfToken& keyPath) const { return HasAuthoredCustomDataKey(keyPath); }
    bool HasAuthoredCustomData() const;
    bool HasAuthoredCustomDataKey(const TfToken& keyPath) const;

    std::string GetDisplayName() const;
    bool SetDisplayName(const std::string& name) const;
    bool ClearDisplayName() const;
    bool HasAuthoredDisplayName() const;

    friend bool operator==(const UsdObject& a, const UsdObject& b)
    {
        return a.m_path == b.m_path && a.m_stage.GetUniqueIdentifier() == b.m_stage.GetUniqueIdentifier();
    }
    friend bool operator!=(const UsdObject& a, const UsdObject& b) { return !(a == b); }

protected:
    /// The live stage, or null.
    UsdStage* liveStage() const { return m_stage.get(); }
    /// The composed prim this object is or belongs to, or null.
    const Detail::PrimEntry* primEntry() const;
    /// Makes sure the root layer holds a spec for this object (over specs
    /// for a prim, the composed type for a property); false when it cannot.
    bool ensureSpec() const;

    TfWeakPtr<UsdStage> m_stage;
    SdfPath m_path;
};

} // namespace Ptv::Usd
