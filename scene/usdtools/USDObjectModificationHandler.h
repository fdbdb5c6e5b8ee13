#pragma once

#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/SdfPath.h"
#include "platform/usd/TfNotice.h"
#include "platform/usd/TfWeakBase.h"
#include "platform/usd/TfWeakPtr.h"
#include "platform/usd/UsdNotice.h"
#include "platform/usd/UsdStage.h"

#include <functional>
#include <memory>

namespace Ptv::USDTools {

class USDObjectChangeDispatcher;

/// Watches one object path (a property, in practice) of one stage: calls
/// the callback once per change notice that reports changed fields at
/// exactly that path, whichever layer of the stage was edited. The handlers
/// of one stage share one notice registration that hands each notice to
/// the handlers of the paths it names, so a notice costs the same however
/// many paths are watched. A handler over no stage hears nothing. Neither
/// copied nor moved.
class USDObjectModificationHandler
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
    SdfPath m_path;
    /// Shared with the dispatcher only weakly: a handler destroyed while a
    /// notice is delivered is skipped, and a callback that destroys its own
    /// handler finishes on the copy the delivery holds.
    std::shared_ptr<const Callback> m_callback;
    std::shared_ptr<USDObjectChangeDispatcher> m_dispatcher;
};

/// The path of the named property of the prim ("/World/Mesh.visibility").
SdfPath makePropertyPath(const SdfPath& primPath, const TfToken& name);

} // namespace Ptv::USDTools
