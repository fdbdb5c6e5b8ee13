/*
 * Runs a table of graph edits, each through the same cycle of edit, undo and redo, and checks that
 * the controllers stay in step with the data. Each row of editCases becomes one test on a newly
 * loaded graph. The XML text shows the state of the data and describeTree that of the controllers,
 * so a controller that missed a message is found even when the data is right. The numbers in the
 * rows are uids from the graph that the fixture loads.
 */
#include <functional>

#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "GraphControllerFixture.h"
#include "data/ModificationContext.h"
#include "mvxdata/desc/FiltersEnum.h"
#include "mvxdatacontrol/graph/CompNodeController.h"
#include "mvxdatacontrol/graph/Connections.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/NodeController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/params/EntryInputController.h"
#include "mvxdatacontrol/params/InputsController.h"
#include "mvxdatacontrol/params/PresetController.h"

using namespace GraphTest;
using namespace Ptv::MVXDataControl;

namespace {

struct EditCase
{
    // Serves as the trace message and, converted, as the name of the test, so it has to be unique
    // in the table.
    const char* name;
    /// Runs one undoable edit on the graph's controller.
    std::function<void(GraphFixture&, CompGraphController&)> run;
};

// value(0) gives null for a node without outputs instead of reading past the end.
OutputConnectorController* firstOutput(NodeController* node)
{
    return node->getOutputConnectorControllers().value(0);
}

// The table is built on the first call, so it is ready whenever the suite asks for its size or for
// a name.
const std::vector<EditCase>& editCases()
{
    static const std::vector<EditCase> cases = {
        {"add atomic node", [](GraphFixture&, CompGraphController& c) { c.addFilterNode(Ptv::MVXData::Desc::FILTER_LEVELS); }},
        {"add input node", [](GraphFixture&, CompGraphController& c) { c.addInputNode("mask", 2, {{"mask", "L", ""}}); }},
        {"add output node", [](GraphFixture&, CompGraphController& c) { c.addOutputNode("", 1, {}); }},
        {"add instance node",
         [](GraphFixture&, CompGraphController& c) { c.addInstanceNode(c.getGraph()); }},
        {"add preset", [](GraphFixture&, CompGraphController& c) { c.addPreset("Hard"); }},
        {"connect nodes",
         [](GraphFixture&, CompGraphController& c) {
             GraphController::createLink(firstOutput(c.findNodeController(52)),
                                         c.findNodeController(55)->getInputConnectorController("inputNodeOutput"));
         }},
        {"connect over an existing link",
         [](GraphFixture&, CompGraphController& c) {
             // This input is already fed by node 50, so the new link replaces one and undo has to
             // restore the old link as well as remove the new one.
             GraphController::createLink(firstOutput(c.findNodeController(52)),
                                         c.findNodeController(54)->getInputConnectorController("input"));
         }},
        {"disconnect nodes",
         [](GraphFixture&, CompGraphController& c) {
             // Removes the link from node 50 that the loaded graph already has.
             GraphController::removeLink(firstOutput(c.findNodeController(50)),
                                         c.findNodeController(54)->getInputConnectorController("input"));
         }},
        {"remove node", [](GraphFixture&, CompGraphController& c) { c.removeNode(c.findNodeController(50), false); }},
        {"remove node keeping the flow",
         [](GraphFixture&, CompGraphController& c) { c.removeNode(c.findNodeController(54), true); }},
        {"remove input node", [](GraphFixture&, CompGraphController& c) { c.removeNode(c.findNodeController(52), false); }},
        {"remove output node", [](GraphFixture&, CompGraphController& c) { c.removeNode(c.findNodeController(53), false); }},
        {"move output", [](GraphFixture&, CompGraphController& c) { c.moveOutput(0, 1); }},
        {"remove preset", [](GraphFixture&, CompGraphController& c) { c.removePresetAt(0); }},
        {"move node", [](GraphFixture&, CompGraphController& c) { c.findNodeController(50)->setPosition({5, 6}); }},
        {"rename input",
         [](GraphFixture&, CompGraphController& c) {
             c.getInputsController()->findEntryInputByUid(30)->setIdentifier(QStringLiteral("picture"));
         }},
        {"disable a node",
         [](GraphFixture& f, CompGraphController&) {
             // Changes the data directly and not through a controller method, so the controllers
             // can learn of it only through messages.
             GraphEdits::run(
                 [&f](Ptv::Data::ModificationContext& context) {
                     DisableNodeHelper::disableNode(context, *f.node(54), {{"input", 64}});
                     return true;
                 },
                 QStringLiteral("Disable Node"));
         }},
        {"set graph type", [](GraphFixture&, CompGraphController& c) { c.setGraphType("decal_material"); }},
        {"rename graph", [](GraphFixture&, CompGraphController& c) { c.setIdentifier(QStringLiteral("Renamed")); }},
        {"add curve node",
         [](GraphFixture&, CompGraphController& c) { c.addFilterNode(Ptv::MVXData::Desc::FILTER_CURVE); }},
        {"add fx-map node",
         [](GraphFixture&, CompGraphController& c) { c.addFilterNode(Ptv::MVXData::Desc::FILTER_FXMAPS); }},
        {"set uv tile", [](GraphFixture&, CompGraphController& c) { c.setUVTile(Ptv::Core::UVTileCoordinate(1, 1)); }},
        {"set default parent size", [](GraphFixture&, CompGraphController& c) { c.setDefaultParentSize(QSize(512, 256)); }},
        {"disable output computation", [](GraphFixture&, CompGraphController& c) { c.setDisableOutputComputation(true); }},
        {"expose a parameter",
         [](GraphFixture&, CompGraphController& c) {
             // The cast gives null if node 50 is not a CompNodeController, so this row depends on
             // the kind of that node.
             c.exposeParameterAsInput(dynamic_cast<CompNodeController*>(c.findNodeController(50)), "opacitymult", "",
                                      true);
         }},
        {"connect a colour to a greyscale output",
         [](GraphFixture&, CompGraphController& c) {
             // Uses the same target as "connect nodes" but starts from node 50, so that the colour
             // types of the two ends differ.
             GraphController::createLink(firstOutput(c.findNodeController(50)),
                                         c.findNodeController(55)->getInputConnectorController("inputNodeOutput"));
         }},
        {"make an instance of another graph",
         [](GraphFixture& f, CompGraphController& c) {
             // The second graph is created only when this row runs, so the other rows work without
             // it.
             Ptv::MVXData::Content::Graph* other = f.addSecondGraph();
             c.addInstanceNode(CompGraphController::GraphBox(other));
         }},
    };
    return cases;
}

} // namespace

