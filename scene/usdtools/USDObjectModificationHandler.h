#pragma once

#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/SdfPath.h"
#include "platform/usd/TfNotice.h"
#include "platform/usd/TfWeakBase.h"
#include "platform/usd/TfWeakPtr.h"
#include "platform/usd/UsdNotice.h"
#include "platform/usd/UsdStage.h"

#include <functional>

namespace Ptv::USDTools {

/// Watches one object path (a property, in practice) of one stage: calls
/// the callback once per change notice that reports changed fields at
/// exactly that path, whichever layer of the stage was edited. Lives on the
/// heap (it registers its own address) and is neither copied nor moved.
class USDObjectModificationHandler : public TfWeakBase
{
public:
    using Callback = std::function<void()>;

    /// An empty callback is never called.
    USDObjectModificationHandler(TfWeakPtr<UsdStage> stage, SdfPath path, Callback callback);
    ~USDObjectModificationHandler();
    USDObjectModificationHandler(const USDObjectModificationHandler&) = delete;
    USDObjectModificationHandler& operator=(const USDObjectModificationHandler&) = delete;

    const SdfPath& getPath() const { return m_path; }

private:
    void onUSDObjectsChanged(const UsdNotice::ObjectsChanged& notice, const TfWeakPtr<UsdStage>& sender);

    TfWeakPtr<UsdStage> m_stage;
    SdfPath m_path;
    TfNotice::Key m_key;
    Callback m_callback;
};

/// The path of the named property of the prim ("/World/Mesh.visibility").
SdfPath makePropertyPath(const SdfPath& primPath, const TfToken& name);

} // namespace Ptv::USDTools
