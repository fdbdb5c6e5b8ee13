// The package updaters that read the packages a package depends on:
// removal of unused dependencies, archive URLs by identifier, and packages
// that depend on each other.
#include <gtest/gtest.h>

#include <QDir>
#include <QHash>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

#include "../IoTestSupport.h"
#include "support/TestSupport.h"
#include "UpdaterTestSupport.h"
#include "archive/CompiledArchiveTestTools.h"
#include "core/Msg.h"
#include "data/Attribute.h"
#include "mvxdata/content/Dependency.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/io/PackageReader.h"
#include "mvxdatacontrol/updaters/BaseUpdater.h"
#include "mvxdatacontrol/updaters/DependencyInspection.h"
#include "mvxdatacontrol/updaters/PackageUpdater11231.h"
#include "mvxdatacontrol/updaters/PackageUpdaterCleanDeps.h"

using namespace Ptv::MVXDataControl;
using Ptv::Core::Msg;
using Ptv::Core::Extensions::DataVersion;
using Ptv::MVXData::Content::Package;

namespace {

/// Counts, per package URL, the readings that reach the package updaters.
class ReadingCounter : public BaseUpdater<IPackageUpdater>
{
public:
    // Its version, 1.1.0.11600, lies above the 1.1.0.11000 of the old packages written in the last
    // test, so the counter applies to them.
    ReadingCounter()
        : BaseUpdater(DataVersion(1, 1, 0, 11600), {}, 0)
    {
    }
    QString title() const override { return QStringLiteral("counter"); }
    QString description() const override { return title(); }
    quint8 flags() const override { return NoConfirmation | NoTrace; }
    // Each reading calls this once per stage. Counting in the first stage alone makes one reading
    // count as one. The package is left untouched, and true lets the update go on.
    bool update(Stage stage, Package*, const QString& url, const QSharedPointer<Msg>&,
                Ptv::Core::ProgressCB*) const override
    {
        if (stage == BeforeUrlConversion)
            ++counts[QUrl(url).fileName()];
        return true;
    }
    // Mutable because update() is const. The key is the bare file name, so tests can look up
    // "a.mvx" without the temporary path, but equal names in different folders would share a
    // count.
    mutable QHash<QString, int> counts;
};

// Each test gets a temporary directory of its own. Packages are written there first, then read,
// and an updater is run on the result by hand.
class DependencyUpdaters : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString& name) const { return QDir(dir.path()).absoluteFilePath(name); }

    void writeCurrent(const QString& name, const QByteArray& body)
    {
        IoTest::writePackageFile(dir.path(), name,
                                 IoTest::packageText(IoTest::currentVersion(), IoTest::currentVersion(), body));
    }

    // A failed reading is recorded with its report, but the null pointer is still returned, so
    // callers assert on it. Passing a report lets a test keep the messages.
    std::unique_ptr<Package> read(const QString& name, const QSharedPointer<Msg>& report = QSharedPointer<Msg>::create())
    {
        const PackageReader reader;
        std::unique_ptr<Package> package(reader.read(QUrl::fromLocalFile(path(name)), report));
        EXPECT_NE(package, nullptr) << report->toString(2).toStdString();
        return package;
    }

    // Calls both stages in order on one package with a single report and returns the messages as
    // lines. The package is changed in place, so callers inspect it afterwards.
    QStringList run(const PackageUpdater& updater, Package* package, const QString& name)
    {
        auto report = QSharedPointer<Msg>::create();
        const QString url = QUrl::fromLocalFile(path(name)).toString();
        EXPECT_TRUE(updater.update(IPackageUpdater::BeforeUrlConversion, package, url, report, nullptr));
        EXPECT_TRUE(updater.update(IPackageUpdater::AfterUrlConversion, package, url, report, nullptr));
        return UpdaterTest::reportLines(report);
    }

    // Reduces the stored names to bare file names, which keeps the expectations free of the
    // temporary directory. Order and duplicates are kept.
    static QStringList dependencyFiles(const Package& package)
    {
        QStringList files;
        for (const auto* dependency : package.dependencies.items())
            files.append(QFileInfo(QString::fromStdString(dependency->filename.value())).fileName());
        return files;
    }

    QTemporaryDir dir;
};

// Writes the entries as given, including repeated files. An empty list still yields the enclosing
// element.
QByteArray dependencies(const QList<QPair<QByteArray, quint32>>& list)
{
    QByteArray text = "<dependencies>";
    for (const auto& [file, uid] : list)
        text += "<dependency><filename v=\"" + file + "\"/><uid v=\"" + QByteArray::number(uid)
            + "\"/><type v=\"package\"/><fileUID v=\"0\"/><versionUID v=\"0\"/></dependency>";
    return text + "</dependencies>";
}

