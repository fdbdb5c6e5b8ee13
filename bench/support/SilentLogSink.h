#pragma once

#include "iray/runtime/LogSink.h"

namespace Ptv::Bench {

/// A log sink of the renderer runtime that drops every message: benchmarks
/// time the work, not the log.
class SilentLogSink final : public Ptv::IRay::LogSink
{
public:
    void message(const char*, const char*, int) override {}
};

} // namespace Ptv::Bench
