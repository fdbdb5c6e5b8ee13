// The MDL graph controller: made by the MDL data component and kept on its
// graph, reading packages without changing them, what an editor asks for,
// labels, new graphs, the root node and the column of nodes feeding it.
#include "MDLGraphFixture.h"

#include <QPointer>

#include "../mvxdatacontrol/IoTestSupport.h"
#include "core/RegisteredComponents.h"
#include "data/ModificationContext.h"
#include "iray/types/MDLString.h"
#include "mdldata/content/MDLGraphImplementation.h"
#include "mdldata/content/MDLGraphNodeImplementationConstant.h"
#include "mdldatacontrol/MDLAnnotationController.h"
#include "mdldatacontrol/MDLAnnotationListController.h"
#include "mdldatacontrol/MDLDataComponent.h"
#include "mdldatacontrol/MDLGraphNodeGeneratorProvider.h"
#include "mdldatacontrol/MDLParameterController.h"
#include "module/GraphDefinition.h"
#include "moduledatacontrol/ControllerCache.h"
#include "moduledatacontrol/ModuleGraphController.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Graph.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/io/PackageReader.h"

using namespace MDLGraphTesting;
using Zel::MDLData::Content::CustomMDLGraphImplementation;
using Zel::MDLData::Content::MtlxGraphImplementation;
using Zel::MDLDataControl::MDLDataComponent;

namespace {

// Keeps the list's order, so comparing with editingAnnotations checks the sequence as well as the
// content.
std::vector<std::string> annotationPaths(const MDLAnnotationList& list)
{
    std::vector<std::string> paths;
    for (const MDLAnnotation* annotation : list.items())
        paths.push_back(annotation->mdlPath.value());
    return paths;
}

// What prepareForEditing adds to a graph without annotations, in this order. Two tests compare
// whole lists with it, and the count of five in AnEditorGetsTheGraphAnnotationsInTheirOrder has to
// follow when an entry is added or removed.
const std::vector<std::string> editingAnnotations = {
    "mdl::anno::description(string)", "mdl::anno::in_group(string,string,string)",
    "mdl::anno::display_name(string)", "mdl::anno::key_words(string[])", "mdl::anno::copyright_notice(string)"};

/// A graph with a constant of every interest: exposed without taking
/// links (as older files have them), a float, a plain string.
void addReadOnlyContent(MDLGraphWorld& world)
{
    world.addConstant(1, "roughness", "float", "0.5", true);
    // itemAt(0) is the constant added just before, provided that the graph had no nodes. With the
    // flag off and no annotations present, a controller that tidied up on creation would be caught
    // changing the document.
    world.graph->nodes.itemAt(0)
        ->implementation.childAs<Zel::MDLData::Content::MDLGraphNodeImplementationConstant>()
        ->operands.itemAt(0)
        ->metaData.acceptConnection.setValueNoHistory(false);
    world.addConstant(2, "tint", "color", "color(1)");
    world.addConstant(3, "label", "string", "x");
}

/// Answers one generator for every request and keeps what it was asked.
class RecordingProvider : public Zel::MDLDataControl::MDLGraphNodeGeneratorProvider
{
public:
    class Generator : public NodeGenerator
    {
    public:
        std::vector<Zel::ModuleDataControl::ModuleNodeController*> generate() override { return {}; }
    };
    // Null connectors are recorded too, so a test can see that no output was passed on; the return
    // value and the type are ignored. The generator is never null, so a null result from the
    // controller means that the provider was not the one to answer.
    std::shared_ptr<NodeGenerator> getGenerator(const Ptv::IRay::ReturnValue&,
                                                Ptv::MVXDataControl::OutputConnectorController* output,
                                                const Ptv::IRay::Type::SPtr&,
                                                Ptv::MVXDataControl::InputConnectorController* input) override
    {
        outputs.push_back(output);
        inputs.push_back(input);
        return std::make_shared<Generator>();
    }
    std::vector<Ptv::MVXDataControl::OutputConnectorController*> outputs;
    std::vector<Ptv::MVXDataControl::InputConnectorController*> inputs;
};

class GraphControllerWithRenderer : public MDLRendererTest
{
};

} // namespace

