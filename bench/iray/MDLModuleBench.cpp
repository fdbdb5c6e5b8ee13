// MDL modules on the renderer SDK stand-in: importing a generated module of
// N exported functions of three overloads each, looking every function up
// by name and by a parameter-count filter once, and finding the ternary
// operator N times, N = 500 against N = 5,000. Definitions are made
// without touching the renderer, names are hash keys, the renderer lists
// overloads from an index, and the special definitions are found once per
// module: the time for 5,000 should stay within 12 times the time for 500.
// import-chain: N modules each importing the next, imported from the first,
// N = 10,000 against 100,000: the loader and the module manager keep the
// modules in progress on stacks of their own (the chain is as deep as the
// files make it) and look each one up through a hash; the time for 100,000
// should stay within 15 times the time for 10,000.
//
// Run: bench_mdl_module                 (Google Benchmark runs, then a summary)
//      bench_mdl_module --summary-only  (the summary alone)
//      bench_mdl_module --once=CASE:N   (one timed run, for bench/instruction-ratios.sh)

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "bench/support/BenchSupport.h"
#include "bench/support/SilentLogSink.h"
#include "iray/materials/FunctionDefinitionMgr.h"
#include "iray/modules/MDLModuleMgr.h"
#include "iray/runtime/Context.h"
#include "iray/runtime/IRayMgr.h"

namespace {

using namespace Ptv::IRay;

/// The source of the module: f<i>(float), f<i>(int) and f<i>(float,float).
std::string generatedModule(int n)
{
    std::string text = "mdl 1.7;\n";
    text.reserve(static_cast<std::size_t>(n) * 120);
    for (int i = 0; i < n; ++i) {
        const std::string name = "f" + std::to_string(i);
        text += "export float " + name + "(float a) = a;\n";
        text += "export float " + name + "(int a) = 0.0;\n";
        text += "export float " + name + "(float a, float b) = a;\n";
    }
    return text;
}

/// Seconds of the import and the look-ups on a started renderer.
double importAndLookUp(int n)
{
    IRayMgr manager;
    if (manager.initialize({KESTRUNE_RSDK_DIR, {std::make_shared<Ptv::Bench::SilentLogSink>()}}) != 0
        || !manager.start())
        Ptv::Bench::failAt("starting the renderer", n);
    Context& context = *manager.getContext();
    const auto modules = context.getMDLModuleMgr().lock();
    const auto functions = context.getFunctionDefinitionMgr().lock();
    // The folder is a search path before the module is written: the scan
    // finds nothing, the import below is what is measured.
    QTemporaryDir folder;
    if (!modules || !functions || !modules->addSearchPath(folder.path().toStdString()))
        Ptv::Bench::failAt("setting up", n);
    QFile file(QDir(folder.path()).filePath("generated.mdl"));
    const std::string source = generatedModule(n);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(source.data(), static_cast<qint64>(source.size())) != static_cast<qint64>(source.size()))
        Ptv::Bench::failAt("writing the module", n);
    file.close();

    Ptv::Bench::TimedRegion region;
    const auto module = modules->importModule(file.fileName().toStdString());
    if (!module)
        Ptv::Bench::failAt("importing", n);
    OverloadFilter filter;
    filter.checkParameterCount = true;
    filter.parameterCount = 1;
    std::size_t found = 0;
    for (int i = 0; i < n; ++i) {
        const std::string name = "mdl::generated::f" + std::to_string(i);
        found += functions->getFunctionDefinitions(name) ? 1 : 0;
        found += module->getFunctionOverloads(name, filter).size();
    }
    for (int i = 0; i < n; ++i)
        found += functions->getTernaryOperatorDefinition() ? 1 : 0;
    const double seconds = region.seconds();
    if (found != static_cast<std::size_t>(n) * 4)
        Ptv::Bench::failAt("looking up", n);
    return seconds;
}

/// Seconds the import of a chain of n modules, each importing the next,
/// takes.
double importChain(int n)
{
    IRayMgr manager;
    if (manager.initialize({KESTRUNE_RSDK_DIR, {std::make_shared<Ptv::Bench::SilentLogSink>()}}) != 0
        || !manager.start())
        Ptv::Bench::failAt("starting the renderer", n);
    Context& context = *manager.getContext();
    const auto modules = context.getMDLModuleMgr().lock();
    QTemporaryDir folder;
    if (!modules || !modules->addSearchPath(folder.path().toStdString()) || !QDir(folder.path()).mkpath("chain"))
        Ptv::Bench::failAt("setting up", n);
    for (int i = 0; i < n; ++i) {
        std::string text = "mdl 1.7;\n";
        if (i + 1 < n)
            text += "import ::chain::m" + std::to_string(i + 1) + "::*;\n";
        text += "export float f" + std::to_string(i) + "() = 0.0;\n";
        QFile file(QDir(folder.path()).filePath("chain/m" + QString::number(i) + ".mdl"));
        if (!file.open(QIODevice::WriteOnly)
            || file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()))
            Ptv::Bench::failAt("writing a module", n);
    }
    const std::size_t before = modules->getModules().size();

    Ptv::Bench::TimedRegion region;
    const auto first = modules->importModule(QDir(folder.path()).filePath("chain/m0.mdl").toStdString());
    const double seconds = region.seconds();
    if (!first || modules->getModules().size() != before + static_cast<std::size_t>(n)
        || !modules->getModule("mdl::chain::m" + std::to_string(n - 1)))
        Ptv::Bench::failAt("importing the chain", n);
    return seconds;
}

void BM_ImportAndLookUp(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, importAndLookUp);
}
BENCHMARK(BM_ImportAndLookUp)->Arg(500)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportChain(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, importChain);
}
BENCHMARK(BM_ImportChain)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (Ptv::Bench::runOnceIfAsked(argc, argv,
                                   {{"import-lookup", [](int n) { importAndLookUp(n); }},
                                    {"import-chain", [](int n) { importChain(n); }}}))
        return 0;
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    const double small = Ptv::Bench::leastOf(3, [] { return importAndLookUp(500); });
    const double large = Ptv::Bench::leastOf(3, [] { return importAndLookUp(5000); });
    std::printf("import and look up  N=500: %8.2f ms   N=5000: %8.2f ms   ratio %.1f (limit 12)\n", small * 1000,
                large * 1000, large / small);
    const double shortChain = importChain(10000);
    const double longChain = importChain(100000);
    std::printf("import chain        N=10000: %8.2f ms   N=100000: %8.2f ms   ratio %.1f (limit 15)\n",
                shortChain * 1000, longChain * 1000, longChain / shortChain);
    return 0;
}
