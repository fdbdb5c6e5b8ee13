#include "scene/usdtools/USDObjectModificationHandler.h"

#include "scene/usdtools/USDObjectChangeDispatcher.h"

namespace Ptv::USDTools {

USDObjectModificationHandler::USDObjectModificationHandler(TfWeakPtr<UsdStage> stage, SdfPath path, Callback callback)
    : m_path(std::move(path))
    , m_callback(std::make_shared<const Callback>(std::move(callback)))
    , m_dispatcher(USDObjectChangeDispatcher::forStage(stage))
{
    if (m_dispatcher)
        m_dispatcher->addWatch(m_path, m_callback);
}

USDObjectModificationHandler::~USDObjectModificationHandler()
{
    // A call left running on another thread (a cycle of waits) holds the
    // callback itself; what the callback reaches is its owner's to keep.
    if (m_dispatcher)
        (void)m_dispatcher->removeWatch(m_path, m_callback);
}

SdfPath makePropertyPath(const SdfPath& primPath, const TfToken& name)
{
    return SdfPath(primPath.GetString() + "." + name.GetString());
}

} // namespace Ptv::USDTools
