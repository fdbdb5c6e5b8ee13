// Module layer: converting 1,000,000 values with a new ValueConverterBaseTypes
// per conversion against one converter for all (within 2 times: converters
// share one table); and three linear cases, N against 10N within 12 times on
// the instruction counts of bench/instruction-ratios.sh:
//   property-front  N property descriptions each added at the front of a
//                   plug-in description's input table
//   enum-lookup     an enum description of N items asked for each item by
//                   number and by name, and an enum value made at each
//   typelist-add    N named types added to a type list
//
// Run: bench_module_desc                 (Google Benchmark runs, then a summary)
//      bench_module_desc --summary-only  (the summary alone)

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/BenchSupport.h"
#include "module/EnumDesc.h"
#include "module/PropertyDesc.h"
#include "module/PropertyDescMapT.h"
#include "module/TypeList.h"
#include "module/ValueConverterBaseTypes.h"
#include "module/ValueDataT.h"

namespace {

using Ptv::Module::Type;
using Ptv::Module::Value;
using Ptv::Module::ValueConverterBaseTypes;

/// Sources and targets of the conversions, cycled through.
struct Conversions
{
    // Read by one index with `targets`: source k is converted to target k. Both lists need the
    // same length, since `convert` wraps the index by the size of `sources` alone.
    std::vector<Value> sources;
    std::vector<Type> targets;
};

const Conversions& conversionSet()
{
    // Built on the first call and kept for the whole process. `convert` asks for the set before it
    // starts its clock, so building the values is not timed.
    static const Conversions set = [] {
        Conversions c;
        // Five pairs that each change the type: float to int, three floats to float4, RGB colour
        // to float, int to RGBA colour, double to bool3. Each pair must be convertible, as one
        // empty result ends the run.
        c.sources = {Value::DataT<float>::create(2.5f), Value::DataT<std::array<float, 3>>::create({1, 2, 3}),
                     Value::DataT<Ptv::Module::ColorRGB>::create({0.2f, 0.4f, 0.6f}),
                     Value::DataT<int>::create(7), Value::DataT<double>::create(0.25)};
        c.targets = {Type(Type::KindInt), Type(Type::KindFloat4), Type(Type::KindFloat),
                     Type(Type::KindColorRGBA), Type(Type::KindBool3)};
        return c;
    }();
    return set;
}

/// Seconds of n conversions, with a converter made for each when
/// `converterEach`; ends the process when a conversion gives nothing.
double convert(int n, bool converterEach)
{
    const Conversions& set = conversionSet();
    // Made even when `converterEach` is set, so whatever a first construction has to prepare is
    // done before the clock starts in both variants.
    const ValueConverterBaseTypes shared;
    std::size_t made = 0;
    Ptv::Bench::TimedRegion region;
    for (int i = 0; i < n; ++i) {
        // Cycles through the pairs: with five of them, i = 7 takes pair 2, the colour to float.
        const std::size_t k = std::size_t(i) % set.sources.size();
        Value result;
        if (converterEach) {
            // Constructed and destroyed inside the loop, so both costs fall in the timed region;
            // that is the only difference from the other branch.
            const ValueConverterBaseTypes converter;
            result = converter.convert(set.sources[k], set.targets[k]);
        } else {
            result = shared.convert(set.sources[k], set.targets[k]);
        }
        made += !result.isEmpty();
        // Keeps the optimizer from dropping a conversion whose result is otherwise only tested for
        // emptiness.
        benchmark::DoNotOptimize(result);
    }
    const double seconds = region.seconds();
    if (made != std::size_t(n)) {
        std::fprintf(stderr, "a conversion gave nothing\n");
        std::exit(1);
    }
    return seconds;
}

double convertNewEach(int n)
{
    return convert(n, true);
}

double convertShared(int n)
{
    return convert(n, false);
}

// Seconds of adding n descriptions, each at position 0. The last one added ends up first: n = 3
// gives input2, input1, input0. n must be at least 1, because the check reads the front entry.
double propertyFront(int n)
{
    // Descriptions and their names are allocated before the clock starts. The timed loop moves the
    // pointers out, so `descs` must not be read after it.
    std::vector<std::shared_ptr<Ptv::Module::PropertyDesc>> descs;
    descs.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i)
        descs.push_back(std::make_shared<Ptv::Module::PropertyDesc>("input" + std::to_string(i), Type(Type::KindFloat)));
    Ptv::Module::PropertyDescMapT<Ptv::Module::PropertyDesc> table;
    Ptv::Bench::TimedRegion region;
    for (auto& desc : descs)
        table.add(std::move(desc), 0);
    const double seconds = region.seconds();
    // The size is compared first, so the front is read only when the table holds n entries.
    if (table.size() != std::size_t(n) || table.getOrdered().front()->getName() != "input" + std::to_string(n - 1)) {
        std::fprintf(stderr, "the table lost its order\n");
        std::exit(1);
    }
    return seconds;
}

