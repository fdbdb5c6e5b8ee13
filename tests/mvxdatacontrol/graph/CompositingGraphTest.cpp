// The compositing graph controller's settings, lookups, variable tracking,
// parameter exposure and interface entries made from nodes.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CompositingNodesFixture.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Attributes.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/FuncGraph.h"
#include "mvxdata/content/FxMapData.h"
#include "mvxdata/content/FxMapGraph.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/RootOutput.h"
#include "mvxdata/desc/FiltersEnum.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/graph/AttributesController.h"
#include "mvxdatacontrol/graph/CompFilterNodeController.h"
#include "mvxdatacontrol/graph/CompInputNodeController.h"
#include "mvxdatacontrol/graph/CompInstanceNodeController.h"
#include "mvxdatacontrol/graph/CompOutputNodeController.h"
#include "mvxdatacontrol/graph/FuncNodeController.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/GraphInterfaceEntries.h"
#include "mvxdatacontrol/graph/InvalidationBatch.h"
#include "mvxdatacontrol/graph/InvalidationContext.h"
#include "mvxdatacontrol/graph/OptionsController.h"
#include "mvxdatacontrol/params/InputsController.h"
#include "mvxdatacontrol/params/TweakInputController.h"

using namespace CompositingTest;
using namespace Ptv::MVXDataControl;

namespace {

/// Counts the invalidations each node controller of a graph announces
/// while it is alive.
class InvalidationCounter
{
public:
    // Only the nodes present at construction are watched, so a test that adds nodes must do so
    // before building its counter. The slots capture this, so a counter has to stay where it was
    // built. The cast is needed because the invalidated signal is reached through
    // BaseNodeController, while the graph hands out NodeController pointers.
    explicit InvalidationCounter(const CompGraphController& graph)
    {
        for (NodeController* node : graph.getNodeControllers()) {
            auto* base = dynamic_cast<BaseNodeController*>(node);
            const std::uint32_t uid = node->getNodeUid();
            m_connections.emplace_back(
                base->invalidated.connect([this, uid](const InvalidationContext&) { ++m_counts[uid]; }));
        }
    }
    // Looks the uid up with find, so asking about a node that was never announced gives 0 without
    // adding an entry. A uid the graph does not hold also gives 0, so an expected 0 proves
    // something only for a node that was there when the counter was built.
    int count(std::uint32_t uid) const
    {
        const auto found = m_counts.find(uid);
        return found == m_counts.end() ? 0 : found->second;
    }
    // Forgets the counts but keeps the connections, so counting goes on from zero.
    void clear() { m_counts.clear(); }

private:
    // Declared before the connections on purpose: members are destroyed in reverse order, so the
    // slots that write to this map are disconnected before it goes.
    std::map<std::uint32_t, int> m_counts;
    // Scoped connections disconnect when they are destroyed, which ends the counting together with
    // the counter.
    std::vector<boost::signals2::scoped_connection> m_connections;
};

// Runs the edit as one undoable step named "test edit" and returns the answer of GraphEdits::run.
// The inner function returns true whatever the edit did, so a failure inside the edit has to be
// noticed by the caller, for example through a pointer it captured.
bool graphEdit(const std::function<void(Ptv::Data::ModificationContext&)>& edit)
{
    return GraphEdits::run(
        [&edit](Ptv::Data::ModificationContext& context) {
            edit(context);
            return true;
        },
        QStringLiteral("test edit"));
}


/// Gives the FX-map node data with a "pattern" function that reads the
/// variable (a get_float1 node), in one undoable edit.
bool addFxMapVariableReader(CompFilterNodeController& fxMap, const char* variable)
{
    // Precondition: the node must be an FX-map filter with at least one parameter graph. Neither
    // the child lookup nor the list is tested before use, and the static_cast trusts the type of
    // the first graph.
    auto* filter = fxMap.getCompNodeData()->compImplementation.childAs<Ptv::MVXData::Content::CompFilter>();
    auto* paramsGraph = static_cast<Ptv::MVXData::Content::FxMapGraph*>(filter->paramsGraphs.front());
    // The whole tree is built with the NoHistory setters because nothing in it belongs to the
    // graph yet. Only the last call, which attaches the finished datum, goes through the context.
    // One undo therefore detaches the complete tree and one redo puts it back.
    return graphEdit([&](Ptv::Data::ModificationContext& context) {
        auto* datum = new Ptv::MVXData::Content::FxMapData;
        auto* parameter = new Ptv::MVXData::Content::Parameter;
        parameter->name.setValueNoHistory("pattern");
        auto* function = new Ptv::MVXData::Content::FuncGraph;
        auto* reader = new Ptv::MVXData::Content::FuncNode;
        // The function's root node refers to this uid, so the 3 here and the 3 given to rootNode
        // below must stay equal.
        reader->uid.setValueNoHistory(3);
        reader->function.setValueNoHistory("get_float1");
        auto* name = new Ptv::MVXData::Content::FuncData;
        // The datum carries the same name as the function, and its constant text is the name of
        // the variable to read. nestedPackageText writes the same shape as XML.
        name->name.setValueNoHistory("get_float1");
        auto* text = new Ptv::MVXData::Content::ConstantValueString;
        text->setValueNoHistory(variable);
        name->constantValue.setNoHistory(text);
        reader->funcDatas.pushBackNoHistory(name);
        function->paramNodes.pushBackNoHistory(reader);
        function->rootNode.setValueNoHistory(3);
        parameter->paramValue.setNoHistory(function);
        datum->parameters.pushBackNoHistory(parameter);
        // The single recorded change of this edit, and the point where the graph takes in the
        // datum.
        paramsGraph->paramsGraphDatas.pushBack(context, datum);
    });
}

/// One graph of a generated package: the graphs it instances (in that
/// package) and the variable a blend node of it reads ("" for none).
struct NestedGraph
{
    // Must be unique within its package, because the instance paths name graphs by it.
    std::string identifier;
    // One instance node is written per entry, so a name listed three times gives three instances
    // of the same graph.
    std::vector<std::string> instanced;
    std::string variable;
};

/// The text of a package "nested<uid>" holding the graphs, in order, to be
/// loaded under the uid (three digits).
std::string nestedPackageText(const std::vector<NestedGraph>& graphs, std::uint32_t packageUid)
{
    // The uid serves three purposes: it ends the package identifier, it completes the last group
    // of the file UID and it is the dependency of every instance path. Three digits are needed
    // because that group has nine zeros before it: 801 gives 000000000801, twelve characters. The
    // package must be loaded under the same uid for the paths to lead back into it.
    const std::string dependency = std::to_string(packageUid);
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package><identifier v=\"nested" + dependency +
                       "\"/><formatVersion v=\"1.1.0.202501\"/><updaterVersion v=\"1.1.0.202501\"/>"
                       "<fileUID v=\"{1b2c3d4e-0000-4000-8000-000000000" + dependency +
                       "}\"/><versionUID v=\"0\"/><dependencies/><content>";
    // Incremented before use, so the graphs get 1001, 1002 and so on, in list order.
    std::uint32_t uid = 1000;
    for (const NestedGraph& graph : graphs) {
        text += "<graph><identifier v=\"" + graph.identifier + "\"/><uid v=\"" + std::to_string(++uid) +
                "\"/><paraminputs/><graphOutputs><graphoutput><identifier v=\"out\"/><uid v=\"9\"/>"
                "</graphoutput></graphOutputs><compNodes>";
        // Node uids restart at 1 in each graph. The uid of a node's output is the node uid
        // followed by a 0, so node 2 has output 20, and the output bridging repeats that uid to
        // tie the output to "out" of the instanced graph.
        std::uint32_t node = 0;
        for (const std::string& instanced : graph.instanced) {
            const std::string nodeUid = std::to_string(++node);
            text += "<compNode><uid v=\"" + nodeUid + "\"/><compOutputs><compOutput><uid v=\"" + nodeUid +
                    "0\"/><comptype v=\"1\"/></compOutput></compOutputs><compImplementation><compInstance>"
                    "<path v=\"pkg:///" + instanced + "?dependency=" + dependency + "\"/><parameters/><outputBridgings>"
                    "<outputBridging><uid v=\"" + nodeUid + "0\"/><identifier v=\"out\"/></outputBridging>"
                    "</outputBridgings></compInstance></compImplementation></compNode>";
        }
        // The reading node has the fixed uids 99 and 990, which stay clear of the instance nodes
        // as long as a graph has fewer than 99 of them. Its opacity parameter is a function whose
        // root, 5, is the get_float1 node that names the variable.
        if (!graph.variable.empty()) {
            text += "<compNode><uid v=\"99\"/><compOutputs><compOutput><uid v=\"990\"/><comptype v=\"1\"/>"
                    "</compOutput></compOutputs><compImplementation><compFilter><filter v=\"blend\"/><parameters>"
                    "<parameter><name v=\"opacitymult\"/><paramValue><dynamicValue><rootnode v=\"5\"/>"
                    "<paramNodes><paramNode><uid v=\"5\"/><function v=\"get_float1\"/><type v=\"256\"/>"
                    "<funcDatas><funcData><name v=\"get_float1\"/><constantValue><constantValueString v=\"" +
                    graph.variable +
                    "\"/></constantValue></funcData></funcDatas></paramNode></paramNodes></dynamicValue>"
                    "</paramValue></parameter></parameters></compFilter></compImplementation></compNode>";
        }
        text += "</compNodes><baseParameters/><root><rootOutputs/></root></graph>";
    }
    return text + "</content></package>\n";
}

} // namespace

