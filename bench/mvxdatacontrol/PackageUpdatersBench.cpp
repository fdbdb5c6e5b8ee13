// Package updaters that read dependencies: the removal of unused
// dependencies on a generated package of D dependencies, A object URLs and
// dependency packages of G graphs each. Half the URLs name dependency 1 by
// uid; the other half name objects of the package itself (in a folder of
// the same name as the dependencies' folder), so every other
// dependency must be read and checked against them (the worst case). The
// update is timed with the dependency summaries to be read (cold) and kept
// (warm), and compared with the scan that resolves each URL in each
// dependency package (D x A resolutions over G graphs).
//
// Run: bench_package_updaters                 (Google Benchmark runs, then a summary)
//      bench_package_updaters --summary-only  (the summary alone)

#include <cstdio>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QUrl>

#include "core/Msg.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/io/PackageReader.h"
#include "mvxdatacontrol/updaters/DependencyInspection.h"
#include "mvxdatacontrol/updaters/PackageUpdaterCleanDeps.h"

#include "bench/support/BenchSupport.h"

using Ptv::Bench::secondsOf;
using Ptv::Core::Extensions::DataVersion;
using Ptv::MVXData::Content::Package;
using Ptv::MVXDataControl::DependencyInspection;
using Ptv::MVXDataControl::IPackageUpdater;
using Ptv::MVXDataControl::PackageReader;
using Ptv::MVXDataControl::PackageUpdaterCleanDeps;

namespace {

QByteArray currentVersion()
{
    const PackageReader reader;
    return reader.getCurrentFormatVersion(QUrl::fromLocalFile(QStringLiteral("/a.mvx"))).toString().toUtf8();
}

QByteArray header(const QByteArray& identifier)
{
    const QByteArray version = currentVersion();
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package><identifier v=\"" + identifier
        + "\"/><formatVersion v=\"" + version + "\"/><updaterVersion v=\"" + version
        + "\"/><fileUID v=\"{0}\"/><versionUID v=\"0\"/>";
}

QByteArray emptyGraph(const QByteArray& identifier, int uid)
{
    return "<graph><identifier v=\"" + identifier + "\"/><uid v=\"" + QByteArray::number(uid)
        + "\"/><graphOutputs/><compNodes/><baseParameters/><root/></graph>";
}

/// The files of one configuration and the main package read from them.
struct UpdaterBenchFixture
{
    int dependencies = 0;
    int urls = 0;
    int graphs = 0;
    QTemporaryDir dir;
    QString mainUrl;

    UpdaterBenchFixture(int d, int a, int g)
        : dependencies(d)
        , urls(a)
        , graphs(g)
    {
        QByteArray dependencyList = "<dependencies>";
        for (int i = 1; i <= d; ++i) {
            QByteArray content = "<content><group><identifier v=\"lib\"/><uid v=\"1\"/><content>";
            for (int j = 0; j < g; ++j)
                content += emptyGraph("g" + QByteArray::number(j), 10 + j);
            content += "</content></group></content>";
            const QString name = QStringLiteral("dep%1.mvx").arg(i);
            Ptv::Bench::writeFile(dir.filePath(name),
                                  header("dep" + QByteArray::number(i)) + "<dependencies/>" + content + "</package>");
            dependencyList += "<dependency><filename v=\"" + name.toUtf8() + "\"/><uid v=\"" + QByteArray::number(i)
                + "\"/><type v=\"package\"/><fileUID v=\"0\"/><versionUID v=\"0\"/></dependency>";
        }
        dependencyList += "</dependencies>";
        QByteArray nodes;
        for (int k = 0; k < a; ++k) {
            const QByteArray path = k % 2 ? "pkg:///lib/g" + QByteArray::number(k % qMax(g, 1)) + "?dependency=1"
                                          : "pkg:///lib/x" + QByteArray::number(k);
            nodes += "<compNode><uid v=\"" + QByteArray::number(100000 + k)
                + "\"/><compImplementation><compInstance><path v=\"" + path
                + "\"/><parameters/></compInstance></compImplementation></compNode>";
        }
        const QByteArray main = header("main") + dependencyList
            + "<content><graph><identifier v=\"main\"/><uid v=\"1\"/><graphOutputs/><compNodes>" + nodes
            + "</compNodes><baseParameters/><root/></graph></content></package>";
        Ptv::Bench::writeFile(dir.filePath(QStringLiteral("main.mvx")), main);
        mainUrl = QUrl::fromLocalFile(dir.filePath(QStringLiteral("main.mvx"))).toString();
    }