// Seconds of four lookups for each of n items, the items being added beforehand, untimed.
double enumLookup(int n)
{
    const auto desc = std::make_shared<Ptv::Module::EnumDesc>("Big");
    std::vector<std::string> names;
    names.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        names.push_back("item" + std::to_string(i));
        // Values go up in steps of three so that an item's number differs from its index: item4
        // has the value 12 and the index 4. A lookup that mixed up the two would fail the count
        // below.
        desc->addItem(names.back(), i * 3);
    }
    std::uint64_t found = 0;
    Ptv::Bench::TimedRegion region;
    for (int i = 0; i < n; ++i) {
        found += desc->hasValue(i * 3);
        found += desc->getItemName(i * 3).has_value();
        // The fallback of -1 can't equal an item's value, as those start at 0, so a missing name
        // adds nothing.
        found += desc->getItemIntValue(names[std::size_t(i)]).value_or(-1) == i * 3;
        found += Ptv::Module::Enum(desc, i * 3).getIndex().value_or(0) == std::uint64_t(i);
    }
    const double seconds = region.seconds();
    // Each item adds up to 4, so three items must give 12. Widening n first keeps the product out
    // of int range limits.
    if (found != 4 * std::uint64_t(n)) {
        std::fprintf(stderr, "an enum item was not found\n");
        std::exit(1);
    }
    return seconds;
}

// Seconds of adding n list types whose lengths run from 1 to n, so no two are the same type. n
// must be at least 1, since the check looks up the list of length 1 by name.
double typeListAdd(int n)
{
    std::vector<Type> types;
    types.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i)
        types.push_back(Type::makeList(Type(Type::KindFloat3), std::uint64_t(i) + 1));
    Ptv::Module::TypeList list;
    Ptv::Bench::TimedRegion region;
    for (Type& type : types)
        list.add(std::move(type));
    const double seconds = region.seconds();
    if (list.getTypes().size() != std::size_t(n) || list.find("list<float3>[1]").isEmpty()) {
        std::fprintf(stderr, "the type list lost a type\n");
        std::exit(1);
    }
    return seconds;
}

void BM_ConvertNewEach(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, convertNewEach);
}
// One size only: this case is compared with the shared converter at the same count, not with
// itself at a larger one.
BENCHMARK(BM_ConvertNewEach)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ConvertShared(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, convertShared);
}
BENCHMARK(BM_ConvertShared)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PropertyFront(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, propertyFront);
}
BENCHMARK(BM_PropertyFront)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EnumLookup(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, enumLookup);
}
BENCHMARK(BM_EnumLookup)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TypeListAdd(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, typeListAdd);
}
BENCHMARK(BM_TypeListAdd)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void scalingSummary(const char* name, double (*run)(int))
{
    // 10000 is the smaller of the two sizes compared.
    Ptv::Bench::printScaling({.name = name, .nameWidth = 16, .labelled = true, .largeRuns = 3}, 10000, run);
}

} // namespace

int main(int argc, char** argv)
{
    // The names are the CASE part of `--once=CASE:N`. A single run returns before any benchmark or
    // summary work, which would otherwise swamp its instruction count.
    if (Ptv::Bench::runOnceIfAsked(argc, argv,
                                   {{"convert-new", [](int n) { convertNewEach(n); }},
                                    {"convert-shared", [](int n) { convertShared(n); }},
                                    {"property-front", [](int n) { propertyFront(n); }},
                                    {"enum-lookup", [](int n) { enumLookup(n); }},
                                    {"typelist-add", [](int n) { typeListAdd(n); }}}))
        return 0;
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    // The least of five runs is the one least disturbed by other load on the machine.
    const double each = Ptv::Bench::leastOf(5, [] { return convertNewEach(1000000); });
    const double shared = Ptv::Bench::leastOf(5, [] { return convertShared(1000000); });
    // Seconds become milliseconds here; 0.09 s against 0.06 s prints 90.00 ms, 60.00 ms and ratio
    // 1.50. The limit is only printed: a higher ratio does not change the exit status.
    std::printf("1000000 conversions, a converter each against one: %.2f ms against %.2f ms, ratio %.2f (limit 2)\n",
                each * 1000, shared * 1000, each / shared);
    scalingSummary("property front", propertyFront);
    scalingSummary("enum lookup", enumLookup);
    scalingSummary("typelist add", typeListAdd);
    return 0;
}
