#pragma once

#include "platform/BlockedSequence.h"
#include "platform/usd/SdfLayerOffset.h"
#include "platform/usd/SdfChangeBlock.h"
#include "platform/usd/SdfListOp.h"
#include "platform/usd/SdfPath.h"
#include "platform/usd/SdfPayload.h"
#include "platform/usd/SdfPrimSpec.h"
#include "platform/usd/SdfReference.h"
#include "platform/usd/SdfSpecData.h"
#include "platform/usd/SdfSubLayerProxy.h"
#include "platform/usd/SdfTypes.h"
#include "platform/usd/SdfValueTypeName.h"
#include "platform/usd/TfRefPtr.h"
#include "platform/usd/TfToken.h"
#include "platform/usd/TfWeakPtr.h"
#include "platform/usd/VtValue.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace Ptv::Usd {

class SdfLayer;
using SdfLayerRefPtr = TfRefPtr<SdfLayer>;
using SdfLayerHandle = TfWeakPtr<SdfLayer>;
using SdfLayerHandleVector = std::vector<SdfLayerHandle>;

/// An in-memory layer of scene description: prim records by path with their
/// properties, metadata and arcs, layer metadata and sublayers. Layers are
/// found by identifier while alive ("anon:<n>:<tag>"), which is how
/// sublayers, references and payloads name them; nothing is read from or
/// written to files. Every edit is reported to the stages that use the
/// layer.
///
/// Besides the record handles, the layer offers the record-level editing
/// functions that the Usd classes author through.
class SdfLayer : public TfRefBase, public TfWeakBase
{
public:
    struct Token
    {
    };
    /// (Made by `CreateAnonymous`, which gives the identifier.)
    explicit SdfLayer(Token, std::string identifier);
    ~SdfLayer() override;
    SdfLayer(const SdfLayer&) = delete;
    SdfLayer& operator=(const SdfLayer&) = delete;

    static SdfLayerRefPtr CreateAnonymous(const std::string& tag = std::string());
    /// The live layer of that identifier, or null.
    static SdfLayerHandle Find(const std::string& identifier);
    /// The live layer of that identifier as a counted reference, or null
    /// (there is no file to open).
    static SdfLayerRefPtr FindOrOpen(const std::string& identifier);
    /// Counts the layers made in the process (library internal: an
    /// identifier that opens no layer opens one later only once the count
    /// reaches its `MadeAs`).
    static uint64_t LayersMade();
    /// The count of layers made with the layer given the identifier, or 0
    /// for an identifier no layer is given ("anon:<n>:<tag>" is the n-th
    /// layer's; library internal).
    static uint64_t MadeAs(const std::string& identifier);
    /// Tells the follower, once a layer is made under the identifier, of
    /// that layer (a change of kind `LayerMade`, on the thread making it),
    /// once (library internal: a stack or an arc naming an identifier that
    /// opens no layer yet takes the layer in as a fresh stage would). False,
    /// and nothing kept, when no layer can be made under the identifier any
    /// more (its count was reached).
    static bool AwaitLayer(const std::string& identifier,
                           const std::shared_ptr<Detail::LayerChangeFollower>& follower);
    /// The follower no longer awaits a layer under the identifier.
    static void StopAwaiting(const std::string& identifier, uint64_t followOrder);
    /// The count of layers made with this one (library internal: layers
    /// ordered by it are ordered alike in every run, wherever they were
    /// allocated).
    uint64_t MadeAs() const { return m_madeAs; }

    const std::string& GetIdentifier() const { return m_identifier; }
    bool IsAnonymous() const { return true; }
    /// True when the layer holds no prim record and no metadata.
    bool IsEmpty() const;

    SdfPrimSpecHandle GetPseudoRoot() const;
    SdfPrimSpecHandleVector GetRootPrims() const;
    SdfPrimSpecHandle GetPrimAtPath(const SdfPath& path) const;
    /// True when a prim or property record exists at the path.
    bool HasSpec(const SdfPath& path) const;

