// Chains of graph instances as deep as a package makes them (each graph
// instancing the next): the controllers of the whole chain are built, an
// invalidation from its bottom reaches its top, and variable and path checks
// walk it, without a stack frame per level.
#include <cstdint>
#include <string>
#include <vector>

#include <QString>
#include <QUrl>

#include <gtest/gtest.h>

#include "../PackagesListFixture.h"
#include "core/ApplicationSettings.h"
#include "core/ApplicationSettingsDefaultDelegate.h"
#include "core/Msg.h"
#include "core/VariantSettings.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/FuncGraph.h"
#include "mvxdata/content/Function.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/CompInstanceNodeController.h"
#include "mvxdatacontrol/graph/CompOutputNodeController.h"
#include "mvxdatacontrol/graph/FuncGraphController.h"
#include "mvxdatacontrol/graph/GraphSettings.h"
#include "mvxdatacontrol/graph/InvalidationContext.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/graph/SettingsComponent.h"
#include "mvxdatacontrol/io/PackageReader.h"
#include "core/Sanitizers.h"
#include "support/RunOnStack.h"

using namespace Ptv::MVXDataControl;
using Ptv::MVXData::Content::Graph;

namespace {

/// The uid the chain's package is registered under, which its paths name.
constexpr std::uint32_t chainPackageUid = 321;

/// What the package of a chain holds: `graphs` graphs "g0", "g1"... each
/// instancing the next `instances` times (two make every level a shared
/// sub-graph of the one above), the last one reading the variable through a
/// blend node and, for a cycle, instancing the first.
struct ChainShape
{
    const char* name;
    int graphs;
    int instances;
    bool cycle;
};

std::string chainPackageText(const ChainShape& shape, const std::string& variable)
{
    const std::string dependency = std::to_string(chainPackageUid);
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package><identifier v=\"chain\"/>"
                       "<formatVersion v=\"1.1.0.202501\"/><updaterVersion v=\"1.1.0.202501\"/>"
                       "<fileUID v=\"{1b2c3d4e-0000-4000-8000-000000000321}\"/><versionUID v=\"0\"/>"
                       "<dependencies/><content>";
    const auto instanceNode = [&dependency](std::uint32_t uid, int target) {
        const std::string node = std::to_string(uid);
        return "<compNode><uid v=\"" + node + "\"/><compOutputs><compOutput><uid v=\"" + node +
               "0\"/><comptype v=\"1\"/></compOutput></compOutputs><compImplementation><compInstance><path "
               "v=\"pkg:///g" +
               std::to_string(target) + "?dependency=" + dependency +
               "\"/><parameters/><outputBridgings><outputBridging><uid v=\"" + node +
               "0\"/><identifier v=\"out\"/></outputBridging></outputBridgings></compInstance>"
               "</compImplementation></compNode>";
    };
    for (int level = 0; level < shape.graphs; ++level) {
        const bool bottom = level + 1 == shape.graphs;
        text += "<graph><identifier v=\"g" + std::to_string(level) + "\"/><uid v=\"" + std::to_string(1000 + level) +
                "\"/><paraminputs/><graphOutputs><graphoutput><identifier v=\"out\"/><uid v=\"9\"/>"
                "</graphoutput></graphOutputs><compNodes>";
        std::uint32_t fed = 0;
        if (!bottom) {
            for (int i = 0; i < shape.instances; ++i)
                text += instanceNode(std::uint32_t(1 + i), level + 1);
            fed = 1;
        } else {
            if (shape.cycle)
                text += instanceNode(1, 0);
            text += "<compNode><uid v=\"99\"/><compOutputs><compOutput><uid v=\"990\"/><comptype v=\"1\"/>"
                    "</compOutput></compOutputs><compImplementation><compFilter><filter v=\"blend\"/><parameters>"
                    "<parameter><name v=\"opacitymult\"/><paramValue><dynamicValue><rootnode v=\"5\"/>"
                    "<paramNodes><paramNode><uid v=\"5\"/><function v=\"get_float1\"/><type v=\"256\"/>"
                    "<funcDatas><funcData><name v=\"get_float1\"/><constantValue><constantValueString v=\"" +
                    variable +
                    "\"/></constantValue></funcData></funcDatas></paramNode></paramNodes></dynamicValue>"
                    "</paramValue></parameter></parameters></compFilter></compImplementation></compNode>";
            fed = 99;
        }
        text += "<compNode><uid v=\"50\"/><connections><connection><identifier v=\"inputNodeOutput\"/><connRef v=\"" +
                std::to_string(fed) + "\"/><connRefOutput v=\"" + std::to_string(fed) +
                "0\"/></connection></connections><compImplementation><compOutputBridge><output v=\"9\"/>"
                "</compOutputBridge></compImplementation></compNode>";
        text += "</compNodes><baseParameters/><root><rootOutputs/></root></graph>";
    }
    return text + "</content></package>\n";
}

/// Serves one in-memory "user_preferences" object.
class PreferencesDelegate : public Ptv::Core::ApplicationSettingsDefaultDelegate
{
public:
    QSharedPointer<Ptv::Core::ISettings> createSettings(const QString&) override { return preferences; }
    QSharedPointer<Ptv::Core::VariantSettings> preferences = QSharedPointer<Ptv::Core::VariantSettings>::create();
};

/// Reads the package text and registers it under the uid its paths name;
/// null when it does not read.
Ptv::MVXData::Content::Package* loadChainPackage(PackagesListFixture::Services& services, const QString& name,
                                                 const std::string& text)
{
    const QUrl url = IoTest::writePackageFile(services.folder.path(), name, QByteArray::fromStdString(text));
    PackageReader reader;
    auto report = QSharedPointer<Ptv::Core::Msg>::create();
    Ptv::MVXData::Content::Package* package =
        reader.read(url, report, nullptr, {}, nullptr, nullptr, PackageReader::NoBackup);
    EXPECT_NE(package, nullptr) << report->toString(2).toStdString();
    if (package)
        services.packages->registerPackages(
            {PackagesListFixture::Services::record(package, chainPackageUid, url.toLocalFile())});
    return package;
}

CompGraphController* controllerOf(Graph* graph)
{
    return CompGraphController::fromGraphBox(CompGraphController::GraphBox(graph));
}

/// Loads the chain, builds its controllers from the top, checks each level,
/// sends an invalidation from the bottom and asks the top about variables,
/// then unloads the package: everything a chain sets off, on the thread
/// that runs it.
void buildAndWalkChain(const ChainShape& shape)
{
    PackagesListFixture::Services services;
    Ptv::MVXData::Content::Package* package =
        loadChainPackage(services, QStringLiteral("chain.mvx"), chainPackageText(shape, "$uvtile"));
    ASSERT_NE(package, nullptr);
    std::vector<Graph*> graphs;
    for (Ptv::Data::BaseObject* item : package->content) {
        if (auto* graph = dynamic_cast<Graph*>(item))
            graphs.push_back(graph);
    }
    ASSERT_EQ(graphs.size(), std::size_t(shape.graphs));

    // Built from the top: every level is there when the top's controller
    // is, each instance following the controller of the graph below it.
    CompGraphController* top = controllerOf(graphs.front());
    ASSERT_NE(top, nullptr);
    for (std::size_t level = 0; level + 1 < graphs.size(); ++level) {
        CompGraphController* graph = controllerOf(graphs[level]);
        CompGraphController* below = controllerOf(graphs[level + 1]);
        ASSERT_EQ(graph->getNodeControllers().size(), shape.instances + 1) << "level " << level;
        for (int i = 0; i < shape.instances; ++i) {
            auto* instance = dynamic_cast<CompInstanceNodeController*>(graph->getNodeControllers().at(i));
            ASSERT_NE(instance, nullptr) << "level " << level;
            ASSERT_FALSE(instance->isGhost()) << "level " << level;
            ASSERT_EQ(instance->getInstancedGraphController(), below) << "level " << level;
            ASSERT_EQ(instance->getLabel(), below->getLabel()) << "level " << level;
            ASSERT_EQ(instance->getOutputConnectorControllers().size(), 1) << "level " << level;
        }
    }

    // A pass opened at the bottom comes out of the top's output node, once.
    int reachedTop = 0;
    std::uint64_t pass = 0;
    const boost::signals2::scoped_connection heard = top->invalidated.connect(
        [&reachedTop, &pass](const InvalidationContext& context) {
            ++reachedTop;
            pass = context.getId();
        });
    CompGraphController* bottom = controllerOf(graphs.back());
    bottom->invalidateAllNodes();
    EXPECT_EQ(reachedTop, 1);
    EXPECT_EQ(pass, bottom->getLastInvalidationId());

    // The bottom's blend reads $uvtile; nothing reads a path variable.
    NodeController* first = top->getNodeControllers().front();
    EXPECT_TRUE(CompGraphController::nodeUsesVariable("$uvtile", first));
    EXPECT_FALSE(CompGraphController::nodeUsesVariable("$nothing", first));
    EXPECT_FALSE(CompGraphController::usesPathVariables(first));

    // Edited in context, a pass opened at the top's instance goes down to
    // the bottom's nodes, once for each way in: from the top and, in a
    // cycle, from the bottom's own instance of the top, which the pass
    // reaches on its way up.
    const auto saved = Ptv::Core::ApplicationSettings::instance().delegate();
    Ptv::Core::ApplicationSettings::instance().setDelegate(QSharedPointer<PreferencesDelegate>::create());
    const QSharedPointer<SettingsComponent> settings = services.registration.add(new SettingsComponent());
    GraphSettings::setEnableInContextEdition(true);
    int reachedBottom = 0;
    auto* blend = dynamic_cast<BaseNodeController*>(bottom->findNodeController(99));
    ASSERT_NE(blend, nullptr);
    const boost::signals2::scoped_connection bottomHeard =
        blend->invalidated.connect([&reachedBottom](const InvalidationContext&) { ++reachedBottom; });
    dynamic_cast<BaseNodeController*>(first)->invalidate();
    EXPECT_EQ(reachedBottom, shape.cycle ? 2 : 1);
    Ptv::Core::ApplicationSettings::instance().setDelegate(saved);

    EXPECT_TRUE(services.packages->unregisterPackages({PackagesListManager::PackageBox(package)}));
}

/// A package of n functions "f0", "f1"... whose graph is one node that
/// instances the next function, the last one's reading $uvtile.
std::string functionChainText(int functions)
{
    const std::string dependency = std::to_string(chainPackageUid);
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package><identifier v=\"functions\"/>"
                       "<formatVersion v=\"1.1.0.202501\"/><updaterVersion v=\"1.1.0.202501\"/>"
                       "<fileUID v=\"{1b2c3d4e-0000-4000-8000-000000000322}\"/><versionUID v=\"0\"/>"
                       "<dependencies/><content>";
    for (int level = 0; level < functions; ++level) {
        const bool bottom = level + 1 == functions;
        const std::string call = bottom ? std::string("get_float1") : std::string("instance");
        const std::string argument =
            bottom ? std::string("$uvtile") : "pkg:///f" + std::to_string(level + 1) + "?dependency=" + dependency;
        text += "<function><identifier v=\"f" + std::to_string(level) + "\"/><uid v=\"" +
                std::to_string(1000 + level) + "\"/><paraminputs/><type v=\"256\"/><paramValue><dynamicValue>"
                "<rootnode v=\"1\"/><paramNodes><paramNode><uid v=\"1\"/><function v=\"" + call +
                "\"/><type v=\"256\"/><funcDatas><funcData><name v=\"" + call +
                "\"/><constantValue><constantValueString v=\"" + argument +
                "\"/></constantValue></funcData></funcDatas></paramNode></paramNodes></dynamicValue></paramValue>"
                "</function>";
    }
    return text + "</content></package>\n";
}

class DeepInstanceChain : public testing::TestWithParam<ChainShape>
{
};

} // namespace

