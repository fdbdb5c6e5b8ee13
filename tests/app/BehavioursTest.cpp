// The behaviours as the tool runs them: the hub's factories, the warnings
// logged while packages load, and an instance saved and read back.
#include "AppTestSupport.h"

#include "app/PackageLoading.h"
#include "app/Services.h"
#include "core/ComponentsTable.h"
#include "core/UrlAliases.h"
#include "data/DataModifierAsync.h"
#include "data/ModificationContext.h"
#include "moduledatacontrol/MDLGraphIsAliveChangeNotifier.h"
#include "mvxdata/content/CompInstance.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdatacontrol/behavior/DependenciesDictionary.h"
#include "mvxdatacontrol/behavior/DependencyManager.h"
#include "mvxdatacontrol/behavior/RetrieveCompFilterDependency.h"
#include "mvxdatacontrol/behavior/RetrieveCompInputBridgeDependency.h"
#include "mvxdatacontrol/behavior/RetrieveCompInstanceDependency.h"
#include "mvxdatacontrol/behavior/RetrieveFunctionInstanceDependency.h"
#include "mvxdatacontrol/behavior/SyncCompInstance.h"
#include "mvxdatacontrol/behavior/SyncFunctionInstance.h"
#include "mvxdatacontrol/behavior/SyncFunctionType.h"
#include "mvxdatacontrol/behavior/SyncGraphPrimaryInput.h"
#include "mvxdatacontrol/behavior/SyncGraphRootOutput.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/io/DataDynamicFactory.h"
#include "mvxdatacontrol/io/DataNotifier.h"
#include "mvxdatacontrol/io/DataStaticFactory.h"
#include "mvxdatacontrol/io/PackageWriter.h"
#include "mvxdatacontrol/package/PackagesListManager.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A namespace of its own: the names it takes in stay out of the other tests
// compiled with it.
namespace BehavioursAppTest {

using namespace AppTest;
using namespace Ptv::MVXData::Content;
using namespace Ptv::MVXDataControl;
using namespace Ptv::MVXDataControl::Behavior;
using Ptv::Core::ComponentsTable;

// Positions matter beyond this test: the round trip below fetches factories 0 and 7 by index and
// casts them without a check, so a change of order has to be carried over there.
TEST(ServicesBehaviours, TheHubRegistersTheManagerTheNineFactoriesInOrderAndTheGraphAnnouncer)
{
    // Held by pointer so that the hub can be destroyed in the middle of the test.
    auto services = std::make_unique<Services>();
    EXPECT_EQ(ComponentsTable::getComponent<DependencyManager>(), services->dependencyManager());
    const QSharedPointer<DataNotifier> notifier = services->dataNotifier();
    // Ends the test on a different count, before the indexes up to 9 are used.
    ASSERT_EQ(notifier->functorCount(), 10u);
    EXPECT_TRUE(dynamic_cast<DataDynamicFactory<SyncCompInstance>*>(notifier->functorAt(0)));
    EXPECT_TRUE(dynamic_cast<DataDynamicFactory<SyncFunctionInstance>*>(notifier->functorAt(1)));
    EXPECT_TRUE(dynamic_cast<DataStaticFactory<SyncGraphRootOutput>*>(notifier->functorAt(2)));
    EXPECT_TRUE(dynamic_cast<DataStaticFactory<SyncFunctionType>*>(notifier->functorAt(3)));
    EXPECT_TRUE(dynamic_cast<DataStaticFactory<SyncGraphPrimaryInput>*>(notifier->functorAt(4)));
    EXPECT_TRUE(dynamic_cast<DataDynamicFactory<RetrieveCompFilterDependency>*>(notifier->functorAt(5)));
    EXPECT_TRUE(dynamic_cast<DataDynamicFactory<RetrieveCompInputBridgeDependency>*>(notifier->functorAt(6)));
    EXPECT_TRUE(dynamic_cast<DataDynamicFactory<RetrieveCompInstanceDependency>*>(notifier->functorAt(7)));
    EXPECT_TRUE(dynamic_cast<DataDynamicFactory<RetrieveFunctionInstanceDependency>*>(notifier->functorAt(8)));
    EXPECT_TRUE(dynamic_cast<Zel::ModuleDataControl::MDLGraphIsAliveChangeNotifier::GraphAnnouncer*>(
        notifier->functorAt(9)));
    // The table is reached through static calls and outlives the hub. The manager has to be gone
    // from it afterwards, or a later hub in the same process would meet the entry of a dead one.
    services.reset();
    EXPECT_FALSE(ComponentsTable::getComponent<DependencyManager>());
}

namespace {

/// Two package files: b.mvx (graph "b" with the output "output") and a.mvx
/// (graph "a"), in a temporary folder.
class InstanceRoundTrip : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running. Both packages are written without
    // dependencies and hold the same inner uids (graph 100, output 101), so they can be told apart
    // by their package alone.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(writeText(path(QStringLiteral("b.mvx")), packageXml(QStringLiteral("b"))));
        ASSERT_TRUE(writeText(path(QStringLiteral("a.mvx")), packageXml(QStringLiteral("a"))));
    }

