#pragma once

#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/SdfPath.h"
#include "platform/usd/TfNotice.h"
#include "platform/usd/TfWeakBase.h"
#include "platform/usd/TfWeakPtr.h"
#include "platform/usd/UsdNotice.h"
#include "platform/usd/UsdStage.h"

#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace Ptv::SceneGraph {

/// Hands out the child paths name_0, name_1, ... of `makeUniqueUSDPrimPath`
/// for one stage, the first whose counter is free: no valid prim there, or
/// a predefined one (unless made to count predefined prims as taken), nor a
/// path this object handed out as a claim and not released, nor one the
/// caller's test takes. Many names of one parent and
/// name take linear time: it remembers, per parent and name, the counter
/// below which every path is taken, and lowers it when a claim is released
/// or the stage reports that a prim at a lower counter went (or became
/// predefined). Lives on the heap (it registers its own address) and is
/// used on the thread that edits the stage.
class USDPrimPathNames : public TfWeakBase
{
public:
    using IsTaken = std::function<bool(const SdfPath&)>;
    /// Whether a prim marked predefined frees its path.
    enum class PredefinedPrims
    {
        Free,
        Taken
    };

    explicit USDPrimPathNames(const TfWeakPtr<UsdStage>& stage, PredefinedPrims predefined = PredefinedPrims::Free);
    ~USDPrimPathNames();
    USDPrimPathNames(const USDPrimPathNames&) = delete;
    USDPrimPathNames& operator=(const USDPrimPathNames&) = delete;

    /// The names of the stage shared by every caller of
    /// `makeUniqueUSDPrimPath` (made on first use, kept while the stage
    /// lives).
    static USDPrimPathNames& of(UsdStage& stage);

    /// The first free path; empty when the name makes no valid path.
    SdfPath find(const SdfPath& parent, const std::string& name, const IsTaken& isTaken = IsTaken());
    /// The first free path, which stays taken until released.
    SdfPath claim(const SdfPath& parent, const std::string& name);
    /// A claimed path is free again.
    void release(const SdfPath& path);

    const TfWeakPtr<UsdStage>& getStage() const { return m_stage; }

private:
    /// The counter below which every path of the name is taken.
    unsigned long long& hint(const SdfPath& parent, const std::string& validName);
    SdfPath search(const SdfPath& parent, const std::string& name, const IsTaken& isTaken, bool claiming);
    bool isStageTaken(const SdfPath& path) const;
    /// Lowers the hint of the name the path is numbered under, when the
    /// path is free now.
    void lowerHintFor(const SdfPath& path);
    void onObjectsChanged(const UsdNotice::ObjectsChanged& notice, const TfWeakPtr<UsdStage>& sender);

    TfWeakPtr<UsdStage> m_stage;
    PredefinedPrims m_predefined;
    TfNotice::Key m_key;
    std::map<SdfPath, std::unordered_map<std::string, unsigned long long>> m_hints;
    std::unordered_set<SdfPath, SdfPath::Hash> m_claims;
};

} // namespace Ptv::SceneGraph
