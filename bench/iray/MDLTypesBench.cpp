// MDL types on the renderer SDK stand-in, on hostile shapes:
// struct-types: importing a module of N struct types, each holding the one
// declared just before (every 32nd the first again, so that none nests past
// the type bound), each lookup of a field's type by name being a hash, not a
// walk over the module's types; N = 2,000 against 20,000, and one run of
// 100,000 that must end in seconds.
// array-constructor: importing a module whose default is a deferred-size
// array constructor of N floats ("float[](0,0,...)"), N = 10,000 against
// 100,000; the summary reports the peak memory the import takes per byte
// of source, at 1 MB of source (N = 524,288) and 2 MB too.
// sized-array: the same of an int array of the written size N
// ("int[N](0,0,...)").
// annotation-uses: importing a module of N annotations, each function of N
// naming the last one declared, the annotation found by name through a
// table; N = 2,000 against 20,000.
// deep-struct: the parameters controller of a material whose parameter is a
// struct nested N levels deep, type conversion and default included, N = 6
// against 60 (the bound is 64).
// The time at 10N should stay within 15 times the time at N.
//
// Run: bench_mdl_types                 (Google Benchmark runs, then a summary)
//      bench_mdl_types --summary-only  (the summary alone)
//      bench_mdl_types --once=CASE:N   (one timed run, for bench/instruction-ratios.sh)

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include <malloc.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "bench/support/BenchSupport.h"
#include "bench/support/SilentLogSink.h"
#include "iray/materials/ParametersController.h"
#include "iray/modules/MDLModuleMgr.h"
#include "iray/runtime/Context.h"
#include "iray/runtime/IRayMgr.h"

namespace {

using namespace Ptv::IRay;

std::string structTypes(int n)
{
    std::string text = "mdl 1.7;\nexport struct S0 { float a; };\n";
    text.reserve(static_cast<std::size_t>(n) * 48);
    for (int k = 1; k < n; ++k) {
        const int inner = k % 32 == 0 ? 0 : k - 1;
        text += "export struct S" + std::to_string(k) + " { S" + std::to_string(inner) + " a; float b; };\n";
    }
    return text + "export material m(S" + std::to_string(n - 1) + " p) = material();\n";
}

/// A default of n elements: a deferred-size float array, or an int array
/// of the written size n.
std::string arrayConstructor(int n, bool writtenSize)
{
    std::string elements = "0";
    elements.reserve(static_cast<std::size_t>(n) * 2);
    for (int i = 1; i < n; ++i)
        elements += ",0";
    const std::string type = writtenSize ? "int[" + std::to_string(n) + "]" : "float[]";
    return "mdl 1.7;\nexport float f(" + type + " a = " + type + "(" + elements + ")) = 0.0;\n";
}

std::string annotationUses(int n)
{
    std::string text = "mdl 1.7;\n";
    text.reserve(static_cast<std::size_t>(n) * 80);
    for (int k = 0; k < n; ++k)
        text += "export annotation a" + std::to_string(k) + "(string s);\n";
    const std::string last = "a" + std::to_string(n - 1);
    for (int k = 0; k < n; ++k)
        text += "export float f" + std::to_string(k) + "() [[ " + last + "(\"x\") ]] = 0.0;\n";
    return text;
}

std::string deepStruct(int n)
{
    std::string text = "mdl 1.7;\nexport struct S0 { float a; };\n";
    for (int k = 1; k < n; ++k)
        text += "export struct S" + std::to_string(k) + " { S" + std::to_string(k - 1) + " a; };\n";
    return text + "export material m(S" + std::to_string(n - 1) + " p) = material();\n";
}

/// Starts the high-water mark of the process's resident memory again from
/// what it holds now, the memory freed before given back first: what the
/// allocator still held would otherwise serve the import unseen.
void resetPeakResident()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

/// The high-water mark of the process's resident memory, in bytes.
std::size_t peakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return static_cast<std::size_t>(std::strtoull(line.c_str() + 6, nullptr, 10)) * 1024;
    }
    return 0;
}

/// A started renderer with a search folder holding the module "m.mdl" of
/// the source.
struct Renderer
{
    explicit Renderer(int n, const std::string& source)
    {
        if (manager.initialize({KESTRUNE_RSDK_DIR, {std::make_shared<Ptv::Bench::SilentLogSink>()}}) != 0
            || !manager.start())
            Ptv::Bench::failAt("starting the renderer", n);
        modules = manager.getContext()->getMDLModuleMgr().lock();
        if (!modules || !modules->addSearchPath(folder.path().toStdString()))
            Ptv::Bench::failAt("setting up", n);
        QFile file(QDir(folder.path()).filePath("m.mdl"));
        if (!file.open(QIODevice::WriteOnly)
            || file.write(source.data(), static_cast<qint64>(source.size())) != static_cast<qint64>(source.size()))
            Ptv::Bench::failAt("writing the module", n);
        path = file.fileName().toStdString();
    }
    IRayMgr manager;
    QTemporaryDir folder;
    std::shared_ptr<MDLModuleMgr> modules;
    std::string path;
};