    // Layer metadata.
    TfToken GetDefaultPrim() const;
    void SetDefaultPrim(const TfToken& name);
    bool HasDefaultPrim() const;
    void ClearDefaultPrim();
    double GetStartTimeCode() const;
    void SetStartTimeCode(double time);
    bool HasStartTimeCode() const;
    void ClearStartTimeCode();
    double GetEndTimeCode() const;
    void SetEndTimeCode(double time);
    bool HasEndTimeCode() const;
    void ClearEndTimeCode();
    double GetFramesPerSecond() const;
    void SetFramesPerSecond(double fps);
    bool HasFramesPerSecond() const;
    void ClearFramesPerSecond();
    double GetTimeCodesPerSecond() const;
    void SetTimeCodesPerSecond(double tcps);
    bool HasTimeCodesPerSecond() const;
    void ClearTimeCodesPerSecond();
    /// Any layer metadata field by name (stage settings such as
    /// "metersPerUnit" live here).
    VtValue GetLayerField(const TfToken& key) const;
    bool HasLayerField(const TfToken& key) const;
    void SetLayerField(const TfToken& key, const VtValue& value);
    void EraseLayerField(const TfToken& key);

    // Sublayers, strongest first.
    /// The sublayer identifiers, strongest first, in blocks that find the
    /// first place of an identifier.
    using SubLayerList = Ptv::Platform::BlockedSequence<TfToken, TfToken::HashFunctor>;
    SdfSubLayerProxy GetSubLayerPaths();
    std::vector<std::string> GetSubLayerPathList() const;
    /// The sublayer identifiers without a copy, as tokens (valid until the
    /// list changes; one put in or taken out anywhere moves the tokens of
    /// its block only).
    const SubLayerList& SubLayerPaths() const { return m_subLayers; }
    void SetSubLayerPaths(const std::vector<std::string>& paths);
    size_t GetNumSubLayerPaths() const { return m_subLayers.size(); }
    /// The first place of the identifier in the sublayer list, or -1.
    int FindSubLayerPath(const std::string& path) const;
    /// How many times the sublayer list names the identifier.
    size_t CountSubLayerPath(const std::string& path) const;
    void InsertSubLayerPath(const std::string& path, int index = -1);
    void RemoveSubLayerPath(int index);
    std::vector<SdfLayerOffset> GetSubLayerOffsets() const;
    /// Counts the changes of the sublayer list (library internal: a layer
    /// stack built before a change tells itself apart by it).
    uint64_t GetSubLayerVersion() const { return m_subLayerVersion; }
    /// Counts the changes of every layer's sublayer list in the process
    /// (library internal: a layer stack built since the last change knows
    /// itself current without a look at each layer).
    static uint64_t SubLayerEditCount();

    /// The layer as text of this library's own format (deterministic; no
    /// reader exists).
    bool ExportToString(std::string* result) const;