// ---- Settings and lookups -------------------------------------------------------------

TEST_F(CompositingFixture, GraphTypeKeysAreCheckedExactly)
{
    CompGraphController* c = controller();
    EXPECT_EQ(CompGraphController::getGraphTypes().size(), 9u);
    EXPECT_TRUE(c->setGraphType("decal_material"));
    EXPECT_EQ(graph->graphType.value(), "decal_material");
    EXPECT_EQ(services.executed.last()->name(), QStringLiteral("Set the graph type"));
    // The number of executed commands is taken before the refused call, so the comparison after it
    // shows that a refusal leaves no step in the undo history.
    const auto commands = services.executed.size();
    // Differs from a lower-case key only by its capital letter: keys are compared with case, and
    // the earlier value stays in place.
    EXPECT_FALSE(c->setGraphType("Material"));
    EXPECT_EQ(graph->graphType.value(), "decal_material");
    EXPECT_EQ(services.executed.size(), commands);
    // An empty key is accepted and clears the type.
    EXPECT_TRUE(c->setGraphType(""));
    EXPECT_EQ(graph->graphType.value(), "");
}

// Shows what each lookup answers for a hit and for a miss: controllers come back as null, data
// boxes as empty and channel counts as 0, so callers can test the result without asking first
// whether the entry exists.
TEST_F(CompositingFixture, LookupsOfNodesAndInterfaceEntries)
{
    CompGraphController* c = controller();
    EXPECT_EQ(c->getOutputNodeControllerCount(), 1);
    EXPECT_EQ(c->getOutputNodeController(0), node(6));
    // The graph has one output node, so index 1 is the first one past the end.
    EXPECT_EQ(c->getOutputNodeController(1), nullptr);
    EXPECT_EQ(c->findOutputNodeByOutputUid(70).get(), nodeData(6));
    EXPECT_FALSE(c->findOutputNodeByOutputUid(71));
    EXPECT_EQ(c->getGraphOutputChannels(70), 2u);
    // An unknown output uid gives 0 channels, which is not mistaken for the 2 of the real output.
    EXPECT_EQ(c->getGraphOutputChannels(999), 0u);
    EXPECT_EQ(c->getGraphOutputByUid(70)->identifier.value(), "final");
    EXPECT_EQ(c->getGraphInputByUid(80)->identifier.value(), "amount");
    EXPECT_FALSE(c->getGraphInputByUid(81));
    EXPECT_EQ(c->getIdentifierBytes(), "Main");
    EXPECT_FALSE(c->isOutputComputationDisabled());
    EXPECT_FALSE(c->isCompiled());
    EXPECT_EQ(c->findNodeController(Ptv::Data::DataPointerBox<CompNode>(nodeData(9))), node(9));

    // The fixture's graph starts without input nodes, so the indexes checked below follow from the
    // two additions alone: "Picture" is 0, "mask" is 1 and 2 is past the end.
    EXPECT_EQ(c->getInputNodeControllerCount(), 0);
    CompInputNodeController* first = c->addInputNode(QStringLiteral("Picture"), 1);
    CompInputNodeController* second = c->addInputNode(QStringLiteral("mask"), 2);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(c->getInputNodeControllerCount(), 2);
    EXPECT_EQ(c->getInputNodeController(1), second);
    EXPECT_EQ(c->getInputNodeController(2), nullptr);
    EXPECT_EQ(c->findInputNodeController("Picture"), first);
    // Identifiers are compared with case, so "picture" does not find "Picture".
    EXPECT_EQ(c->findInputNodeController(std::string("picture")), nullptr);
}

