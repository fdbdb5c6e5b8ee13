// Module signals that take connections from short-lived objects and rarely
// emit, at N and 10N:
//  - connect-drop: N connections made and dropped one after the other, each
//    slot capturing a buffer of 256 bytes, with no emission between;
//  - connect-all-drop-shuffled: N connections made and kept, then dropped
//    in a shuffled order, then one emission.
// Each run checks that the list holds only the connection left alive and
// that no captured buffer outlives its connection, and prints the resident
// memory the run left grown (it stays flat when dropped connections let go
// of their slots). Limits: 10N within 12 times N on instructions.
//
// Run: bench_signal                 (a summary)
//      bench_signal --once=CASE:N   (one run, for bench/instruction-ratios.sh)

#include "module/Signal.h"

#include "bench/support/BenchSupport.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

using Ptv::Module::Signal;

/// A buffer a slot captures, counting the live ones.
struct Captured
{
    Captured() { ++live; }
    Captured(const Captured&) { ++live; }
    ~Captured() { --live; }
    char bytes[256] = {};
    static inline long live = 0;
};

void check(bool holds, const char* what, int n)
{
    if (!holds)
        Ptv::Bench::failAt(what, n);
}

/// The run's end: one live connection, no buffer left of the dropped ones;
/// prints how far the resident memory grew.
void checkLeft(const Signal<int>& signal, long residentBefore, int n)
{
    check(signal.entryCount() == 1, "the list keeping dropped connections", n);
    check(Captured::live == 1, "a dropped connection keeping its slot's captures", n);
    const long grown = Ptv::Bench::statusKiB("VmRSS:") - residentBefore;
    std::fprintf(stderr, "N = %d: resident memory grew by %ld KiB\n", n, grown);
}

double connectDrop(int n)
{
    Signal<int> signal;
    long sum = 0;
    const auto kept = signal.connect([&sum, held = Captured()](int value) { sum += value + held.bytes[0]; });
    const long before = Ptv::Bench::statusKiB("VmRSS:");
    Ptv::Bench::TimedRegion region;
    for (int i = 0; i < n; ++i) {
        auto handle = signal.connect([&sum, held = Captured()](int value) { sum += value + held.bytes[0]; });
        handle.reset();
    }
    const double seconds = region.seconds();
    checkLeft(signal, before, n);
    signal.emit(1);
    check(sum == 1, "the live slot's call", n);
    return seconds;
}

double connectAllDropShuffled(int n)
{
    Signal<int> signal;
    long sum = 0;
    const auto kept = signal.connect([&sum, held = Captured()](int value) { sum += value + held.bytes[0]; });
    std::vector<std::shared_ptr<Signal<int>::Connection>> handles;
    handles.reserve(std::size_t(n));
    const long before = Ptv::Bench::statusKiB("VmRSS:");
    Ptv::Bench::TimedRegion region;
    for (int i = 0; i < n; ++i)
        handles.push_back(signal.connect([&sum, held = Captured()](int value) { sum += value + held.bytes[0]; }));
    std::shuffle(handles.begin(), handles.end(), std::mt19937(5));
    for (auto& handle : handles)
        handle.reset();
    signal.emit(1);
    const double seconds = region.seconds();
    checkLeft(signal, before, n);
    check(sum == 1, "the live slot's call", n);
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    Ptv::Bench::runLinearCases(argc, argv,
                               {{"connect-drop", 100000, connectDrop},
                                {"connect-all-drop-shuffled", 100000, connectAllDropShuffled}});
    return 0;
}