// ---- The data component ------------------------------------------------------

TEST_F(MDLGraphTest, TheDataComponentServesMDLGraphsOfNoOrCustomKindOnly)
{
    MDLGraphNode* node = world.addConstant(1, "weight", "float", "0");
    MDLDataComponent component;
    using Box = MDLDataComponent::ObjectBox;
    EXPECT_FALSE(component.createGraphController(Box(node)));
    EXPECT_FALSE(component.createGraphController(Box(world.package)));
    EXPECT_FALSE(component.createGraphController(Box()));

    // No kind: a controller, the same on every request, initialised once.
    auto* first = dynamic_cast<MDLGraphController*>(component.createGraphController(Box(world.graph)));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isInitialized());
    // Compared by address: the component, the lookup of this class and the one of the module layer
    // must agree on one controller per graph.
    EXPECT_EQ(component.createGraphController(Box(world.graph)), first);
    EXPECT_EQ(MDLGraphController::getController(MDLGraphController::GraphBox(world.graph)), first);
    EXPECT_EQ(Zel::ModuleDataControl::ModuleGraphController::getController(Box(world.graph)), first);
    EXPECT_EQ(first->getNodeControllers().size(), 1);

    // These graphs differ in their implementation alone. The custom one is served like the graph
    // without any above, the MaterialX and structure ones are refused.
    auto* custom = new MDLGraph();
    custom->implementation.setNoHistory(new CustomMDLGraphImplementation());
    auto* materialX = new MDLGraph();
    materialX->implementation.setNoHistory(new MtlxGraphImplementation());
    auto* model = new MDLGraph();
    model->implementation.setNoHistory(new Zel::MDLData::Content::StructureGraphImplementation());
    for (MDLGraph* graph : {custom, materialX, model})
        world.package->content.pushBackNoHistory(graph);
    EXPECT_TRUE(component.createGraphController(Box(custom)));
    EXPECT_FALSE(component.createGraphController(Box(materialX)));
    EXPECT_FALSE(component.createGraphController(Box(model)));
}

TEST_F(MDLGraphTest, TheGraphOwnsItsControllerThroughEveryRoad)
{
    // Through the module layer's cache first: the cache and the graph's
    // holder keep the one controller, deleted once with the graph.
    auto* graph = new MDLGraph();
    graph->identifier.setValueNoHistory("other");
    world.package->content.pushBackNoHistory(graph);
    // The first request goes to the cache, the next to the class's own lookup. Were the two kept
    // apart, the graph could end up with two controllers or have one deleted twice.
    auto* controller = Zel::ModuleDataControl::getCachedController(MDLDataComponent::ObjectBox(graph));
    ASSERT_TRUE(controller);
    EXPECT_EQ(MDLGraphController::getController(MDLGraphController::GraphBox(graph)), controller);
    // QPointer turns null when its object is destroyed, so it can be asked after the deletion
    // without touching freed memory.
    const QPointer<QObject> alive(controller);
    world.services.modifier->executeModification(
        [this, graph](Ptv::Data::ModificationContext& context) { return world.package->content.eraseObject(context, graph); },
        QStringLiteral("remove"));
    // An erase that can be undone has to keep the graph. Clearing the recorded commands lets go of
    // it, and with the graph goes its controller; checked any earlier, alive could still be set.
    world.services.executed.clear();
    EXPECT_FALSE(alive);
}

// ---- Reading without changing -------------------------------------------------

TEST_F(MDLGraphTest, MakingControllersChangesNothing)
{
    addReadOnlyContent(world);
    // Taken before the controller is asked for. The command list shows edits with history, while
    // comparing the text also catches changes made without.
    const QString before = world.graphXml();
    MDLGraphController* controller = world.controller();
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->getNodeControllers().size(), 3);
    EXPECT_EQ(world.commandsSince(0), QStringList());
    EXPECT_EQ(world.graphXml(), before);
}

