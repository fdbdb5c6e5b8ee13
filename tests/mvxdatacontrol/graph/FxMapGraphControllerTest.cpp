/*
 * Tests the controllers that mirror an FX-map graph's nodes, data records, links and parameters
 * against the data itself. The fixture loads the content below, fetches the graph controller with
 * fx(), changes the data through edit() or a controller command, then compares the controllers
 * with the data. expectFxInStep() closes many of the tests: it compares the live controllers with
 * ones built afresh, and so destroys the controller in use. Pointers to controllers taken before
 * that call must not be used after it; fx() has to be asked again. The parameterized suite at the
 * end runs listener actions, such as closing the view, from inside the controllers' own signals.
 */
#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "data/AttachedListener.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompFilter.h"
#include "mvxdata/content/ContentFactories.h"
#include "mvxdata/content/FxMapGraph.h"
#include "mvxdatacontrol/graph/FxMapDataController.h"
#include "mvxdatacontrol/graph/FxMapGraphController.h"
#include "mvxdatacontrol/graph/FxMapNodeController.h"
#include "mvxdatacontrol/graph/GraphControllerListener.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/params/ParameterController.h"
#include "mvxdatacontrol/params/ParametersController.h"
#include "mvxdatacontrol/resources/GraphProfilingData.h"

#include "ControllerListenerActions.h"
#include "GraphControllerFixture.h"
#include "support/ListenerSlotEdits.h"

using namespace Ptv::MVXDataControl;
using Ptv::MVXData::Content::CompFilter;
using Ptv::MVXData::Content::Connection;
using Ptv::MVXData::Content::FxMapData;
using Ptv::MVXData::Content::FxMapGraph;
using Ptv::MVXData::Content::FxMapNode;
using Ptv::MVXData::Content::GUIObject;

namespace {

// An FX-map graph inside an "fxmaps" node. Root 300 reads 301 (output0)
// and 303 (output1); 301 reads 302 (output0); the dot 303 reads 302; 304
// reads nothing. 302 and 304 share the data record 202. GUI objects: two
// pinned to 301, one pinned to 301 in another form, one free.
const char* const fxMapContent = R"(
<graph>
  <identifier v="Noise"/>
  <uid v="20"/>
  <paraminputs/>
  <graphOutputs/>
  <compNodes>
    <compNode>
      <uid v="50"/>
      <compOutputs><compOutput><uid v="60"/><comptype v="1"/></compOutput></compOutputs>
      <compImplementation><compFilter><filter v="fxmaps"/><parameters/>
        <paramsGraphs>
          <paramsGraph>
            <name v="fx"/>
            <uid v="90"/>
            <rootnode v="300"/>
            <paramsGraphDatas>
              <paramsGraphData><identifier v="a"/><uid v="200"/><type v="paramset"/></paramsGraphData>
              <paramsGraphData><identifier v="b"/><uid v="201"/><type v="paramset"/></paramsGraphData>
              <paramsGraphData><identifier v="c"/><uid v="202"/><type v="paramset"/></paramsGraphData>
              <paramsGraphData><identifier v="d"/><uid v="203"/><type v="passthrough"/></paramsGraphData>
            </paramsGraphDatas>
            <paramsGraphNodes>
              <paramsGraphNode><uid v="300"/><type v="paramset"/><data v="200"/>
                <connections>
                  <connection><identifier v="output0"/><connRef v="301"/></connection>
                  <connection><identifier v="output1"/><connRef v="303"/></connection>
                </connections>
              </paramsGraphNode>
              <paramsGraphNode><uid v="301"/><type v="paramset"/><data v="201"/>
                <connections><connection><identifier v="output0"/><connRef v="302"/></connection></connections>
              </paramsGraphNode>
              <paramsGraphNode><uid v="302"/><type v="paramset"/><data v="202"/></paramsGraphNode>
              <paramsGraphNode><uid v="303"/><type v="passthrough"/><data v="203"/>
                <connections><connection><identifier v="output"/><connRef v="302"/></connection></connections>
              </paramsGraphNode>
              <paramsGraphNode><uid v="304"/><type v="paramset"/><data v="202"/></paramsGraphNode>
            </paramsGraphNodes>
            <GUIObjects>
              <GUIObject><type v="COMMENT"/><GUIDependency v="c?301"/><GUIName v="first"/><uid v="400"/></GUIObject>
              <GUIObject><type v="COMMENT"/><GUIDependency v="c?301?y"/><GUIName v="other form"/><uid v="401"/></GUIObject>
              <GUIObject><type v="COMMENT"/><GUIName v="free"/><uid v="402"/></GUIObject>
              <GUIObject><type v="COMMENT"/><GUIDependency v="c?301"/><GUIName v="second"/><uid v="403"/></GUIObject>
            </GUIObjects>
          </paramsGraph>
        </paramsGraphs>
      </compFilter></compImplementation>
    </compNode>
  </compNodes>
  <baseParameters/>
  <root><rootOutputs/></root>
  <mvxpresets/>
</graph>
)";

// Gives the tests two independent routes to the same graph: fxMap with fxNodeData() and
// dataRecord() read the data, fx() with fxNode() read the controllers. A test can thus change one
// side and check the other. Helpers that dereference a lookup, such as connectionsOf(), need a uid
// that is present.
class FxMapGraphControllerTest : public GraphTest::GraphFixture
{
protected:
    // Node 50 is the one with the fxmaps filter, and its first params graph is the one with uid
    // 90. The dynamic_cast with the assertion stops the setup if the implementation is not a
    // CompFilter, before fxMap is taken from it.
    void SetUp() override
    {
        load(GraphTest::packageAround("fx", fxMapContent));
        auto* filter = dynamic_cast<CompFilter*>(node(50)->compImplementation.child());
        ASSERT_NE(filter, nullptr);
        fxMap = static_cast<FxMapGraph*>(filter->paramsGraphs.front());
    }

