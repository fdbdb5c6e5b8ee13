// Material instances and their call graphs on the renderer SDK stand-in:
// - release-proxies: N proxies registered with the material instance
//   manager are released, from the first registered to the last; each
//   release erases its own entry through a hash and a list position, where
//   a walk from the front that re-indexed every later key was quadratic;
// - parameter-paths: the parameter path search below a material over a
//   chain of N calls, each feeding both arguments of the next, whose first
//   call holds the parameter; every call is searched once, where following
//   every path took twice as long for each call more.
// N = 1,000 against 10,000 proxies and 500 against 5,000 calls: the time
// for the larger N should stay within 12 times the time for the smaller.
//
// Run: bench_mdl_instances                 (Google Benchmark runs, then a summary)
//      bench_mdl_instances --summary-only  (the summary alone)
//      bench_mdl_instances --once=CASE:N   (one timed run, for bench/instruction-ratios.sh)

#include <cstdio>
#include <cstdlib>
#include <string>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "bench/support/BenchSupport.h"
#include "bench/support/SilentLogSink.h"
#include "iray/DefinitionInstance.h"
#include "iray/FunctionDefinitionMgr.h"
#include "iray/MDLCall.h"
#include "iray/MaterialDefinitionMgr.h"
#include "iray/MaterialInstance.h"
#include "iray/MaterialInstanceMgr.h"
#include "iray/MaterialInstanceProxy.h"
#include "iray/TransactionGuard.h"
#include "iray/modules/MDLModuleMgr.h"
#include "iray/modules/saver/ExposedParameter.h"
#include "iray/modules/saver/MDLModuleSaver.h"
#include "iray/runtime/Context.h"
#include "iray/runtime/IRayMgr.h"

namespace {

using namespace Ptv::IRay;

/// A started renderer over the stand-in, stopped and released at the end.
class Renderer
{
public:
    explicit Renderer(int n)
    {
        if (m_manager.initialize({KESTRUNE_RSDK_DIR, {std::make_shared<Ptv::Bench::SilentLogSink>()}}) != 0
            || !m_manager.start())
            Ptv::Bench::failAt("starting the renderer", n);
    }
    ~Renderer()
    {
        m_manager.stop();
        m_manager.release();
    }
    Context& context() const { return *m_manager.getContext(); }

private:
    IRayMgr m_manager;
};

/// Seconds the release of n registered proxies takes.
double releaseProxies(int n)
{
    Renderer renderer(n);
    const auto manager = renderer.context().getMaterialInstanceMgr().lock();
    if (!manager)
        Ptv::Bench::failAt("finding the material instance manager", n);
    std::vector<MaterialInstanceProxy::SPtr> proxies;
    proxies.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        proxies.push_back(manager->setMaterialInstance("proxy_" + std::to_string(i), MaterialInstance::SPtr()));
    if (manager->getMaterialInstanceNames().size() != static_cast<std::size_t>(n))
        Ptv::Bench::failAt("registering", n);
    Ptv::Bench::TimedRegion timed;
    for (MaterialInstanceProxy::SPtr& proxy : proxies)
        proxy.reset();
    const double seconds = timed.seconds();
    if (!manager->getMaterialInstanceNames().empty())
        Ptv::Bench::failAt("releasing", n);
    return seconds;
}

const char* const ChainModule = "mdl 1.7;\n"
                                "export float add(float a = 1.0, float b = 2.0) = a;\n"
                                "export material mat(float r = 0.5) = material();\n";

/// Seconds the parameter path search over a chain of n calls takes.
double parameterPaths(int n)
{
    Renderer renderer(n);
    Context& context = renderer.context();
    QTemporaryDir folder;
    const auto modules = context.getMDLModuleMgr().lock();
    if (!modules || !modules->addSearchPath(folder.path().toStdString()))
        Ptv::Bench::failAt("setting up", n);
    QFile file(QDir(folder.path()).filePath("chain.mdl"));
    if (!file.open(QIODevice::WriteOnly) || file.write(ChainModule) < 0)
        Ptv::Bench::failAt("writing the module", n);
    file.close();
    if (!modules->importModule(file.fileName().toStdString()))
        Ptv::Bench::failAt("importing", n);
    const auto add = context.getFunctionDefinitionMgr().lock()->getFunctionDefinition("mdl::chain::add(float,float)");
    const auto mat = context.getMaterialDefinitionMgr().lock()->getMaterialDefinition("mdl::chain::mat(float)");
    if (!add || !mat)
        Ptv::Bench::failAt("finding the definitions", n);

    Context* current = &context;
    std::vector<DefinitionInstance::SPtr> chain;
    chain.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        auto call = DefinitionInstance::create(current, add);
        if (!call)
            Ptv::Bench::failAt("making a call", n);
        if (!chain.empty()) {
            const auto previous = MDLCall::create(chain.back()->getName());
            if (!call->setArgument("a", previous) || !call->setArgument("b", previous))
                Ptv::Bench::failAt("chaining the calls", n);
        }
        chain.push_back(std::move(call));
    }
    const auto material = DefinitionInstance::create(current, mat);
    if (!material || !material->setArgument("r", MDLCall::create(chain.back()->getName())))
        Ptv::Bench::failAt("making the material", n);

    const MDLModuleSaver saver(&context, false);
    const std::vector<ExposedParameter> records = {{"deep", chain.front(), "a", "", {}, false}};
    std::vector<ExposedParameter> found;
    double seconds = 0.0;
    {
        TransactionGuard guard(context);
        Ptv::Bench::TimedRegion timed;
        if (!saver.findParameterPaths(guard.get(), *material, records, found))
            Ptv::Bench::failAt("searching", n);
        seconds = timed.seconds();
    }
    // "r", then "a" once per call above the first, then the parameter.
    if (found.size() != 1 || found[0].parameterPath.size() != 2 * static_cast<std::size_t>(n) + 1)
        Ptv::Bench::failAt("finding the path", n);
    return seconds;
}

void BM_ReleaseProxies(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, releaseProxies);
}
BENCHMARK(BM_ReleaseProxies)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ParameterPaths(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, parameterPaths);
}
BENCHMARK(BM_ParameterPaths)->Arg(500)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void summary(const char* what, int n, const std::function<double(int)>& run)
{
    const double small = Ptv::Bench::leastOf(3, [&] { return run(n); });
    const double large = Ptv::Bench::leastOf(3, [&] { return run(10 * n); });
    std::printf("%-16s N=%d: %8.2f ms   N=%d: %8.2f ms   ratio %.1f (limit 12)\n", what, n, small * 1000, 10 * n,
                large * 1000, large / small);
}

} // namespace

int main(int argc, char** argv)
{
    if (Ptv::Bench::runOnceIfAsked(argc, argv,
                                   {{"release-proxies", [](int n) { releaseProxies(n); }},
                                    {"parameter-paths", [](int n) { parameterPaths(n); }}}))
        return 0;
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    summary("release proxies", 1000, releaseProxies);
    summary("parameter paths", 500, parameterPaths);
    return 0;
}
