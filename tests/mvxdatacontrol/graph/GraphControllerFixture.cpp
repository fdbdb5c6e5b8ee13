/*
 * Builds a small package as XML text, reads it back through the real package reader and gives
 * tests access to its graph, nodes and controllers. A test calls load() first, since the other
 * methods work on the package and graph pointers it sets. Controllers are looked up from the graph
 * at each call and not kept here, so the lookups still work after the graph's listener has been
 * removed and deleted. The consistency check compares a controller that lived through edits with
 * one fetched anew from the same data.
 */
#include "GraphControllerFixture.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include <QDir>

#include "data/XmlDataWriter.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/graph/CompFilterNodeController.h"
#include "mvxdatacontrol/graph/CompFilterPassthroughNodeController.h"
#include "mvxdatacontrol/graph/CompFilterValueProcessorNodeController.h"
#include "mvxdatacontrol/graph/CompInputNodeController.h"
#include "mvxdatacontrol/graph/CompInstanceNodeController.h"
#include "mvxdatacontrol/graph/CompOutputNodeController.h"
#include "mvxdatacontrol/graph/ConnectionController.h"
#include "mvxdatacontrol/graph/GraphControllerListener.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/io/PackageReader.h"
#include "mvxdatacontrol/package/PackageController.h"
#include "mvxdatacontrol/params/OutputController.h"
#include "mvxdatacontrol/params/PresetController.h"
#include "data/AttachedListener.h"

namespace GraphTest {

using namespace Ptv::MVXDataControl;

// The nodes form one chain, 52 (input) to 50 (blend) to 54 (passthrough) to 53 (output 40), while
// 55 serves output 41 and has no connection. Only the connection from 52 names its source output
// (62); the other two leave it out. Comments 100 and 102 both hang on node 50, with the free
// comment 101 between them, so their order in the list can be told apart from their grouping.
// Tests address all of these by uid, so a changed number must be changed there too.
const char* const stackContent = R"(
<graph>
  <identifier v="Stack"/>
  <uid v="20"/>
  <paraminputs>
    <paraminput><identifier v="img"/><uid v="30"/><isConnectable v="1"/><type v="1"/><defaultWidget><name v=""/><options/></defaultWidget></paraminput>
    <paraminput><identifier v="amount"/><uid v="31"/><type v="256"/><defaultValue><constantValueFloat1 v="0.5"/></defaultValue><defaultWidget><name v=""/><options/></defaultWidget></paraminput>
  </paraminputs>
  <primaryInput v="30"/>
  <graphOutputs>
    <graphoutput><identifier v="out"/><uid v="40"/></graphoutput>
    <graphoutput><identifier v="mask"/><uid v="41"/><channels v="2"/></graphoutput>
  </graphOutputs>
  <compNodes>
    <compNode>
      <uid v="52"/>
      <compOutputs><compOutput><uid v="62"/><comptype v="1"/></compOutput></compOutputs>
      <compImplementation><compInputBridge><entry v="30"/><parameters/></compInputBridge></compImplementation>
    </compNode>
    <compNode>
      <uid v="50"/>
      <connections><connection><identifier v="destination"/><connRef v="52"/><connRefOutput v="62"/></connection></connections>
      <compOutputs><compOutput><uid v="60"/><comptype v="1"/></compOutput></compOutputs>
      <compImplementation><compFilter><filter v="blend"/><parameters/></compFilter></compImplementation>
    </compNode>
    <compNode>
      <uid v="54"/>
      <connections><connection><identifier v="input"/><connRef v="50"/></connection></connections>
      <compOutputs><compOutput><uid v="64"/><comptype v="1"/></compOutput></compOutputs>
      <compImplementation><compFilter><filter v="passthrough"/><parameters/></compFilter></compImplementation>
    </compNode>
    <compNode>
      <uid v="53"/>
      <connections><connection><identifier v="inputNodeOutput"/><connRef v="54"/></connection></connections>
      <compImplementation><compOutputBridge><output v="40"/></compOutputBridge></compImplementation>
    </compNode>
    <compNode>
      <uid v="55"/>
      <compImplementation><compOutputBridge><output v="41"/></compOutputBridge></compImplementation>
    </compNode>
  </compNodes>
  <baseParameters/>
  <GUIObjects>
    <GUIObject><type v="COMMENT"/><GUIDependency v="node?50"/><GUIName v="first"/><uid v="100"/></GUIObject>
    <GUIObject><type v="COMMENT"/><GUIName v="free"/><uid v="101"/></GUIObject>
    <GUIObject><type v="COMMENT"/><GUIDependency v="node?50"/><GUIName v="second"/><uid v="102"/></GUIObject>
  </GUIObjects>
  <root>
    <rootOutputs>
      <rootOutput><output v="40"/><format v="0"/><usertag v=""/></rootOutput>
      <rootOutput><output v="41"/><format v="0"/><usertag v=""/></rootOutput>
    </rootOutputs>
  </root>
  <mvxpresets>
    <mvxpreset><label v="Soft"/><presetinputs/></mvxpreset>
  </mvxpresets>
</graph>
)";

