#pragma once

#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/SdfPath.h"
#include "platform/usd/TfNotice.h"
#include "platform/usd/TfWeakBase.h"
#include "platform/usd/TfWeakPtr.h"
#include "platform/usd/UsdNotice.h"
#include "platform/usd/UsdStage.h"

#include <cstdint>
#include <functional>
#include <unordered_set>

namespace Ptv::USDTools {

/// Watches one stage: calls the stage callback once per contents change
/// and, when a prim-path callback is installed, reports the prim paths
/// (default predicate) that appeared or disappeared since the last change.
/// Lives on the heap (it registers its own address) and is neither copied
/// nor moved. A callback's exception stops at its call and is logged as an
/// error (the change comes
/// from the end of an authoring call's change block, which an exception may
/// not leave); the reports after it are made.
class USDStageModificationHandler : public TfWeakBase
{
public:
    enum class PrimPathChange : int32_t
    {
        Added = 0,
        Removed = 1
    };
    using PrimPaths = std::unordered_set<SdfPath, SdfPath::Hash>;

    explicit USDStageModificationHandler(TfWeakPtr<UsdStage> stage);
    ~USDStageModificationHandler();
    USDStageModificationHandler(const USDStageModificationHandler&) = delete;
    USDStageModificationHandler& operator=(const USDStageModificationHandler&) = delete;

    /// Replaces the stage callback (an empty function switches it off).
    void setStageModifiedCallback(std::function<void()> callback);
    /// Replaces the prim-path callback; a non-empty one takes a fresh
    /// snapshot of the stage's prim paths.
    void setPrimPathCallback(std::function<void(const SdfPath&, PrimPathChange)> callback);

    /// The paths of the prims of the stage under the default predicate, the
    /// pseudo-root included; empty for an expired stage.
    static PrimPaths getAllPrimPaths(const TfWeakPtr<UsdStage>& stage);

private:
    void onUSDStageModified(const UsdNotice::StageContentsChanged& notice, const TfWeakPtr<UsdStage>& sender);

    TfWeakPtr<UsdStage> m_stage;
    TfNotice::Key m_key;
    std::function<void()> m_stageModifiedCallback;
    std::function<void(const SdfPath&, PrimPathChange)> m_primPathCallback;
    PrimPaths m_primPaths;
};

} // namespace Ptv::USDTools