    // Returns the same controller as long as its listener stays attached to fxMap. Once the
    // listener is removed and deleted, the next call builds a new controller from the data, which
    // is what expectFxInStep() and the closing tests rely on.
    FxMapGraphController* fx() const { return FxMapGraphController::fromGraphBox(FxMapGraphController::GraphBox(fxMap)); }
    FxMapNodeController* fxNode(std::uint32_t uid) const
    {
        // Null when the graph has no controller for the uid, and also when the controller found is
        // of another type, since the dynamic_cast then fails.
        return dynamic_cast<FxMapNodeController*>(fx()->findNodeController(uid));
    }
    FxMapNode* fxNodeData(std::uint32_t uid) const
    {
        // Searches the data list and not the controllers, so a null result shows that the node has
        // left the data whatever the mirror says. Node lookups by uid are linear and return the
        // first match.
        for (FxMapNode* node : fxMap->paramsGraphNodes.items()) {
            if (node->uid.value() == uid)
                return node;
        }
        return nullptr;
    }
    // As for nodes, null means that the record is gone from the data. With duplicate uids the
    // first record in data order is returned.
    FxMapData* dataRecord(std::uint32_t uid) const
    {
        for (FxMapData* data : fxMap->paramsGraphDatas.items()) {
            if (data->uid.value() == uid)
                return data;
        }
        return nullptr;
    }
    // The uids come in the order of the controller list. That can differ from the data order,
    // because a move in the data leaves this list as it was, so comparing the result also checks
    // positions.
    std::vector<std::uint32_t> dataControllerUids() const
    {
        std::vector<std::uint32_t> uids;
        for (const FxMapDataController* data : fx()->getDataControllers())
            uids.push_back(data->getUid());
        return uids;
    }
    // Writes each stored connection as identifier, arrow and source uid, in stored order: node 300
    // gives "output0<-301" and "output1<-303". The order matters to the bridging test, where the
    // new connection ends up last. The node must exist in the data, as the lookup result is used
    // without a check.
    std::vector<std::string> connectionsOf(std::uint32_t uid) const
    {
        std::vector<std::string> result;
        for (Ptv::Data::BaseObject* child : fxNodeData(uid)->connections) {
            auto* connection = static_cast<Connection*>(child);
            result.push_back(connection->identifier.value() + "<-" + std::to_string(connection->connRef.value()));
        }
        return result;
    }
    // Names in data order, so that after an undo the tests can tell not only that the objects are
    // back but also that they are back in their old places.
    std::vector<std::string> guiObjectNames() const
    {
        std::vector<std::string> names;
        for (const GUIObject* object : fxMap->guiObjects.items())
            names.push_back(object->guiName.value());
        return names;
    }
    /// Node controllers (sorted uids with their links) and data controllers
    /// (sorted uids) as text.
    std::string describeFx(const FxMapGraphController& controller) const
    {
        // Sorted because the order of the controllers is not part of the comparison: inserted
        // nodes are appended and moves are not followed, while a rebuilt controller starts from
        // the data order. For node 300 the line reads "node 300 output0<-301 output1<-303"; inputs
        // without a link add nothing.
        std::vector<std::string> nodes;
        for (const NodeController* node : controller.getNodeControllers()) {
            std::ostringstream out;
            out << node->getNodeUid();
            for (const InputConnectorController* input : node->getInputConnectorControllers()) {
                for (const ConnectorController* other : input->getConnectedNodes())
                    out << " " << input->getIdentifier() << "<-" << other->getNodeController()->getNodeUid();
            }
            nodes.push_back(out.str());
        }
        std::sort(nodes.begin(), nodes.end());
        std::vector<std::uint32_t> datas;
        for (const FxMapDataController* data : controller.getDataControllers())
            datas.push_back(data->getUid());
        // Sorted for the same reason as the nodes. Tests that care about the position of a data
        // controller use dataControllerUids() instead.
        std::sort(datas.begin(), datas.end());
        std::ostringstream out;
        for (const std::string& node : nodes)
            out << "node " << node << "\n";
        for (std::uint32_t data : datas)
            out << "data " << data << "\n";
        // The count is kept by the controller apart from the connectors walked above, so a link
        // dropped from the connectors but still counted makes the texts differ.
        out << "links " << controller.linkCount() << "\n";
        return out.str();
    }
    /// The live controllers against ones rebuilt from the data.
    void expectFxInStep()
    {
        // The text has to be taken first, because deleting the listener below destroys the live
        // controller with all its node and data controllers. Storing it as a string keeps nothing
        // that points into them.
        const std::string live = describeFx(*fx());
        if (auto* listener = Ptv::Data::findAttachedListener<GraphControllerListener>(fxMap)) {
            // Detached before it is deleted, so that fxMap does not keep a pointer to a dead
            // listener.
            fxMap->removeListener(listener);
            delete listener;
        }
        // With no listener attached, fx() builds a controller from the data as it is now. That new
        // controller stays attached and follows later edits and undos.
        EXPECT_EQ(live, describeFx(*fx()));
    }
    // Runs the change as one modification, so several steps made in one call reach the controllers
    // together. That is how the tests produce combined changes; steps that must be delivered
    // separately need separate calls.
    void edit(const std::function<void(Ptv::Data::ModificationContext&)>& change)
    {
        services.modifier->executeModification(
            [&change](Ptv::Data::ModificationContext& context) {
                change(context);
                return true;
            },
            QStringLiteral("test edit"));
    }

    // Set in SetUp() and points into the loaded document, which holds the graph; the fixture does
    // not delete it.
    FxMapGraph* fxMap = nullptr;
};

} // namespace

