// The tool's read-only roads on a package holding MDL graphs: `info`,
// `update` and `export` print and write what they did before the MDL graph
// controllers came (tests/app/mdl/mixed.info.txt and mixed_updated.mvx were
// recorded then), and building those controllers changes nothing written.
#include "AppTestSupport.h"
#include "app/PackageLoading.h"
#include "app/Services.h"
#include "core/CommandManager.h"
#include "core/ComponentsTable.h"
#include "core/UrlAliases.h"
#include "mdldata/content/MDLGraph.h"
#include "mdldatacontrol/MDLGraphController.h"
#include "moduledatacontrol/ControllerCache.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/io/PackageWriter.h"
#include "mvxdatacontrol/package/PackagesListManager.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace MDLReadOnlyRoadsTest {

using namespace AppTest;

namespace {

// Compares what the program prints and writes for one package against recorded files, byte for
// byte, and checks that building graph controllers leaves a package's saved form alone. The first
// test runs the program on a copy of the package in a temporary folder. The second loads that copy
// inside the test process, saves it, builds the controllers, saves it again and compares the two
// saves.
QString recorded(const QString& file)
{
    return QDir::cleanPath(QDir(TestSupport::corpusDir()).filePath(QStringLiteral("../app/mdl/") + file));
}

// A file that cannot be opened gives an empty array, just like an empty file, so a comparison
// could pass with both sides missing. That is why the input and the recorded update are first
// checked to be non-empty.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Every MDL graph of the content, folders included.
void collectMDLGraphs(Ptv::MVXData::Content::Content& content, std::vector<Zel::MDLData::Content::MDLGraph*>& graphs)
{
    for (Ptv::Data::BaseObject* item : content) {
        if (auto* graph = dynamic_cast<Zel::MDLData::Content::MDLGraph*>(item))
            graphs.push_back(graph);
        else if (auto* group = dynamic_cast<Ptv::MVXData::Content::Group*>(item))
            collectMDLGraphs(group->content, graphs);
    }
}

class MDLReadOnlyRoads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QFile::copy(recorded(QStringLiteral("mixed.mvx")), path(QStringLiteral("mixed.mvx"))));
        // Taken before any command runs, so that the first test can show at its end that the input
        // was left untouched.
        input = bytesOf(path(QStringLiteral("mixed.mvx")));
        ASSERT_FALSE(input.isEmpty());
    }
    QString path(const QString& relative) const { return QDir(dir.path()).absoluteFilePath(relative); }
    ProgramRun run(const QStringList& arguments) const { return runKestrune(arguments, dir.path()); }

    QTemporaryDir dir;
    QByteArray input;
};

} // namespace

TEST_F(MDLReadOnlyRoads, InfoUpdateAndExportPrintAndWriteWhatTheyDidBefore)
{
    const ProgramRun info = run({"info", "mixed.mvx"});
    ASSERT_EQ(info.exitCode, 0) << ::testing::PrintToString(info);
    EXPECT_EQ(info.out, QString::fromUtf8(bytesOf(recorded(QStringLiteral("mixed.info.txt")))));
    EXPECT_EQ(info.err, QString());

    // No output name is given, so this also pins the default one: mixed.mvx becomes
    // mixed_updated.mvx.
    const ProgramRun update = run({"update", "mixed.mvx", "--output-path", "out"});
    ASSERT_EQ(update.exitCode, 0) << ::testing::PrintToString(update);
    const QByteArray expected = bytesOf(recorded(QStringLiteral("mixed_updated.mvx")));
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(bytesOf(path(QStringLiteral("out/mixed_updated.mvx"))), expected);

    const ProgramRun exported = run({"export", "mixed.mvx", "--output-path", "exported"});
    ASSERT_EQ(exported.exitCode, 0) << ::testing::PrintToString(exported);
    // Export is held to the same recording as update: for this package both must write identical
    // bytes, though under different names and folders.
    EXPECT_EQ(bytesOf(path(QStringLiteral("exported/mixed/mixed.mvx"))), expected);

    EXPECT_EQ(bytesOf(path(QStringLiteral("mixed.mvx"))), input) << "the input is read only";
}

TEST_F(MDLReadOnlyRoads, BuildingTheMDLControllersChangesNothingWritten)
{
    // This test works in its own process instead of through run, and nothing here changes the
    // working folder, so files are named by absolute path. The package is looked up by the same
    // path it was loaded with.
    Services services;
    const Ptv::Core::UrlAliases aliases;
    ASSERT_EQ(ProgramCommand::loadPackagesWithDependencies(*services.packagesList(), {path(QStringLiteral("mixed.mvx"))},
                                                           aliases, true),
              0);
    // Only the raw pointer is kept, so the package list in services has to keep the package alive
    // to the end of the test.
    Ptv::MVXData::Content::Package* package =
        services.packagesList()->findPackageByFilePath(path(QStringLiteral("mixed.mvx"))).get();
    ASSERT_NE(package, nullptr);
    // The reference save comes from the same writer in the same process as the later one, so the
    // bytes can be compared directly, and a difference points to what happened between the two
    // saves.
    ASSERT_TRUE(Ptv::MVXDataControl::writePackage(*package, path(QStringLiteral("before.mvx")), aliases));

    int commands = 0;
    const auto manager = Ptv::Core::ComponentsTable::getComponent<Ptv::Core::CommandManager>();
    ASSERT_TRUE(manager);
    // Connected after loading and the first save but before the controllers are built, so the
    // count covers just the steps under test.
    QObject::connect(manager.get(), &Ptv::Core::ICommandManager::beforeCommandExecutionSignal,
                     [&commands](const Ptv::Core::ICommand::SPtr&) { ++commands; });

    std::vector<Zel::MDLData::Content::MDLGraph*> graphs;
    collectMDLGraphs(package->content, graphs);
    // Guards the loop below: with too few graphs found, it would prove little about the
    // controllers.
    ASSERT_EQ(graphs.size(), 4u);
    int controllers = 0;
    for (Zel::MDLData::Content::MDLGraph* graph : graphs) {
        auto* controller = Zel::ModuleDataControl::getCachedController(Zel::ModuleDataControl::ControllerObjectBox(graph));
        // A null controller is an accepted answer for a graph; the total after the loop decides
        // whether it came too often. Of the 4 graphs one is skipped, which leaves 3.
        if (!controller)
            continue;
        ++controllers;
        EXPECT_TRUE(dynamic_cast<Zel::MDLDataControl::MDLGraphController*>(controller));
    }
    EXPECT_EQ(controllers, 3) << "every MDL graph but the MaterialX one";
    // Building a controller must not run a command, even one whose effect would not show in the
    // saved file.
    EXPECT_EQ(commands, 0);

    ASSERT_TRUE(Ptv::MVXDataControl::writePackage(*package, path(QStringLiteral("after.mvx")), aliases));
    EXPECT_EQ(bytesOf(path(QStringLiteral("after.mvx"))), bytesOf(path(QStringLiteral("before.mvx"))));
}

} // namespace MDLReadOnlyRoadsTest