// ---- Variables ---------------------------------------------------------------------------

TEST_F(CompositingFixture, PhysicalSizeInvalidatesItsReadersOnly)
{
    CompGraphController* c = controller();
    InvalidationCounter counter(*c);
    int attributes = 0;
    const boost::signals2::scoped_connection attributesCount =
        c->attributesChanged.connect([&attributes] { ++attributes; });
    // The control step: an attribute other than the physical size raises neither the signal nor
    // any invalidation of node 7.
    c->getAttributesController()->setDescription("Another text");
    EXPECT_EQ(attributes, 0);
    EXPECT_EQ(counter.count(7), 0);
    // Node 7 reads the physical size. Nodes 8 and 9 do not, and they must stay at 0 for the rule
    // to count as selective.
    c->getAttributesController()->setPhysicalSize(Ptv::Data::Vec<float, 3>(1.f, 2.f, 3.f));
    EXPECT_EQ(attributes, 1);
    EXPECT_EQ(counter.count(7), 1);
    EXPECT_EQ(counter.count(8), 0);
    EXPECT_EQ(counter.count(9), 0);
    // The same size again still runs the rule once.
    c->getAttributesController()->setPhysicalSize(Ptv::Data::Vec<float, 3>(1.f, 2.f, 3.f));
    EXPECT_EQ(attributes, 2);
    EXPECT_EQ(counter.count(7), 2);
}

// Changing an input's default value is announced once with that input's controller, and only node
// 8, whose function reads "amount", is invalidated.
TEST_F(CompositingFixture, InputValuesInvalidateTheirReadersOnly)
{
    CompGraphController* c = controller();
    InvalidationCounter counter(*c);
    TweakInputController* amount = c->getInputsController()->findInputByIdentifier("amount");
    ASSERT_NE(amount, nullptr);
    int changes = 0;
    const boost::signals2::scoped_connection inputCount =
        c->inputValueChanged.connect([&changes, amount](TweakInputController* input) {
            EXPECT_EQ(input, amount);
            ++changes;
        });
    ASSERT_TRUE(amount->setDefaultValue(Ptv::Data::Vec<float, 1>(0.75f)));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(counter.count(8), 1);
    EXPECT_EQ(counter.count(7), 0);
    EXPECT_EQ(counter.count(9), 0);
    ASSERT_EQ(c->getNodesUsingVariable("amount").size(), 1);
    // The reader is reported under its own uid, 801, which is not the uid of compositing node 8
    // that gets invalidated. Code that uses this list must not take its entries for nodes of the
    // compositing graph.
    EXPECT_EQ(c->getNodesUsingVariable("amount").front()->getNodeUid(), 801u);
    EXPECT_TRUE(c->getNodesUsingVariable("nothing").isEmpty());
}

// Compares the same edits without and with a batch. Outside one, each edit is its own pass and
// repeats its announcements. Inside one, a node is announced at most once, and readers of changed
// inputs are held back until the outermost batch is destroyed.
TEST_F(CompositingFixture, AnInvalidationBatchAnnouncesEachNodeOnceAndTheReadersOfChangedInputsAtItsEnd)
{
    // With "later" loaded, node 5's input "img" is linked to node 1.
    loadLater();
    CompGraphController* c = controller();
    InvalidationCounter counter(*c);
    TweakInputController* amount = c->getInputsController()->findInputByIdentifier("amount");
    ASSERT_NE(amount, nullptr);
    auto* uniform = dynamic_cast<BaseNodeController*>(node(1));
    ASSERT_NE(uniform, nullptr);
    int changes = 0;
    const boost::signals2::scoped_connection inputCount =
        c->inputValueChanged.connect([&changes](TweakInputController*) { ++changes; });
    // The values used below (0.75, 0.25, 0.5, 0.125) each differ from the one before, so each call
    // is a real change.
    const auto setAmount = [amount](float value) { return amount->setDefaultValue(Ptv::Data::Vec<float, 1>(value)); };

    // Without a batch every edit opens a pass of its own: node 5, fed by
    // node 1, and node 8, which reads "amount", are announced each time.
    uniform->invalidate();
    uniform->invalidate();
    ASSERT_TRUE(setAmount(0.75f));
    ASSERT_TRUE(setAmount(0.25f));
    EXPECT_EQ(counter.count(1), 2);
    EXPECT_EQ(counter.count(5), 2);
    EXPECT_EQ(counter.count(8), 2);
    EXPECT_EQ(changes, 2);
    // Without a running batch there is no pass id to share.
    EXPECT_FALSE(InvalidationBatch::passId());

    counter.clear();
    {
        // The braces set the lifetime of the batch: its end is where the held-back readers are
        // announced, so the checks before and after the closing brace see different counts.
        const InvalidationBatch batch;
        ASSERT_TRUE(InvalidationBatch::passId());
        // A context created while a batch runs takes the id of the batch. That shared id is what
        // makes separate edits belong to the same pass.
        EXPECT_EQ(*InvalidationBatch::passId(), InvalidationContext().getId());
        {
            // An inner batch joins the running one.
            const InvalidationBatch inner;
            EXPECT_EQ(*InvalidationBatch::passId(), InvalidationContext().getId());
            uniform->invalidate();
        }
        // The inner batch has ended but the outer one still runs, so this second call belongs to
        // the same pass and announces nothing new: nodes 1 and 5 stay at 1.
        uniform->invalidate();
        ASSERT_TRUE(setAmount(0.5f));
        ASSERT_TRUE(setAmount(0.125f));
        // Value changes are announced at once; their readers wait for the
        // end of the batch, and each node is announced once in it.
        EXPECT_EQ(changes, 4);
        EXPECT_EQ(counter.count(1), 1);
        EXPECT_EQ(counter.count(5), 1);
        EXPECT_EQ(counter.count(8), 0);
    }
    EXPECT_FALSE(InvalidationBatch::passId());
    // Two changes of "amount" in the batch lead to a single announcement of its reader.
    EXPECT_EQ(counter.count(8), 1);
    EXPECT_EQ(counter.count(1), 1);
    EXPECT_EQ(counter.count(7), 0);
    EXPECT_EQ(counter.count(9), 0);

    // After the batch, passes are opened one by one again.
    uniform->invalidate();
    // The batch left the count at 1, so a new pass of its own brings it to 2.
    EXPECT_EQ(counter.count(1), 2);
    EXPECT_EQ(counter.count(5), 2);
}