TEST_F(GraphControllerWithRenderer, MakingControllersChangesNothing)
{
    addReadOnlyContent(*world);
    const QString before = world->graphXml();
    MDLGraphController* controller = world->controller();
    ASSERT_TRUE(controller);
    // Asked before the two checks, so that they cover this reading too. With the renderer the
    // constant named tint answers with its type, color.
    EXPECT_EQ(world->constant(2)->getIdentifier(), QStringLiteral("color"));
    EXPECT_EQ(world->commandsSince(0), QStringList());
    EXPECT_EQ(world->graphXml(), before);
}

// ---- Editing ------------------------------------------------------------------

TEST_F(MDLGraphTest, AnEditorGetsTheGraphAnnotationsInTheirOrder)
{
    addReadOnlyContent(world);
    MDLGraphController* controller = world.controller();
    const qsizetype mark = world.mark();
    controller->prepareForEditing();
    const QStringList commands = world.commandsSince(mark);
    // Fatal, because the comparison below needs five commands to look at. The graph's own
    // annotations come first, then the commands for the constants.
    ASSERT_GE(commands.size(), 5);
    EXPECT_EQ(commands.mid(0, 5), QStringList(5, QStringLiteral("Add new MDL annotation")));
    std::vector<std::string> paths = annotationPaths(world.graph->annotations);
    EXPECT_EQ(paths, editingAnnotations);
    // The constants too: the exposed one takes links again, each gets its
    // description, display name and group.
    auto* roughness = world.constant(1);
    EXPECT_TRUE(roughness->getParameterController()->getAcceptConnection());
    EXPECT_EQ(roughness->getAnnotationListController()->getAnnotationControllers().size(), 3u);
    EXPECT_TRUE(roughness->getAnnotationListController()->getInGroupAnnotation());

    // All there: nothing more.
    const qsizetype again = world.mark();
    // What is there is left alone, so a second call must run no command; otherwise each opening of
    // an editor would add entries to the undo history.
    controller->prepareForEditing();
    EXPECT_EQ(world.commandsSince(again), QStringList());

    // Goes back past the second call, which added nothing, to the state that addReadOnlyContent
    // left, including the flag it had switched off.
    world.undoSince(mark);
    EXPECT_TRUE(world.graph->annotations.empty());
    EXPECT_FALSE(roughness->getParameterController()->getAcceptConnection());
}

TEST_F(MDLGraphTest, LabelsAndDescriptionsWithoutRenderer)
{
    world.graph->annotations.pushBackNoHistory(newAnnotation("mdl::anno::display_name(string)", {{"name", "mdl::string", "x"}}));
    MDLGraphController* controller = world.controller();
    EXPECT_EQ(controller->getDisplayName(), QString());
    EXPECT_EQ(controller->getDescription(), QString());
    qsizetype mark = world.mark();
    // A null label equals the display name just reported, so there is nothing to do and not even a
    // group is opened.
    controller->setLabel(QString());
    EXPECT_EQ(world.commandsSince(mark), QStringList());
    controller->setLabel(QStringLiteral("Oak"));
    // The group opens and closes with nothing in between: display_name is already there, so none
    // is added, and without a renderer its value is not written. The description is missing, so
    // setDescription below does add one annotation.
    EXPECT_EQ(world.commandsSince(mark), (QStringList{"BeginGroupCommand (Set Graph Identifier)", "EndGroupCommand"}));
    mark = world.mark();
    controller->setDescription("Planks");
    EXPECT_EQ(world.commandsSince(mark),
              (QStringList{"BeginGroupCommand (Set Graph Description)", "Add new MDL annotation", "EndGroupCommand"}));
}

