// MDL graphs instancing one another in long chains, read from a package
// file and built on a small stack: the controller of the chain's head is
// built without one build inside the other (each graph's controller once,
// deepest first), also for a chain closed into a cycle and one whose graphs
// are each instanced twice; made ready for editing, saved and read again.
#include <gtest/gtest.h>

#include <QDir>
#include <QSharedPointer>

#include "../mvxdatacontrol/IoTestSupport.h"
#include "../mvxdatacontrol/PackagesListFixture.h"
#include "core/Msg.h"
#include "data/XmlDataWriter.h"
#include "mdldata/MDLDataFactory.h"
#include "mdldata/content/MDLGraph.h"
#include "mdldatacontrol/MDLDataComponent.h"
#include "mdldatacontrol/MDLGraphController.h"
#include "mdldatacontrol/MDLGraphNodeControllerMDLGraphInstance.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/content/MVXDataComponent.h"
#include "mvxdatacontrol/io/PackageReader.h"
#include "support/RunOnStack.h"

using Zel::MDLData::Content::MDLGraph;
using Zel::MDLDataControl::MDLGraphController;
using Zel::MDLDataControl::MDLGraphNodeControllerMDLGraphInstance;

namespace {

enum class Shape
{
    Chain,
    Cycle,
    Shared,
};

QByteArray instanceNode(int uid, const std::string& path)
{
    return QByteArray("<mdl_node><uid v=\"") + QByteArray::number(uid) +
           "\"/><mdl_node_implementation><mdl_node_implementation_mdl_graph_instance><path v=\"" + path.c_str() +
           "\"/><mdl_operands><mdloperandvalue><name v=\"amount\"/><type v=\"float\"/><value v=\"float(1)\"/>"
           "</mdloperandvalue></mdl_operands><outputBridgings><outputBridging><uid v=\"0\"/><identifier v=\"out\"/>"
           "</outputBridging></outputBridgings></mdl_node_implementation_mdl_graph_instance>"
           "</mdl_node_implementation></mdl_node>";
}

/// A package of graphs g0 .. g<n-1>, graph k instancing graph k + 1; the last
/// one holds a constant "amount" (or instances g0, closing a cycle).
QByteArray chainPackage(int length, Shape shape)
{
    QByteArray graphs;
    for (int k = 0; k < length; ++k) {
        QByteArray nodes;
        const bool last = k + 1 == length;
        if (last && shape != Shape::Cycle) {
            nodes = "<mdl_node><uid v=\"1\"/><mdl_node_implementation><mdl_node_implementation_constant><mdl_operands>"
                    "<mdloperandvalue><name v=\"amount\"/><type v=\"float\"/><value v=\"float(1)\"/></mdloperandvalue>"
                    "</mdl_operands></mdl_node_implementation_constant></mdl_node_implementation></mdl_node>";
        } else {
            const std::string next = "pkg:///g" + std::to_string(last ? 0 : k + 1);
            nodes = instanceNode(1, next);
            if (shape == Shape::Shared)
                nodes += instanceNode(2, next);
        }
        graphs += "<mdl_graph><identifier v=\"g" + QByteArray::number(k) + "\"/><uid v=\"" +
                  QByteArray::number(1000 + k) + "\"/><nodes>" + nodes +
                  "</nodes><outputs><mdl_output><nodeuid v=\"1\"/><identifier v=\"out\"/></mdl_output></outputs>"
                  "</mdl_graph>";
    }
    return R"x(<?xml version="1.0" encoding="UTF-8"?>
<package><identifier v="chain"/><formatVersion v="1.1.0.202501"/><updaterVersion v="1.1.0.202501"/>
<fileUID v="{00000000-0000-4000-8000-000000000301}"/><versionUID v="0"/><dependencies/><content>)x" +
           graphs + "</content></package>\n";
}

class MDLGraphInstanceChains : public ::testing::TestWithParam<Shape>
{
protected:
    MDLGraphInstanceChains()
    {
        services.registration.add(new Zel::MDLData::MDLDataFactory());
        services.registration.add(new Ptv::MVXDataControl::MVXDataComponent(services.packages));
        services.registration.add(new Zel::MDLDataControl::MDLDataComponent());
    }