// Identifier, extraHeader and content are spliced in without escaping, so they must already be
// valid XML at their place. An empty extraHeader just leaves a blank line; a null pointer is not
// allowed for any of the three.
std::string packageAround(const char* identifier, const char* content, const char* extraHeader)
{
    // The explicit std::string makes each + that follows a concatenation; two plain char pointers
    // could not be added.
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<package>
  <identifier v=")") + identifier + "\"/>\n" + extraHeader + R"(
  <formatVersion v="1.1.0.3"/>
  <updaterVersion v="1.1.0.3"/>
  <fileUID v="{1b2c3d4e-0000-4000-8000-000000000099}"/>
  <versionUID v="0"/>
  <dependencies/>
  <content>
)" + content + "  </content>\n</package>\n";
}

// The ASSERT macros need a void function and leave only this one when they fail, so a test goes on
// after a failed load unless it checks for that itself.
void GraphFixture::load(const std::string& text)
{
    const QUrl url = IoTest::writePackageFile(services.folder.path(), QStringLiteral("stack.mvx"),
                                              IoTest::withCurrentVersion(QByteArray::fromStdString(text)));
    Ptv::MVXDataControl::PackageReader reader;
    auto report = QSharedPointer<Ptv::Core::Msg>::create();
    package = reader.read(url, report, nullptr, {}, nullptr, nullptr, Ptv::MVXDataControl::PackageReader::NoBackup);
    ASSERT_NE(package, nullptr) << report->toString(2).toStdString();
    services.packages->registerPackages({PackagesListFixture::Services::record(package, 0, url.toLocalFile())});
    // The first graph in the content wins; an item of another type sets the pointer back to null
    // and the search goes on.
    for (Ptv::Data::BaseObject* item : package->content) {
        if ((graph = dynamic_cast<Graph*>(item)))
            break;
    }
    ASSERT_NE(graph, nullptr);
    // Clears what was recorded up to here, so a test sees only entries from its own steps.
    services.executed.clear();
}

CompGraphController* GraphFixture::controller() const
{
    return CompGraphController::fromGraphBox(CompGraphController::GraphBox(graph));
}

// Returns null when no node has the uid: 50 finds the blend node, but 30 finds nothing because it
// belongs to a parameter input. The unchecked cast relies on compNodes holding nothing but
// CompNode objects.
CompNode* GraphFixture::node(std::uint32_t uid) const
{
    for (Ptv::Data::BaseObject* child : graph->compNodes) {
        auto* node = static_cast<CompNode*>(child);
        if (node->uid.value() == uid)
            return node;
    }
    return nullptr;
}

NodeController* GraphFixture::nodeController(std::uint32_t uid) const
{
    return controller()->findNodeController(uid);
}

QString GraphFixture::graphXml() const
{
    QString text;
    Ptv::Data::XmlDataWriter writer(&text);
    writer.writeDocument(graph);
    return text;
}

// The new graph is appended and the fixture's own graph pointer stays as it is, so the other
// helpers keep working on the first graph.
Graph* GraphFixture::addSecondGraph()
{
    CompGraphController* other = Ptv::MVXDataControl::PackageController::addGraph(
        Ptv::MVXDataControl::PackageController::ObjectBox(package), QStringLiteral("Other"),
        Ptv::MVXDataControl::PackageController::AppendPosition);
    if (!other)
        return nullptr;
    other->addInputNode(QStringLiteral("img"), 1);
    other->addOutputNode(QStringLiteral("result"), 2);
    return other->getGraph().get();
}

// The listener is detached before it is deleted, so the graph never holds a dangling pointer to
// it. With none attached, this is a plain lookup.
CompGraphController* GraphFixture::rebuild()
{
    if (auto* listener = Ptv::Data::findAttachedListener<GraphControllerListener>(graph)) {
        graph->removeListener(listener);
        delete listener;
    }
    return controller();
}

void GraphFixture::expectInStepWithData()
{
    // Must be taken as text before rebuild() deletes the listener; as two arguments of one call,
    // the order would not be fixed.
    const std::string live = describeTree(*controller());
    EXPECT_EQ(live, describeTree(*rebuild()));
}

// Unlike rebuild(), this requires an attached listener and fetches no new controller afterwards.
void GraphFixture::closeView()
{
    auto* listener = Ptv::Data::findAttachedListener<GraphControllerListener>(graph);
    ASSERT_NE(listener, nullptr);
    graph->removeListener(listener);
    delete listener;
}

void GraphFixture::edit(const std::function<void(Ptv::Data::ModificationContext&)>& change, const QString& name)
{
    GraphEdits::run(
        [change](Ptv::Data::ModificationContext& context) {
            // The change returns nothing, so the wrapper supplies the bool result and is true for
            // every change that does not throw.
            change(context);
            return true;
        },
        name);
}

} // namespace GraphTest