// Default values edited on the data alone, no tweak controller ever asked
// for: the readers are still invalidated, through undo and redo, for an
// input an undo brings back (heard once, not twice) and for one appended
// after the graph controller was built.
TEST_F(CompositingFixture, DefaultValuesOfUnrequestedTweaksInvalidateTheirReaders)
{
    CompGraphController* c = controller();
    InputsController* inputs = c->getInputsController();
    ASSERT_EQ(inputs->getInputCount(), 1);
    // Has to be checked before anything asks for the tweak controller, since the rest of the test
    // depends on its not having been requested.
    EXPECT_FALSE(inputs->isInputControllerMade(0)) << "building the graph controller made the tweak controller";
    InvalidationCounter counter(*c);
    std::vector<std::uint32_t> changed;
    // A null input is recorded as 0, so it shows up as a wrong uid in the comparison instead of
    // crashing the slot.
    const boost::signals2::scoped_connection changes = c->inputValueChanged.connect(
        [&changed](TweakInputController* input) { changed.push_back(input ? input->getUid() : 0u); });
    // Writes the value straight into the data, without the tweak controller's setDefaultValue, so
    // any announcement has to come from the graph controller watching the data.
    const auto setDefault = [](Ptv::MVXData::Content::ParamInput* input, float value) {
        return GraphEdits::run(
            [input, value](Ptv::Data::ModificationContext& context) {
                return DataController::setConstantValue(context, *input, Ptv::Data::Vec<float, 1>(value));
            },
            QStringLiteral("test edit"));
    };
    // The step announces the input's uid once and invalidates node 8 (it
    // reads "amount") once, nodes 7 and 9 never.
    const auto expectHeardOnce = [&](const char* name, std::uint32_t uid, const std::function<bool()>& step) {
        SCOPED_TRACE(name);
        counter.clear();
        changed.clear();
        ASSERT_TRUE(step());
        EXPECT_EQ(changed, std::vector<std::uint32_t>{uid});
        EXPECT_EQ(counter.count(8), 1);
        EXPECT_EQ(counter.count(7), 0);
        EXPECT_EQ(counter.count(9), 0);
    };
    const auto undo = [this] { return services.undoLast(); };
    const auto redo = [this] { return services.redoLast(); };

    // The input is fetched as data by its uid, not through findInputByIdentifier, which would
    // return a tweak controller.
    Ptv::MVXData::Content::ParamInput* amount = c->getGraphInputByUid(80).get();
    ASSERT_NE(amount, nullptr);
    // The value goes from 0.5 to 0.75, back to 0.5 with the undo and to 0.75 again with the redo.
    // Each of the three is a change that has to be heard.
    expectHeardOnce("edited", 80, [&] { return setDefault(amount, 0.75f); });
    expectHeardOnce("undone", 80, undo);
    expectHeardOnce("redone", 80, redo);

    // Removed, then brought back by the undo.
    const auto removeAmount = [&] {
        return graphEdit([&](Ptv::Data::ModificationContext& context) { graph->paramInputs.eraseObject(context, amount); });
    };
    ASSERT_TRUE(removeAmount());
    ASSERT_EQ(inputs->getInputCount(), 0);
    ASSERT_TRUE(services.undoLast());
    // The undo restores the same object, not a copy, which is why the pointer taken at the start
    // can still be edited and removed below.
    ASSERT_EQ(c->getGraphInputByUid(80).get(), amount);
    // The last redo left 0.75, so 0.5 is a real change. If the returning input were watched a
    // second time, the list would hold 80 twice.
    expectHeardOnce("brought back by the undo", 80, [&] { return setDefault(amount, 0.5f); });

    // Replaced by an input appended under the same identifier.
    ASSERT_TRUE(removeAmount());
    // Set inside the edit and tested after it, because graphEdit itself does not report that the
    // creation failed.
    Ptv::MVXData::Content::ParamInput* appended = nullptr;
    ASSERT_TRUE(graphEdit([&](Ptv::Data::ModificationContext& context) {
        appended = DataController::createParamInput(context, graph->paramInputs, 256, false, QStringLiteral("amount"), 0,
                                                    DataController::AppendIndex);
        if (appended)
            DataController::setConstantValue(context, *appended, Ptv::Data::Vec<float, 1>(0.5f));
    }));
    ASSERT_NE(appended, nullptr);
    ASSERT_EQ(appended->identifier.value(), "amount");
    // Read from the new input instead of assuming 80: the identifier is the same, but this is
    // another object.
    const std::uint32_t appendedUid = appended->uid.value();
    ASSERT_EQ(inputs->getInputCount(), 1);
    // The list already counts the new input although no controller has been made for it.
    EXPECT_FALSE(inputs->isInputControllerMade(0));
    expectHeardOnce("appended input edited", appendedUid, [&] { return setDefault(appended, 0.25f); });
    // Takes back only the value, from 0.25 to 0.5. Creating the input was a separate edit, so the
    // input itself stays.
    expectHeardOnce("appended input undone", appendedUid, undo);
    expectHeardOnce("appended input redone", appendedUid, redo);
}