    // Absolute, so that the same text serves to load a file, to find its package in the list and
    // to compare a dependency's filename.
    QString path(const QString& relative) const { return QDir(dir.path()).absoluteFilePath(relative); }

    /// The package loaded from the file, with its dependencies.
    Package* load(Services& services, const QString& file) const
    {
        // Any result but 0 counts as a failure and gives null, which the tests assert on before
        // they use the package.
        if (ProgramCommand::loadPackagesWithDependencies(*services.packagesList(), {file}, aliases, true) != 0)
            return nullptr;
        return services.packagesList()->findPackageByFilePath(file).get();
    }

    // Relies on packageXml writing the graph as the first item of the content, ahead of the
    // resources; null if another type stands there.
    static Graph* firstGraph(Package* package) { return dynamic_cast<Graph*>(package->content.itemAt(0)); }

    // Belongs to the fixture, so the files are still there when the second hub reads them and go
    // after the body's hubs are destroyed.
    QTemporaryDir dir;
    Ptv::Core::UrlAliases aliases;
};

} // namespace

TEST_F(InstanceRoundTrip, SavedInstanceReopensWithItsDependencyAndOutputs)
{
    // Declared outside the block because it is the one value carried from the first hub to the
    // second; the objects of the first are not used after it.
    std::uint32_t bridgingUid = 0;
    {
        // The block ends this hub before the next one is made, so that what is checked later comes
        // from disk and not from memory.
        Services services;
        Package* b = load(services, path(QStringLiteral("b.mvx")));
        Package* a = load(services, path(QStringLiteral("a.mvx")));
        ASSERT_TRUE(a && b);
        // Taken before the modification, to show that the new dependency refers to b by the uid
        // the list already gave it.
        const std::uint32_t uidB = services.packagesList()->getPackageUid(DependencyManager::PackageBox(b));
        CompNode* node = nullptr;
        // The node is handed out through the captured reference and read right after the call, so
        // the test needs the modification to have run by then. The returned value reports whether
        // a node was made.
        ComponentsTable::getComponent<Ptv::Data::DataModifierAsync>()->executeModification(
            [&](Ptv::Data::ModificationContext& context) {
                node = DataController::createInstanceNode(context, *firstGraph(a),
                                                          Ptv::Data::DataPointerBox<Graph>(firstGraph(b)));
                return node != nullptr;
            },
            QStringLiteral("Add instance"));
        ASSERT_NE(node, nullptr);
        // a.mvx was loaded with an empty dependency list, so this single entry comes from adding
        // the instance.
        ASSERT_EQ(a->dependencies.size(), 1u);
        EXPECT_EQ(a->dependencies.itemAt(0)->uid.value(), uidB);
        EXPECT_EQ(QString::fromStdString(a->dependencies.itemAt(0)->filename.value()), path(QStringLiteral("b.mvx")));
        // Graph b has one output, hence one bridging at index 0. Its uid is kept to see whether
        // the saved file brings back the same one.
        bridgingUid = static_cast<CompInstance*>(node->compImplementation.child())->outputBridgings.itemAt(0)->uid.value();
        // Saved one folder below b.mvx, so a dependency filename resolved against the wrong folder
        // would not find b on reopening.
        ASSERT_TRUE(writePackage(*a, path(QStringLiteral("out/a.mvx")), aliases, {}));
    }

    // A new hub reads the saved file and its dependency from disk.
    Services services;
    Package* a = load(services, path(QStringLiteral("out/a.mvx")));
    ASSERT_NE(a, nullptr);
    // b.mvx was not asked for by name in this hub: finding it shows that it was loaded as the
    // dependency of a.
    Package* b = services.packagesList()->findPackageByFilePath(path(QStringLiteral("b.mvx"))).get();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(a->dependencies.size(), 1u);
    // Spelled out in full because AppTest has a Dependency too, and both namespaces are taken in:
    // the short name would be ambiguous.
    const Ptv::MVXData::Content::Dependency* dependency = a->dependencies.itemAt(0);
    // Compared with the uid that the new list gives b, not with uidB, which belongs to the first
    // hub.
    EXPECT_EQ(dependency->uid.value(), services.packagesList()->getPackageUid(DependencyManager::PackageBox(b)));
    EXPECT_EQ(dependency->type.value(), "package");
    EXPECT_EQ(dependency->fileUID.value(), 0u);
    EXPECT_EQ(dependency->versionUID.value(), 0u);

    Graph* graph = firstGraph(a);
    ASSERT_EQ(graph->compNodes.size(), 1u);
    CompNode* node = graph->compNodes.itemAt(0);
    auto* instance = dynamic_cast<CompInstance*>(node->compImplementation.child());
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(instance->outputBridgings.size(), 1u);
    EXPECT_EQ(instance->outputBridgings.itemAt(0)->identifier.value(), "output");
    // The uid is the same in three places: in the bridging before the save, in the bridging read
    // back, and in the output of the node around it.
    EXPECT_EQ(instance->outputBridgings.itemAt(0)->uid.value(), bridgingUid);
    ASSERT_EQ(node->compOutputs.size(), 1u);
    EXPECT_EQ(node->compOutputs.itemAt(0)->uid.value(), bridgingUid);
    // Compares addresses: the saved path has to lead to the very graph object of the loaded b, not
    // just to one of the same name.
    EXPECT_EQ(UrlTools::getBoxesFromUrl(services.packagesList()->getRoot().get(),
                                        QString::fromStdString(instance->path.value()))
                  .get(),
              firstGraph(b));

    // The reopened instance follows its graph, and its reference is known.
    auto* follower = static_cast<DataDynamicFactory<SyncCompInstance>*>(services.dataNotifier()->functorAt(0));
    // Checked before the next line, which goes through the pointer.
    ASSERT_NE(follower->behaviourOf(instance), nullptr);
    EXPECT_EQ(follower->behaviourOf(instance)->graph(), firstGraph(b));
    auto* retrieval =
        static_cast<DataDynamicFactory<RetrieveCompInstanceDependency>*>(services.dataNotifier()->functorAt(7));
    ASSERT_NE(retrieval->behaviourOf(instance), nullptr);
    EXPECT_EQ(retrieval->behaviourOf(instance)->dictionary(), services.dependenciesDictionary());
    // One instance in one package refers to b, so a second entry here would mean that loading
    // recorded the same reference twice.
    EXPECT_EQ(services.dependencyManager()->getDependencyInfosToPackage(DependencyManager::PackageBox(b)).size(), 1);
}

