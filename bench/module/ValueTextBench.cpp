// Typed value text of long lists: writing list<float3>[N] and list<float>[N]
// as text and reading the text back, N = 100,000 against N = 1,000,000.
// Both must stay linear: 1,000,000 within 12 times 100,000, read on the
// instruction counts of bench/instruction-ratios.sh (the times also grow
// with the buffers outgrowing the caches, as the charconv line and the
// machine baseline of the summary show). The float list is also
// measured against formatting and reading the same floats with
// std::to_chars (general, 9 digits) and std::from_chars into one buffer:
// within 15 times.
//
// Run: bench_value_text                 (Google Benchmark runs, then a summary)
//      bench_value_text --summary-only  (the summary alone)

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/BenchSupport.h"
#include "bench/support/MachineBaseline.h"
#include "module/ValueDataT.h"
#include "module/ValueParser.h"
#include "module/ValueWriter.h"

namespace {

using Ptv::Module::Type;
using Ptv::Module::Value;

/// Floats of every magnitude and digit count, the same on every run.
std::vector<float> benchFloats(int n)
{
    std::vector<float> floats(static_cast<std::size_t>(n));
    std::uint32_t state = 12345;
    for (float& value : floats) {
        state = state * 1664525u + 1013904223u;
        value = float(state >> 8) / float(1 << 24) * 2000.0f - 1000.0f;
    }
    return floats;
}

Value floatList(int n)
{
    return Value::DataT<std::vector<float>>::create(benchFloats(n), Type::makeList(Type(Type::KindFloat), n));
}

Value float3List(int n)
{
    const std::vector<float> floats = benchFloats(3 * n);
    std::vector<std::array<float, 3>> elements(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < elements.size(); ++i)
        elements[i] = {floats[3 * i], floats[3 * i + 1], floats[3 * i + 2]};
    return Value::DataT<std::vector<std::array<float, 3>>>::create(std::move(elements),
                                                                    Type::makeList(Type(Type::KindFloat3), n));
}

/// Seconds of writing the value's typed text and reading it back; ends the
/// process when the value does not come back.
double writeAndRead(const Value& value)
{
    Ptv::Bench::TimedRegion region;
    bool ok = false;
    const std::string text = value.toTypedString(&ok);
    bool read = false;
    const Value back = Ptv::Module::parseValue(text, Type(), &read);
    const double seconds = region.seconds();
    if (!ok || !read || !(back == value)) {
        std::fprintf(stderr, "the list did not read back (%zu bytes)\n", text.size());
        std::exit(1);
    }
    return seconds;
}

double floatListText(int n)
{
    return writeAndRead(floatList(n));
}

double float3ListText(int n)
{
    return writeAndRead(float3List(n));
}

/// Seconds of the same floats written with std::to_chars (general, 9
/// digits) joined by commas and read back with std::from_chars.
double charconvFloats(int n)
{
    const std::vector<float> floats = benchFloats(n);
    std::vector<float> back(floats.size());
    Ptv::Bench::TimedRegion region;
    std::string text;
    text.reserve(floats.size() * 16);
    char buffer[32];
    for (std::size_t i = 0; i < floats.size(); ++i) {
        if (i > 0)
            text += ',';
        const auto written = std::to_chars(buffer, buffer + sizeof(buffer), floats[i], std::chars_format::general, 9);
        text.append(buffer, written.ptr);
    }
    const char* position = text.data();
    const char* end = text.data() + text.size();
    for (float& value : back) {
        const auto result = std::from_chars(position, end, value);
        position = result.ptr + 1;
    }
    const double seconds = region.seconds();
    if (back != floats) {
        std::fprintf(stderr, "charconv did not read back\n");
        std::exit(1);
    }
    return seconds;
}

void BM_FloatListText(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, floatListText);
}
BENCHMARK(BM_FloatListText)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Float3ListText(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, float3ListText);
}
BENCHMARK(BM_Float3ListText)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CharconvFloats(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, charconvFloats);
}
BENCHMARK(BM_CharconvFloats)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void scalingSummary(const char* name, double (*run)(int))
{
    Ptv::Bench::printScaling({.name = name, .nameWidth = 16, .labelled = true, .largeRuns = 3}, 100000, run);
}

} // namespace

int main(int argc, char** argv)
{
    if (Ptv::Bench::runOnceIfAsked(argc, argv,
                                   {{"float-list", [](int n) { floatListText(n); }},
                                    {"float3-list", [](int n) { float3ListText(n); }},
                                    {"charconv", [](int n) { charconvFloats(n); }}}))
        return 0;
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    scalingSummary("float list", floatListText);
    scalingSummary("float3 list", float3ListText);
    // The same floats through std::to_chars/from_chars alone: how the
    // machine itself scales from N to 10N on buffers of this size.
    scalingSummary("charconv", charconvFloats);
    const double ours = Ptv::Bench::leastOf(5, [] { return floatListText(1000000); });
    const double reference = Ptv::Bench::leastOf(5, [] { return charconvFloats(1000000); });
    std::printf("float list of 1000000 against to_chars/from_chars: %.2f ms against %.2f ms, ratio %.1f (limit 15)\n",
                ours * 1000, reference * 1000, ours / reference);
    Ptv::Bench::MachineBaseline(100000, 48).print();
    return 0;
}
