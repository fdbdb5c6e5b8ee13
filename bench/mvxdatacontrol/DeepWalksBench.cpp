// The walks over whole branches of a package on folders nested N deep
// (each folder holding a resource, a graph and the next folder): the
// notifier handing a deep branch over when it starts, the URL collections
// of saves and updaters, the parameters' data access, the package list's
// affected paths and the package item index; N = 2,000 against N = 20,000.
//
// Run: bench_deep_walks                (Google Benchmark runs, then a summary)
//      bench_deep_walks --summary-only (the summary alone)
//      bench_deep_walks --once=CASE:N  (one run of notifier, url-attributes,
//                                      data-access, affected-paths or
//                                      item-index, for instruction counts)

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "data/DataPointerBox.h"
#include "mvxdata/content/ContentFactories.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/data/UrlAttributes.h"
#include "mvxdatacontrol/io/DataNotifier.h"
#include "mvxdatacontrol/package/PackageItemIndex.h"
#include "mvxdatacontrol/package/PackagesListManager.h"
#include "mvxdatacontrol/params/DataBaseAccessor.h"
#include "mvxdatacontrol/updaters/DependencyInspection.h"

#include "bench/support/BenchSupport.h"
#include "bench/support/PackagesListServices.h"

namespace {

using namespace Ptv::MVXData::Content;
using Ptv::Data::BaseObject;

/// Counts the structs handed over.
class CountingFunctor : public Ptv::MVXDataControl::DataNotifier::Functor
{
public:
    CountingFunctor()
        : Functor(kindBit(BaseObject::Kind::Struct))
    {
    }
    void operator()(BaseObject*, Ptv::Data::ModificationContext*) override { ++count; }
    int count = 0;
};

/// A registered package whose content is a chain of n folders, each with a
/// resource, a graph whose option names the package, and the next folder.
struct DeepPackage
{
    explicit DeepPackage(int n)
    {
        package = new Package;
        package->identifier.setValueNoHistory("deep");
        Content* content = &package->content;
        for (int level = 0; level < n; ++level) {
            auto* folder = new Group;
            folder->identifier.setValueNoHistory("f");
            folder->uid.setValueNoHistory(unsigned(3 * level + 1));
            content->pushBackNoHistory(folder);
            auto* resource = new Resource;
            resource->identifier.setValueNoHistory("r");
            resource->uid.setValueNoHistory(unsigned(3 * level + 2));
            resource->filepath.setValueNoHistory("level" + std::to_string(level) + ".png");
            folder->content.pushBackNoHistory(resource);
            auto* graph = new Graph;
            graph->identifier.setValueNoHistory("g");
            graph->uid.setValueNoHistory(unsigned(3 * level + 3));
            folder->content.pushBackNoHistory(graph);
            graphs.push_back(graph);
            content = &folder->content;
        }
        services.registerPackage(package, folder.filePath(QStringLiteral("deep.mvx")));
        uid = services.packages->getPackageUid(package);
        for (Graph* graph : graphs)
            graph->options.pushBackNoHistory(createOption("url", "pkg:///f/g?dependency=" + std::to_string(uid)));
    }

    QTemporaryDir folder;
    Ptv::Bench::PackagesListServices services;
    Package* package = nullptr;
    std::vector<Graph*> graphs;
    std::uint32_t uid = 0;
};

/// Times one walk over a fresh deep package; answers its seconds, and ends
/// the benchmark when the walk did not reach the deepest folder.
double timeWalk(int n, const std::function<bool(DeepPackage&)>& walk, const char* name)
{
    DeepPackage deep(n);
    Ptv::Bench::TimedRegion timed;
    const bool reached = walk(deep);
    const double seconds = timed.seconds();
    if (!reached)
        Ptv::Bench::failAt(name, n);
    return seconds;
}

bool notifierWalk(DeepPackage& deep)
{
    Ptv::MVXDataControl::DataNotifier notifier;
    auto* counting = new CountingFunctor();
    notifier.addFunctor(counting);
    notifier.setRoot(Ptv::Data::DataPointerBox<BaseObject>(deep.services.packages->getRoot().get()));
    return counting->count >= int(deep.graphs.size());
}

bool urlAttributesWalk(DeepPackage& deep)
{
    Ptv::MVXDataControl::UrlAttributeList files;
    Ptv::MVXDataControl::collectUrlAttributes(deep.package, files);
    const auto dependencies = Ptv::MVXDataControl::DependencyInspection::collectUrlAttributes(deep.package);
    return files.size() >= deep.graphs.size() && dependencies.size() == deep.graphs.size();
}

bool dataAccessWalk(DeepPackage& deep)
{
    using Ptv::MVXDataControl::DataBaseAccessor;
    QList<DataBaseAccessor::TextAttributeBox> urls;
    DataBaseAccessor::collectDependencyUrlAttributes(DataBaseAccessor::ObjectBox(deep.package), urls);
    const bool missed = !DataBaseAccessor::findMetaData(
        std::function<bool(const BaseObject&)>([](const BaseObject&) { return false; }), {"filepath"},
        static_cast<const BaseObject&>(*deep.package), {}, {}, false);
    return urls.size() == qsizetype(deep.graphs.size()) && missed;
}

bool affectedPathsWalk(DeepPackage& deep)
{
    const QStringList affected =
        deep.services.packages->getAffectedPaths(QStringLiteral("pkg:///f?dependency=%1").arg(deep.uid));
    return affected.size() == qsizetype(deep.graphs.size());
}

bool itemIndexWalk(DeepPackage& deep)
{
    const unsigned deepest = deep.graphs.back()->uid.value();
    return Ptv::MVXDataControl::PackageItemIndex::get(deep.package)->findItemByUid(deepest) == deep.graphs.back();
}

const std::vector<std::pair<const char*, bool (*)(DeepPackage&)>> walks = {
    {"notifier", notifierWalk},         {"url-attributes", urlAttributesWalk}, {"data-access", dataAccessWalk},
    {"affected-paths", affectedPathsWalk}, {"item-index", itemIndexWalk},
};

void BM_DeepWalks(benchmark::State& state)
{
    const auto& [name, walk] = walks.at(std::size_t(state.range(1)));
    for (auto _ : state)
        state.SetIterationTime(timeWalk(int(state.range(0)), walk, name));
    state.SetLabel(name);
}
BENCHMARK(BM_DeepWalks)
    ->ArgsProduct({{2000, 20000}, {0, 1, 2, 3, 4}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void summary()
{
    for (const auto& [name, walk] : walks) {
        double small = 1e9;
        double large = 1e9;
        for (int i = 0; i < 3; ++i) {
            small = std::min(small, timeWalk(2000, walk, name));
            large = std::min(large, timeWalk(20000, walk, name));
        }
        std::printf("%-26s N=2000: %8.2f ms   N=20000: %8.2f ms   ratio %.1f (limit 15)\n", name, small * 1000,
                    large * 1000, large / small);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    std::vector<std::pair<std::string, std::function<void(int)>>> cases;
    for (const auto& [name, walk] : walks) {
        const char* label = name;
        const auto function = walk;
        cases.emplace_back(name, [label, function](int n) { timeWalk(n, function, label); });
    }
    if (Ptv::Bench::runOnceIfAsked(argc, argv, cases))
        return 0;
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    summary();
    return 0;
}