QByteArray folderWithGraph(const QByteArray& folder, const QByteArray& graph)
{
    return "<group><identifier v=\"" + folder + "\"/><uid v=\"1\"/><content><graph><identifier v=\"" + graph
        + "\"/><uid v=\"2\"/><graphOutputs/><compNodes/><baseParameters/><root/></graph></content></group>";
}

} // namespace

TEST_F(DependencyUpdaters, DependenciesThatNoUrlUsesAreRemoved)
{
    writeCurrent("lib.mvx", dependencies({}) + "<content>" + folderWithGraph("f", "g") + "</content>");
    // "used.mvx" is named by uid, "lib.mvx" holds the object a URL without
    // uid designates, "other.mvx" holds nothing of it, "missing.mvx" cannot be
    // read and is kept, the package's own file is kept.
    writeCurrent("other.mvx", dependencies({}) + "<content>" + folderWithGraph("x", "y") + "</content>");
    writeCurrent("used.mvx", dependencies({}) + "<content/>");
    const QByteArray body = dependencies({{"other.mvx", 3}, {"used.mvx", 4}, {"lib.mvx", 5}, {"missing.mvx", 6},
                                          {"p.mvx", 7}, {"other.mvx", 8}})
        + "<content><graph><identifier v=\"main\"/><uid v=\"9\"/><graphOutputs/><compNodes>"
          "<compNode><uid v=\"10\"/><compImplementation><compInstance><path v=\"pkg:///f/g\"/><parameters/>"
          "</compInstance></compImplementation></compNode><compNode><uid v=\"11\"/><compImplementation><compInstance>"
          "<path v=\"pkg:///u?dependency=4\"/><parameters/></compInstance></compImplementation></compNode></compNodes>"
          "<baseParameters/><root/></graph></content>";
    writeCurrent("p.mvx", body);
    std::unique_ptr<Package> package = read("p.mvx");
    ASSERT_NE(package, nullptr);
    const PackageUpdaterCleanDeps updater(DataVersion(1, 1, 0, 11517), 0);
    const QStringList lines = run(updater, package.get(), "p.mvx");
    // The remaining entries keep their order. Of six dependencies the two for other.mvx are gone.
    EXPECT_EQ(dependencyFiles(*package), (QStringList {"used.mvx", "lib.mvx", "missing.mvx", "p.mvx"}));
    // One line per removed entry, hence the same text twice. The name in it is the absolute path.
    EXPECT_EQ(lines, (QStringList {"1 Unused dependency removed: " + path("other.mvx"),
                                   "1 Unused dependency removed: " + path("other.mvx")}));

    // Every URL names a dependency by uid: nothing needs reading, and the
    // missing file goes too.
    writeCurrent("q.mvx", dependencies({{"missing.mvx", 6}, {"used.mvx", 4}})
                                  + "<content><graph><identifier v=\"main\"/><uid v=\"9\"/><graphOutputs/><compNodes>"
                                    "<compNode><uid v=\"11\"/><compImplementation><compInstance><path "
                                    "v=\"pkg:///u?dependency=4\"/><parameters/></compInstance></compImplementation>"
                                    "</compNode></compNodes><baseParameters/><root/></graph></content>");
    std::unique_ptr<Package> second = read("q.mvx");
    ASSERT_NE(second, nullptr);
    // The lines are not looked at here; the dependency list below is what counts.
    run(updater, second.get(), "q.mvx");
    EXPECT_EQ(dependencyFiles(*second), QStringList {"used.mvx"});

    // No object URL at all: every dependency stays.
    writeCurrent("r.mvx", dependencies({{"other.mvx", 3}}) + "<content/>");
    std::unique_ptr<Package> third = read("r.mvx");
    ASSERT_NE(third, nullptr);
    // Nothing removed also means nothing reported.
    EXPECT_TRUE(run(updater, third.get(), "r.mvx").isEmpty());
    EXPECT_EQ(dependencyFiles(*third), QStringList {"other.mvx"});
}

