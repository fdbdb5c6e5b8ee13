// Attaching N instances to a renderer scene one by one, then detaching them
// one by one from the last attached, each change in its own transaction,
// over the renderer SDK stand-in: N = 1,000 against N = 10,000. Every detach
// finds the instance's entry through a hash (a search from the front would
// walk the whole list each time), so the time for 10,000 should stay within
// 12 times the time for 1,000.
//
// Run: bench_scene_instances                 (Google Benchmark runs, then a summary)
//      bench_scene_instances --summary-only  (the summary alone)
//      bench_scene_instances --once=CASE:N   (one timed run, for bench/instruction-ratios.sh)

#include <cstdio>
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "bench/support/BenchSupport.h"
#include "iray/Instance.h"
#include "iray/Scene.h"
#include "iray/runtime/IRayMgr.h"

namespace {

using Ptv::IRay::Instance;
using Ptv::IRay::Scene;

/// Seconds attaching and then detaching n instances takes.
double attachThenDetach(int n)
{
    Ptv::IRay::IRayMgr manager;
    if (manager.initialize({KESTRUNE_RSDK_DIR, {}}) != 0 || !manager.start())
        Ptv::Bench::failAt("starting the renderer", n);
    Ptv::IRay::Context* context = manager.getContext();
    double seconds = 0.0;
    {
        Scene scene(context, "bench_scene", nullptr, "");
        const auto instances =
            Instance::createInstances(context, "", nullptr, static_cast<std::size_t>(n), "bench_instance");
        if (instances.size() != static_cast<std::size_t>(n))
            Ptv::Bench::failAt("creating the instances", n);
        Ptv::Bench::TimedRegion timed;
        for (const auto& instance : instances) {
            if (!scene.attachInstance(instance))
                Ptv::Bench::failAt("attaching", n);
        }
        for (auto instance = instances.rbegin(); instance != instances.rend(); ++instance) {
            if (!scene.detachInstance(*instance))
                Ptv::Bench::failAt("detaching", n);
        }
        seconds = timed.seconds();
        if (!scene.getInstances().empty())
            Ptv::Bench::failAt("emptying the scene", n);
    }
    manager.stop();
    manager.release();
    return seconds;
}

void BM_AttachThenDetach(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, attachThenDetach);
}
BENCHMARK(BM_AttachThenDetach)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (Ptv::Bench::runOnceIfAsked(argc, argv, {{"attach-detach", [](int n) { attachThenDetach(n); }}}))
        return 0;
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    const double small = Ptv::Bench::leastOf(3, [] { return attachThenDetach(1000); });
    const double large = Ptv::Bench::leastOf(3, [] { return attachThenDetach(10000); });
    std::printf("attach then detach   N=1000: %8.2f ms   N=10000: %8.2f ms   ratio %.1f (limit 12)\n", small * 1000,
                large * 1000, large / small);
    return 0;
}
