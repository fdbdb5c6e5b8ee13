// Controllers of module graph nodes that instance a compositing graph: the
// class the node factory picks, the graph's texts while it lives and the
// module node controller's afterwards, and compositing-graph descriptions
// of MDL instance nodes whose path is a compositing graph URL.
#include "MVXInstanceFixture.h"

#include "mdldata/content/MDLGraphNodeImplementationMVXInstance.h"
#include "moduledatacontrol/MVXPluginDesc.h"
#include "moduledatacontrol/ModuleNodeControllerMVXInstance.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/params/InputsController.h"

using namespace ModuleGraphFixture;
using Zel::ModuleDataControl::ModuleNodeControllerMVXInstance;

namespace {

class ModuleNodeControllerMVXInstanceTest : public MVXInstanceTest
{
protected:
    // Gives null both when no controller answers for the uid and when the one found is of another
    // class, so the tests assert the result before they use it.
    ModuleNodeController* node(std::uint32_t uid)
    {
        return dynamic_cast<ModuleNodeController*>(controller()->findNodeController(uid));
    }
};

} // namespace

TEST_F(ModuleNodeControllerMVXInstanceTest, NodesOfFoundCompositingGraphsGetTheirOwnController)
{
    // Four cases side by side: 1 names the compositing graph, 2 a URL that leads to no graph, 3 a
    // graph that exists but is a module graph, and 4 is a node added without any path. Only 1 may
    // get the special controller.
    addMVXInstanceNode(1, compUrl());
    addMVXInstanceNode(2, "pkg:///nothing/here");
    addMVXInstanceNode(3, Ptv::MVXDataControl::UrlTools::getObjectUrl(graph).toStdString()); // a module graph
    addNodes({4});
    ASSERT_NE(controller(), nullptr);

    auto* instance = dynamic_cast<ModuleNodeControllerMVXInstance*>(node(1));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->getReferencedGraph().get(), comp);
    // The null check comes first because dynamic_cast also gives null for a null pointer: without
    // it, a node with no controller at all would pass as one with the ordinary controller.
    for (const std::uint32_t uid : {2u, 3u, 4u}) {
        ASSERT_NE(node(uid), nullptr) << uid;
        EXPECT_EQ(dynamic_cast<ModuleNodeControllerMVXInstance*>(node(uid)), nullptr) << uid;
    }
    const ModuleNodeController::MDLNodeBox first(instance->getMDLNode());
    EXPECT_TRUE(Zel::ModuleDataControl::isMVXInstanceNode(first));
    EXPECT_FALSE(Zel::ModuleDataControl::isMVXInstanceNode(ModuleNodeController::MDLNodeBox(node(2)->getMDLNode())));
    // An empty box is a valid question and is answered with false.
    EXPECT_FALSE(Zel::ModuleDataControl::isMVXInstanceNode({}));
    EXPECT_EQ(Zel::ModuleDataControl::findReferencedGraph(first).get(), comp);
    // A detached node gets no controller.
    MDLGraphNode detached;
    // The node lives on the stack and was never added to a graph, so the factory function has to
    // return null even though a live graph controller is passed.
    EXPECT_EQ(Zel::ModuleDataControl::createMVXInstanceController(ModuleNodeController::MDLNodeBox(&detached),
                                                                  controller()),
              nullptr);
}

TEST_F(ModuleNodeControllerMVXInstanceTest, AnswersTheGraphTextsWhileTheGraphLives)
{
    addMVXInstanceNode(1, compUrl());
    auto* instance = dynamic_cast<ModuleNodeControllerMVXInstance*>(node(1));
    ASSERT_NE(instance, nullptr);
    // The module node controller has no description for it: no connectors.
    EXPECT_TRUE(instance->getInputConnectorControllers().isEmpty());
    EXPECT_TRUE(instance->getOutputConnectorControllers().isEmpty());
    EXPECT_EQ(instance->getIdentifier(), "Comp");
    EXPECT_EQ(instance->getDescription(), "A compositing graph");
    EXPECT_TRUE(instance->getLabel().isEmpty());
    EXPECT_EQ(instance->getReferencedGraphController(), compController());

    // The instance pointer is fetched once and kept through the erase, the undo and the redo. The
    // same controller object must therefore change its answers with the graph's presence, from
    // "Comp" to empty, back to "Comp" and to empty again.
    edit([&](Ptv::Data::ModificationContext& c) { compPackage->content.eraseObject(c, comp); });
    EXPECT_TRUE(instance->getIdentifier().isEmpty());
    EXPECT_TRUE(instance->getDescription().isEmpty());
    EXPECT_EQ(instance->getReferencedGraphController(), nullptr);
    ASSERT_TRUE(undo());
    EXPECT_EQ(instance->getIdentifier(), "Comp");
    ASSERT_TRUE(redo());
    EXPECT_TRUE(instance->getIdentifier().isEmpty());
}

TEST_F(ModuleNodeControllerMVXInstanceTest, InstanceNodesOfCompositingGraphUrlsFollowTheirDescription)
{
    // This is an MDL instance node that merely has the compositing graph's URL as its path, so its
    // identifier below is the URL itself and not "Comp" as for the node kind tested above.
    addInstanceNode(1, compUrl());
    ModuleNodeController* instance = node(1);
    ASSERT_NE(instance, nullptr);
    const auto desc = std::dynamic_pointer_cast<Zel::ModuleDataControl::MVXPluginDesc>(instance->getPluginDesc());
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(instance->getIdentifier(), QString::fromStdString(compUrl()));
    // Outputs are connectors at once; inputs once an operand stands for them.
    QStringList outputs;
    for (const auto* output : instance->getOutputConnectorControllers())
        outputs.append(QString::fromStdString(output->getIdentifier()));
    EXPECT_EQ(outputs, (QStringList{"out", "mask"}));

    // A new graph output reaches the node through its description.
    compController()->addOutputNode(QStringLiteral("extra"), 0x2);
    // The loop below appends, so without this the list would hold five names: out, mask, out,
    // mask, extra.
    outputs.clear();
    for (const auto* output : instance->getOutputConnectorControllers())
        outputs.append(QString::fromStdString(output->getIdentifier()));
    EXPECT_EQ(outputs, (QStringList{"out", "mask", "extra"}));
    // Taking back the added output must reach the node too, bringing its connectors from three
    // back to two.
    undoGroup();
    EXPECT_EQ(instance->getOutputConnectorControllers().size(), 2);
}