TEST_F(FxMapGraphControllerTest, OneControllerPerNodeAndDataRecord)
{
    FxMapGraphController* controller = fx();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(fx(), controller);
    // Two calls of fx() have been made by now, and a single listener shows that the second one
    // reused the controller.
    EXPECT_EQ(fxMap->listenerCount(), 1u);
    EXPECT_EQ(controller->getNodeControllers().size(), 5);
    EXPECT_EQ(dataControllerUids(), (std::vector<std::uint32_t>{200, 201, 202, 203}));
    // The four links are 300 from 301, 300 from 303, 301 from 302 and 303 from 302. Node 304 has
    // none.
    EXPECT_EQ(controller->linkCount(), 4u);
    EXPECT_EQ(controller->getRootNodeController(), fxNode(300));
    EXPECT_EQ(controller->getDataController(202u)->getUid(), 202u);
    EXPECT_EQ(controller->getDataController(999u), nullptr);
    // Nodes 302 and 304 both name record 202, so there are five node controllers but only four
    // data controllers, and the lookup through either node ends at the same one.
    EXPECT_EQ(controller->getDataController(fxNode(304)), controller->getDataController(202u));
    // The cast selects the overload that takes a node controller; the lookups above use the one
    // that takes a uid. A null node gives a null record.
    EXPECT_EQ(controller->getDataController(static_cast<const FxMapNodeController*>(nullptr)), nullptr);
    EXPECT_EQ(fxNode(301)->getDataController(), controller->getDataController(201u));
    EXPECT_EQ(FxMapDataController::fromDataBox(FxMapDataController::FxMapDataBox(dataRecord(203))),
              controller->getDataController(203u));

    // The compositing graph's controller is of another kind: no FX-map
    // controller there; its listener carries the profiling data.
    controller->getNodeControllers();
    // Qualified because the local variable hides the fixture's method of the same name. The call
    // has to come before the search below, since it is what brings the compositing graph's
    // controller, and with it the listener, into being.
    ASSERT_NE(GraphTest::GraphFixture::controller(), nullptr);
    auto* compListener = Ptv::Data::findAttachedListener<GraphControllerListener>(graph);
    ASSERT_NE(compListener, nullptr);
    EXPECT_NE(compListener->getProfilingData(), nullptr);
    EXPECT_EQ(Ptv::Data::findAttachedListener<GraphControllerListener>(fxMap)->getProfilingData(), nullptr);
}

TEST_F(FxMapGraphControllerTest, EmptyGraphHasNoControllers)
{
    // A second graph placed beside the loaded one, without nodes, records or a root. The
    // controller must still be created, with empty lists and a null root.
    auto* empty = Ptv::MVXData::Content::createFxMapGraph("empty", 91);
    auto* filter = dynamic_cast<CompFilter*>(node(50)->compImplementation.child());
    filter->paramsGraphs.pushBackNoHistory(empty);
    FxMapGraphController* controller = FxMapGraphController::fromGraphBox(FxMapGraphController::GraphBox(empty));
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->getNodeControllers().isEmpty());
    EXPECT_TRUE(controller->getDataControllers().isEmpty());
    EXPECT_EQ(controller->getRootNodeController(), nullptr);
}

TEST_F(FxMapGraphControllerTest, NodeControllersFollowTheNodeKinds)
{
    FxMapNodeController* quadrant = fxNode(300);
    FxMapNodeController* dot = fxNode(303);
    EXPECT_FALSE(quadrant->isPassthrough());
    EXPECT_TRUE(dot->isPassthrough());
    std::vector<std::string> inputs;
    for (const InputConnectorController* input : quadrant->getInputConnectorControllers())
        inputs.push_back(input->getIdentifier());
    // All four inputs exist although only output0 and output1 are connected: the connectors come
    // from the kind of the node, not from the connections stored in the data.
    EXPECT_EQ(inputs, (std::vector<std::string>{"output0", "output1", "output2", "output3"}));
    ASSERT_EQ(quadrant->getOutputConnectorControllers().size(), 1);
    EXPECT_EQ(quadrant->getOutputConnectorControllers().front()->getIdentifier(), "unique_filter_output");
    EXPECT_EQ(dot->getInputConnectorControllers().size(), 1);
    // The type does not depend on the name asked for; an unknown name and an empty one get the
    // same answer as a real input. In the same way getOutputIdentifier() below ignores its
    // argument.
    for (const std::string name : {"output0", "anything", ""}) {
        EXPECT_EQ(quadrant->getInputType(name), ConnectorTypeRecord::fromFlags(4096)) << name;
        EXPECT_EQ(quadrant->getOutputType(name), ConnectorTypeRecord::fromFlags(4096)) << name;
    }
    EXPECT_EQ(quadrant->getOutputIdentifier(12345), "unique_filter_output");
    EXPECT_EQ(quadrant->getIdentifier(), QStringLiteral("Quadrant"));
    EXPECT_EQ(quadrant->getParametersSetIdentifier(), QStringLiteral("paramset"));
    EXPECT_EQ(quadrant->getDataUid(), 200u);
    EXPECT_EQ(quadrant->getRecordedUid(), 300u);

    // A kind the node library does not know: no input, no crash.
    edit([&](Ptv::Data::ModificationContext& context) {
        // The new node refers to the existing record 200, so only its kind is unknown and not its
        // data.
        fxMap->paramsGraphNodes.pushBack(context, Ptv::MVXData::Content::createFxMapNode("no such kind", 200, 305));
    });
    FxMapNodeController* unknown = fxNode(305);
    ASSERT_NE(unknown, nullptr);
    EXPECT_TRUE(unknown->getInputConnectorControllers().isEmpty());
    EXPECT_EQ(unknown->getOutputConnectorControllers().size(), 1);
    EXPECT_TRUE(unknown->getIdentifier().isEmpty());
    // The node was pushed at the end of the data and its controller is last too. A test further
    // down shows that the controller comes last even for a node inserted at the front.
    EXPECT_EQ(fx()->getNodeControllers().back(), unknown) << "appended";
}

