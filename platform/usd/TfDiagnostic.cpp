#include "platform/usd/TfDiagnostic.h"

#include <cstdio>
#include <mutex>

namespace Ptv::Usd {

namespace {

struct WarningSink
{
    std::mutex mutex;
    TfWarningHandler handler;
};

WarningSink& warningSink()
{
    static auto* sink = new WarningSink(); // kept until exit: warnings may come from static destructors
    return *sink;
}

} // namespace

TfWarningHandler TfSetWarningHandler(TfWarningHandler handler)
{
    WarningSink& sink = warningSink();
    const std::lock_guard<std::mutex> lock(sink.mutex);
    std::swap(sink.handler, handler);
    return handler;
}

void TfWarn(const std::string& text)
{
    WarningSink& sink = warningSink();
    TfWarningHandler handler;
    {
        const std::lock_guard<std::mutex> lock(sink.mutex);
        handler = sink.handler;
    }
    if (handler)
        handler(text);
    else
        std::fprintf(stderr, "Warning: %s\n", text.c_str());
}

} // namespace Ptv::Usd