// Runs the real program on a package with one flaw for each expected warning and compares the
// logged texts, their order included.
TEST(BehaviourWarnings, LoadingReportsTheTextsOfTheBehavioursRootWarningsFirst)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString widget = QStringLiteral("<defaultWidget><name v=\"\"/><options/></defaultWidget>");
    // Graph g has the outputs 10 and 11 but a root output for 10 alone, which gives the warning
    // about 11. It names no primary input although it has the input 7 of type 1, hence "must be
    // 7". Graph h names the input 9 but has no inputs, hence "must be 0". The function's node asks
    // for "nosuch", which does not exist. The two texts are filled in by one arg call, so %1 and
    // %2 may each stand twice.
    const QString package =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package><identifier v=\"p\"/>"
            "<formatVersion v=\"%2\"/><updaterVersion v=\"%2\"/>"
            "<fileUID v=\"{00000000-0000-4000-8000-000000000001}\"/><versionUID v=\"0\"/><dependencies/><content>"
            "<graph><identifier v=\"g\"/><uid v=\"100\"/><paraminputs>"
            "<paraminput><identifier v=\"f\"/><uid v=\"5\"/><type v=\"256\"/>%1</paraminput>"
            "<paraminput><identifier v=\"c\"/><uid v=\"7\"/><type v=\"1\"/>%1</paraminput></paraminputs>"
            "<graphOutputs><graphoutput><identifier v=\"o1\"/><uid v=\"10\"/></graphoutput>"
            "<graphoutput><identifier v=\"o2\"/><uid v=\"11\"/></graphoutput></graphOutputs>"
            "<compNodes/><baseParameters/><root><rootOutputs><rootOutput><output v=\"10\"/><format v=\"0\"/>"
            "<usertag v=\"\"/></rootOutput></rootOutputs></root></graph>"
            "<graph><identifier v=\"h\"/><uid v=\"200\"/><primaryInput v=\"9\"/><graphOutputs/><compNodes/>"
            "<baseParameters/><root/></graph>"
            "<function><identifier v=\"fn\"/><uid v=\"300\"/><paraminputs/><type v=\"65536\"/><paramValue>"
            "<dynamicValue><paramNodes><paramNode><uid v=\"1\"/><function v=\"nosuch\"/><type v=\"256\"/>"
            "</paramNode></paramNodes></dynamicValue></paramValue></function>"
            "</content></package>\n")
            .arg(widget, currentVersion());
    ASSERT_TRUE(writeText(QDir(dir.path()).absoluteFilePath(QStringLiteral("p.mvx")), package));

    const ProgramRun run = runKestrune({QStringLiteral("update"), QStringLiteral("--output-path"),
                                        QStringLiteral("out"), QStringLiteral("p.mvx")},
                                       dir.path());
    ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
    QStringList lines;
    // Keeps the lines of the behaviours in the order they were printed; whatever else the run logs
    // does not affect the comparison.
    for (const QString& line : run.err.split(QLatin1Char('\n'))) {
        if (line.contains(QStringLiteral("SyncGraph")) || line.contains(QStringLiteral("[Behaviours]")))
            lines.append(line);
    }
    // The package's uid is not known beforehand, so it is taken from the first URL in the log and
    // put into the expected lines. An empty match stops the test here rather than at a confusing
    // difference below.
    const QRegularExpression uid(QStringLiteral("dependency=(\\d+)"));
    const QString packageUid = uid.match(run.err).captured(1);
    ASSERT_FALSE(packageUid.isEmpty()) << ::testing::PrintToString(run);
    EXPECT_EQ(lines,
              (QStringList{
                  QStringLiteral("[WARNING][MVXDataControl/SyncGraphRootOutput]Root Output Missing for 11 graph "
                                 "ouput in graph pkg:///g?dependency=%1")
                      .arg(packageUid),
                  QStringLiteral("[WARNING][MVXDataControl/SyncGraphPrimaryInput]Primary Input wrong uid must be 7 "
                                 "in graph pkg:///g?dependency=%1")
                      .arg(packageUid),
                  QStringLiteral("[WARNING][MVXDataControl/SyncGraphPrimaryInput]Primary Input wrong uid: current "
                                 "is 9 and must be 0"),
                  QStringLiteral("[WARNING][Behaviours]Function base for function nosuch not found"),
              }))
        << ::testing::PrintToString(run);
    // Loading wrote nothing: the update holds the graph as it was read.
    const QString written = readText(QDir(dir.path()).absoluteFilePath(QStringLiteral("out/p_updated.mvx")));
    // Neither warning led to a repair: no root output was added for 11, g still has no primary
    // input, and h keeps its 9. The pattern starts at <, so graphoutput elements are not counted
    // as "output".
    EXPECT_EQ(values(written, QStringLiteral("output")), QStringList{QStringLiteral("10")});
    EXPECT_EQ(values(written, QStringLiteral("primaryInput")), QStringList{QStringLiteral("9")});
}

} // namespace BehavioursAppTest