TEST_F(FxMapGraphControllerTest, DataControllersEnterAtTheirRecordsPlace)
{
    FxMapGraphController* controller = fx();
    std::vector<unsigned> inserted;
    std::vector<unsigned> removed;
    controller->dataControllerInserted.connect([&](unsigned position) { inserted.push_back(position); });
    controller->dataControllerRemoved.connect([&](unsigned position) { removed.push_back(position); });
    // The controller of record 201, at index 1. It moves to index 2 when 210 is inserted before it
    // and returns to index 1 when 200 is erased, so the later comparison shows that the object
    // itself survived both changes.
    FxMapDataController* first = controller->getDataControllers().at(1);

    edit([&](Ptv::Data::ModificationContext& context) {
        fxMap->paramsGraphDatas.insert(context, 1, Ptv::MVXData::Content::createFxMapData("paramset", 210));
    });
    EXPECT_EQ(inserted, std::vector<unsigned>{1});
    EXPECT_EQ(dataControllerUids(), (std::vector<std::uint32_t>{200, 210, 201, 202, 203}));
    edit([&](Ptv::Data::ModificationContext& context) {
        fxMap->paramsGraphDatas.pushBack(context, Ptv::MVXData::Content::createFxMapData("paramset", 211));
    });
    // After the first insertion there are five controllers, so a record pushed at the end enters
    // at position 5.
    EXPECT_EQ(inserted, (std::vector<unsigned>{1, 5}));

    edit([&](Ptv::Data::ModificationContext& context) {
        // Only record 200 goes, so the list becomes 210, 201, 202, 203, 211.
        fxMap->paramsGraphDatas.eraseObject(context, fxMap->paramsGraphDatas.front());
    });
    EXPECT_EQ(removed, std::vector<unsigned>{0});
    EXPECT_EQ(controller->getDataController(200u), nullptr);
    EXPECT_EQ(controller->getDataControllers().at(1), first) << "the other controllers stay";
    expectFxInStep();
}

TEST_F(FxMapGraphControllerTest, MovesAloneKeepTheMirrorsInStep)
{
    FxMapGraphController* controller = fx();
    // Kept to prove identity: after the moves and removals below, uid 200 must still lead to this
    // very object and not to a replacement.
    FxMapDataController* recordA = controller->getDataController(200u);
    // A move alone (kind 128), then a removal addressed by position.
    edit([&](Ptv::Data::ModificationContext& context) { fxMap->paramsGraphDatas.move(context, 0, 3); });
    EXPECT_EQ(controller->getDataControllers().front(), recordA) << "moves do not reorder the list";
    // The second argument of move() is an offset, so the data now reads 201, 202, 203, 200 while
    // the controllers still read 200, 201, 202, 203. Record 201 therefore leaves from data
    // position 0, where the controller list holds 200. Applying that position directly to the list
    // would drop the wrong controller.
    edit([&](Ptv::Data::ModificationContext& context) {
        fxMap->paramsGraphDatas.eraseObject(context, dataRecord(201));
    });
    EXPECT_EQ(controller->getDataController(201u), nullptr);
    EXPECT_EQ(controller->getDataController(200u), recordA);

    NodeController* node300 = fxNode(300);
    // The nodes now stand as 301, 302, 303, 304, 300, so 302 is erased from position 1 although it
    // was loaded at position 2. Node 300 has to keep its controller.
    edit([&](Ptv::Data::ModificationContext& context) { fxMap->paramsGraphNodes.move(context, 0, 4); });
    edit([&](Ptv::Data::ModificationContext& context) {
        fxMap->paramsGraphNodes.eraseObject(context, fxNodeData(302));
    });
    EXPECT_EQ(fx()->findNodeController(302), nullptr);
    EXPECT_EQ(fx()->findNodeController(300), node300);

    // A move and an insertion in one modification.
    edit([&](Ptv::Data::ModificationContext& context) {
        // Before this edit the data is 202, 203, 200. The insertion makes it 220, 202, 203, 200,
        // and the move carries 202 two places on, giving 220, 203, 200, 202. The position in the
        // move counts the record just inserted, so the two steps cannot be swapped.
        fxMap->paramsGraphDatas.insert(context, 0, Ptv::MVXData::Content::createFxMapData("paramset", 220));
        fxMap->paramsGraphDatas.move(context, 1, 2);
    });
    EXPECT_EQ(controller->getDataControllers().front()->getUid(), 220u);
    EXPECT_EQ(controller->getDataController(200u), recordA);
    expectFxInStep();
}

TEST_F(FxMapGraphControllerTest, SeveralRemovalsInOneEditAreAnnouncedInOrder)
{
    // Records and nodes taken out together, with the lists in data order
    // and after a move has put the data out of the lists' order: each
    // removal is announced at the place it had once the earlier ones were
    // gone, and the lists end as a rebuilt controller's.
    for (const bool movedFirst : {false, true}) {
        SCOPED_TRACE(movedFirst ? "after a move" : "in data order");
        // Fetched anew in each round, because expectFxInStep() destroys the controller used in the
        // round before. The rebuilt list starts in data order again.
        FxMapGraphController* controller = fx();
        if (movedFirst) {
            // Puts the last record first: the data reads 203, 200, 201, 202 and the controller
            // list stays 200, 201, 202, 203. The nodes get the same treatment, with 304 moved to
            // the front.
            edit([&](Ptv::Data::ModificationContext& context) { fxMap->paramsGraphDatas.move(context, 3, -3); });
            edit([&](Ptv::Data::ModificationContext& context) { fxMap->paramsGraphNodes.move(context, 4, -4); });
        }
        std::vector<unsigned> removedRecords;
        std::vector<std::uint32_t> removedNodes;
        // The vectors are declared before the connections that write to them and so outlive them.
        // The controller is destroyed inside the round, before these connections go out of scope;
        // a boost scoped connection allows that.
        const boost::signals2::scoped_connection records = controller->dataControllerRemoved.connect(
            [&](unsigned position) { removedRecords.push_back(position); });
        const boost::signals2::scoped_connection nodes =
            controller->nodeRemoved.connect([&](std::uint32_t position) { removedNodes.push_back(position); });
        // Removals come in data order; each at its place in the list then.
        std::vector<std::uint32_t> list = dataControllerUids();
        std::vector<unsigned> expected;
        // Walks the data for the order of the removals and the copy for their places. In data
        // order, 201 is at place 1 and then 203 at place 2, as the list is already one shorter.
        // After the move 203 comes first, at place 3, then 201 at place 1.
        for (Ptv::Data::BaseObject* child : fxMap->paramsGraphDatas) {
            const std::uint32_t uid = static_cast<Ptv::MVXData::Content::FxMapData*>(child)->uid.value();
            if (uid != 201 && uid != 203)
                continue;
            const auto place = std::find(list.begin(), list.end(), uid);
            expected.push_back(unsigned(place - list.begin()));
            list.erase(place);
        }
        // The records are erased as 201, then 203 in both rounds, yet the expected announcements
        // follow the data order. The order of the calls within one edit does not decide the order
        // of the signals.
        edit([&](Ptv::Data::ModificationContext& context) {
            fxMap->paramsGraphDatas.eraseObject(context, dataRecord(201));
            fxMap->paramsGraphDatas.eraseObject(context, dataRecord(203));
            fxMap->paramsGraphNodes.eraseObject(context, fxNodeData(301));
            fxMap->paramsGraphNodes.eraseObject(context, fxNodeData(303));
        });
        EXPECT_EQ(controller->getDataController(201u), nullptr);
        EXPECT_EQ(controller->getDataController(203u), nullptr);
        EXPECT_EQ(fx()->findNodeController(301), nullptr);
        EXPECT_EQ(fx()->findNodeController(303), nullptr);
        EXPECT_EQ(removedRecords, expected);
        EXPECT_EQ(dataControllerUids(), list);
        EXPECT_EQ(removedNodes.size(), 2u);
        expectFxInStep();
        // Brings back the four erased objects in one step and leaves the moves of the second round
        // in place, as those were separate edits.
        ASSERT_TRUE(undo());
        // The check above rebuilt the controller.
        EXPECT_NE(fx()->getDataController(203u), nullptr);
        EXPECT_NE(fx()->findNodeController(303), nullptr);
        expectFxInStep();
    }
}

