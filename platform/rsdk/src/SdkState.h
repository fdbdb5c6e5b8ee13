#pragma once

// State of one SDK instance, shared by the instance and its components.

#include "platform/rsdk/Logging.h"

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rsdk::impl {

class Store;
struct SceneState;

/// Counters the control component reads.
struct Counters
{
    std::atomic<std::size_t> transactionsCreated{0};
    std::atomic<std::size_t> transactionsCommitted{0};
    std::atomic<std::size_t> transactionsAborted{0};
    std::atomic<std::size_t> elementsStored{0};
    std::atomic<std::size_t> elementsRemoved{0};
    std::atomic<std::size_t> renderCalls{0};
};

struct SdkState
{
    std::mutex mutex;
    std::int32_t status = 0; // INeuray::Status
    Message_severity logLevel = Message_severity::Info;
    Handle<ILogger> logger;
    std::vector<std::string> plugins;
    std::vector<std::string> mdlPaths;
    std::vector<std::string> resourcePaths;
    std::vector<std::string> renderingMdlPaths;
    std::vector<std::string> renderingResourcePaths;
    bool lenientCasts = false;
    std::int32_t iorFrequency = -1;
    /// Per render mode name: whether the CPU renders in it.
    std::map<std::string, bool> cpuEnabled;
    /// Scene, rendering and remote components (SceneState.h).
    std::shared_ptr<SceneState> scene;
    /// The database; made at start, dropped at shutdown.
    std::shared_ptr<Store> store;
    std::shared_ptr<Counters> counters = std::make_shared<Counters>();

    /// Hands a message to the receiving logger when its severity is within
    /// the log level.
    void log(Message_severity severity, const char* category, const std::string& text);
    /// The same, whatever the log level.
    void deliver(Message_severity severity, const char* category, const std::string& text);
    bool started();
    std::vector<std::string> mdlPathsCopy();
    /// Adds an existing folder to one of the path lists (once), under the
    /// mutex: 0, or -2 for a path that is not an existing folder.
    std::int32_t addFolder(std::vector<std::string>& paths, const char* path);
    /// Removes a path from one of the path lists, under the mutex: 0, or -2
    /// for a path that is not in the list.
    std::int32_t removeFolder(std::vector<std::string>& paths, const char* path);
};

} // namespace rsdk::impl
