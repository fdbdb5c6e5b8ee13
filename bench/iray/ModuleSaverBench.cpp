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
// - embed-chain: the embedding pass on a root module that imports a chain of
//   N package modules, each importing the next and using its function,
//   N = 1,000 against 10,000. The tree is built and the text written with
//   stacks of their own, each line written once and translated by the
//   tables of the modules around it that look for one of its words, where a
//   call per level copied and translated the text of every level below it
//   again; the time for 10,000 should stay within 12 times the time for
//   1,000.
// - embed-wide: the same pass on a root module that imports N package
//   modules of one function each and uses each in a function of its own,
//   N = 1,000 against 10,000. The root's lines after its imports are
//   translated by the tables of the imported modules that look for one of
//   their words, where every line tried every imported module's table; the
//   time for 10,000 should stay within 12 times the time for 1,000.
// - move-same-names: the MoveTextures pass on a module naming N textures of
//   one file name, each in a folder of its own, N = 200 against 2,000. Each
//   texture takes the next number of the name, where every texture tried
//   the numbers of all before it again; the time for 2,000 should stay
//   within 15 times the time for 200 (a file copied per texture).
//
// Run: bench_module_saver                 (Google Benchmark runs, then a summary)
//      bench_module_saver --summary-only  (the summary alone)
//      bench_module_saver --once=CASE:N   (one timed run, for bench/instruction-ratios.sh)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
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
#include "iray/modules/saver/ImportRegistry.h"
#include "iray/modules/saver/MDLModuleSaver.h"
#include "iray/modules/saver/PostProcessPasses.h"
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

/// The chain's module k: "::ptv::c<k>", importing the next one.
std::string chainModule(int k, int n)
{
    const std::string index = std::to_string(k);
    if (k + 1 == n)
        return "mdl 1.7;\nexport float f" + index + "(float x)\n= x;\n";
    const std::string next = std::to_string(k + 1);
    return "mdl 1.7;\nimport ::ptv::c" + next + "::*;\nexport float f" + index + "(float x)\n= ::ptv::c" + next
        + "::f" + next + "(x);\n";
}

/// Package modules written to a temporary folder and resolved by name.
class PackageFolder
{
public:
    void add(const std::string& name, const std::string& text, int n)
    {
        const QString path = QDir(m_folder.path()).filePath(QString::fromStdString(name) + ".mdl");
        writeText(path, text, n);
        m_modules["::ptv::" + name] = {"mdl::ptv::" + name, path.toStdString()};
    }
    ImportResolver resolver() const
    {
        return [this](const std::string& module) {
            const auto found = m_modules.find(module);
            return found == m_modules.end() ? ResolvedImport() : found->second;
        };
    }

private:
    QTemporaryDir m_folder;
    std::unordered_map<std::string, ResolvedImport> m_modules;
};

/// Seconds of the embedding pass over the root module's lines.
double embedSeconds(const PackageFolder& folder, const std::vector<std::string>& root, std::vector<std::string>& out)
{
    const auto pass = SaverPasses::makeEmbedImports(folder.resolver(), "mdl::ptv");
    ::sync();
    Ptv::Bench::TimedRegion region;
    out = pass->run("root.mdl", root).lines;
    return region.seconds();
}

bool hasImportLine(const std::vector<std::string>& lines)
{
    return std::any_of(lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("import "); });
}

/// Seconds of the embedding pass over a chain of n imported modules.
double embedChain(int n)
{
    PackageFolder folder;
    for (int k = 0; k < n; ++k)
        folder.add("c" + std::to_string(k), chainModule(k, n), n);
    std::vector<std::string> out;
    const double seconds =
        embedSeconds(folder, {"mdl 1.7;", "import ::ptv::c0::*;", "export float g()", "= ::ptv::c0::f0(1.0);"}, out);
    const std::string last = "mdl_ptv_c" + std::to_string(n - 1) + "_0_f" + std::to_string(n - 1);
    if (out.empty() || out.back() != "= mdl_ptv_c0_0_f0(1.0);"
        || std::count(out.begin(), out.end(), "export float " + last + "(float x)") != 1 || hasImportLine(out))
        Ptv::Bench::failAt("checking the embedded chain", n);
    return seconds;
}