TEST_F(FxMapGraphControllerTest, NewNodeControllersAreAppendedAndChangesAnnounced)
{
    FxMapGraphController* controller = fx();
    int changes = 0;
    controller->changed.connect([&changes] { ++changes; });
    edit([&](Ptv::Data::ModificationContext& context) {
        // Inserted at the front of the data on purpose, so that being last in the controller list
        // cannot come from its data position. The node shares record 201 with node 301.
        fxMap->paramsGraphNodes.insert(context, 0, Ptv::MVXData::Content::createFxMapNode("paramset", 201, 310));
    });
    EXPECT_EQ(controller->getNodeControllers().back()->getNodeUid(), 310u);

    // The insertion above may already have raised the counter. It is reset so that the next check
    // sees the change of the root alone.
    changes = 0;
    edit([&](Ptv::Data::ModificationContext& context) { fxMap->rootNode.setValue(context, 310u); });
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(controller->getRootNodeController(), fxNode(310));

    // A change of a data record's parameters reaches the data controller
    // and the graph's change signal.
    changes = 0;
    int recordChanges = 0;
    controller->getDataController(201u)->changed.connect([&recordChanges] { ++recordChanges; });
    // One edit of the record is expected to reach both counters exactly once: the data
    // controller's own signal and the graph's.
    edit([&](Ptv::Data::ModificationContext& context) { dataRecord(201)->identifier.setValue(context, "renamed"); });
    EXPECT_EQ(recordChanges, 1);
    EXPECT_EQ(changes, 1);

    // A new uid is found under its new value.
    edit([&](Ptv::Data::ModificationContext& context) { dataRecord(201)->uid.setValue(context, 251u); });
    EXPECT_EQ(controller->getDataController(201u), nullptr);
    EXPECT_NE(controller->getDataController(251u), nullptr);
}

TEST_F(FxMapGraphControllerTest, DataRecordsHoldTheControllersOfTheirParameters)
{
    FxMapDataController* record = fx()->getDataController(202u);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->getParametersController(), nullptr);
    // Starting from the parameter list in the data or from the record's controller has to end at
    // the same object. Otherwise two controllers would act on one list.
    EXPECT_EQ(ParametersController::fromBox(ParametersController::ParameterListBox(&dataRecord(202)->parameters)),
              record->getParametersController());
    EXPECT_EQ(ParametersController::fromBox(ParametersController::ParameterListBox(&dataRecord(201)->parameters)),
              fx()->getDataController(201u)->getParametersController());
    // The content stores no parameters for record 202, yet controllers exist. They therefore stand
    // for the parameters that the record can have, and a value is written to the data only once it
    // is set, as the switch below does.
    EXPECT_FALSE(record->getParameterControllers().isEmpty());
    ParameterController* rotation = record->getParameterController("patternrotation");
    ASSERT_NE(rotation, nullptr);
    EXPECT_EQ(record->getParameterController("nosuchparameter"), nullptr);

    // An edit through a parameter controller lands in the record and is
    // announced once.
    int parameterChanges = 0;
    const boost::signals2::scoped_connection counting =
        record->parameterChanged.connect([&parameterChanges] { ++parameterChanges; });
    ASSERT_TRUE(rotation->switchToConstantValue(Ptv::Data::Vec<float, 1>(0.25f)));
    EXPECT_EQ(parameterChanges, 1);
    // Searches the written graph for the parameter's name, which the loaded content did not
    // contain, to show that the edit reached the data. The box of the new value must then lead
    // back to the controller that wrote it.
    EXPECT_NE(graphXml().indexOf(QStringLiteral("<name v=\"patternrotation\"/>")), -1) << graphXml().toStdString();
    EXPECT_EQ(ParameterController::fromBox(rotation->getParameterValueBox()), rotation);

    // A rebuild announces every removal at position 0, then every addition
    // at its position.
    std::vector<std::pair<char, unsigned int>> positions;
    const boost::signals2::scoped_connection adding =
        record->parameterControllerAdded.connect([&positions](unsigned int at) { positions.emplace_back('+', at); });
    const boost::signals2::scoped_connection removing = record->parameterControllerAboutToBeRemoved.connect(
        [&positions](unsigned int at) { positions.emplace_back('-', at); });
    // Taken before the rebuild, because the expected sequence is made from it. With three
    // controllers it would be -0, -0, -0, +0, +1, +2: the front one leaves each time, so removals
    // stay at 0 while additions count up.
    const auto count = static_cast<unsigned int>(record->getParameterControllers().size());
    record->getParametersController()->rebuildParameterControllers({record->getParametersSet()}, false);
    std::vector<std::pair<char, unsigned int>> expected;
    for (unsigned int i = 0; i < count; ++i)
        expected.emplace_back('-', 0u);
    for (unsigned int i = 0; i < count; ++i)
        expected.emplace_back('+', i);
    EXPECT_EQ(positions, expected);
}

