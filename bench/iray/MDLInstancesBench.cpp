// Material instances and their call graphs on the renderer SDK stand-in:
// - release-proxies: N proxies registered with the material instance
//   manager are released, from the first registered to the last; each
//   release erases its own entry through a hash and a list position, where
//   a walk from the front that re-indexed every later key was quadratic;
// - parameter-paths: the parameter path search below a material over a
//   chain of N calls, each feeding both arguments of the next, whose first
//   call holds the parameter; every call is searched once, where following
//   every path took twice as long for each call more;
// - set-arguments: 100 argument edits, each in a transaction of its own,
//   of a material instance of N parameters; the first edit of a
//   transaction copies the instance's argument list as it is, where
//   rebuilding it looked each name up in the copy made so far, and every
//   look-up by name is a hash;
// - reset-arguments: every argument of a material instance of N
//   parameters, each set before, reset at once: one transaction and one
//   edit of the instance, where a transaction and an edit (a copy of the
//   whole element) per parameter was quadratic;
// - clone: a copy of a material instance of N parameters, each set before:
//   the copy's arguments are set in one edit, where an edit each was
//   quadratic.
// N = 1,000 against 10,000 proxies, 500 against 5,000 calls and 200
// against 2,000 parameters: the time for the larger N should stay within 12
// times the time for the smaller (15 for the edits).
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
#include "iray/materials/DefinitionInstance.h"
#include "iray/materials/FunctionDefinitionMgr.h"
#include "iray/materials/MaterialDefinitionMgr.h"
#include "iray/materials/MaterialInstance.h"
#include "iray/materials/MaterialInstanceMgr.h"
#include "iray/materials/MaterialInstanceProxy.h"
#include "iray/materials/TransactionGuard.h"
#include "iray/modules/MDLModuleMgr.h"
#include "iray/modules/saver/ExposedParameter.h"
#include "iray/modules/saver/MDLModuleSaver.h"
#include "iray/runtime/Context.h"
#include "iray/runtime/IRayMgr.h"
#include "iray/types/MDLCall.h"
#include "iray/types/MDLFloat.h"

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

/// An instance of a material of n float parameters "p0".."pN-1", each
/// defaulting to 0, imported from a module written into `folder`.
DefinitionInstance::SPtr wideInstance(Context& context, const QTemporaryDir& folder, int n)
{
    const auto modules = context.getMDLModuleMgr().lock();
    if (!modules || !modules->addSearchPath(folder.path().toStdString()))
        Ptv::Bench::failAt("setting up", n);
    std::string text = "mdl 1.7;\nexport material wide(";
    std::string signature;
    for (int i = 0; i < n; ++i) {
        text += (i ? ", " : "") + std::string("float p") + std::to_string(i) + " = 0.0";
        signature += i ? ",float" : "float";
    }
    text += ") = material();\n";
    QFile file(QDir(folder.path()).filePath("wide.mdl"));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size()))
        Ptv::Bench::failAt("writing the module", n);
    file.close();
    if (!modules->importModule(file.fileName().toStdString()))
        Ptv::Bench::failAt("importing", n);
    const auto wide =
        context.getMaterialDefinitionMgr().lock()->getMaterialDefinition("mdl::wide::wide(" + signature + ")");
    if (!wide)
        Ptv::Bench::failAt("finding the definition", n);
    auto instance = DefinitionInstance::create(&context, wide);
    if (!instance)
        Ptv::Bench::failAt("making the instance", n);
    return instance;
}

float floatArgument(const DefinitionInstance& instance, const std::string& name, int n)
{
    Data::SPtr value;
    if (!instance.getArgument(name, value) || !std::dynamic_pointer_cast<MDLFloat>(value))
        Ptv::Bench::failAt("reading an argument", n);
    return std::static_pointer_cast<MDLFloat>(value)->getValue();
}