// The parameter is an index into editCases and not the case itself, so the test has to look the
// row up.
class UndoRedoTableRun : public GraphFixture, public testing::WithParamInterface<std::size_t>
{
protected:
    // Loads the graph anew for each row, so no edit can affect another.
    void SetUp() override { load(); }
};

TEST_P(UndoRedoTableRun, ControllersFollowEditUndoAndRedoThroughMessages)
{
    const EditCase& edit = editCases().at(GetParam());
    SCOPED_TRACE(edit.name);
    GraphFixture& fixture = *this;
    CompGraphController* controller = fixture.controller();
    // Both descriptions must be taken before the edit, since undo is measured against them.
    const QString original = fixture.graphXml();
    const std::string originalTree = describeTree(*controller);

    edit.run(fixture, *controller);
    // Stops here if no command was made, because the undo below would have nothing to take back.
    ASSERT_FALSE(fixture.services.executed.isEmpty()) << "the edit made a command";
    const QString edited = fixture.graphXml();
    // An edit that changed nothing would pass the undo comparison without proving anything.
    EXPECT_NE(edited, original);
    fixture.expectInStepWithData();

    ASSERT_TRUE(fixture.undo());
    EXPECT_EQ(fixture.graphXml(), original);
    // The controller is fetched from the fixture again, and its tree must match the first
    // description, not just agree with the data.
    EXPECT_EQ(describeTree(*fixture.controller()), originalTree);
    fixture.expectInStepWithData();

    ASSERT_TRUE(fixture.redo());
    // Redo must give exactly the text seen after the edit, so objects created again have to come
    // back with the same values.
    EXPECT_EQ(fixture.graphXml(), edited);
    fixture.expectInStepWithData();
    // Controllers dropped during the cycle may be set aside for later deletion. None may still be
    // waiting at the end.
    EXPECT_EQ(fixture.controller()->pendingDeletionCount(), 0u);
}

// The range excludes its upper end, so the last index is size - 1 and a new row in the table
// becomes a test without further changes.
INSTANTIATE_TEST_SUITE_P(Edits, UndoRedoTableRun, testing::Range<std::size_t>(0, editCases().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, while the rows contain spaces and a hyphen, as in "add
                             // fx-map node".
                             return TestSupport::tableCaseName(editCases().at(info.param).name);
                         });
