#pragma once

// What the scene, rendering and remote components of one SDK instance
// share: the worker thread, the GPUs, the bridge client's settings, the
// proxy and the simulated cluster manager.

#include "platform/rsdk/Remote.h"
#include "platform/rsdk/src/Worker.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace rsdk::impl {

class ClusterConnectionRecord;

/// A node of the simulated cluster manager.
struct ClusterNodeRecord
{
    std::string name;
    std::string address;
    /// The user whose cluster holds it; empty when free.
    std::string holder;
};

/// A reserved cluster of one user.
struct ClusterRecord
{
    std::string user;
    std::string token;
    std::vector<std::size_t> nodes;
    bool ready = true;
};

/// The test control's hold on asynchronous renders (see
/// `IControl::hold_renders`).
class RenderHold
{
public:
    void set(bool hold, bool cancelEnds)
    {
        {
            std::lock_guard lock(m_mutex);
            m_hold = hold;
            m_cancelEnds = cancelEnds;
        }
        m_changed.notify_all();
    }
    /// Waits while renders are held, unless a cancel ends the hold and the
    /// render was cancelled.
    void wait(const std::atomic<bool>& cancelled)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_hold || (m_cancelEnds && cancelled); });
    }
    /// A render was cancelled: its wait looks again.
    void wake()
    {
        { std::lock_guard lock(m_mutex); }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_hold = false;
    bool m_cancelEnds = false;
};

struct SceneState
{
    /// A held render lets go before the render thread is joined.
    ~SceneState() { renderHold.set(false, false); }

    std::mutex mutex;
    /// Declared before the threads: it outlives the render that waits in it.
    RenderHold renderHold;
    /// Threads of their own for cluster notifications, for bridge session
    /// callbacks and for asynchronous renders, so that a callback the
    /// program blocks in does not hold up the others.
    Worker notifications;
    Worker sessions;
    Worker renders;

    std::uint32_t gpuCount = 0;
    /// GPUs switched off, per render mode name.
    std::set<std::pair<std::uint32_t, std::string>> disabledGpus;

    std::optional<std::string> applicationUrl;
    std::optional<std::string> securityToken;
    std::optional<std::string> proxyAddress;
    std::optional<std::string> proxyUser;
    bool proxyAuthentication = false;

    // The simulated cluster manager.
    std::string managerAddress;
    std::map<std::string, std::string> accounts;
    std::vector<std::string> packages;
    std::vector<ClusterNodeRecord> nodes;
    std::map<std::string, std::shared_ptr<ClusterRecord>> clusters;
    std::uint64_t clusterSerial = 0;
    bool bridgeReachable = true;
    /// The open connections, to tell them of changes.
    std::vector<std::weak_ptr<ClusterConnectionRecord>> connections;
};

/// The shared state of the live instance's components; null without an
/// instance.
std::shared_ptr<SceneState> liveSceneState();
/// Tells every open cluster connection's callbacks the notification of a
/// slot (5 disconnected, 6 changed, 7 reserved, 8 ready with the flag);
/// false for another slot.
bool sendClusterNotification(SceneState& scene, int slot, bool flag);

} // namespace rsdk::impl