    // Record-level editing (used by the Usd classes).
    /// Creates the prim record and over records for missing ancestors; a new
    /// prim record gets the specifier. True when the record exists afterwards.
    bool CreatePrimSpec(const SdfPath& path, SdfSpecifier specifier, const TfToken& typeName = TfToken());
    void SetPrimSpecifier(const SdfPath& path, SdfSpecifier specifier);
    void SetPrimTypeName(const SdfPath& path, const TfToken& typeName);
    /// Removes the prim record and everything below it; false when there was
    /// none.
    bool RemovePrimSpec(const SdfPath& path);
    /// Replaces the prim record at `dstPath` (and its subtree) by a copy of
    /// the source layer's record at `srcPath` with its subtree; connections
    /// and targets inside the copied subtree follow it to the new place.
    /// Missing ancestors become overs. False, changing nothing, when a path
    /// is not an absolute prim path or the source has no record there.
    bool CopyPrimSpec(const SdfLayer& source, const SdfPath& srcPath, const SdfPath& dstPath);
    /// Sets (or, with an empty value, erases) a metadata field of a prim or
    /// property record that exists.
    void SetSpecField(const SdfPath& path, const TfToken& key, const VtValue& value);
    void SetReferenceListOp(const SdfPath& path, const SdfListOp<SdfReference>& listOp);
    void SetPayloadListOp(const SdfPath& path, const SdfListOp<SdfPayload>& listOp);
    /// Edits the list op of an existing prim record in place (library
    /// internal: the edits of arc lists), the edit telling each change it
    /// makes; a record's references edited so are told to the followers
    /// step by step, without a copy of the list.
    void EditReferenceListOp(const SdfPath& path,
                             const std::function<void(SdfListOp<SdfReference>&, SdfListOp<SdfReference>::Steps*)>& edit);
    void EditPayloadListOp(const SdfPath& path,
                           const std::function<void(SdfListOp<SdfPayload>&, SdfListOp<SdfPayload>::Steps*)>& edit);
    /// Creates an attribute (or relationship) record on an existing prim record,
    /// keeping a record already there; answers whether the record exists.
    bool CreatePropertySpec(const SdfPath& propertyPath, bool isRelationship, const SdfValueTypeName& typeName,
                            bool custom, SdfVariability variability);
    bool RemovePropertySpec(const SdfPath& propertyPath);
    void SetPropertyDefault(const SdfPath& propertyPath, const VtValue& value);
    void SetPropertyTimeSample(const SdfPath& propertyPath, double time, const VtValue& value);
    void ClearPropertyTimeSamples(const SdfPath& propertyPath);
    void SetPropertyPaths(const SdfPath& propertyPath, const SdfPathVector& paths, bool authored = true);
    void SetPropertyCustom(const SdfPath& propertyPath, bool custom);

    /// The stored prim record at a path, or null (library internal).
    const Detail::PrimSpecData* GetPrimData(const SdfPath& path) const;
    /// The stored property record at a property path, or null (library internal).
    const Detail::PropertySpecData* GetPropertyData(const SdfPath& propertyPath) const;
    /// Prim paths whose records author references or payloads, in path order.
    const std::set<SdfPath>& GetArcSites() const { return m_arcSites; }
    /// The follower learns the layer's changes from now on (library
    /// internal: stages follow the layers their composition uses).
    void AddChangeFollower(const std::shared_ptr<Detail::LayerChangeFollower>& follower);
    /// The follower of that follow order no longer learns them.
    void RemoveChangeFollower(uint64_t followOrder);

private:
    Detail::PrimSpecData* primData(const SdfPath& path);
    Detail::PropertySpecData* propertyData(const SdfPath& propertyPath);
    void updateArcSite(const SdfPath& path, const Detail::PrimSpecData& data);
    /// Erases the record and its subtree; true when arcs went with them.
    bool removeSubtree(const SdfPath& path);
    void copySubtree(const SdfLayer& source, const SdfPath& srcRoot, const SdfPath& dstRoot);
    void changed(int kind, const SdfPath& path, const TfToken& field = TfToken(), bool composition = false,
                 const std::vector<Detail::ListOpStep<SdfReference>>* referenceSteps = nullptr,
                 const std::vector<Detail::ListOpStep<SdfPayload>>* payloadSteps = nullptr) const;
    /// Tells the followers of a sublayer list that changed (by one entry at
    /// the index, or whole with a negative index).
    void subLayersChanged(int index, bool inserted, const std::string* path);
    void tell(const Detail::LayerChange& change) const;
    double layerDouble(const TfToken& key, double fallback) const;

    std::string m_identifier;
    uint64_t m_madeAs = 0;
    std::unordered_map<SdfPath, Detail::PrimSpecData, SdfPath::Hash> m_prims;
    SubLayerList m_subLayers;
    /// How many times the sublayer list names each identifier.
    std::unordered_map<TfToken, size_t, TfToken::HashFunctor> m_subLayerCounts;
    uint64_t m_subLayerVersion = 0;
    std::set<SdfPath> m_arcSites;
    /// The followers by follow order. Locked, although a layer is edited by
    /// one thread at a time: a follower may stop following from the thread
    /// that lets go of it.
    mutable std::mutex m_followersMutex;
    std::map<uint64_t, std::weak_ptr<Detail::LayerChangeFollower>> m_followers;
};

} // namespace Ptv::Usd