    /// The package read from the text and registered; null when it did not
    /// read.
    Ptv::MVXData::Content::Package* load(const QByteArray& text, const QString& name, bool registered = true)
    {
        const QUrl url = IoTest::writePackageFile(services.folder.path(), name, text);
        Ptv::MVXDataControl::PackageReader reader;
        auto report = QSharedPointer<Ptv::Core::Msg>::create();
        auto* package =
            reader.read(url, report, nullptr, {}, nullptr, nullptr, Ptv::MVXDataControl::PackageReader::NoBackup);
        EXPECT_NE(package, nullptr) << report->toString(2).toStdString();
        if (package && registered)
            services.packages->registerPackages({PackagesListFixture::Services::record(package, 0, url.toLocalFile())});
        return package;
    }

    static std::vector<MDLGraph*> graphsOf(Ptv::MVXData::Content::Package& package)
    {
        std::vector<MDLGraph*> graphs;
        for (auto* object : package.content.items()) {
            if (auto* graph = dynamic_cast<MDLGraph*>(object))
                graphs.push_back(graph);
        }
        return graphs;
    }

    PackagesListFixture::Services services;
};

constexpr int chainLength = 2000;

} // namespace

TEST_P(MDLGraphInstanceChains, TheHeadOfALongChainBuildsOnASmallStack)
{
    const Shape shape = GetParam();
    Ptv::MVXData::Content::Package* package = load(chainPackage(chainLength, shape), QStringLiteral("chain.mvx"));
    ASSERT_NE(package, nullptr);
    const std::vector<MDLGraph*> graphs = graphsOf(*package);
    ASSERT_EQ(graphs.size(), std::size_t(chainLength));
    QByteArray saved;
    ASSERT_TRUE(TestSupport::runOnSmallStack([&] {
        MDLGraphController* head = MDLGraphController::getController(MDLGraphController::GraphBox(graphs.front()));
        ASSERT_NE(head, nullptr);
        head->prepareForEditing();
        Ptv::Data::XmlDataWriter writer(&saved);
        EXPECT_TRUE(writer.writeDocument(package));
    }));
    // Every graph of the chain has its controller, and each instance node
    // finds the graph it instances (once built, the one that closes a
    // cycle too).
    int found = 0;
    for (MDLGraph* graph : graphs) {
        auto* controller = MDLGraphController::getController(MDLGraphController::GraphBox(graph));
        ASSERT_NE(controller, nullptr);
        for (auto* node : controller->getNodeControllers()) {
            if (auto* instance = dynamic_cast<MDLGraphNodeControllerMDLGraphInstance*>(node))
                found += instance->getReferencedGraphController() != nullptr ? 1 : 0;
        }
    }
    const int instances = (chainLength - 1) * (shape == Shape::Shared ? 2 : 1) + (shape == Shape::Cycle ? 1 : 0);
    EXPECT_EQ(found, instances);
    // The instance of the last graph's constant has its connector.
    auto* beforeLast = MDLGraphController::getController(MDLGraphController::GraphBox(graphs[graphs.size() - 2]));
    ASSERT_NE(beforeLast, nullptr);
    if (shape != Shape::Cycle) {
        EXPECT_EQ(beforeLast->getNodeControllers().front()->getInputConnectorControllers().size(), 1);
    }
    // What was saved reads again, graph for graph.
    std::unique_ptr<Ptv::MVXData::Content::Package> again(load(saved, QStringLiteral("again.mvx"), false));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(graphsOf(*again).size(), graphs.size());
}

INSTANTIATE_TEST_SUITE_P(Shapes, MDLGraphInstanceChains, ::testing::Values(Shape::Chain, Shape::Cycle, Shape::Shared),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             return std::string(info.param == Shape::Chain   ? "Chain"
                                                : info.param == Shape::Cycle ? "Cycle"
                                                                             : "Shared");
                         });