TEST_F(GraphControllerWithRenderer, SettingTheLabelIsOneGroupUnlessItIsTheCurrentName)
{
    world->graph->annotations.pushBackNoHistory(
        newAnnotation("mdl::anno::display_name(string)", {{"name", "mdl::string", ""}}));
    MDLGraphController* controller = world->controller();
    EXPECT_EQ(controller->getDisplayName(), QString());
    int changes = 0;
    // Connected before the first setLabel: graphChanged must come once for the whole group, not
    // once for each command in it.
    controller->graphChanged.connect([&changes] { ++changes; });
    controller->setLabel(QStringLiteral("Oak"));
    EXPECT_EQ(controller->getDisplayName(), QStringLiteral("Oak"));
    EXPECT_EQ(changes, 1);
    qsizetype mark = world->mark();
    // Oak is already the name, so no command runs and mark still stands right before the change to
    // Elm. That is why it isn't taken anew and undoSince(mark) takes back Elm alone.
    controller->setLabel(QStringLiteral("Oak"));
    EXPECT_EQ(world->commandsSince(mark), QStringList());

    const QString before = world->graphXml();
    controller->setLabel(QStringLiteral("Elm"));
    const QStringList commands = world->commandsSince(mark);
    EXPECT_EQ(commands.front(), "BeginGroupCommand (Set Graph Identifier)");
    EXPECT_EQ(commands.back(), "EndGroupCommand");
    EXPECT_EQ(commands.count(QStringLiteral("BeginGroupCommand (Set Graph Identifier)")), 1);
    EXPECT_EQ(controller->getDisplayName(), QStringLiteral("Elm"));
    world->undoSince(mark);
    EXPECT_EQ(controller->getDisplayName(), QStringLiteral("Oak"));
    EXPECT_EQ(world->graphXml(), before);

    mark = world->mark();
    controller->setDescription("Planks");
    EXPECT_EQ(controller->getDescription(), QStringLiteral("Planks"));
    mark = world->mark();
    controller->setDescription("Planks");
    EXPECT_EQ(world->commandsSince(mark), QStringList());
}

TEST_F(MDLGraphTest, NewGraphsAreReadyForEditing)
{
    using Box = MDLGraphController::ObjectBox;
    const auto definition = std::make_shared<Ptv::Module::GraphDefinition>("definition-7");
    const qsizetype mark = world.mark();
    // The whole creation is one group, with the new graph as its first command and the annotations
    // added before the group closes, so no half-made graph is left between two undo steps.
    MDLGraphController* controller = MDLGraphController::sCreate(Box(world.package), QStringLiteral("made"), true, definition);
    ASSERT_TRUE(controller);
    const QStringList commands = world.commandsSince(mark);
    EXPECT_EQ(commands.front(), "BeginGroupCommand (New MDL Graph)");
    EXPECT_EQ(commands[1], "New Module Graph");
    EXPECT_EQ(commands.back(), "EndGroupCommand");
    MDLGraph* graph = controller->getGraph();
    ASSERT_TRUE(graph);
    EXPECT_EQ(graph->identifier.value(), "made");
    ASSERT_TRUE(graph->implementation.customImplementation());
    EXPECT_EQ(graph->implementation.customImplementation()->graphDefinitionId.value(), "definition-7");
    EXPECT_EQ(controller->getGraphDefinitionId(), "definition-7");
    EXPECT_EQ(annotationPaths(graph->annotations), editingAnnotations);
    // Without a renderer no material node can be made.
    EXPECT_TRUE(graph->nodes.empty());
    EXPECT_FALSE(controller->getRootNodeController());

    const auto anonymous = std::make_shared<Ptv::Module::GraphDefinition>("");
    MDLGraphController* plain = MDLGraphController::sCreate(Box(world.package), QStringLiteral("plain"), false, anonymous);
    ASSERT_TRUE(plain);
    // This call makes no implementation, so getGraphDefinitionId has no place to read an id from.
    EXPECT_FALSE(plain->getGraph()->implementation.child());
    EXPECT_EQ(plain->getGraphDefinitionId(), "");
    // The new graph needs a package as its parent; given a graph instead, sCreate answers null.
    EXPECT_FALSE(MDLGraphController::sCreate(Box(world.graph), QStringLiteral("nowhere"), false, nullptr));

    // mark was taken before the first sCreate, so both new graphs go and just the fixture's own
    // graph is left.
    world.undoSince(mark);
    EXPECT_EQ(world.package->content.size(), 1u);
}

