#include "platform/usd/TfDiagnostic.h"

#include "core/CallsUnderWay.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace Ptv::Usd {

namespace {

/// One installed handler; its calls are marked under way under its address.
struct InstalledHandler
{
    TfWarningHandler handler;
};

struct WarningSink
{
    std::mutex mutex;
    std::shared_ptr<InstalledHandler> installed;
};

WarningSink& warningSink()
{
    static auto* sink = new WarningSink(); // kept until exit: warnings may come from static destructors
    return *sink;
}

} // namespace

TfWarningHandler TfSetWarningHandler(TfWarningHandler handler, bool* waited)
{
    if (waited)
        *waited = true;
    WarningSink& sink = warningSink();
    auto replacement = handler ? std::make_shared<InstalledHandler>(InstalledHandler{std::move(handler)}) : nullptr;
    std::shared_ptr<InstalledHandler> replaced;
    {
        const std::lock_guard<std::mutex> lock(sink.mutex);
        replaced = std::exchange(sink.installed, std::move(replacement));
    }
    if (!replaced)
        return TfWarningHandler();
    // What the replaced handler reaches may go once this returns: its calls
    // under way on other threads end first (a call on this thread, a
    // handler replacing itself, goes on, and so does one on a thread that
    // waits for this one).
    const bool noneLeft = Ptv::Core::CallsUnderWay::waitForOthers(replaced.get());
    if (waited)
        *waited = noneLeft;
    return replaced->handler;
}

void TfWarn(const std::string& text)
{
    WarningSink& sink = warningSink();
    std::shared_ptr<InstalledHandler> installed;
    std::optional<Ptv::Core::CallsUnderWay::Running> underWay;
    {
        const std::lock_guard<std::mutex> lock(sink.mutex);
        installed = sink.installed;
        if (installed)
            underWay.emplace(installed.get());
    }
    if (!installed) {
        std::fprintf(stderr, "Warning: %s\n", text.c_str());
        return;
    }
    installed->handler(text);
}

} // namespace Ptv::Usd
