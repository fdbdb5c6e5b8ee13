// Unique identifiers of package items: N names requested on one base
// ("Graph", giving Graph, Graph_1, ... Graph_{N-1}) for N = 1,000 and
// N = 10,000, in two ways:
//  - one after the other, each new item added (as one undoable edit) before
//    the next name is asked for; only the naming is timed;
//  - N requests of the same base under a package that holds the N items
//    already, with one request of the next free number each.
// Naming must not grow with the number of taken names per request: the time
// for 10,000 should stay within 12 times the time for 1,000.
//
// Run: bench_unique_identifier                 (Google Benchmark runs, then a summary)
//      bench_unique_identifier --summary-only  (the summary alone)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/CommandManager.h"
#include "core/ComponentsTable.h"
#include "data/DataModifierAsync.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/data/DataTools.h"
#include "mvxdatacontrol/package/PackagesListManager.h"

#include "bench/support/BenchSupport.h"
#include "bench/support/MachineBaseline.h"
#include "bench/support/PackagesListServices.h"

namespace {

using Ptv::MVXData::Content::Graph;
using Ptv::MVXData::Content::Package;
using Ptv::MVXDataControl::DataController;
using Ptv::MVXDataControl::PackagesListManager;
namespace DataTools = Ptv::MVXDataControl::DataTools;

/// A packages list with its services and one registered package.
class NamingServices : public Ptv::Bench::PackagesListServices
{
public:
    NamingServices()
    {
        package = new Package();
        registerPackage(package, m_folder.filePath(QStringLiteral("names.mvx")));
    }

    /// Adds a graph with the identifier as one edit.
    void addGraph(const QString& identifier)
    {
        modifier->executeModification(
            [&](Ptv::Data::ModificationContext& context) {
                return DataController::createGraph(context, *package, identifier, QString(),
                                                   DataController::AppendIndex)
                    != nullptr;
            },
            QString());
    }

    Package* package = nullptr;

private:
    QTemporaryDir m_folder;
};

QString expectedName(int i)
{
    return i == 0 ? QStringLiteral("Graph") : QStringLiteral("Graph_%1").arg(i);
}

/// Names and adds n items one after the other; answers the seconds the
/// naming took.
double nameWhileAdding(int n)
{
    NamingServices services;
    const DataTools::ObjectBox parent(services.package);
    double seconds = 0;
    for (int i = 0; i < n; ++i) {
        Ptv::Bench::TimedRegion naming;
        const QString name = DataTools::getUniqueIdentifier(parent, QStringLiteral("Graph"));
        seconds += naming.seconds();
        if (name != expectedName(i)) {
            std::fprintf(stderr, "request %d named %s\n", i, qPrintable(name));
            return seconds;
        }
        services.addGraph(name);
    }
    return seconds;
}

/// n requests of the base under a package holding n items on it; answers
/// the seconds they took.
double nameAmongTaken(int n)
{
    NamingServices services;
    for (int i = 0; i < n; ++i) {
        auto* graph = new Graph();
        graph->identifier.setValueNoHistory(expectedName(i).toStdString());
        services.package->content.pushBackNoHistory(graph);
    }
    const DataTools::ObjectBox parent(services.package);
    const QString next = expectedName(n);
    Ptv::Bench::TimedRegion requests;
    for (int i = 0; i < n; ++i) {
        if (DataTools::getUniqueIdentifier(parent, QStringLiteral("Graph")) != next) {
            std::fprintf(stderr, "a request missed %s\n", qPrintable(next));
            break;
        }
    }
    return requests.seconds();
}

void BM_NameWhileAdding(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, nameWhileAdding);
}
BENCHMARK(BM_NameWhileAdding)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NameAmongTaken(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, nameAmongTaken);
}
BENCHMARK(BM_NameAmongTaken)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

/// Best of five runs at both sizes (the machine may be shared), and their
/// ratio.
void namingSummary(const char* name, const std::function<double(int)>& run)
{
    const double small = Ptv::Bench::leastOf(5, [&run] { return run(1000); });
    const double large = Ptv::Bench::leastOf(5, [&run] { return run(10000); });
    std::printf("%-20s N=1000: %8.2f ms   N=10000: %8.2f ms   ratio %.1f (limit 12)\n", name, small * 1000,
                large * 1000, large / small);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (Ptv::Bench::runOnceIfAsked(argc, argv,
                                   {{"name-while-adding", nameWhileAdding}, {"name-among-taken", nameAmongTaken}}))
        return 0;
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    namingSummary("name while adding", nameWhileAdding);
    namingSummary("name among taken", nameAmongTaken);
    Ptv::Bench::MachineBaseline(1000, sizeof(Ptv::MVXData::Content::Graph)).print();
    return 0;
}