// The tile is kept as an option of the graph. A change of the tile invalidates the nodes that
// depend on $uvtile, including an instance node whose graph reads it further down.
TEST_F(CompositingFixture, UVTileInvalidatesNodesReadingItAtAnyDepth)
{
    CompGraphController* c = controller();
    InvalidationCounter counter(*c);
    int tiles = 0;
    int options = 0;
    const boost::signals2::scoped_connection tileCount = c->uvTileChanged.connect([&tiles] { ++tiles; });
    const boost::signals2::scoped_connection optionCount =
        c->optionChanged.connect([&options](const QString&, const QVariant&) { ++options; });
    c->setUVTile(Ptv::Core::UVTileCoordinate(1, 2));
    EXPECT_EQ(c->getUVTile(), Ptv::Core::UVTileCoordinate(1, 2));
    EXPECT_EQ(tiles, 1);
    EXPECT_EQ(counter.count(4), 1) << "the instanced graph reads $uvtile";
    EXPECT_EQ(counter.count(9), 0);
    EXPECT_EQ(counter.count(7), 0);

    // The same tile written another way changes nothing but the option.
    counter.clear();
    // The text "01x2" is read as the tile (1, 2) already set. The option counter therefore reaches
    // 2, one for each write, while the tile counter stays at 1 and no node is invalidated.
    c->getOptionsController()->setOption(QStringLiteral("uvTile"), QStringLiteral("01x2"));
    EXPECT_EQ(options, 2);
    EXPECT_EQ(tiles, 1);
    EXPECT_EQ(counter.count(4), 0);

    // No tile is stored as an empty text.
    c->setUVTile(Ptv::Core::UVTileCoordinate::undefined);
    EXPECT_EQ(c->getUVTile(), Ptv::Core::UVTileCoordinate::undefined);
}

// An instance of the graph it stands in makes the variable search come back to where it began. The
// search has to end there and still report what the other nodes of the graph read.
TEST_F(CompositingFixture, AGraphInstancingItselfIsCheckedOnce)
{
    CompGraphController* c = controller();
    CompInstanceNodeController* self = c->addInstanceNode(c->getGraph());
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->getReferencedGraphController(), c);
    // No node reads this name, so the search has to go through the whole graph, including the
    // instance itself, before it can answer false.
    EXPECT_FALSE(CompGraphController::nodeUsesVariable("$nothing", self));
    // True because of node 7 of the same graph, which the instance reaches by instancing it.
    EXPECT_TRUE(CompGraphController::nodeUsesVariable("$physicalsize", self));
    EXPECT_FALSE(CompGraphController::usesPathVariables(self));
    // Built after the instance node was added, otherwise that node would not be counted.
    InvalidationCounter counter(*c);
    c->setUVTile(Ptv::Core::UVTileCoordinate(3, 3));
    // The instance depends on the tile through node 4 of its own graph, and it is announced once
    // although it is also inside the graph it refers to.
    EXPECT_EQ(counter.count(self->getNodeUid()), 1);
    EXPECT_EQ(counter.count(9), 0);
}

// Each case: the graphs of a package (the first, "Host", holds one
// instance of the second), the variable asked about and whether the
// host's instance reads it. Chains and diamonds share their lower graphs;
// cycles end.
TEST_F(CompositingFixture, VariablesAreFoundThroughNestedAndSharedInstances)
{
    // Each level below "L3" is instanced three times by the one above, so 3 x 3 x 3 = 27 paths
    // lead from "L3" to "L0". Going down each path would multiply the work at every level. Keeping
    // one answer per graph avoids that.
    const std::vector<NestedGraph> chain = {{"Host", {"L3"}, ""},
                                            {"L3", {"L2", "L2", "L2"}, ""},
                                            {"L2", {"L1", "L1", "L1"}, ""},
                                            {"L1", {"L0", "L0", "L0"}, ""},
                                            {"L0", {}, "$uvtile"}};
    // The same shape with nothing read at the bottom, so a false answer for $uvtile needs the
    // whole chain to be searched.
    std::vector<NestedGraph> bareChain = chain;
    bareChain.back().variable.clear();
    // Only "Right" reads $right, so the search has to go on after "Left" and "Bottom" have
    // answered no.
    const std::vector<NestedGraph> diamond = {{"Host", {"Top"}, ""},
                                              {"Top", {"Left", "Right"}, ""},
                                              {"Left", {"Bottom"}, ""},
                                              {"Right", {"Bottom"}, "$right"},
                                              {"Bottom", {}, "$uvtile"}};
    // "B" lists "A" before "C". The search meets the graph it is still working on first and must
    // go on to "C" to find the reader.
    const std::vector<NestedGraph> cycle = {{"Host", {"A"}, ""},
                                            {"A", {"B"}, ""},
                                            {"B", {"A", "C"}, ""},
                                            {"C", {}, "$uvtile"}};
    struct Case
    {
        const char* name;
        // A reference, so the lists above have to outlive the table of cases.
        const std::vector<NestedGraph>& graphs;
        const char* variable;
        bool uses;
    };
    const Case cases[] = {
        {"chain, read at the bottom", chain, "$uvtile", true},
        {"chain, another variable", chain, "$nothing", false},
        {"chain, nothing read at the bottom", bareChain, "$uvtile", false},
        {"diamond, read at the shared bottom", diamond, "$uvtile", true},
        {"diamond, read on the second branch only", diamond, "$right", true},
        {"diamond, another variable", diamond, "$nothing", false},
        {"cycle, read past it", cycle, "$uvtile", true},
        {"cycle, another variable", cycle, "$nothing", false},
    };
    // Incremented before use: the eight cases take 801 to 808, which keeps the three digits that
    // nestedPackageText needs.
    std::uint32_t uid = 800;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case its own package, under a fresh uid.
        ++uid;
        const std::string text = nestedPackageText(test.graphs, uid);
        Ptv::MVXData::Content::Package* package =
            load(text.c_str(), QStringLiteral("nested%1.mvx").arg(uid), uid);
        ASSERT_NE(package, nullptr);
        // The first graph is "Host" in each list, and its only node is the instance the question
        // is put to.
        CompGraphController* host = controller(firstGraph(package));
        ASSERT_NE(host, nullptr);
        ASSERT_EQ(host->getNodeControllers().size(), 1);
        auto* instance = dynamic_cast<CompInstanceNodeController*>(host->getNodeControllers().front());
        ASSERT_NE(instance, nullptr);
        ASSERT_FALSE(instance->isGhost());
        EXPECT_EQ(CompGraphController::nodeUsesVariable(test.variable, instance), test.uses);
        // Asked again, with the answers of the graphs kept: the same.
        EXPECT_EQ(CompGraphController::nodeUsesVariable(test.variable, instance), test.uses);
        // One memo shared by two questions: the second reads the answers
        // the first kept.
        VariableMemo memo;
        EXPECT_EQ(CompGraphController::nodeUsesVariable(test.variable, instance, memo), test.uses);
        const std::size_t kept = memo.size();
        EXPECT_GE(kept, 1u);
        EXPECT_EQ(CompGraphController::nodeUsesVariable(test.variable, instance, memo), test.uses);
        // An unchanged size shows that the repeated question was answered from the entries already
        // there and added none.
        EXPECT_EQ(memo.size(), kept);
    }
}