TEST_F(FxMapGraphControllerTest, RootNodeLookups)
{
    FxMapGraphController* controller = fx();
    // The lookup has to answer from the value in the data at the time of the call. Both 0, which
    // means no root, and 999, a uid that no node has, must give null.
    fxMap->rootNode.setValueNoHistory(0u);
    EXPECT_EQ(controller->getRootNodeController(), nullptr);
    fxMap->rootNode.setValueNoHistory(999u);
    EXPECT_EQ(controller->getRootNodeController(), nullptr);

    // Duplicate data uids: the first controller of the list answers.
    edit([&](Ptv::Data::ModificationContext& context) {
        // The records then read 200, 201, 202, 203, 201. The lookup must return the controller at
        // index 1 and not the new one at index 4.
        fxMap->paramsGraphDatas.pushBack(context, Ptv::MVXData::Content::createFxMapData("paramset", 201));
    });
    EXPECT_EQ(controller->getDataController(201u), controller->getDataControllers().at(1));
}

TEST_F(FxMapGraphControllerTest, SetRootNode)
{
    FxMapGraphController* controller = fx();
    // Node 300 is the root already, so no command may be recorded; otherwise the user would get an
    // undo step that changes nothing.
    controller->setRootNode(fxNode(300));
    EXPECT_TRUE(services.commandsNamed("Set Node as Root").isEmpty()) << "already the root";
    controller->setRootNode(fxNode(304));
    EXPECT_EQ(services.commandsNamed("Set Node as Root").size(), 1);
    EXPECT_EQ(fxMap->rootNode.value(), 304u);
    // Null clears the root by storing 0. It counts as a real change the first time, bringing the
    // commands to two, and as none the second time.
    controller->setRootNode(nullptr);
    EXPECT_EQ(fxMap->rootNode.value(), 0u);
    controller->setRootNode(nullptr);
    EXPECT_EQ(services.commandsNamed("Set Node as Root").size(), 2) << "no root and null: nothing";
    // Takes back only the clearing of the root, since the repeated null left no command behind.
    // The value returns to 304 and not to 300.
    ASSERT_TRUE(undo());
    EXPECT_EQ(fxMap->rootNode.value(), 304u);
}

TEST_F(FxMapGraphControllerTest, RemoveNodeTakesWhatDependsOnIt)
{
    FxMapGraphController* controller = fx();
    // Without bridging, one command takes the node, its record 201, the connection in node 300
    // that read it and the GUI objects pinned to it. A single command matters because the one
    // undo() below has to restore all of them.
    controller->removeNode(fxNode(301), false);
    EXPECT_EQ(services.commandsNamed("Remove Node").size(), 1);
    EXPECT_EQ(services.executed.size(), 1);
    EXPECT_EQ(fxNodeData(301), nullptr);
    EXPECT_EQ(dataRecord(201), nullptr) << "no other node used the record";
    EXPECT_EQ(connectionsOf(300), (std::vector<std::string>{"output1<-303"}));
    EXPECT_EQ(guiObjectNames(), (std::vector<std::string>{"other form", "free"}))
        << "every object pinned to the node goes; another form stays";
    EXPECT_EQ(fx()->findNodeController(301), nullptr);
    expectFxInStep();

    // The rebuild in the check above replaced the controller fetched at the start, so from here on
    // the test asks fx() each time. The undo must restore the old order as well as the content,
    // hence the full lists.
    ASSERT_TRUE(undo());
    EXPECT_NE(fxNodeData(301), nullptr);
    EXPECT_NE(dataRecord(201), nullptr);
    EXPECT_EQ(connectionsOf(300), (std::vector<std::string>{"output0<-301", "output1<-303"}));
    EXPECT_EQ(guiObjectNames(), (std::vector<std::string>{"first", "other form", "free", "second"}));
    expectFxInStep();
    EXPECT_NE(fx()->findNodeController(301), nullptr);

    // The root node takes the root mark with it.
    fx()->removeNode(fxNode(300), false);
    EXPECT_EQ(fxMap->rootNode.value(), 0u);
    ASSERT_TRUE(undo());
    EXPECT_EQ(fxMap->rootNode.value(), 300u);
    EXPECT_EQ(fx()->getRootNodeController(), fxNode(300));
}

TEST_F(FxMapGraphControllerTest, SharedDataRecordGoesWithItsLastNode)
{
    // Record 202 has two users. The first removal must leave it for 302, and the second must take
    // it, together with the connections through which 301 and 303 read 302.
    fx()->removeNode(fxNode(304), false);
    EXPECT_NE(dataRecord(202), nullptr) << "302 still uses it";
    fx()->removeNode(fxNode(302), false);
    EXPECT_EQ(dataRecord(202), nullptr);
    EXPECT_TRUE(connectionsOf(301).empty());
    EXPECT_TRUE(connectionsOf(303).empty());
    expectFxInStep();
}

TEST_F(FxMapGraphControllerTest, BridgingKeepsTheDownstreamInputFed)
{
    // 302 feeds 301's first input, 301 feeds the root's output0.
    fx()->removeNode(fxNode(301), true);
    EXPECT_EQ(services.executed.size(), 1);
    EXPECT_EQ(connectionsOf(300), (std::vector<std::string>{"output1<-303", "output0<-302"}));
    expectFxInStep();
    ASSERT_TRUE(undo());
    EXPECT_EQ(connectionsOf(300), (std::vector<std::string>{"output0<-301", "output1<-303"}));

    // Without bridging the input loses its link.
    fx()->removeNode(fxNode(301), false);
    EXPECT_EQ(connectionsOf(300), (std::vector<std::string>{"output1<-303"}));
}