    std::unique_ptr<Package> readMain() const
    {
        const PackageReader reader;
        return std::unique_ptr<Package>(reader.read(QUrl(mainUrl)));
    }
};

/// One cleaning of a fresh copy of the main package; answers the seconds
/// the update itself took.
double cleanOnce(const UpdaterBenchFixture& fixture, bool cold)
{
    std::unique_ptr<Package> package = fixture.readMain();
    if (!package) {
        std::fprintf(stderr, "the generated package could not be read\n");
        std::exit(1);
    }
    if (cold)
        DependencyInspection::clearCache();
    const PackageUpdaterCleanDeps updater(DataVersion(1, 1, 0, 11517), 0);
    return secondsOf([&] {
        updater.update(IPackageUpdater::AfterUrlConversion, package.get(), fixture.mainUrl, {}, nullptr);
    });
}

/// The scan the summaries avoid: every URL without uid resolved in every
/// dependency package, read beforehand (the reading is not timed).
double scanReference(const UpdaterBenchFixture& fixture)
{
    std::vector<std::unique_ptr<Package>> packages;
    const PackageReader reader;
    for (int i = 1; i <= fixture.dependencies; ++i)
        packages.emplace_back(reader.read(QUrl::fromLocalFile(fixture.dir.filePath(QStringLiteral("dep%1.mvx").arg(i)))));
    std::unique_ptr<Package> package = fixture.readMain();
    const std::vector<Ptv::Data::Attribute<std::string>*> attributes
        = DependencyInspection::collectUrlAttributes(package.get());
    int found = 0;
    const double seconds = secondsOf([&] {
        for (const auto& dependency : packages) {
            for (const auto* attribute : attributes) {
                const QString url = QString::fromStdString(attribute->value());
                if (Ptv::MVXDataControl::UrlTools::getDependencyUid(url) == 0
                    && Ptv::MVXDataControl::UrlTools::getBoxesFromUrl(dependency.get(), url))
                    ++found;
            }
        }
    });
    benchmark::DoNotOptimize(found);
    return seconds;
}

void BM_CleanDependencies(benchmark::State& state)
{
    const UpdaterBenchFixture fixture(int(state.range(0)), int(state.range(1)), int(state.range(2)));
    const bool cold = state.range(3) != 0;
    for (auto _ : state)
        state.SetIterationTime(cleanOnce(fixture, cold));
}

BENCHMARK(BM_CleanDependencies)
    ->ArgNames({"D", "A", "G", "cold"})
    ->Args({20, 200, 200, 1})
    ->Args({20, 200, 200, 0})
    ->Args({40, 200, 200, 0})
    ->Args({20, 400, 200, 0})
    ->Args({20, 200, 400, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void printSummary()
{
    std::printf("\nRemoval of unused dependencies (ms; best of 3)\n");
    std::printf("%6s %6s %6s %10s %10s %12s\n", "D", "A", "G", "cold", "warm", "D*A scan");
    const int configurations[][3] = {{20, 200, 200}, {40, 200, 200}, {20, 400, 200}, {20, 200, 400}, {80, 400, 400}};
    for (const auto& c : configurations) {
        const UpdaterBenchFixture fixture(c[0], c[1], c[2]);
        double cold = 1e9;
        double warm = 1e9;
        double scan = 1e9;
        for (int run = 0; run < 3; ++run) {
            cold = std::min(cold, cleanOnce(fixture, true));
            warm = std::min(warm, cleanOnce(fixture, false));
            scan = std::min(scan, scanReference(fixture));
        }
        std::printf("%6d %6d %6d %10.2f %10.3f %12.2f\n", c[0], c[1], c[2], cold * 1e3, warm * 1e3, scan * 1e3);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    printSummary();
    return 0;
}
