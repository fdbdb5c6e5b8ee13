// The MDL module saver on the renderer SDK stand-in:
// - save-embedded: a generated module of N materials whose root imports a
//   package module of N functions is saved with every pass, the package
//   module embedded and its N / 2 textures moved, N = 200 against 2,000.
// The embedding translates names through a hash of the words each line
// holds, finds used definitions from one reading of the text, and the
// texture pass keeps moved files in a hash: the time for 2,000 should stay
// within 12 times the time for 200.
// - fix-names: the material names of a module to create, N = 2,000
//   against 20,000, of the shapes that clash again and again: half of them
//   one name, the others that name with the numbers its copies would take,
//   each twice. Each clashing name takes its identifier's next free number,
//   a hash look-up per name and per number found taken, where suffixes that
//   piled up made names thousands of characters long and the time
//   quadratic; the time for 20,000 should stay within 15 times the time for
//   2,000.
//
// Run: bench_module_saver                 (Google Benchmark runs, then a summary)
//      bench_module_saver --summary-only  (the summary alone)
//      bench_module_saver --once=CASE:N   (one timed run, for bench/instruction-ratios.sh)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "bench/support/BenchSupport.h"
#include "bench/support/SilentLogSink.h"
#include "iray/modules/MDLModuleMgr.h"
#include "iray/modules/saver/MDLModuleSaver.h"
#include "iray/runtime/Context.h"
#include "iray/runtime/IRayMgr.h"

namespace {

using namespace Ptv::IRay;

/// The package module: N functions.
std::string packageModule(int n)
{
    std::string text = "mdl 1.7;\nimport ::anno::*;\n";
    for (int i = 0; i < n; ++i) {
        const std::string index = std::to_string(i);
        text += "export float f" + index + "(float x)\n= x + " + index + ".0;\n";
    }
    return text;
}

/// The root module: N materials, each using one function of the package
/// and one of N / 2 textures (each texture used twice), with an annotation
/// block that the cleaning empties.
std::string rootModule(int n)
{
    std::string text = "mdl 1.7;\nimport ::anno::*;\nimport ::ptv::pkg::*;\n";
    for (int i = 0; i < n; ++i) {
        const std::string index = std::to_string(i);
        text += "export float m" + index + "(float v = 1.0, texture_2d t = texture_2d(\"tex/t" + std::to_string(i / 2)
            + ".png\"))\n[[\n    ::anno::description(\"\")\n]]\n= ::ptv::pkg::f" + index + "(v);\n";
    }
    return text;
}

void writeText(const QString& path, const std::string& text, int n)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()))
        Ptv::Bench::failAt("writing a module", n);
}

/// Seconds of the save of the root module.
double save(int n)
{
    IRayMgr manager;
    if (manager.initialize({KESTRUNE_RSDK_DIR, {std::make_shared<Ptv::Bench::SilentLogSink>()}}) != 0
        || !manager.start())
        Ptv::Bench::failAt("starting the renderer", n);
    Context& context = *manager.getContext();
    const auto modules = context.getMDLModuleMgr().lock();
    QTemporaryDir folder;
    QTemporaryDir target;
    if (!modules || !modules->addSearchPath(folder.path().toStdString()))
        Ptv::Bench::failAt("setting up", n);
    writeText(QDir(folder.path()).filePath("ptv/pkg.mdl"), packageModule(n), n);
    writeText(QDir(folder.path()).filePath("root.mdl"), rootModule(n), n);
    for (int k = 0; k < (n + 1) / 2; ++k)
        writeText(QDir(folder.path()).filePath("tex/t" + QString::number(k) + ".png"), "PNG", n);
    const auto module = modules->importModule(QDir(folder.path()).filePath("root.mdl").toStdString());
    if (!module)
        Ptv::Bench::failAt("importing", n);
    const std::string path = QDir(target.path()).filePath("out/root.mdl").toStdString();

    // The files written so far reach the disk before the clock starts: the
    // save's own flushes wait for its own bytes only.
    ::sync();
    Ptv::Bench::TimedRegion region;
    MDLModuleSaver saver(&context, true);
    if (!saver.save(module, path))
        Ptv::Bench::failAt("saving", n);
    const double seconds = region.seconds();

    QFile saved(QString::fromStdString(path));
    if (!saved.open(QIODevice::ReadOnly))
        Ptv::Bench::failAt("reading the saved module", n);
    const QByteArray text = saved.readAll();
    const QByteArray last = "mdl_ptv_pkg_0_f" + QByteArray::number(n - 1);
    if (!text.contains(last) || text.contains("import ::ptv::pkg") || text.contains("description(\"\")")
        || !text.contains("texture_2d(\"./root/t" + QByteArray::number((n - 1) / 2) + ".png\")")
        || !QFileInfo::exists(QDir(target.path()).filePath("out/root/t" + QString::number((n - 1) / 2) + ".png")))
        Ptv::Bench::failAt("checking the saved module", n);
    return seconds;
}

/// Seconds the fixing of n clashing material names takes.
double fixNames(int n)
{
    IRayMgr manager;
    if (manager.initialize({KESTRUNE_RSDK_DIR, {std::make_shared<Ptv::Bench::SilentLogSink>()}}) != 0)
        Ptv::Bench::failAt("initialising the renderer", n);
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n / 2; ++i)
        names.push_back("x");
    for (int i = 1; static_cast<int>(names.size()) + 1 < n; ++i) {
        names.push_back("x_" + std::to_string(i));
        names.push_back("x_" + std::to_string(i));
    }
    const MDLModuleSaver saver(manager.getContext(), false);
    Ptv::Bench::TimedRegion region;
    saver.fixMaterialNames(names);
    const double seconds = region.seconds();
    std::size_t longest = 0;
    for (const std::string& name : names)
        longest = std::max(longest, name.size());
    if (std::unordered_set<std::string>(names.begin(), names.end()).size() != names.size() || longest > 24)
        Ptv::Bench::failAt("checking the names", n);
    manager.release();
    return seconds;
}

void BM_Save(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, save);
}
BENCHMARK(BM_Save)->Arg(200)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FixNames(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, fixNames);
}
BENCHMARK(BM_FixNames)->Arg(2000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (Ptv::Bench::runOnceIfAsked(argc, argv,
                                   {{"save-embedded", [](int n) { save(n); }}, {"fix-names", [](int n) { fixNames(n); }}}))
        return 0;
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    const double small = Ptv::Bench::leastOf(3, [] { return save(200); });
    const double large = Ptv::Bench::leastOf(3, [] { return save(2000); });
    std::printf("save with embedding  N=200: %8.2f ms   N=2000: %8.2f ms   ratio %.1f (limit 12)\n", small * 1000,
                large * 1000, large / small);
    const double fewNames = Ptv::Bench::leastOf(3, [] { return fixNames(2000); });
    const double manyNames = Ptv::Bench::leastOf(3, [] { return fixNames(20000); });
    std::printf("fix names            N=2000: %8.2f ms   N=20000: %8.2f ms   ratio %.1f (limit 15)\n", fewNames * 1000,
                manyNames * 1000, manyNames / fewNames);
    return 0;
}