/// Seconds of the embedding pass over a root importing n modules.
double embedWide(int n)
{
    PackageFolder folder;
    std::vector<std::string> root = {"mdl 1.7;"};
    for (int k = 0; k < n; ++k) {
        const std::string index = std::to_string(k);
        folder.add("w" + index, "mdl 1.7;\nexport float f" + index + "(float x)\n= x;\n", n);
        root.push_back("import ::ptv::w" + index + "::*;");
    }
    for (int k = 0; k < n; ++k) {
        const std::string index = std::to_string(k);
        root.push_back("export float g" + index + "()");
        root.push_back("= ::ptv::w" + index + "::f" + index + "(1.0);");
    }
    std::vector<std::string> out;
    const double seconds = embedSeconds(folder, root, out);
    const std::string last = std::to_string(n - 1);
    if (out.empty() || out.back() != "= mdl_ptv_w" + last + "_0_f" + last + "(1.0);" || hasImportLine(out))
        Ptv::Bench::failAt("checking the embedded modules", n);
    return seconds;
}

/// Seconds of the MoveTextures pass over n textures of one file name.
double moveSameNames(int n)
{
    QTemporaryDir folder;
    std::vector<std::string> lines = {"mdl 1.7;"};
    for (int k = 0; k < n; ++k) {
        const std::string texture = "d" + std::to_string(k) + "/a.png";
        writeText(QDir(folder.path()).filePath(QString::fromStdString(texture)), "PNG", n);
        lines.push_back("export float f" + std::to_string(k) + "(texture_2d t = texture_2d(\"" + texture
                        + "\")) = 0.0;");
    }
    const auto pass = SaverPasses::makeMoveTextures();
    const std::string module = QDir(folder.path()).filePath("m.mdl").toStdString();
    ::sync();
    Ptv::Bench::TimedRegion region;
    const std::vector<std::string> out = pass->run(module, lines).lines;
    const double seconds = region.seconds();
    const std::string last = "texture_2d(\"./m/a_" + std::to_string(n - 1) + ".png\")";
    if (out.size() != lines.size() || out.back().find(last) == std::string::npos
        || !QFileInfo::exists(QDir(folder.path()).filePath("m/a_" + QString::number(n - 1) + ".png")))
        Ptv::Bench::failAt("checking the moved textures", n);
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

void BM_EmbedChain(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, embedChain);
}
BENCHMARK(BM_EmbedChain)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EmbedWide(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, embedWide);
}
BENCHMARK(BM_EmbedWide)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MoveSameNames(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, moveSameNames);
}
BENCHMARK(BM_MoveSameNames)->Arg(200)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (Ptv::Bench::runOnceIfAsked(argc, argv,
                                   {{"save-embedded", [](int n) { save(n); }},
                                    {"fix-names", [](int n) { fixNames(n); }},
                                    {"embed-chain", [](int n) { embedChain(n); }},
                                    {"embed-wide", [](int n) { embedWide(n); }},
                                    {"move-same-names", [](int n) { moveSameNames(n); }}}))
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
    const double shortChain = Ptv::Bench::leastOf(3, [] { return embedChain(1000); });
    const double longChain = Ptv::Bench::leastOf(3, [] { return embedChain(10000); });
    std::printf("embed a chain        N=1000: %8.2f ms   N=10000: %8.2f ms   ratio %.1f (limit 12)\n",
                shortChain * 1000, longChain * 1000, longChain / shortChain);
    const double fewImports = Ptv::Bench::leastOf(3, [] { return embedWide(1000); });
    const double manyImports = Ptv::Bench::leastOf(3, [] { return embedWide(10000); });
    std::printf("embed many imports   N=1000: %8.2f ms   N=10000: %8.2f ms   ratio %.1f (limit 12)\n",
                fewImports * 1000, manyImports * 1000, manyImports / fewImports);
    const double fewMoves = Ptv::Bench::leastOf(3, [] { return moveSameNames(200); });
    const double manyMoves = Ptv::Bench::leastOf(3, [] { return moveSameNames(2000); });
    std::printf("move same names      N=200: %8.2f ms   N=2000: %8.2f ms   ratio %.1f (limit 15)\n",
                fewMoves * 1000, manyMoves * 1000, manyMoves / fewMoves);
    return 0;
}
