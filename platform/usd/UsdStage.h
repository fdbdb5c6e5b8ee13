#pragma once

#include "platform/usd/OrderedTokenSet.h"
#include "platform/usd/SdfChangeBlock.h"
#include "platform/usd/SdfLayer.h"
#include "platform/usd/SdfPath.h"
#include "platform/usd/TfRefPtr.h"
#include "platform/usd/TfToken.h"
#include "platform/usd/TfWeakPtr.h"
#include "platform/usd/UsdAttribute.h"
#include "platform/usd/UsdPrim.h"
#include "platform/usd/UsdPrimFlags.h"
#include "platform/usd/UsdPrimRange.h"
#include "platform/usd/UsdRelationship.h"
#include "platform/usd/VtValue.h"

#include <map>
#include <memory>
#include <set>
#include <string>

namespace Ptv::Usd {

namespace Detail {
class PrimCache;
struct PrimEntry;
} // namespace Detail

class UsdStage;
using UsdStageRefPtr = TfRefPtr<UsdStage>;
using UsdStageWeakPtr = TfWeakPtr<UsdStage>;
using UsdStagePtr = TfWeakPtr<UsdStage>;

/// A composed view of scene description: the root layer with its sublayers,
/// and the layers that references and payloads reach, seen as one prim tree.
/// Edits go to the root layer. Edits of any layer the stage uses reach the
/// stage's notice listeners at the paths they map to, once per authoring
/// call (or per outermost `SdfChangeBlock` of the editing thread):
/// `UsdNotice::ObjectsChanged`, then `UsdNotice::StageContentsChanged`, on
/// the thread that made the edit. A stage and the layers it uses are used
/// by one thread at a time; stages that share no layer may be used by
/// different threads at once.
class UsdStage : public TfRefBase, public TfWeakBase, private Detail::LayerChangeFollower
{
public:
    enum InitialLoadSet
    {
        LoadAll,
        LoadNone
    };

    struct Token
    {
    };
    UsdStage(Token, SdfLayerRefPtr rootLayer);
    ~UsdStage() override;
    UsdStage(const UsdStage&) = delete;
    UsdStage& operator=(const UsdStage&) = delete;

    /// A stage over a new anonymous root layer.
    static UsdStageRefPtr CreateInMemory(InitialLoadSet load = LoadAll);
    static UsdStageRefPtr CreateInMemory(const std::string& identifier, InitialLoadSet load = LoadAll);
    /// A stage over an existing layer.
    static UsdStageRefPtr Open(const SdfLayerHandle& rootLayer, InitialLoadSet load = LoadAll);

    SdfLayerHandle GetRootLayer() const;
    /// The root layer and its sublayers, strongest first.
    SdfLayerHandleVector GetLayerStack(bool includeSessionLayers = true) const;
    /// Every layer the composition reaches.
    SdfLayerHandleVector GetUsedLayers(bool includeClipLayers = true) const;

    UsdPrim GetPseudoRoot() const;
    UsdPrim GetPrimAtPath(const SdfPath& path) const;
    UsdObject GetObjectAtPath(const SdfPath& path) const;
    UsdProperty GetPropertyAtPath(const SdfPath& path) const;
    UsdAttribute GetAttributeAtPath(const SdfPath& path) const;
    UsdRelationship GetRelationshipAtPath(const SdfPath& path) const;

    UsdPrim GetDefaultPrim() const;
    void SetDefaultPrim(const UsdPrim& prim);
    bool HasDefaultPrim() const;
    void ClearDefaultPrim();

    /// Makes the prim defined: a def record (with the type, when given) at the
    /// path and def records for ancestors that are missing or not defined.
    UsdPrim DefinePrim(const SdfPath& path, const TfToken& typeName = TfToken());
    /// The prim at the path, or over records authored for it and its missing
    /// ancestors.
    UsdPrim OverridePrim(const SdfPath& path);
    UsdPrim CreateClassPrim(const SdfPath& path);
    /// Removes the root layer's record at the path and below; false when the
    /// root layer had none.
    bool RemovePrim(const SdfPath& path);

    /// Pre-order walk under the pseudo-root (not included) with the default
    /// predicate or the given one.
    UsdPrimRange Traverse();
    UsdPrimRange Traverse(const Usd_PrimFlagsPredicate& predicate);
    UsdPrimRange TraverseAll();

    void Load(const SdfPath& path = SdfPath::AbsoluteRootPath());
    void Unload(const SdfPath& path = SdfPath::AbsoluteRootPath());

    /// Stage metadata, read from and written to the root layer; keys with a
    /// fallback (metersPerUnit 0.01, upAxis "Y", framesPerSecond and
    /// timeCodesPerSecond 24, startTimeCode and endTimeCode 0) answer it
    /// when nothing is authored.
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
    bool SetMetadata(const TfToken& key, const VtValue& value);
    template <class T>
    bool SetMetadata(const TfToken& key, const T& value)
    {
        return SetMetadata(key, VtValue(value));
    }
    bool HasMetadata(const TfToken& key) const;
    bool HasAuthoredMetadata(const TfToken& key) const;
    bool ClearMetadata(const TfToken& key);

    double GetStartTimeCode() const;
    double GetEndTimeCode() const;
    void SetStartTimeCode(double time);
    void SetEndTimeCode(double time);
    bool HasAuthoredTimeCodeRange() const;
    double GetTimeCodesPerSecond() const;
    void SetTimeCodesPerSecond(double tcps);
    double GetFramesPerSecond() const;
    void SetFramesPerSecond(double fps);

    /// The root layer as text.
    bool ExportToString(std::string* result) const;

    // Library internals, used by the object classes.
    const Detail::PrimEntry* findEntry(const SdfPath& path) const;
    const Detail::PrimEntry* findChildEntry(const Detail::PrimEntry& parent, const TfToken& name) const;
    const Detail::OrderedTokenSet& childNames(const Detail::PrimEntry& entry) const;
    SdfLayer& editLayer() const { return *m_rootLayer; }

private:
    void layerChanged(const Detail::LayerChange& change) override;
    void flushChanges() override;
    void noteResync(const SdfPath& path);
    /// This stage as the follower of its layers' changes; null while it is
    /// made or destroyed.
    std::shared_ptr<Detail::LayerChangeFollower> follower();

    SdfLayerRefPtr m_rootLayer;
    std::unique_ptr<Detail::PrimCache> m_cache;
    SdfPathSet m_pendingResyncs;
    std::map<SdfPath, std::set<TfToken>> m_pendingChanges;
};

} // namespace Ptv::Usd