TEST_F(MDLGraphTest, TheRootNodeIsTheNodeOfTheFirstOutput)
{
    world.addConstant(1, "weight", "float", "0");
    world.addConstant(2, "tint", "color", "color(0)");
    MDLGraphController* controller = world.controller();
    EXPECT_TRUE(controller->supportsRootNode());
    EXPECT_FALSE(controller->getRootNodeController());
    EXPECT_TRUE(controller->getOutputNodeControllers().empty());
    // Gives the graph an output fed by constant 2. The root is then found through that output and
    // not by the order of the nodes, as constant 1 comes first in the list.
    controller->setUpMaterialNode(world.constant(2));
    EXPECT_EQ(controller->getRootNodeController(), world.constant(2));
    EXPECT_TRUE(world.constant(2)->isRootNode());
    EXPECT_TRUE(world.constant(2)->getParameterController()->getAcceptConnection());
    ASSERT_EQ(controller->getOutputNodeControllers().size(), 1u);
    EXPECT_EQ(controller->getOutputNodeControllers().front(), world.constant(2));
    EXPECT_EQ(controller->findNodeControllerByNode(Ptv::Data::DataPointerBox<MDLGraphNode>(world.graph->nodes.itemAt(0))), world.constant(1));
    MDLGraphNode detached;
    EXPECT_FALSE(controller->findNodeControllerByNode(Ptv::Data::DataPointerBox<MDLGraphNode>(&detached)));
}

TEST_F(MDLGraphTest, NodeGeneratorsComeFromTheRegisteredProvider)
{
    world.addConstant(1, "weight", "float", "0");
    world.addConstant(2, "tint", "color", "color(0)", true);
    MDLGraphController* controller = world.controller();
    // Asked before a provider is registered: the answer is null now and a generator below, so it
    // depends on the registration.
    EXPECT_FALSE(controller->getNodeGenerator(world.constant(1), 0, world.constant(2), "tint"));
    Ptv::Core::RegisteredComponents components;
    const auto provider = components.add(new RecordingProvider());
    EXPECT_TRUE(controller->getNodeGenerator(world.constant(1), -1, world.constant(2), "tint"));
    // Fatal, because front() on an empty vector is undefined. Output index -1 reaches the provider
    // as a null output, while the name tint is resolved to the connector of constant 2.
    ASSERT_EQ(provider->outputs.size(), 1u);
    EXPECT_EQ(provider->outputs.front(), nullptr);
    EXPECT_EQ(provider->inputs.front(), world.constant(2)->getInputConnectorControllers().front());
    // The provider is registered by now, so this null comes from the absent source node.
    EXPECT_FALSE(controller->getNodeGenerator(nullptr, 0, world.constant(2), "tint"));
}

TEST_F(MDLGraphTest, GraphDefinitionIdsOnlyOfCustomGraphsInTheLiveTree)
{
    world.graph->implementation.setNoHistory(new CustomMDLGraphImplementation());
    world.graph->implementation.customImplementation()->graphDefinitionId.setValueNoHistory("d");
    EXPECT_EQ(world.controller()->getGraphDefinitionId(), "d");
    auto* materialX = new MDLGraph();
    materialX->implementation.setNoHistory(new MtlxGraphImplementation());
    world.package->content.pushBackNoHistory(materialX);
    // The component refuses a MaterialX graph, so the controller is built directly. Braces are
    // needed: with parentheses the line would declare a function named other. It ends before the
    // fixture's world, which holds the graph it refers to.
    MDLGraphController other{MDLGraphController::GraphBox(materialX)};
    EXPECT_EQ(other.getGraphDefinitionId(), "");
}