// A check keeps the graph each instance resolved to, and leaves out an
// instance of a graph an earlier instance walked. A path edited, undone and
// redone is followed each time.
TEST_F(CompositingFixture, InstancesWhosePathChangesAreFollowed)
{
    // The question is asked on "Top", while the edit is made one graph lower, in "Host". "Reading"
    // is instanced by nobody at first, so $uvtile is not reached until a path names it.
    const std::vector<NestedGraph> graphs = {{"Top", {"Host"}, ""},
                                             {"Host", {"Plain", "Plain"}, ""},
                                             {"Plain", {}, ""},
                                             {"Reading", {}, "$uvtile"}};
    const std::uint32_t uid = 870;
    const std::string text = nestedPackageText(graphs, uid);
    Ptv::MVXData::Content::Package* package = load(text.c_str(), QStringLiteral("nested%1.mvx").arg(uid), uid);
    ASSERT_NE(package, nullptr);
    // Finds a graph of the package by its identifier and returns null if there is none. The name
    // has to match exactly.
    const auto graphNamed = [package](const std::string& identifier) -> Graph* {
        for (Ptv::Data::BaseObject* child : package->content) {
            auto* graph = dynamic_cast<Graph*>(child);
            if (graph && graph->identifier.value() == identifier)
                return graph;
        }
        return nullptr;
    };
    CompGraphController* top = controller(graphNamed("Top"));
    CompGraphController* host = controller(graphNamed("Host"));
    ASSERT_NE(top, nullptr);
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(top->getNodeControllers().size(), 1);
    ASSERT_EQ(host->getNodeControllers().size(), 2);
    NodeController* hostInstance = top->getNodeControllers().front();
    // The last node is the second instance of "Plain", the one a check can leave out because the
    // first leads to the same graph. Editing this one shows that leaving it out does not outlast
    // the edit.
    auto* second = dynamic_cast<CompInstanceNodeController*>(host->getNodeControllers().back());
    ASSERT_NE(second, nullptr);
    auto* secondData = second->getCompNodeData()->compImplementation.childAs<Ptv::MVXData::Content::CompInstance>();
    ASSERT_NE(secondData, nullptr);
    // This first answer fills what is kept, so that the edit below has something outdated to
    // replace.
    EXPECT_FALSE(CompGraphController::nodeUsesVariable("$uvtile", hostInstance));
    EXPECT_FALSE(CompGraphController::nodeUsesVariable("$uvtile", hostInstance)) << "asked again through what was kept";

    // The second instance, a repeat of the first, now names the reading graph.
    const std::string plain = secondData->path.value();
    std::string reading = plain;
    reading.replace(reading.find("Plain"), 5, "Reading");
    // Changes the path in the data only. The controllers have to notice it themselves.
    ASSERT_TRUE(graphEdit(
        [&](Ptv::Data::ModificationContext& context) { secondData->path.setValue(context, reading); }));
    EXPECT_TRUE(CompGraphController::nodeUsesVariable("$uvtile", hostInstance));
    EXPECT_TRUE(CompGraphController::nodeUsesVariable("$uvtile", hostInstance));
    EXPECT_EQ(second->getInstancedGraphController(), controller(graphNamed("Reading")));
    ASSERT_TRUE(services.undoLast());
    // Asked twice after the undo, as after the edit: the first answer must not come from what was
    // kept for the other path, and the second must agree with it.
    EXPECT_FALSE(CompGraphController::nodeUsesVariable("$uvtile", hostInstance));
    EXPECT_FALSE(CompGraphController::nodeUsesVariable("$uvtile", hostInstance));
    ASSERT_TRUE(services.redoLast());
    EXPECT_TRUE(CompGraphController::nodeUsesVariable("$uvtile", hostInstance));
}

// The protocol of the memo: begin returns true when the graph is new and the caller has to work
// out the answer, and finish stores it. Otherwise begin returns false and writes the kept answer
// to its second argument. For a graph begun but not finished that answer is false, which is what
// ends cycles.
TEST(VariableMemoTable, KeepsOneAnswerPerGraphAcrossGrowth)
{
    VariableMemo memo;
    // Only the addresses of the elements serve as keys. The vector is never resized, so they stay
    // distinct and valid throughout the test.
    std::vector<int> graphs(1000);
    bool uses = true;
    for (std::size_t i = 0; i < graphs.size(); ++i) {
        ASSERT_TRUE(memo.begin(&graphs[i], uses));
        // Under way: met again, it answers false.
        EXPECT_FALSE(memo.begin(&graphs[i], uses));
        EXPECT_FALSE(uses);
        // Stores true for every third key (0, 3, 6 up to 999) and false for the others, so both
        // answers have to survive the growth of the table.
        memo.finish(&graphs[i], i % 3 == 0);
    }
    EXPECT_EQ(memo.size(), graphs.size());
    for (std::size_t i = 0; i < graphs.size(); ++i) {
        // Starts from the opposite of the expected answer, so the check passes only if begin
        // really writes the kept one.
        uses = i % 3 != 0;
        EXPECT_FALSE(memo.begin(&graphs[i], uses));
        EXPECT_EQ(uses, i % 3 == 0) << i;
    }
    EXPECT_EQ(memo.size(), graphs.size());
}