/// Seconds the import of the module takes.
double timedImport(int n, const std::string& source, const char* what)
{
    Renderer renderer(n, source);
    Ptv::Bench::TimedRegion region;
    const auto module = renderer.modules->importModule(renderer.path);
    const double seconds = region.seconds();
    if (!module)
        Ptv::Bench::failAt(what, n);
    return seconds;
}

double importStructTypes(int n)
{
    return timedImport(n, structTypes(n), "importing the struct types");
}

/// Seconds of the import; `bytesPerSourceByte` receives the growth of the
/// peak memory over the source's size.
double importArrayConstructor(int n, bool writtenSize, double* bytesPerSourceByte = nullptr)
{
    const std::string source = arrayConstructor(n, writtenSize);
    Renderer renderer(n, source);
    resetPeakResident();
    const std::size_t before = peakResidentBytes();
    Ptv::Bench::TimedRegion region;
    const auto module = renderer.modules->importModule(renderer.path);
    const double seconds = region.seconds();
    if (!module)
        Ptv::Bench::failAt("importing the array constructor", n);
    if (bytesPerSourceByte)
        *bytesPerSourceByte = double(peakResidentBytes() - before) / double(source.size());
    return seconds;
}

double importAnnotationUses(int n)
{
    return timedImport(n, annotationUses(n), "importing the annotation uses");
}

double buildDeepController(int n)
{
    Renderer renderer(n, deepStruct(n));
    if (!renderer.modules->importModule(renderer.path))
        Ptv::Bench::failAt("importing the deep struct", n);
    Ptv::Bench::TimedRegion region;
    ParametersController parameters(*renderer.manager.getContext(),
                                    "mdl::m::m(::m::S" + std::to_string(n - 1) + ")");
    const bool typed = parameters.getParameterType(0) != nullptr;
    const double seconds = region.seconds();
    if (!typed)
        Ptv::Bench::failAt("building the controller", n);
    return seconds;
}

void BM_StructTypes(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, importStructTypes);
}
BENCHMARK(BM_StructTypes)->Arg(2000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ArrayConstructor(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, [](int n) { return importArrayConstructor(n, false); });
}
BENCHMARK(BM_ArrayConstructor)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SizedArray(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, [](int n) { return importArrayConstructor(n, true); });
}
BENCHMARK(BM_SizedArray)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AnnotationUses(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, importAnnotationUses);
}
BENCHMARK(BM_AnnotationUses)->Arg(2000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DeepStruct(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, buildDeepController);
}
BENCHMARK(BM_DeepStruct)->Arg(6)->Arg(60)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (Ptv::Bench::runOnceIfAsked(argc, argv,
                                   {{"struct-types", [](int n) { importStructTypes(n); }},
                                    {"array-constructor", [](int n) { importArrayConstructor(n, false); }},
                                    {"sized-array", [](int n) { importArrayConstructor(n, true); }},
                                    {"annotation-uses", [](int n) { importAnnotationUses(n); }},
                                    {"deep-struct", [](int n) { buildDeepController(n); }}}))
        return 0;
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    for (const bool writtenSize : {false, true}) {
        const char* name = writtenSize ? "sized array      " : "array constructor";
        double smallMemory = 0;
        double largeMemory = 0;
        const double shortArray = importArrayConstructor(10000, writtenSize, &smallMemory);
        const double longArray = importArrayConstructor(100000, writtenSize, &largeMemory);
        std::printf("%s  N=10000: %8.2f ms   N=100000: %8.2f ms   ratio %.1f (limit 15)\n", name,
                    shortArray * 1000, longArray * 1000, longArray / shortArray);
        double largestMemory = 0;
        importArrayConstructor(1 << 19, writtenSize, &largestMemory);
        double fullMemory = 0;
        importArrayConstructor(1 << 20, writtenSize, &fullMemory);
        std::printf("%s  peak memory per source byte (with --summary-only): N=10000 %.1f, N=100000 %.1f, "
                    "N=524288 %.1f, N=1048576 %.1f\n",
                    name, smallMemory, largeMemory, largestMemory, fullMemory);
    }
    const double fewTypes = importStructTypes(2000);
    const double manyTypes = importStructTypes(20000);
    std::printf("struct types       N=2000: %8.2f ms   N=20000: %8.2f ms   ratio %.1f (limit 15)\n",
                fewTypes * 1000, manyTypes * 1000, manyTypes / fewTypes);
    std::printf("struct types       N=100000: %8.2f ms\n", importStructTypes(100000) * 1000);
    const double fewUses = importAnnotationUses(2000);
    const double manyUses = importAnnotationUses(20000);
    std::printf("annotation uses    N=2000: %8.2f ms   N=20000: %8.2f ms   ratio %.1f (limit 15)\n", fewUses * 1000,
                manyUses * 1000, manyUses / fewUses);
    const double shallow = Ptv::Bench::leastOf(3, [] { return buildDeepController(6); });
    const double deep = Ptv::Bench::leastOf(3, [] { return buildDeepController(60); });
    std::printf("deep struct        N=6: %8.2f ms   N=60: %8.2f ms   ratio %.1f (limit 15)\n", shallow * 1000,
                deep * 1000, deep / shallow);
    return 0;
}
