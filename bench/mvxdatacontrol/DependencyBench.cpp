// Dependency bookkeeping and list mirrors at scale, for N = 1,000 and
// N = 10,000:
// - removing N references from the dependencies dictionary, each followed by
//   the dependency manager (the last one drops the package's `Dependency`);
// - moving a graph that holds N references into another package in one edit
//   (the manager re-homes the N entries);
// - applying one change list of N moves over a list of N elements to its
//   mirror: moves that reverse the list, and random moves with and without
//   the positions of the moves.
// None may grow quadratically: the time for 10,000 should stay within 12
// times the time for 1,000. Every size is timed from cold caches; random
// moves reach list entries all over the mirror, so their time also grows
// with the cache misses of a mirror that no longer fits the caches.
//
// Run: bench_dependencies                 (Google Benchmark runs, then a summary)
//      bench_dependencies --summary-only  (the summary alone)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStandardPaths>

#include "core/CommandManager.h"
#include "core/ComponentsTable.h"
#include "data/ContainerList.h"
#include "data/DataModifierAsync.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompInstance.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdatacontrol/behavior/DependenciesDictionary.h"
#include "mvxdatacontrol/behavior/DependencyManager.h"
#include "mvxdatacontrol/behavior/ListChanges.h"
#include "mvxdatacontrol/behavior/RetrieveCompInstanceDependency.h"
#include "mvxdatacontrol/io/DataDynamicFactory.h"
#include "mvxdatacontrol/io/DataNotifier.h"
#include "mvxdatacontrol/package/PackagesListManager.h"

#include "bench/support/BenchSupport.h"

namespace {

using Ptv::MVXData::Content::CompInstance;
using Ptv::MVXData::Content::CompNode;
using Ptv::MVXData::Content::Graph;
using Ptv::MVXData::Content::Package;
using namespace Ptv::MVXDataControl;

/// The services the dependency bookkeeping works with, registered while it
/// lives; the notifier carries the retrieval of instance paths.
class Services
{
public:
    Services()
    {
        commands = add(new Ptv::Core::CommandManager());
        modifier = add(new Ptv::Data::DataModifierAsync(commands));
        dictionary = add(new DependenciesDictionary());
        packages = add(new PackagesListManager());
        manager = add(new DependencyManager(dictionary, packages));
        notifier = add(new DataNotifier());
        const QSharedPointer<DependenciesDictionary> shared = dictionary;
        notifier->addFunctor(new DataDynamicFactory<Behavior::RetrieveCompInstanceDependency>(
            [shared](DependenciesDictionary::RetrieveDependency* behaviour) {
                behaviour->setDependenciesDictionary(shared);
            }));
        notifier->setRoot(Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(packages->getRoot().get()));
    }
    ~Services()
    {
        notifier.reset();
        manager.reset();
        packages.reset();
        auto* record = Ptv::Core::ComponentsTable::instance();
        for (const QSharedPointer<QObject>& component : m_components)
            Ptv::Core::ComponentsTable::removeComponent(record, component);
    }

    /// Registers the package under the uid.
    Package* addPackage(Package* package, std::uint32_t uid, const QString& path)
    {
        PackageToLoad record;
        record.uid = uid;
        record.path = path;
        record.package = package;
        packages->registerPackages({record});
        return package;
    }

    QSharedPointer<Ptv::Core::CommandManager> commands;
    QSharedPointer<Ptv::Data::DataModifierAsync> modifier;
    QSharedPointer<DependenciesDictionary> dictionary;
    QSharedPointer<PackagesListManager> packages;
    QSharedPointer<DependencyManager> manager;
    QSharedPointer<DataNotifier> notifier;

private:
    template <typename T>
    QSharedPointer<T> add(T* object)
    {
        QSharedPointer<T> shared = Ptv::Core::ComponentsTable::addComponent<T>(object);
        m_components.append(qSharedPointerCast<QObject>(shared));
        return shared;
    }
    QList<QSharedPointer<QObject>> m_components;
};

Package* newPackage(const std::string& identifier)
{
    auto* package = new Package();
    package->identifier.setValueNoHistory(identifier);
    return package;
}

/// A graph of n instance nodes, each of a graph of package 22.
Graph* graphOfReferences(const std::string& identifier, int n)
{
    auto* graph = new Graph();
    graph->identifier.setValueNoHistory(identifier);
    graph->uid.setValueNoHistory(7);
    for (int i = 0; i < n; ++i) {
        auto* node = new CompNode();
        node->uid.setValueNoHistory(std::uint32_t(100 + i));
        auto* instance = new CompInstance();
        instance->path.setValueNoHistory("pkg:///g" + std::to_string(i % 10) + "?dependency=22");
        node->compImplementation.setNoHistory(instance);
        graph->compNodes.pushBackNoHistory(node);
    }
    return graph;
}

/// Packages B (22, the referenced one), A (11) holding a graph of n
/// references, and C (33).
struct References
{
    explicit References(int n)
    {
        services.addPackage(newPackage("b"), 22, QStringLiteral("/bench/deps/b.mvx"));
        a = newPackage("a");
        graph = graphOfReferences("refs", n);
        a->content.pushBackNoHistory(graph);
        services.addPackage(a, 11, QStringLiteral("/bench/deps/a.mvx"));
        c = newPackage("c");
        services.addPackage(c, 33, QStringLiteral("/bench/deps/c.mvx"));
    }

