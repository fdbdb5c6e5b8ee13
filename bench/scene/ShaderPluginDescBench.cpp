// Plug-in descriptions made from the shader registry at scale:
//  - nodes: `createUSDShaderPluginDescMgr` over a registry holding N
//    generated nodes of 40 float and colour inputs each (beside the
//    built-in nodes); the registry only grows, so a process runs this case
//    at increasing sizes, before anything else adds nodes;
//  - wide-node: one node of the standard material family with the model's
//    40 inputs and I generated ones, whose inputs are put in the predefined
//    order first (the "already listed" test is a set probe).
// Limits: nodes at N = 2,000 within 12 times N = 200; wide-node at
// I = 20,000 within 12 times I = 2,000.
//
// Run: bench_shader_plugin_desc                 (Google Benchmark runs, then a summary)
//      bench_shader_plugin_desc --summary-only  (the summary alone)
//      bench_shader_plugin_desc --once=CASE:N   (one run, for bench/instruction-ratios.sh)

#include "scene/shaders/PluginDescMgrBuilder.h"
#include "scene/sync/OSMInputTokens.h"

#include "platform/usd/GfVec.h"
#include "platform/usd/SdrRegistry.h"

#include "bench/support/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace Ptv::Usd;

std::unique_ptr<NdrProperty> benchInput(const std::string& name, bool colour)
{
    const SdfValueTypeName type = colour ? SdfValueTypeNames->Color3f : SdfValueTypeNames->Float;
    const VtValue value = colour ? VtValue(GfVec3f(0.5f, 0.5f, 0.5f)) : VtValue(0.5f);
    return std::make_unique<SdrShaderProperty>(TfToken(name), TfToken(colour ? "color" : "float"),
                                               NdrSdfTypeIndicator(type, TfToken(colour ? "color" : "float")), value,
                                               false, NdrTokenMap{}, std::string{}, TfToken(name));
}

void addBenchNode(const std::string& id, const std::string& family, std::vector<std::unique_ptr<NdrProperty>> inputs)
{
    NdrNodeInfo info;
    info.identifier = TfToken(id);
    info.family = TfToken(family);
    info.name = id;
    SdrRegistry::GetInstance().AddNode(std::make_unique<SdrShaderNode>(std::move(info), std::move(inputs)));
}

const char* const generatedFamily = "benchNodes";

/// Adds generated nodes until the registry holds n of them; ends the
/// process when it holds more already (the registry cannot shrink).
void holdGeneratedNodes(int n)
{
    static int held = 0;
    if (held > n) {
        std::fprintf(stderr, "the registry holds %d generated nodes already, more than %d\n", held, n);
        std::exit(1);
    }
    for (; held < n; ++held) {
        std::vector<std::unique_ptr<NdrProperty>> inputs;
        for (int k = 0; k < 40; ++k)
            inputs.push_back(benchInput("input" + std::to_string(k), k % 4 == 0));
        addBenchNode(std::string(generatedFamily) + "_" + std::to_string(held), generatedFamily, std::move(inputs));
    }
}

/// The identifier of a standard-family node with the model's inputs and
/// n generated ones, made once per n.
const TfToken& wideNode(int n)
{
    static std::map<int, TfToken> nodes;
    auto found = nodes.find(n);
    if (found != nodes.end())
        return found->second;
    std::vector<std::unique_ptr<NdrProperty>> inputs;
    for (int i = 0; i < n; ++i)
        inputs.push_back(benchInput("extra" + std::to_string(i), i % 4 == 0));
    for (const TfToken& name : Ptv::SceneGraph::OSMInputTokens->allTokens)
        inputs.push_back(benchInput(name.GetString(), false));
    const std::string id = "OstrelStandardMaterial_wide_" + std::to_string(n);
    addBenchNode(id, "OstrelStandardMaterial", std::move(inputs));
    return nodes.emplace(n, TfToken(id)).first->second;
}

double describeNodes(int n)
{
    holdGeneratedNodes(n);
    Ptv::Bench::TimedRegion region;
    const std::shared_ptr<Ptv::Module::PluginDescMgr> manager = Ptv::SceneGraph::createUSDShaderPluginDescMgr();
    const double seconds = region.seconds();
    const auto last = manager->getPluginDesc("usd::" + std::string(generatedFamily) + "_" + std::to_string(n - 1));
    if (manager->size() < static_cast<size_t>(n) || !last || last->getInputs().size() != 40) {
        std::fprintf(stderr, "described %zu nodes\n", manager->size());
        std::exit(1);
    }
    return seconds;
}

double describeWideNode(int n)
{
    const TfToken& id = wideNode(n);
    Ptv::Module::PluginDescMgr manager;
    Ptv::Bench::TimedRegion region;
    Ptv::SceneGraph::PluginDescMgrBuilder builder(&manager);
    builder.visit(SdrRegistry::GetInstance(), TfToken("OstrelStandardMaterial"), {id}, NdrVersionFilterDefaultOnly,
                  {});
    const double seconds = region.seconds();
    const auto desc = manager.getPluginDesc("usd::" + id.GetString());
    if (!desc || desc->getInputs().size() != static_cast<size_t>(n) + 40 ||
        desc->getInputs().getOrdered().front()->getName() != "baseColor") {
        std::fprintf(stderr, "the wide node is missing or out of order\n");
        std::exit(1);
    }
    return seconds;
}

void BM_DescribeWideNode(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, describeWideNode);
}
BENCHMARK(BM_DescribeWideNode)->Arg(2000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (Ptv::Bench::runOnceIfAsked(argc, argv, {{"nodes", describeNodes}, {"wide-node", describeWideNode}}))
        return 0;
    // First: the whole-registry walk would also describe the wide nodes.
    Ptv::Bench::printScaling({.name = "nodes", .nameWidth = 12}, 200, describeNodes);
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    Ptv::Bench::printScaling({.name = "wide-node", .nameWidth = 12}, 2000, describeWideNode);
    return 0;
}