// 256 KB hold what 8 MB of the usual stack hold 32 times over: a build or
// walk that took a few frames per level would run out here at a few
// thousand levels, as at 80,000 on a program's main thread.
TEST_P(DeepInstanceChain, IsBuiltAndWalkedOnASmallStack)
{
    const ChainShape shape = GetParam();
    EXPECT_TRUE(TestSupport::runOnStackOf(256 * 1024, [&shape] { buildAndWalkChain(shape); }));
}

INSTANTIATE_TEST_SUITE_P(Shapes, DeepInstanceChain,
                         testing::Values(ChainShape{"Chain", 2500, 1, false}, ChainShape{"Cycle", 2500, 1, true},
                                         ChainShape{"SharedLevels", 1000, 2, false}),
                         [](const testing::TestParamInfo<ChainShape>& info) { return std::string(info.param.name); });

// Functions instancing functions: the variable check walks them with a
// stack of its own too.
TEST(DeepFunctionChain, VariablesAreFoundThroughItOnASmallStack)
{
    EXPECT_TRUE(TestSupport::runOnStackOf(256 * 1024, [] {
        PackagesListFixture::Services services;
        Ptv::MVXData::Content::Package* package =
            loadChainPackage(services, QStringLiteral("functions.mvx"), functionChainText(2500));
        ASSERT_NE(package, nullptr);
        auto* first = dynamic_cast<Ptv::MVXData::Content::Function*>(package->content.at(0));
        ASSERT_NE(first, nullptr);
        FuncGraphController* graph = FuncGraphController::fromGraphBox(FuncGraphController::FuncGraphBox(
            first->paramValue.childAs<Ptv::MVXData::Content::FuncGraph>()));
        ASSERT_NE(graph, nullptr);
        EXPECT_TRUE(graph->usesVariable("$uvtile"));
        EXPECT_FALSE(graph->usesVariable("$nothing"));
        EXPECT_TRUE(services.packages->unregisterPackages({PackagesListManager::PackageBox(package)}));
    }));
}

// The depth the issue was found at, on the test's own stack.
TEST(DeepInstanceChainOnTheUsualStack, TwentyThousandLevels)
{
#ifdef KESTRUNE_THREAD_SANITIZER
    GTEST_SKIP() << "the thread sanitizer's shadow of 20,000 graphs passes 7 GB";
#else
    buildAndWalkChain(ChainShape{"Chain", 20000, 1, false});
#endif
}