// The size is an option stored as text. Only a complete width and height are accepted, and other
// text reads as an invalid QSize. Writing the option invalidates nodes whether or not the text can
// be read.
TEST_F(CompositingFixture, DefaultParentSizeIsReadStrictlyAndInvalidatesEverything)
{
    CompGraphController* c = controller();
    const std::pair<const char*, QSize> cases[] = {
        {"256x512", QSize(256, 512)}, {"256x", QSize()}, {"x256", QSize()}, {"256x256x1", QSize()}, {"axb", QSize()}};
    for (const auto& [text, size] : cases) {
        c->getOptionsController()->setOption(QStringLiteral("defaultParentSize"), QString::fromLatin1(text));
        EXPECT_EQ(c->getDefaultParentSize(), size) << text;
    }
    InvalidationCounter counter(*c);
    // The last case already left an unreadable text, so the size is invalid before and after.
    // Nodes 9 and 1 are still announced.
    c->getOptionsController()->setOption(QStringLiteral("defaultParentSize"), QStringLiteral("junk"));
    EXPECT_EQ(counter.count(9), 1);
    EXPECT_EQ(counter.count(1), 1);

    const auto commands = services.executed.size();
    // Neither a size of zero by zero nor an invalid one is stored, and no command is executed for
    // them.
    c->setDefaultParentSize(QSize(0, 0));
    c->setDefaultParentSize(QSize());
    EXPECT_EQ(services.executed.size(), commands);
    // A single zero is allowed: only the pair of zeros above is turned away.
    c->setDefaultParentSize(QSize(0, 512));
    EXPECT_EQ(c->getOptionsController()->getOption(QStringLiteral("defaultParentSize")).toString(),
              QStringLiteral("0x512"));
    // Starts from the data of a node and finds the size of the graph that holds it.
    EXPECT_EQ(CompGraphController::getObjectDefaultParentSize(nodeData(9)), QSize(0, 512));
}

// ---- Exposing a parameter ------------------------------------------------------------------

TEST_F(CompositingFixture, ExposingAParameterUnderAnExistingInputLeavesThatInput)
{
    CompGraphController* c = controller();
    auto* levels = dynamic_cast<CompNodeController*>(node(9));
    const auto commands = services.executed.size();
    // "amount" already exists, so its controller is returned and the type 2048 asked for here is
    // ignored.
    InputController* existing = c->exposeParameterAsInput(levels, "levelinhigh", "amount", true, 2048);
    ASSERT_NE(existing, nullptr);
    EXPECT_EQ(existing->getIdentifier(), QStringLiteral("amount"));
    EXPECT_EQ(existing->getType(), 256u) << "not retyped";
    auto* amount = static_cast<Ptv::MVXData::Content::ParamInput*>(graph->paramInputs.front());
    // The default is still the input's own 0.5. Nothing was copied from the parameter, and the
    // command count below confirms that no edit took place.
    EXPECT_EQ(amount->defaultValue.childAs<Ptv::MVXData::Content::ConstantValueFloat1>()->value()[0], 0.5f);
    EXPECT_EQ(services.executed.size(), commands);

    // "outputsize" is refused as an identifier, and in the next call "nothing" is not a parameter
    // of the node. Both give null.
    EXPECT_EQ(c->exposeParameterAsInput(levels, "levelinhigh", "outputsize", true), nullptr);
    EXPECT_EQ(c->exposeParameterAsInput(levels, "nothing", "", true), nullptr);

    // With an empty identifier the input is named after the parameter.
    InputController* exposed = c->exposeParameterAsInput(levels, "levelinhigh", "", true);
    ASSERT_NE(exposed, nullptr);
    EXPECT_EQ(exposed->getIdentifier(), QStringLiteral("levelinhigh"));
    EXPECT_EQ(services.executed.last()->name(), QStringLiteral("Add Input Tweak"));
    ASSERT_TRUE(services.undoLast());
    // One undo removes the new input and leaves "amount".
    EXPECT_EQ(graph->paramInputs.size(), 1u);
}

// ---- Interface entries from nodes ------------------------------------------------------------

TEST_F(CompositingFixture, InputsAndOutputsAreCopiedFromNodesOfAnotherGraph)
{
    loadLater();
    Graph* later = nullptr;
    for (const auto& package : services.packages->getPackages()) {
        if (package->identifier.value() == "later")
            later = firstGraph(package.get());
    }
    ASSERT_NE(later, nullptr);
    CompGraphController* c = controller();
    // The source node is in the fixture's graph and its input is called "img", a name "later"
    // already uses, which forces the renaming checked below.
    CompInputNodeController* input = c->addInputNode(QStringLiteral("img"), 1);
    ASSERT_NE(input, nullptr);
    const auto* bridge = input->getCompNode()->compImplementation.childAs<Ptv::MVXData::Content::CompInputBridge>();
    ASSERT_NE(bridge, nullptr);

    // The two nodes are not part of any graph yet, so their uids are set without history. They
    // join "later" at the end of the edit.
    auto* copy = new CompNode;
    copy->uid.setValueNoHistory(9000);
    auto* outputCopy = new CompNode;
    outputCopy->uid.setValueNoHistory(9001);
    // Entries and nodes are created in the same edit, so that a single undo takes all of them
    // back.
    ASSERT_TRUE(graphEdit([&](Ptv::Data::ModificationContext& context) {
        createGraphInputFromNode(*later, *bridge, *copy, context);
        createGraphOutputFromNode(*later,
                                  *nodeData(6)->compImplementation.childAs<Ptv::MVXData::Content::CompOutputBridge>(),
                                  *outputCopy, context);
        later->compNodes.pushBack(context, copy);
        later->compNodes.pushBack(context, outputCopy);
    }));
    ASSERT_EQ(later->paramInputs.size(), 2u);
    auto* made = static_cast<Ptv::MVXData::Content::ParamInput*>(later->paramInputs.back());
    // "img" is taken in the target graph, so the new entry gets a suffix.
    EXPECT_EQ(made->identifier.value(), "img_1");
    EXPECT_NE(made->uid.value(), 201u);
    EXPECT_EQ(made->type.value(), 1u);
    // The copied node must point to the entry made in its own graph, not to the entry of the graph
    // it came from.
    EXPECT_EQ(copy->compImplementation.childAs<Ptv::MVXData::Content::CompInputBridge>()->entry.value(),
              made->uid.value());
    ASSERT_EQ(later->graphOutputs.size(), 2u);
    auto* output = static_cast<Ptv::MVXData::Content::GraphOutput*>(later->graphOutputs.back());
    // This name was free in "later", so it is kept, together with the 2 channels of the source
    // output.
    EXPECT_EQ(output->identifier.value(), "final");
    EXPECT_EQ(output->channels.value(), 2u);
    // A graph output also needs an entry among the root outputs. It refers to the output by uid,
    // as the bridge of the copied node does.
    ASSERT_EQ(later->root.rootOutputs.size(), 1u);
    EXPECT_EQ(static_cast<Ptv::MVXData::Content::RootOutput*>(later->root.rootOutputs.back())->output.value(),
              output->uid.value());
    EXPECT_EQ(outputCopy->compImplementation.childAs<Ptv::MVXData::Content::CompOutputBridge>()->output.value(),
              output->uid.value());

    // One undo takes back the entries and the nodes.
    ASSERT_TRUE(services.undoLast());
    EXPECT_EQ(later->paramInputs.size(), 1u);
    EXPECT_EQ(later->graphOutputs.size(), 1u);
    EXPECT_TRUE(later->root.rootOutputs.empty());

    // A node that had an implementation gets it back with the undo.
    CompNode* levels = nodeData(9);
    // The undo above took back only the last edit. The input node added before it is still there,
    // so the bridge pointer remains usable here.
    ASSERT_TRUE(graphEdit([&](Ptv::Data::ModificationContext& context) {
        createGraphInputFromNode(*graph, *bridge, *levels, context);
    }));
    EXPECT_NE(levels->compImplementation.childAs<Ptv::MVXData::Content::CompInputBridge>(), nullptr);
    ASSERT_TRUE(services.undoLast());
    // The undo must restore the filter with its contents, so the kind of implementation is checked
    // first and then the filter's name.
    ASSERT_NE(levels->compImplementation.childAs<Ptv::MVXData::Content::CompFilter>(), nullptr);
    EXPECT_EQ(levels->compImplementation.childAs<Ptv::MVXData::Content::CompFilter>()->filter.value(), "levels");
}

