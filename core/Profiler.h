#pragma once

#include <chrono>
#include <string>

namespace Ptv::Core {

/// Receiver of timing measurements, found in the component table.
///
/// Code times a stretch of work with the static `startMeasure` and
/// `stopMeasure`; the elapsed steady-clock time goes to the registered
/// profiler's `report`. Without a registered profiler a measurement does
/// nothing. Measurements are kept per thread, keyed by profiler and name.
class Profiler
{
public:
    virtual ~Profiler();

    /// Receives one finished measurement, on the thread that stopped it.
    virtual void report(const std::string& name, const std::chrono::steady_clock::duration& elapsed) = 0;

    /// Starts the named measurement for the registered profiler on this
    /// thread; a measurement already running keeps its earlier start.
    static void startMeasure(const char* name);
    /// Stops the named measurement of this thread and reports it to the
    /// registered profiler; nothing when it is not running.
    static void stopMeasure(const char* name);

    /// Stops the named measurement of this thread for this profiler.
    void end(const std::string& name);
    /// Starts the named measurement of this thread for this profiler.
    void begin(const std::string& name);
};

} // namespace Ptv::Core