TEST_F(FxMapGraphControllerTest, RemovingAGoneNodeDoesNothing)
{
    FxMapNodeController* controller = fxNode(304);
    // Takes the node out without recording a command; the list hands the object over, so it is
    // deleted here. The controller was fetched before, as fxNode(304) starts from the graph's
    // controllers and the test needs the one that belonged to the removed node.
    delete fxMap->paramsGraphNodes.takeNoHistory(fxNodeData(304));
    fx()->removeNode(controller, false);
    // Null is accepted and, like the node that has gone, must not leave an empty command in the
    // history.
    fx()->removeNode(nullptr, true);
    EXPECT_TRUE(services.executed.isEmpty());
}

TEST(GraphProfilingDataTest, StatisticsAndMerge)
{
    // An empty set answers 0 for an unknown key and for the minimum, so callers need no check
    // before they read it.
    GraphProfilingData data;
    EXPECT_EQ(data.getValue(7), 0.f);
    EXPECT_TRUE(data.getKeys().isEmpty());
    EXPECT_EQ(data.getMinimum(), 0.f);

    // Adding to a key sums up, 1.5 and 1.5 giving 3, where setValue() stores the value as given.
    data.addValue(7, 1.5f);
    data.addValue(7, 1.5f);
    EXPECT_EQ(data.getValue(7), 3.f);
    EXPECT_EQ(data.getTotal(), 3.f) << "adding makes the statistics stale";

    GraphProfilingData set;
    set.setValue(1, 2.f);
    set.setValue(2, 5.f);
    EXPECT_EQ(set.getTotal(), 7.f);
    EXPECT_EQ(set.getMaximum(), 5.f);
    EXPECT_EQ(set.getMinimum(), 2.f) << "the smallest stored value";

    // With only negative values the maximum is -1. A search that began at 0 would report 0, which
    // is not among the stored values.
    GraphProfilingData negative;
    negative.setValue(1, -4.f);
    negative.setValue(2, -1.f);
    EXPECT_EQ(negative.getMaximum(), -1.f);
    EXPECT_EQ(negative.getMinimum(), -4.f);

    GraphProfilingData target;
    target.setValue(1, 2.f);
    target.setValue(3, 1.f);
    GraphProfilingData other;
    other.setValue(1, 4.f);
    int announced = 0;
    QObject::connect(&target, &GraphProfilingData::profilingDataChanged, [&announced] { ++announced; });
    // Reads the total, 2 + 1 = 3, before the merge, so that a total kept from this call would show
    // up as wrong afterwards.
    EXPECT_EQ(target.getTotal(), 3.f);
    // Values from the other set replace those under the same key and do not add to them: key 1
    // becomes 4, not 6, and key 3 keeps 1, for a total of 5. The signal is expected once for the
    // whole merge.
    target.merge(other);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(target.getValue(1), 4.f);
    EXPECT_EQ(target.getValue(3), 1.f);
    EXPECT_EQ(target.getTotal(), 5.f);
}

TEST_F(FxMapGraphControllerTest, SeveralNodesInOneEdit)
{
    // 302 and 304 share a record: removing both takes it; 301 and 303 read
    // 302, the root reads 301.
    fx()->removeNodes({fxNode(301), fxNode(302), fxNode(304), nullptr}, false);
    EXPECT_EQ(services.commandsNamed("Remove Nodes").size(), 1);
    EXPECT_EQ(services.executed.size(), 1);
    for (const std::uint32_t uid : {301u, 302u, 304u})
        EXPECT_EQ(fxNodeData(uid), nullptr) << uid;
    EXPECT_EQ(dataRecord(201), nullptr);
    EXPECT_EQ(dataRecord(202), nullptr);
    EXPECT_EQ(connectionsOf(300), (std::vector<std::string>{"output1<-303"}));
    EXPECT_TRUE(connectionsOf(303).empty());
    expectFxInStep();
    // One undo restores three nodes, two records and the connections, since everything went in one
    // command.
    ASSERT_TRUE(undo());
    EXPECT_EQ(fx()->getNodeControllers().size(), 5);
    EXPECT_EQ(dataControllerUids().size(), 4u);
    EXPECT_EQ(connectionsOf(303), (std::vector<std::string>{"output<-302"}));
    expectFxInStep();
}

