#include "scene/usdtools/USDObjectModificationHandler.h"

namespace Ptv::USDTools {

USDObjectModificationHandler::USDObjectModificationHandler(TfWeakPtr<UsdStage> stage, SdfPath path, Callback callback)
    : m_stage(std::move(stage))
    , m_path(std::move(path))
    , m_callback(std::move(callback))
{
    m_key = TfNotice::Register(TfWeakPtr<USDObjectModificationHandler>(this),
                               &USDObjectModificationHandler::onUSDObjectsChanged, m_stage);
}

USDObjectModificationHandler::~USDObjectModificationHandler()
{
    TfNotice::Revoke(m_key);
}

void USDObjectModificationHandler::onUSDObjectsChanged(const UsdNotice::ObjectsChanged& notice,
                                                       const TfWeakPtr<UsdStage>&)
{
    // An empty callback would throw inside the notice delivery: skipped.
    if (notice.HasChangedFields(m_path) && m_callback)
        m_callback();
}

SdfPath makePropertyPath(const SdfPath& primPath, const TfToken& name)
{
    return SdfPath(primPath.GetString() + "." + name.GetString());
}

} // namespace Ptv::USDTools