// Urls of nodes that are not part of the interface come first, then input nodes, then output nodes
// in the order of the graph's outputs.
TEST_F(CompositingFixture, UrlsAreSortedByTheInterfaceOfTheirGraph)
{
    CompGraphController* c = controller();
    CompOutputNodeController* second = c->addOutputNode(QStringLiteral("second"), 1);
    CompInputNodeController* input = c->addInputNode(QStringLiteral("img"), 1);
    ASSERT_TRUE(second && input);
    auto url = [](Ptv::Data::BaseObject* object) { return DataController::getUrl(DataController::ObjectBox(object)); };
    const QString secondUrl = url(second->getCompNode().get());
    const QString filterUrl = url(nodeData(9));
    const QString inputUrl = url(input->getCompNode().get());
    const QString firstUrl = url(nodeData(6));
    ASSERT_FALSE(secondUrl.isEmpty());
    // If the two output nodes shared a url, the comparison of the order below would say nothing.
    ASSERT_NE(secondUrl, firstUrl);
    // Given nearly backwards: "second" was added after the fixture's output, so it has to move
    // from the first place to the last.
    EXPECT_EQ(sortUrlsByInterfaceOrder({secondUrl, filterUrl, inputUrl, firstUrl}),
              (QStringList{filterUrl, inputUrl, firstUrl, secondUrl}));
}

TEST_F(CompositingFixture, FunctionsOfFxMapParametersAreVariableReaders)
{
    CompGraphController* c = controller();
    CompFilterNodeController* fxMap = c->addFilterNode(Ptv::MVXData::Desc::FILTER_FXMAPS);
    ASSERT_NE(fxMap, nullptr);
    // A new FX-map node has no functions yet, so it reads no variable.
    EXPECT_FALSE(CompGraphController::nodeUsesVariable("$uvtile", fxMap));
    ASSERT_TRUE(addFxMapVariableReader(*fxMap, "$uvtile"));
    EXPECT_TRUE(CompGraphController::nodeUsesVariable("$uvtile", fxMap));
    // Only the node that reads the variable itself is listed. Node 4, which depends on $uvtile
    // through its instanced graph, is not, although it is invalidated when the tile changes.
    ASSERT_EQ(c->getNodesUsingVariable("$uvtile").size(), 1);
    InvalidationCounter counter(*c);
    c->setUVTile(Ptv::Core::UVTileCoordinate(2, 2));
    EXPECT_EQ(counter.count(fxMap->getNodeUid()), 1);
    EXPECT_EQ(counter.count(9), 0);
}

// A variable check keeps, per graph, the nodes that can read a variable:
// a reader added, undone and redone after a first check is seen each time.
TEST_F(CompositingFixture, VariableReadersAddedAfterACheckAreFound)
{
    CompGraphController* c = controller();
    // An instance of the graph itself, used to ask whether anything in the whole graph reads the
    // variable.
    CompInstanceNodeController* self = c->addInstanceNode(c->getGraph());
    ASSERT_NE(self, nullptr);
    EXPECT_FALSE(CompGraphController::nodeUsesVariable("$later", self));
    // Taken as a starting point, because the fixture's graph already has readers of other
    // variables.
    const std::size_t readers = c->getVariableReadingNodes().size();

    CompFilterNodeController* fxMap = c->addFilterNode(Ptv::MVXData::Desc::FILTER_FXMAPS);
    ASSERT_NE(fxMap, nullptr);
    EXPECT_FALSE(CompGraphController::nodeUsesVariable("$later", self));
    EXPECT_EQ(c->getVariableReadingNodes().size(), readers) << "an FX-map node without functions reads nothing";

    ASSERT_TRUE(addFxMapVariableReader(*fxMap, "$later"));
    EXPECT_TRUE(CompGraphController::nodeUsesVariable("$later", self));
    // The kept list has grown by exactly the FX-map node, so the edit deep inside its parameter
    // graph was noticed.
    EXPECT_EQ(c->getVariableReadingNodes().size(), readers + 1);

    // Takes back only the added function. The FX-map node was added by an earlier command and
    // stays in the graph.
    ASSERT_TRUE(services.undoLast());
    EXPECT_FALSE(CompGraphController::nodeUsesVariable("$later", self));
    ASSERT_TRUE(services.redoLast());
    EXPECT_TRUE(CompGraphController::nodeUsesVariable("$later", self));

    // The reader's node removed: the graph reads the variable no more.
    c->removeNode(fxMap, false);
    EXPECT_FALSE(CompGraphController::nodeUsesVariable("$later", self));
}
