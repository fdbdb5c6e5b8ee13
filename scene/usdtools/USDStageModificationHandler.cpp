#include "scene/usdtools/USDStageModificationHandler.h"

#include "core/ListenerCall.h"
#include "platform/usd/UsdPrimRange.h"

#include <vector>

namespace Ptv::USDTools {

USDStageModificationHandler::USDStageModificationHandler(TfWeakPtr<UsdStage> stage)
    : m_stage(std::move(stage))
{
    m_key = TfNotice::Register(TfWeakPtr<USDStageModificationHandler>(this),
                               &USDStageModificationHandler::onUSDStageModified, m_stage);
}

USDStageModificationHandler::~USDStageModificationHandler()
{
    TfNotice::Revoke(m_key);
}

void USDStageModificationHandler::setStageModifiedCallback(std::function<void()> callback)
{
    m_stageModifiedCallback = std::move(callback);
}

void USDStageModificationHandler::setPrimPathCallback(std::function<void(const SdfPath&, PrimPathChange)> callback)
{
    m_primPathCallback = std::move(callback);
    if (m_primPathCallback)
        m_primPaths = getAllPrimPaths(m_stage);
}

USDStageModificationHandler::PrimPaths USDStageModificationHandler::getAllPrimPaths(const TfWeakPtr<UsdStage>& stage)
{
    PrimPaths paths;
    const TfRefPtr<UsdStage> held = stage.Lock();
    if (!held)
        return paths;
    for (const UsdPrim& prim : UsdPrimRange(held->GetPseudoRoot(), UsdPrimDefaultPredicate))
        paths.insert(prim.GetPath());
    return paths;
}

void USDStageModificationHandler::onUSDStageModified(const UsdNotice::StageContentsChanged&,
                                                     const TfWeakPtr<UsdStage>& sender)
{
    // The callbacks may author on the stage, which calls this again before
    // they return, or replace themselves: each works from copies, and the
    // snapshot of prim paths is brought up to date before any of them runs,
    // so that a nested call reports only what changed after it. A callback
    // may also destroy this handler (an owner that stops watching): nothing
    // of it is read after a callback that did.
    // Notices are sent as an authoring call's change block ends, which an
    // exception may not leave: a callback's exception stops at its call
    // and is logged.
    const auto contained = [](const auto& call) {
        Ptv::Core::callListener(QStringLiteral("Scene"), QStringLiteral("A USD stage modification callback failed"),
                                call);
    };
    const TfWeakPtr<USDStageModificationHandler> self(this);
    if (m_stageModifiedCallback) {
        const std::function<void()> stageModified = m_stageModifiedCallback;
        contained(stageModified);
        if (self.IsExpired())
            return;
    }
    if (!m_primPathCallback)
        return;
    PrimPaths current = getAllPrimPaths(sender);
    std::vector<SdfPath> added;
    std::vector<SdfPath> removed;
    for (const SdfPath& path : current) {
        if (!m_primPaths.count(path))
            added.push_back(path);
    }
    for (const SdfPath& path : m_primPaths) {
        if (!current.count(path))
            removed.push_back(path);
    }
    if (added.empty() && removed.empty())
        return;
    m_primPaths = std::move(current);
    const std::function<void(const SdfPath&, PrimPathChange)> primPathChanged = m_primPathCallback;
    for (const SdfPath& path : added) {
        contained([&] { primPathChanged(path, PrimPathChange::Added); });
        if (self.IsExpired())
            return;
    }
    for (const SdfPath& path : removed) {
        contained([&] { primPathChanged(path, PrimPathChange::Removed); });
        if (self.IsExpired())
            return;
    }
}

} // namespace Ptv::USDTools
