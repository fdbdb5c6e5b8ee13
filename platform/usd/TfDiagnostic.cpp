#include "platform/usd/TfDiagnostic.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace Ptv::Usd {

namespace {

/// One installed handler and the threads of the calls of it under way.
struct InstalledHandler
{
    TfWarningHandler handler;
    std::vector<std::thread::id> calling;
};

struct WarningSink
{
    std::mutex mutex;
    std::condition_variable returned;
    std::shared_ptr<InstalledHandler> installed;
};

WarningSink& warningSink()
{
    static auto* sink = new WarningSink(); // kept until exit: warnings may come from static destructors
    return *sink;
}

/// Marks the end of a call of a handler, also when the handler throws, and
/// wakes the replacements waiting for it.
struct CallUnderWay
{
    WarningSink& sink;
    InstalledHandler& installed;
    std::thread::id thread;

    ~CallUnderWay()
    {
        const std::lock_guard<std::mutex> lock(sink.mutex);
        installed.calling.erase(std::find(installed.calling.begin(), installed.calling.end(), thread));
        sink.returned.notify_all();
    }
};

} // namespace

TfWarningHandler TfSetWarningHandler(TfWarningHandler handler)
{
    WarningSink& sink = warningSink();
    auto replacement = handler ? std::make_shared<InstalledHandler>(InstalledHandler{std::move(handler), {}}) : nullptr;
    std::unique_lock<std::mutex> lock(sink.mutex);
    std::shared_ptr<InstalledHandler> replaced = std::exchange(sink.installed, std::move(replacement));
    if (!replaced)
        return TfWarningHandler();
    // What the replaced handler reaches may go once this returns: its calls
    // under way on other threads end first (a call on this thread, a
    // handler replacing itself, goes on).
    const std::thread::id self = std::this_thread::get_id();
    sink.returned.wait(lock, [&] {
        return std::all_of(replaced->calling.begin(), replaced->calling.end(),
                           [self](std::thread::id thread) { return thread == self; });
    });
    return replaced->handler;
}

void TfWarn(const std::string& text)
{
    WarningSink& sink = warningSink();
    const std::thread::id self = std::this_thread::get_id();
    std::shared_ptr<InstalledHandler> installed;
    {
        const std::lock_guard<std::mutex> lock(sink.mutex);
        installed = sink.installed;
        if (installed)
            installed->calling.push_back(self);
    }
    if (!installed) {
        std::fprintf(stderr, "Warning: %s\n", text.c_str());
        return;
    }
    const CallUnderWay underWay{sink, *installed, self};
    installed->handler(text);
}

} // namespace Ptv::Usd
