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
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Ptv::USDTools {

/// The one `UsdNotice::ObjectsChanged` registration of a stage on behalf of
/// every `USDObjectModificationHandler` over it: each notice goes to the
/// callbacks watching the paths whose fields it reports changed, looked up
/// by path. Callbacks may add and remove watches, and edit stages, while a
/// notice is handed out. Watches may be added and removed on any thread: a
/// removed callback is not called any more, and a removal returns once no
/// other thread runs it, unless that thread waits (directly or through
/// others) for a callback under way on the removing thread: then it returns
/// at once (`Ptv::Core::CallsUnderWay`). A callback's exception stops at
/// its call and is logged as an error (notices come from the end of an authoring call's change block,
/// which an exception may not leave); the callbacks after it are called.
class USDObjectChangeDispatcher : public TfWeakBase, public std::enable_shared_from_this<USDObjectChangeDispatcher>
{
public:
    using Callback = std::function<void()>;

    /// The dispatcher of the stage, made when the stage has none alive;
    /// null for an expired stage.
    static std::shared_ptr<USDObjectChangeDispatcher> forStage(const TfWeakPtr<UsdStage>& stage);

    explicit USDObjectChangeDispatcher(TfWeakPtr<UsdStage> stage);
    ~USDObjectChangeDispatcher();
    USDObjectChangeDispatcher(const USDObjectChangeDispatcher&) = delete;
    USDObjectChangeDispatcher& operator=(const USDObjectChangeDispatcher&) = delete;

    void addWatch(const SdfPath& path, const std::shared_ptr<const Callback>& callback);
    /// Removes the callback's watches of the path. True once no call of the
    /// callback is under way on another thread; false when one is that
    /// could not be waited for (that thread waits for a callback under way
    /// on this one): it ends after this thread's callback returns, the
    /// callback kept alive by its delivery, and the caller keeps alive what
    /// the callback reaches until then.
    bool removeWatch(const SdfPath& path, const std::shared_ptr<const Callback>& callback);

    const TfWeakPtr<UsdStage>& getStage() const { return m_stage; }

private:
    void onUSDObjectsChanged(const UsdNotice::ObjectsChanged& notice, const TfWeakPtr<UsdStage>& sender);

    /// The callbacks watching one path, in the order they came, each found
    /// by its address: a watch goes at the cost of one, however many share
    /// the path.
    struct PathWatches
    {
        std::map<std::uint64_t, std::weak_ptr<const Callback>> callbacks;
        std::unordered_multimap<const Callback*, std::uint64_t> keys;
    };

    /// Whether the watch of the key at the path is still there.
    bool isWatched(const SdfPath& path, std::uint64_t key) const;

    TfWeakPtr<UsdStage> m_stage;
    TfNotice::Key m_key;
    /// Guards the watches; a call is marked under way (under the address of
    /// its callback) before it is let go.
    mutable std::mutex m_mutex;
    std::unordered_map<SdfPath, PathWatches, SdfPath::Hash> m_watches;
    std::uint64_t m_nextKey = 0;
};

} // namespace Ptv::USDTools