// A view of the FX-map graph that closes (its controller goes with the
// graph's controller listener) in the slot of an announcement made while
// the controller still had work to do: the controller stops there, the
// edit stays whole and a new controller follows the data through undo.
TEST_F(FxMapGraphControllerTest, AViewClosingDuringAnAnnouncementStopsTheController)
{
    // One row for each signal during which the view closes. The listen function connects the
    // closing action to that signal, and undoes tells whether the signal is awaited from the undo
    // or from the removal itself.
    struct Case
    {
        const char* name;
        std::function<void(FxMapGraphController&, const std::function<void()>&)> listen;
        /// Removes node 301 and its record 201 (the undo brings them back).
        bool undoes;
    };
    const std::vector<Case> cases = {
        {"node removed",
         [](FxMapGraphController& c, const std::function<void()>& close) {
             // The slot copies the action. The reference it comes from is bound to a temporary
             // std::function made from the lambda in the loop, which is gone by the time the
             // signal fires.
             c.nodeRemoved.connect([close](std::uint32_t) { close(); });
         },
         false},
        {"data controller removed",
         [](FxMapGraphController& c, const std::function<void()>& close) {
             c.dataControllerRemoved.connect([close](unsigned) { close(); });
         },
         false},
        {"link removed",
         [](FxMapGraphController& c, const std::function<void()>& close) {
             c.linkRemoved.connect([close](std::uint64_t) { close(); });
         },
         false},
        {"node inserted by the undo",
         [](FxMapGraphController& c, const std::function<void()>& close) {
             c.nodeInserted.connect([close](std::uint32_t) { close(); });
         },
         true},
        {"data controller inserted by the undo",
         [](FxMapGraphController& c, const std::function<void()>& close) {
             c.dataControllerInserted.connect([close](unsigned) { close(); });
         },
         true},
        {"link inserted by the undo",
         [](FxMapGraphController& c, const std::function<void()>& close) {
             c.linkInserted.connect([close](std::uint64_t) { close(); });
         },
         true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        int closed = 0;
        // Each call is counted but only the first closes the view. Removing 301 takes two links
        // away, so a controller that carried on after the close would announce again and raise the
        // count to 2, which the check below catches.
        auto close = [this, &closed] {
            if (closed++ > 0)
                return;
            auto* listener = Ptv::Data::findAttachedListener<GraphControllerListener>(fxMap);
            fxMap->removeListener(listener);
            delete listener;
        };
        // For a removal signal the slot must be in place before the node goes. In the undo cases
        // it is connected only afterwards, so that the close happens while the data is coming
        // back.
        if (!test.undoes)
            test.listen(*fx(), close);
        // In the removal cases the controller is destroyed while this call is still running. The
        // data checks that follow show that the command was completed all the same, with both the
        // node and its record gone.
        fx()->removeNode(fxNode(301), false);
        EXPECT_EQ(fxNodeData(301), nullptr);
        EXPECT_EQ(dataRecord(201), nullptr);
        if (test.undoes)
            test.listen(*fx(), close);
        if (test.undoes) {
            ASSERT_TRUE(undo());
        }
        EXPECT_EQ(closed, 1);
        // Has to come before expectFxInStep(), which calls fx() and thereby attaches a new
        // listener. At this point nothing may have created a controller again.
        EXPECT_EQ(Ptv::Data::findAttachedListener<GraphControllerListener>(fxMap), nullptr);
        expectFxInStep();
        // In the removal cases the undo is made only now, with the controller that the check above
        // created, and that one has to follow the returning data. In the undo cases the data is
        // already back.
        if (!test.undoes) {
            ASSERT_TRUE(undo());
        }
        EXPECT_NE(fxNodeData(301), nullptr);
        EXPECT_NE(dataRecord(201), nullptr);
        expectFxInStep();
    }
}

// ---- Every listener action ----------------------------------------------------------------

namespace {

// Opens the fixture to the table below: its lambdas stand outside the class and cannot reach the
// protected members, so public methods forward to them. The parameter is a pair of indices, first
// into fxPoints(), then into everyListenerAction().
class FxMapListenerActionsTest : public FxMapGraphControllerTest,
                                 public testing::WithParamInterface<std::tuple<std::size_t, std::size_t>>
{
public:
    FxMapGraphController* graph() const { return fx(); }
    FxMapNodeController* nodeOf(std::uint32_t uid) const { return fxNode(uid); }
    FxMapData* record(std::uint32_t uid) const { return dataRecord(uid); }
    void change(const std::function<void(Ptv::Data::ModificationContext&)>& step) { edit(step); }
    // Closing the view means removing and deleting the listener, and the graph controller goes
    // with it. Pointers taken from fx() before are dead afterwards, and the next graph() call
    // makes a new controller.
    void closeFxView()
    {
        auto* listener = Ptv::Data::findAttachedListener<GraphControllerListener>(fxMap);
        fxMap->removeListener(listener);
        delete listener;
    }
    void expectInStep() { expectFxInStep(); }
};

using FxPoint = GraphTest::ControllerPoint<FxMapListenerActionsTest>;

// Each point has a name, a function that attaches a slot to one signal and a function that makes
// that signal fire. The table is a local static, built at the first call, so the instantiation and
// the test body index the same rows.
const std::vector<FxPoint>& fxPoints()
{
    using T = FxMapListenerActionsTest;
    using Slot = std::function<void()>;
    static const std::vector<FxPoint> points = {
        {"FxMapGraphController changed",
         [](T& t, const Slot& slot) { return t.graph()->changed.connect(slot); },
         [](T& t, int) {
             // Another root than the current one each time.
             FxMapNodeController* root = t.graph()->getRootNodeController();
             // Setting the current root again does nothing and would fire no signal. So the root
             // goes from 300 to 304, then from 304 back to 300, and so on, which makes the trigger
             // usable any number of times.
             t.graph()->setRootNode(t.nodeOf(root == t.nodeOf(304) ? 300 : 304));
         }},
        {"FxMapDataController changed",
         [](T& t, const Slot& slot) { return t.graph()->getDataController(201u)->changed.connect(slot); },
         [](T& t, int round) {
             t.change([&t, round](Ptv::Data::ModificationContext& context) {
                 // The round number makes the text differ from round to round, for example
                 // "record1" and then "record2", so that each round really changes the record.
                 t.record(201)->identifier.setValue(context, "record" + std::to_string(round));
             });
         }},
    };
    return points;
}

} // namespace

// Runs one listener action inside one signal. The three callbacks tell the shared helper how to
// close this view, how to touch the emitting controller and how to compare the result with the
// data. The second one holds the controller as a plain pointer, which is valid only until the
// first has run.
TEST_P(FxMapListenerActionsTest, TheEmitterSurvivesWhatItsListenerDoes)
{
    FxMapGraphController* controller = graph();
    GraphTest::meetControllerListenerAction(
        *this, fxPoints().at(std::get<0>(GetParam())), TestSupport::everyListenerAction().at(std::get<1>(GetParam())),
        {[this] { closeFxView(); }, [controller] { (void)controller->getDataControllers().size(); },
         [this] { expectInStep(); }});
}

// Combines each point with each action, so a row added to either table gives new tests without a
// change here. Range needs its type spelled out, since 0 is an int and size() is not.
INSTANTIATE_TEST_SUITE_P(
    Deliveries, FxMapListenerActionsTest,
    testing::Combine(testing::Range<std::size_t>(0, fxPoints().size()),
                     testing::Range<std::size_t>(0, TestSupport::everyListenerAction().size())),
    [](const testing::TestParamInfo<std::tuple<std::size_t, std::size_t>>& info) {
        // Joins the point's name and the action's name, which tells from the test name alone which
        // pair failed. The point names contain blanks, which gtest does not allow in a test name,
        // so they go through tableCaseName() first.
        return TestSupport::tableCaseName(fxPoints().at(std::get<0>(info.param)).name) + "_"
               + TestSupport::everyListenerActionName(std::get<1>(info.param));
    });