// ---- The column of nodes feeding the material node ----------------------------

namespace {

/// A blend node (uid 50) at the origin fed by the given sources on its
/// source, destination and opacity inputs (in the order of its input
/// connectors); sources are input nodes 52 and
/// 56 and the Dot node 54.
std::string feedingContent(const std::vector<std::uint32_t>& feeds)
{
    // Feed i goes to inputs[i], so feeds may hold at most three uids. {56, 52, 56} links source
    // and opacity to node 56 and destination to node 52.
    const char* inputs[] = {"source", "destination", "opacity"};
    std::string connections;
    for (std::size_t i = 0; i < feeds.size(); ++i)
        connections += "<connection><identifier v=\"" + std::string(inputs[i]) + "\"/><connRef v=\"" +
                       std::to_string(feeds[i]) + "\"/></connection>";
    // Just node 52 has a layout, at 300 300, so a run that leaves it alone can be told from one
    // that moves it. The expected positions are measured from node 50, which has none. The
    // connections are spliced into node 50 between two raw strings.
    return R"(
<graph>
  <identifier v="Feed"/>
  <uid v="20"/>
  <paraminputs>
    <paraminput><identifier v="a"/><uid v="30"/><isConnectable v="1"/><type v="1"/><defaultWidget><name v=""/><options/></defaultWidget></paraminput>
    <paraminput><identifier v="b"/><uid v="31"/><isConnectable v="1"/><type v="1"/><defaultWidget><name v=""/><options/></defaultWidget></paraminput>
  </paraminputs>
  <graphOutputs/>
  <compNodes>
    <compNode><uid v="52"/><GUILayout><gpos v="300 300 0"/></GUILayout>
      <compOutputs><compOutput><uid v="62"/><comptype v="1"/></compOutput></compOutputs>
      <compImplementation><compInputBridge><entry v="30"/><parameters/></compInputBridge></compImplementation></compNode>
    <compNode><uid v="56"/>
      <compOutputs><compOutput><uid v="66"/><comptype v="1"/></compOutput></compOutputs>
      <compImplementation><compInputBridge><entry v="31"/><parameters/></compInputBridge></compImplementation></compNode>
    <compNode><uid v="54"/>
      <compOutputs><compOutput><uid v="64"/><comptype v="1"/></compOutput></compOutputs>
      <compImplementation><compFilter><filter v="passthrough"/><parameters/></compFilter></compImplementation></compNode>
    <compNode><uid v="50"/><connections>)" + connections + R"(</connections>
      <compOutputs><compOutput><uid v="60"/><comptype v="1"/></compOutput></compOutputs>
      <compImplementation><compFilter><filter v="blend"/><parameters/></compFilter></compImplementation></compNode>
  </compNodes>
  <baseParameters/>
  <root><rootOutputs/></root>
</graph>
)";
}

struct FeedCase
{
    std::vector<std::uint32_t> feeds;
    // Expected position by node uid. With feeds there is one entry per distinct source, since the
    // test also uses the size as the number of moves.
    std::vector<std::pair<std::uint32_t, QPointF>> positions;
};

