// Text forms of MDL arrays: printing and parsing an array of N floats,
// N = 100,000 against N = 1,000,000, and an array of N float3 vectors,
// N = 30,000 against N = 300,000 (an array holds at most 2^20 values).
// Printing appends every element's text into one buffer and parsing splits
// the text by position, so the time for 10N should stay within 12 times the
// time for N (each parsed element still gets a new type object of its own,
// as element defaults do).
//
// Run: bench_mdl_text                 (Google Benchmark runs, then a summary)
//      bench_mdl_text --summary-only  (the summary alone)
//      bench_mdl_text --once=CASE:N   (one timed run, for bench/instruction-ratios.sh)

#include <cstdio>
#include <functional>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/support/BenchSupport.h"
#include "bench/support/MachineBaseline.h"
#include "iray/types/MDLArray.h"
#include "iray/types/MDLFloat.h"
#include "iray/types/MDLTypeFloat.h"
#include "iray/types/MDLTypeVector.h"
#include "iray/types/MDLVector.h"

namespace {

using Ptv::IRay::DataFactory;
using Ptv::IRay::MDLArray;
using Ptv::IRay::MDLTypeArray;
using Ptv::IRay::Type;

/// A deferred-size array of n elements of the type, element i holding i /
/// 8 in every component.
std::shared_ptr<MDLArray> filledArray(const Type::SPtr& element, int n)
{
    auto array = MDLArray::create(DataFactory(), MDLTypeArray::create(element));
    if (!array->resize(static_cast<std::uint64_t>(n))) {
        std::fprintf(stderr, "an array of %d elements was refused\n", n);
        std::exit(1);
    }
    for (int i = 0; i < n; ++i) {
        const float value = static_cast<float>(i) / 8.0f;
        auto& item = array->getElements()[static_cast<std::size_t>(i)];
        if (auto scalar = std::dynamic_pointer_cast<Ptv::IRay::MDLFloat>(item)) {
            scalar->setValue(value);
        } else if (auto vector = std::dynamic_pointer_cast<Ptv::IRay::MDLVector>(item)) {
            for (auto& component : vector->getComponents())
                std::static_pointer_cast<Ptv::IRay::MDLFloat>(component)->setValue(value);
        }
    }
    return array;
}

Type::SPtr floatElement()
{
    return Ptv::IRay::MDLTypeFloat::create();
}

Type::SPtr float3Element()
{
    return Ptv::IRay::MDLTypeVector::createFloat3();
}

/// Seconds printing the array takes; ends the process on a wrong text.
double printArray(const Type::SPtr& element, int n)
{
    const auto array = filledArray(element, n);
    Ptv::Bench::TimedRegion printing;
    const std::string text = array->toString();
    const double seconds = printing.seconds();
    if (text.empty() || text.front() != '[') {
        std::fprintf(stderr, "printing %d elements failed\n", n);
        std::exit(1);
    }
    return seconds;
}

/// Seconds parsing the text of a filled array into an empty one takes.
double parseArray(const Type::SPtr& element, int n)
{
    const std::string text = filledArray(element, n)->toString();
    auto target = MDLArray::create(DataFactory(), MDLTypeArray::create(element));
    Ptv::Bench::TimedRegion parsing;
    const bool parsed = target->fromString(text);
    const double seconds = parsing.seconds();
    if (!parsed || target->getElements().size() != static_cast<std::size_t>(n)) {
        std::fprintf(stderr, "parsing %d elements failed\n", n);
        std::exit(1);
    }
    return seconds;
}

double printFloats(int n)
{
    return printArray(floatElement(), n);
}

double parseFloats(int n)
{
    return parseArray(floatElement(), n);
}

double printFloat3(int n)
{
    return printArray(float3Element(), n);
}

double parseFloat3(int n)
{
    return parseArray(float3Element(), n);
}

void BM_PrintFloats(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, printFloats);
}
BENCHMARK(BM_PrintFloats)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ParseFloats(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, parseFloats);
}
BENCHMARK(BM_ParseFloats)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PrintFloat3(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, printFloat3);
}
BENCHMARK(BM_PrintFloat3)->Arg(30000)->Arg(300000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ParseFloat3(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, parseFloat3);
}
BENCHMARK(BM_ParseFloat3)->Arg(30000)->Arg(300000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

/// Best of three runs at both sizes, and their ratio.
void textSummary(const char* name, int n, const std::function<double(int)>& run)
{
    const double small = Ptv::Bench::leastOf(3, [&run, n] { return run(n); });
    const double large = Ptv::Bench::leastOf(3, [&run, n] { return run(10 * n); });
    std::printf("%-16s N=%d: %8.2f ms   N=%d: %8.2f ms   ratio %.1f (limit 12)\n", name, n, small * 1000, 10 * n,
                large * 1000, large / small);
}

} // namespace

int main(int argc, char** argv)
{
    if (Ptv::Bench::runOnceIfAsked(argc, argv,
                                   {{"print-floats", [](int n) { printFloats(n); }},
                                    {"parse-floats", [](int n) { parseFloats(n); }},
                                    {"print-float3", [](int n) { printFloat3(n); }},
                                    {"parse-float3", [](int n) { parseFloat3(n); }}}))
        return 0;
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    textSummary("print floats", 100000, printFloats);
    textSummary("parse floats", 100000, parseFloats);
    textSummary("print float3", 30000, printFloat3);
    textSummary("parse float3", 30000, parseFloat3);
    Ptv::Bench::MachineBaseline(100000, sizeof(Ptv::IRay::MDLFloat)).print();
    return 0;
}