// Old URLs into an archive name a graph by its label, and the updater replaces the label with the
// graph's identifier: "Perlin Noise" becomes "perlin". The other URLs are cases where this is
// ambiguous or impossible.
TEST_F(DependencyUpdaters, ArchiveGraphUrlsNameTheGraphByIdentifier)
{
    using namespace CompiledArchiveTestTools;
    // Two graphs share the label "Twin" but have different identifiers, so a URL with that label
    // has two candidates.
    const QString graphs
        = noiseLibraryGraphs()
        + QStringLiteral("<graph pkgurl=\"pkg://lib/noise/twin\" label=\"Twin\"><inputs/><outputs/><mvxpresets/></graph>"
                         "<graph pkgurl=\"pkg://lib/noise/twin2\" label=\"Twin\"><inputs/><outputs/><mvxpresets/></graph>");
    // The archive has to exist before the updater runs, since the labels and identifiers are
    // looked up in it.
    ASSERT_TRUE(writeBytes(path("lib.mvxar"), sevenZip(libraryArchiveEntries(77, graphs))));
    const auto instance = [](quint32 uid, const QByteArray& url) {
        return "<compNode><uid v=\"" + QByteArray::number(uid) + "\"/><compImplementation><compInstance><path v=\""
            + url + "\"/><parameters/></compInstance></compImplementation></compNode>";
    };
    // The five instances cover, in order: a label that is found, a uid that no dependency has, a
    // label found twice, a label found nowhere, and a URL without a uid.
    writeCurrent("p.mvx", dependencies({{"lib.mvxar", 7}, {"LIB.MVXAR", 8}})
                              + "<content><graph><identifier v=\"main\"/><uid v=\"9\"/><graphOutputs/><compNodes>"
                              + instance(10, "pkg:///lib/noise/Perlin Noise?dependency=7")
                              + instance(11, "pkg:///lib/noise/Perlin Noise?dependency=9")
                              + instance(12, "pkg:///lib/noise/Twin?dependency=7")
                              + instance(13, "pkg:///lib/noise/Nothing?dependency=7") + instance(14, "pkg:///mine")
                              + "</compNodes><baseParameters/><root/></graph></content>");
    std::unique_ptr<Package> package = read("p.mvx");
    ASSERT_NE(package, nullptr);
    const PackageUpdater11231 updater(DataVersion(1, 1, 0, 11231), 0);
    const QStringList lines = run(updater, package.get(), "p.mvx");
    // The messages follow the order of the instances. Uid 9 gives no message at all. The twin
    // gives two, a warning and then the change to "twin", the first of the two graphs listed. The
    // number in brackets counts changes, so it goes from 1 to 2 across the warning.
    EXPECT_EQ(lines,
              (QStringList {"0 [1] pkg:///lib/noise/Perlin Noise?dependency=7 -> pkg:///lib/noise/perlin?dependency=7",
                            "0 WARNING: Multiple graphs found with the same label based url. Invalid external "
                            "references may occurs (pkg:///lib/noise/Twin?dependency=7)",
                            "0 [2] pkg:///lib/noise/Twin?dependency=7 -> pkg:///lib/noise/twin?dependency=7",
                            "0 WARNING: No valid Graph found.",
                            "0 WARNING: Fail to read dependency uid from url (pkg:///mine)"}));
    QStringList urls;
    for (const auto* attribute : DependencyInspection::collectUrlAttributes(package.get()))
        urls.append(QString::fromStdString(attribute->value()));
    // URLs that could not be resolved must keep their text exactly.
    EXPECT_TRUE(urls.contains("pkg:///lib/noise/Perlin Noise?dependency=9"));
    EXPECT_TRUE(urls.contains("pkg:///lib/noise/Nothing?dependency=7"));
}

// Package a depends on b and b on a. Updating one reads the other, so without a stop the readings
// would go on without end.
TEST_F(DependencyUpdaters, OldPackagesThatDependOnEachOtherAreReadOnceEach)
{
    IoTest::Registration registration;
    // The pointer is kept so that the counts can be read after the package reader has used the
    // updater.
    const QSharedPointer<ReadingCounter> counter = registration.add(new ReadingCounter());
    // The URL in "desc" names no dependency uid, so the dependencies must be read to find what it
    // designates. That is what sends each package to the other.
    const auto old = [](const QByteArray& identifier, const QByteArray& dependency) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package>\n  <identifier v=\"" + identifier
            + "\"/>\n  <desc v=\"pkg:///nothing/here\"/>\n  <formatVersion v=\"1.1.0.11000\"/>\n  <updaterVersion "
              "v=\"1.1.0.11000\"/>\n  <fileUID v=\"{0}\"/>\n  <versionUID v=\"0\"/>\n  <dependencies><dependency>"
              "<filename v=\""
            + dependency + "\"/><uid v=\"5\"/><type v=\"package\"/><fileUID v=\"0\"/><versionUID v=\"0\"/>"
              "</dependency></dependencies>\n  <content/>\n"
              "</package>\n";
    };
    // Both files must be in place before the first reading, since reading a.mvx leads to b.mvx.
    ASSERT_TRUE(TestSupport::writeFile(path("a.mvx"), old("a", "b.mvx")));
    ASSERT_TRUE(TestSupport::writeFile(path("b.mvx"), old("b", "a.mvx")));
    auto report = QSharedPointer<Msg>::create();
    std::unique_ptr<Package> package = read("a.mvx", report);
    ASSERT_NE(package, nullptr);
    // Exactly one each: b was really read, and its dependency on a did not send a through the
    // updaters a second time.
    EXPECT_EQ(counter->counts.value("a.mvx"), 1);
    EXPECT_EQ(counter->counts.value("b.mvx"), 1);
    // B holds nothing that A's URL designates.
    EXPECT_TRUE(dependencyFiles(*package).isEmpty());
    // The update ran to its end, as the package now carries the current updater version in place
    // of 1.1.0.11000.
    EXPECT_EQ(package->updaterVersion.value(), IoTest::currentVersion().toStdString());
}
