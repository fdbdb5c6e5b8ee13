#include "scene/usdtools/USDStageModificationHandler.h"

#include "platform/usd/UsdPrimRange.h"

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
    if (m_stageModifiedCallback)
        m_stageModifiedCallback();
    if (!m_primPathCallback)
        return;
    PrimPaths current = getAllPrimPaths(sender);
    if (current.size() == m_primPaths.size()) {
        bool same = true;
        for (const SdfPath& path : current) {
            if (!m_primPaths.count(path)) {
                same = false;
                break;
            }
        }
        if (same)
            return;
    }
    for (const SdfPath& path : current) {
        if (!m_primPaths.count(path))
            m_primPathCallback(path, PrimPathChange::Added);
    }
    for (const SdfPath& path : m_primPaths) {
        if (!current.count(path))
            m_primPathCallback(path, PrimPathChange::Removed);
    }
    m_primPaths = std::move(current);
}

} // namespace Ptv::USDTools