/// The material instance of `instance`, each of its n arguments "pK" set
/// to K + 1.
std::shared_ptr<MaterialInstance> everyArgumentSet(DefinitionInstance& instance, int n)
{
    for (int i = 0; i < n; ++i) {
        if (!instance.setArgument("p" + std::to_string(i), MDLFloat::create(float(i) + 1.0f)))
            Ptv::Bench::failAt("editing", n);
    }
    auto material = instance.getMaterialInstance();
    if (!material)
        Ptv::Bench::failAt("finding the material instance", n);
    return material;
}

/// Seconds 100 argument edits of a material instance of n parameters take.
double setArguments(int n)
{
    Renderer renderer(n);
    Context& context = renderer.context();
    QTemporaryDir folder;
    const auto instance = wideInstance(context, folder, n);

    // Spread over the list: the last parameter is edited too.
    constexpr int edits = 100;
    Ptv::Bench::TimedRegion timed;
    for (int k = 0; k < edits; ++k) {
        const int index = (n - 1) - k * (n / edits);
        if (!instance->setArgument("p" + std::to_string(index), MDLFloat::create(float(k) + 1.0f)))
            Ptv::Bench::failAt("editing", n);
    }
    const double seconds = timed.seconds();
    if (floatArgument(*instance, "p" + std::to_string(n - 1), n) != 1.0f)
        Ptv::Bench::failAt("reading an edit back", n);
    return seconds;
}

/// Seconds the reset of every argument of a material instance of n
/// parameters takes, each of them set before.
double resetArguments(int n)
{
    Renderer renderer(n);
    QTemporaryDir folder;
    const auto instance = wideInstance(renderer.context(), folder, n);
    const auto material = everyArgumentSet(*instance, n);
    Ptv::Bench::TimedRegion timed;
    material->resetArguments();
    const double seconds = timed.seconds();
    if (floatArgument(*instance, "p0", n) != 0.0f || floatArgument(*instance, "p" + std::to_string(n - 1), n) != 0.0f)
        Ptv::Bench::failAt("reading the reset back", n);
    return seconds;
}

/// Seconds the copy of a material instance of n parameters, each set
/// before, takes.
double cloneInstance(int n)
{
    Renderer renderer(n);
    QTemporaryDir folder;
    const auto instance = wideInstance(renderer.context(), folder, n);
    const auto material = everyArgumentSet(*instance, n);
    Ptv::Bench::TimedRegion timed;
    const auto copy = material->clone("copy");
    const double seconds = timed.seconds();
    Data::SPtr value;
    if (!copy || !copy->getArgument("p" + std::to_string(n - 1), value) || !value
        || std::static_pointer_cast<MDLFloat>(value)->getValue() != float(n))
        Ptv::Bench::failAt("reading the copy back", n);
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

void BM_SetArguments(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, setArguments);
}
BENCHMARK(BM_SetArguments)->Arg(200)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ResetArguments(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, resetArguments);
}
BENCHMARK(BM_ResetArguments)->Arg(200)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void summary(const char* what, int n, const std::function<double(int)>& run, int limit = 12)
{
    const double small = Ptv::Bench::leastOf(3, [&] { return run(n); });
    const double large = Ptv::Bench::leastOf(3, [&] { return run(10 * n); });
    std::printf("%-16s N=%d: %8.2f ms   N=%d: %8.2f ms   ratio %.1f (limit %d)\n", what, n, small * 1000, 10 * n,
                large * 1000, large / small, limit);
}

} // namespace

int main(int argc, char** argv)
{
    if (Ptv::Bench::runOnceIfAsked(argc, argv,
                                   {{"release-proxies", [](int n) { releaseProxies(n); }},
                                    {"parameter-paths", [](int n) { parameterPaths(n); }},
                                    {"set-arguments", [](int n) { setArguments(n); }},
                                    {"reset-arguments", [](int n) { resetArguments(n); }},
                                    {"clone", [](int n) { cloneInstance(n); }}}))
        return 0;
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    summary("release proxies", 1000, releaseProxies);
    summary("parameter paths", 500, parameterPaths);
    summary("set arguments", 200, setArguments, 15);
    summary("reset arguments", 200, resetArguments, 15);
    summary("clone", 200, cloneInstance, 15);
    return 0;
}