    Services services;
    Package* a = nullptr;
    Package* c = nullptr;
    Graph* graph = nullptr;
};

/// Reads and writes a buffer larger than the caches, so that every size is
/// timed from cold caches (otherwise the small size runs entirely from the
/// data its set-up left in the caches and the ratio measures the caches).
void evictCaches()
{
    static std::vector<std::uint64_t> buffer(std::size_t(64) << 17); // 64 MB
    std::uint64_t sum = 0;
    for (std::uint64_t& word : buffer) {
        sum += word;
        word = sum;
    }
    benchmark::DoNotOptimize(sum);
}

void reportUnexpected(bool failed, const char* what)
{
    if (failed)
        std::fprintf(stderr, "unexpected: %s\n", what);
}

/// Removes the n references from the dictionary; answers the seconds.
double removeReferences(int n)
{
    References setup(n);
    std::vector<DependenciesDictionary::ObjectBox> objects;
    for (CompNode* node : setup.graph->compNodes.items())
        objects.emplace_back(&static_cast<CompInstance*>(node->compImplementation.child())->path);
    reportUnexpected(setup.services.manager->size() != std::size_t(n), "entries before removal");
    evictCaches();
    const auto start = std::chrono::steady_clock::now();
    for (const DependenciesDictionary::ObjectBox& object : objects)
        setup.services.dictionary->removeDependency(object);
    const double seconds = Ptv::Bench::secondsSince(start);
    reportUnexpected(setup.services.manager->size() != 0, "entries after removal");
    reportUnexpected(!setup.a->dependencies.empty(), "dependency left");
    return seconds;
}

/// Moves the graph of n references to another package in one edit; answers
/// the seconds.
double rehomeReferences(int n)
{
    References setup(n);
    evictCaches();
    const auto start = std::chrono::steady_clock::now();
    setup.services.modifier->executeModification(
        [&](Ptv::Data::ModificationContext& context) {
            Ptv::Data::ContainerListBase::moveToList(context, setup.a->content, 0, setup.c->content, 0);
            return true;
        },
        QStringLiteral("Move graph"));
    const double seconds = Ptv::Bench::secondsSince(start);
    reportUnexpected(setup.services.manager->getDependencyInfosOfPackage(DependencyManager::PackageBox(setup.c))
                             .size() != n,
                     "entries re-homed");
    reportUnexpected(!setup.a->dependencies.empty() || setup.c->dependencies.size() != 1, "dependencies moved");
    return seconds;
}

/// How the moves of one change list are chosen.
enum class MovePattern { Random, Reverse };

/// A list of n elements, its mirror, and one change list of n moves: random
/// ones, or those that reverse the list (the last element moved to the
/// front, then the new last one behind it, and so on).
struct MovedList
{
    MovedList(int n, MovePattern pattern)
    {
        std::vector<int> order(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            auto* input = new Ptv::MVXData::Content::ParamInput();
            input->uid.setValueNoHistory(std::uint32_t(i));
            elements.push_back(input);
            order[std::size_t(i)] = i;
            mirror.push_back(i);
        }
        std::mt19937 random{static_cast<std::uint32_t>(n)};
        for (int k = 0; k < n; ++k) {
            int from = n - 1;
            int to = k;
            if (pattern == MovePattern::Random) {
                from = int(random() % std::uint32_t(n));
                to = int(random() % std::uint32_t(n));
            }
            if (from == to)
                continue;
            const int moved = order[std::size_t(from)];
            order.erase(order.begin() + from);
            order.insert(order.begin() + to, moved);
            changes.markMoved(from, to - from);
        }
        for (int index : order)
            list.pushBackNoHistory(elements[std::size_t(index)]);
        expected.assign(order.begin(), order.end());
    }

    std::vector<Ptv::MVXData::Content::ParamInput*> elements;
    Ptv::MVXData::Content::GraphInputsList list;
    std::vector<int> mirror;
    std::vector<int> expected;
    Ptv::Data::ChildChangeList changes;
};

double applyMoves(int n, bool positions, MovePattern pattern)
{
    MovedList setup(n, pattern);
    ListMirrorHooks<int> hooks;
    std::size_t moves = 0;
    if (positions)
        hooks.moved = [&moves](int&, std::size_t, std::size_t) { ++moves; };
    evictCaches();
    const auto start = std::chrono::steady_clock::now();
    applyListChanges(setup.changes, setup.list, setup.mirror, hooks, nullptr);
    const double seconds = Ptv::Bench::secondsSince(start);
    reportUnexpected(setup.mirror != setup.expected, "mirror out of step");
    return seconds;
}

double applyRandomMoves(int n)
{
    return applyMoves(n, true, MovePattern::Random);
}

double applyRandomMovesWithoutPositions(int n)
{
    return applyMoves(n, false, MovePattern::Random);
}

double applyReversingMoves(int n)
{
    return applyMoves(n, true, MovePattern::Reverse);
}

void BM_RemoveReferences(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(removeReferences(int(state.range(0))));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RemoveReferences)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RehomeReferences(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(rehomeReferences(int(state.range(0))));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RehomeReferences)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ApplyMoves(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(applyRandomMoves(int(state.range(0))));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ApplyMoves)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

/// Best of eleven runs at both sizes, and their ratio.
void summary(const char* name, const std::function<double(int)>& run)
{
    auto best = [&run](int n) {
        double result = run(n);
        for (int i = 0; i < 10; ++i)
            result = std::min(result, run(n));
        return result;
    };
    const double small = best(1000);
    const double large = best(10000);
    std::printf("%-30s N=1000: %8.2f ms   N=10000: %8.2f ms   ratio %.1f (limit 12)\n", name, small * 1000,
                large * 1000, large / small);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    summary("remove references", removeReferences);
    summary("re-home references", rehomeReferences);
    summary("apply reversing moves", applyReversingMoves);
    summary("apply random moves", applyRandomMoves);
    summary("apply random moves, no places", applyRandomMovesWithoutPositions);
    return 0;
}