/// The package of a compositing graph read from package text.
class SourcePlacement : public ::testing::TestWithParam<FeedCase>
{
protected:
    // Returns void, as ASSERT needs. A failed one leaves just this function, so the caller has to
    // ask HasFatalFailure before it uses graph.
    void load(const std::string& content)
    {
        const std::string text = std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<package><identifier v="feed"/><formatVersion v="1.1.0.3"/><updaterVersion v="1.1.0.3"/>
<fileUID v="{1b2c3d4e-0000-4000-8000-000000000099}"/><versionUID v="0"/><dependencies/><content>)") + content +
                                 "</content></package>\n";
        const QUrl url = IoTest::writePackageFile(services.folder.path(), QStringLiteral("feed.mvx"),
                                                  IoTest::withCurrentVersion(QByteArray::fromStdString(text)));
        Ptv::MVXDataControl::PackageReader reader;
        auto report = QSharedPointer<Ptv::Core::Msg>::create();
        package = reader.read(url, report, nullptr, {}, nullptr, nullptr,
                              Ptv::MVXDataControl::PackageReader::NoBackup);
        ASSERT_NE(package, nullptr) << report->toString(2).toStdString();
        services.packages->registerPackages({PackagesListFixture::Services::record(package, 0, url.toLocalFile())});
        graph = dynamic_cast<Ptv::MVXData::Content::Graph*>(package->content.itemAt(0));
        ASSERT_NE(graph, nullptr);
        // Leaves the list of commands to the placement alone, so that the test can count the
        // moves.
        services.executed.clear();
    }
    Ptv::MVXDataControl::NodeController* nodeController(std::uint32_t uid) const
    {
        // The test dereferences the result without a check, so a FeedCase may name only uids that
        // feedingContent writes.
        return Ptv::MVXDataControl::CompGraphController::fromGraphBox(
                   Ptv::MVXDataControl::CompGraphController::GraphBox(graph))
            ->findNodeController(uid);
    }

    PackagesListFixture::Services services;
    Ptv::MVXData::Content::Package* package = nullptr;
    Ptv::MVXData::Content::Graph* graph = nullptr;
};

} // namespace

TEST_P(SourcePlacement, SourcesOfTheNodeStandInAColumnToItsLeft)
{
    const FeedCase& c = GetParam();
    load(feedingContent(c.feeds));
    ASSERT_FALSE(HasFatalFailure());
    // The sources stand 192 to the left and 96 apart in input order, the first at y = -48 times
    // their number: three give -144, -48 and 48, two give -96 and 0.
    MDLGraphController::placeSourceNodes(*nodeController(50));
    for (const auto& [uid, position] : c.positions)
        EXPECT_EQ(nodeController(uid)->getPosition(), position) << uid;
    // One move per distinct source. Without feeds the case still lists node 52, to show that it
    // stays, so the expected count is 0 and not the size of positions.
    EXPECT_EQ(services.commandsNamed(QStringLiteral("Move Node")).size(), c.feeds.empty() ? 0 : c.positions.size());
}

INSTANTIATE_TEST_SUITE_P(
    Feeds, SourcePlacement,
    ::testing::Values(FeedCase{{52, 56, 54}, {{52, {-192, -144}}, {56, {-192, -48}}, {54, {-192, 48}}}},
                      // A node linked twice is placed once.
                      FeedCase{{56, 52, 56}, {{56, {-192, -96}}, {52, {-192, 0}}}},
                      FeedCase{{}, {{52, {300, 300}}}}));

// A view that closes the graph (its controller goes) when the first
// annotation an editor asks for comes in: the preparation stops there.
TEST_F(MDLGraphTest, ClosingTheGraphWhileAnEditorPreparesIt)
{
    addReadOnlyContent(world);
    QPointer<MDLGraphController> open(world.controller());
    ASSERT_TRUE(open);
    int closed = 0;
    QObject::connect(open->getAnnotationListController().get(), &MDLAnnotationListController::signalListChanged,
                     [&closed, &open] {
                         // Just the first signal deletes, but the count goes on, so a second
                         // announcement would show as closed == 2. The delete happens while
                         // prepareForEditing is still on the call stack.
                         if (closed++ == 0)
                             delete open.data();
                     });
    const qsizetype mark = world.mark();
    // The controller is destroyed inside this call. Once the signal returns, the method must touch
    // none of its members, or it would use freed memory; afterwards the test looks only at the
    // null pointer, the count and the data in world.
    open->prepareForEditing();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(open.isNull());
    EXPECT_FALSE(world.commandsSince(mark).isEmpty());
    EXPECT_EQ(world.graph->annotations.size(), 1u) << "only the annotation asked for first";
}
