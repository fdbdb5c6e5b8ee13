// Format updaters 1.1.0.202104 to 1.1.0.202501: model graph structure
// nodes, bridgings, ranges, output nodes, MDL graph outputs, model graph
// removal, comment positions and version markers.
#include <gtest/gtest.h>

#include <QBuffer>

#include "UpdaterTestSupport.h"
#include "mvxdatacontrol/updaters/FormatUpdaterDom.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202104.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202105.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202201.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202203StructureOutputNode.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202204MDLOutput.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202301.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202302RemoveStructureGraphs.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202401MoveBackComment.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202501.h"

using namespace Ptv::MVXDataControl;
using namespace UpdaterTest;
using Ptv::Core::Extensions::DataVersion;

namespace {

// This element is what sets a model graph apart from an ordinary MDL graph. The inputs that must
// stay untouched use mdl_graph without it, so dropping it from the helper would turn the model
// graph cases into ordinary ones.
const QByteArray modelImplementation
    = "<mdl_graph_implementation><structure_graph_implementation/></mdl_graph_implementation>";

// The identifier and the members are pasted in as raw bytes, so callers must pass text that is
// already well formed XML. The members follow the implementation as direct children of the graph,
// which is where nodes, inputs and root_node_uid are expected.
QByteArray modelGraph(const QByteArray& identifier, const QByteArray& members)
{
    return "<mdl_graph><identifier v=\"" + identifier + "\"/>" + modelImplementation + members + "</mdl_graph>";
}

// The path and the extra implementation text become siblings inside the MDL instance. A caller can
// therefore add operands or existing bridgings to a node without repeating the three wrapper
// elements around them.
QByteArray structureNode(const QByteArray& path, const QByteArray& implementation)
{
    return "<mdl_node><mdl_node_implementation><mdl_node_implementation_mdl_instance><mdl_path v=\"" + path + "\"/>"
        + implementation + "</mdl_node_implementation_mdl_instance></mdl_node_implementation></mdl_node>";
}

// Operands are named c0, c1 and so on by position. After an update the c names show where the old
// operands ended up, and any other name is one that the updater inserted.
QByteArray operands(int count)
{
    QByteArray text = "<mdl_operands>";
    for (int i = 0; i < count; ++i)
        text += "<mdloperandvalue><name v=\"c" + QByteArray::number(i) + "\"/></mdloperandvalue>";
    return text + "</mdl_operands>";
}

// The same option serves as expected output for the updater that adds it, as existing input for
// the test against doubling, and as input for the updater that removes it again.
const QByteArray structureFeature
    = "<featureVersions><option><name v=\"structure\"/><value v=\"0\"/></option></featureVersions>";

} // namespace

// The element sits below an arbitrary parent, outside any graph, so the renaming must not depend
// on the surrounding structure. Its attribute and its child have to survive the change of the tag.
TEST(ModelGraphNodes, StructureInstancesGetTheMdlInstanceTagAnywhere)
{
    const MVXFormatUpdater202104 updater(DataVersion(1, 1, 0, 202104), 0);
    const UpdateOutcome result = runUpdater(
        updater, oldContentPackage("<a><mdl_node_implementation_structure_instance x=\"1\"><y/>"
                                   "</mdl_node_implementation_structure_instance></a>"));
    EXPECT_TRUE(result.text.contains("<mdl_node_implementation_mdl_instance x=\"1\">"));
    // The old name is searched for as a bare fragment, so this also fails when only the opening
    // tag was renamed and the closing tag was left.
    EXPECT_FALSE(result.text.contains("structure_instance"));
    EXPECT_EQ(reportLines(result.report), QStringList {"1 The model graph nodes have been renamed successfully"});
}

// The expected values are written out as numbers instead of being computed, so a change in the
// hash shows up here. The two names differ only in the case of one letter and must still give
// different uids, which means the identifier is hashed as it is spelled.
TEST(ModelGraphNodes, BridgingUidsAreFnvHashesOfTheIdentifier)
{
    EXPECT_EQ(MVXFormatUpdater202105::outputBridgingUid(QStringLiteral("Output")), 3257127272u);
    EXPECT_EQ(MVXFormatUpdater202105::outputBridgingUid(QStringLiteral("output")), 1880363132u);
}

// One package carries eight nodes, and the checks below address them by their position in the
// document. Nodes 0 to 6 belong to the model graph and cover known, unknown and differently
// spelled paths; node 7 has a known prefix but lies in an ordinary graph. Adding a node in the
// middle shifts the indexes of all later checks.
TEST(ModelGraphNodes, NodesGetTheirBridgingsAndNewOperandsAndThePackageTheFeature)
{
    const MVXFormatUpdater202105 updater(DataVersion(1, 1, 0, 202105), 0);
    const QByteArray prefix = "structure::Structure::Node";
    const UpdateOutcome result = runUpdater(
        updater,
        oldContentPackage(
            modelGraph("m", "<nodes>" + structureNode(prefix + "BoundingBox", "")
                                + structureNode(prefix + "Transform", operands(7))
                                + structureNode(prefix + "CurveExtrude", operands(12))
                                + structureNode(prefix + "Transform", operands(3))
                                + structureNode(prefix + "Unknown", "") + structureNode("structure::structure::NodeBend", "")
                                + structureNode("structure::VessiumFablon::Scene", "") + "</nodes>")
            + "<mdl_graph><nodes>" + structureNode(prefix + "Bend", "") + "</nodes></mdl_graph><output_bridgings>"
              "<output_bridging/></output_bridgings>"));
    ASSERT_TRUE(result.ok);
    // The result is parsed again so that the nodes can be checked one at a time. Searching the
    // flat text could not tell which node received a bridging.
    UpdaterDocument written;
    ASSERT_TRUE(written.setContent(result.text));
    const QList<UpdaterElement> instances = written.elementsByTagName("mdl_node_implementation_mdl_instance");
    ASSERT_EQ(instances.size(), 8);
    // Collects the bridging identifiers below one instance in document order, so the comparisons
    // check the order of the bridgings as well as their presence.
    const auto bridged = [](const UpdaterElement& instance) {
        QStringList identifiers;
        for (const UpdaterElement& bridging : instance.elementsByTagName("outputBridging"))
            identifiers.append(FormatUpdaterDom::getChildValue(bridging, "identifier"));
        return identifiers;
    };
    // Only the direct children of mdl_operands are read. An instance without that element yields
    // an empty list, because a null element has no children.
    const auto operandNames = [](const UpdaterElement& instance) {
        QStringList names;
        for (const UpdaterElement& operand : instance.firstChildElement("mdl_operands").childElements())
            names.append(FormatUpdaterDom::getChildValue(operand, "name"));
        return names;
    };
    EXPECT_EQ(bridged(instances.at(0)), (QStringList {"pointMin", "pointMax"}));
    // Two operands are inserted among the seven old ones: the flag at index 4, after c3, and the
    // scale at index 6, after c4. That makes nine, with the old operands still in their order.
    EXPECT_EQ(operandNames(instances.at(1)), (QStringList {"c0", "c1", "c2", "c3", "axisSystemParams.uniformScaleFlag",
                                                           "c4", "axisSystemParams.uniformScale", "c5", "c6"}));
    // Twelve operands grow to 25. The path goes in at index 2, five twist, taper and segment
    // operands follow c2 at indexes 4 to 8, and the seven start operands are appended after c11.
    EXPECT_EQ(operandNames(instances.at(2)),
              (QStringList {"c0", "c1", "extrusionPath", "c2", "twistBegin", "twistEnd", "taperBegin", "taperEnd",
                            "segments", "c3", "c4", "c5", "c6", "c7", "c8", "c9", "c10", "c11", "startBevel",
                            "startBevelMirror", "startBevelMode", "startWidth", "startSteepness", "startRepeat",
                            "startSpace"}));
    // This Transform has only three operands. It still gets its bridging, but its operand list
    // stays as it was, so the two changes do not depend on each other.
    EXPECT_EQ(bridged(instances.at(3)), QStringList {"Output"});
    EXPECT_EQ(operandNames(instances.at(3)), (QStringList {"c0", "c1", "c2"}));
    EXPECT_TRUE(bridged(instances.at(4)).isEmpty());
    // The path of node 5 spells the second part in lower case and gets no bridging, so paths are
    // compared with regard to case. Node 6 gets one named output in lower case, unlike the Output
    // of the Transform node.
    EXPECT_TRUE(bridged(instances.at(5)).isEmpty());
    EXPECT_EQ(bridged(instances.at(6)), QStringList {"output"});
    EXPECT_TRUE(bridged(instances.at(7)).isEmpty()); // not a model graph
    // The extrusion path accepts a connection.
    EXPECT_TRUE(result.text.contains("<name v=\"extrusionPath\"/>\n"));
    // The values are gathered from the whole document, so a single 1 also proves that no other
    // inserted operand was given this element.
    EXPECT_EQ(valuesOf(result.text, "accept_connection"), QStringList {"1"});
    // The feature is wrapped in x only to have it formatted one level deep, as it stands below
    // package. Then mid(4) cuts off the opening tag with its line break, and chopped(6) the
    // closing tag with the line breaks around it.
    EXPECT_TRUE(result.text.contains(rewritten("<x>" + structureFeature + "</x>").mid(4).chopped(6)));
    // The bridgings placed directly in the content, outside any graph, are renamed too. The spaces
    // in the expected text are the indentation at that depth.
    EXPECT_TRUE(result.text.contains("<outputBridgings>\n   <outputBridging/>\n  </outputBridgings>"));
    EXPECT_EQ(reportLines(result.report), QStringList {"1 The Vessium model graph has been updated successfully"});
}

// The input mixes both states: the feature is already present, while the bridgings still have
// their old tag names and only one of the two that a bounding box needs. The updater has to fill
// the gap without adding a second container or a second option.
TEST(ModelGraphNodes, NothingIsDoubledWhenTheElementsAreThereAlready)
{
    const MVXFormatUpdater202105 updater(DataVersion(1, 1, 0, 202105), 0);
    const QByteArray text = oldPackage(
        "  " + structureFeature + "\n  <content>"
        + modelGraph("m", "<nodes>"
                              + structureNode("structure::Structure::NodeBoundingBox",
                                              "<output_bridgings><output_bridging><uid v=\"1\"/><identifier "
                                              "v=\"pointMin\"/></output_bridging></output_bridgings>")
                              + "</nodes>")
        + "</content>");
    const UpdateOutcome result = runUpdater(updater, text);
    EXPECT_EQ(result.text.count("<featureVersions>"), 1);
    EXPECT_EQ(result.text.count("<name v=\"structure\"/>"), 1);
    EXPECT_EQ(result.text.count("<outputBridgings>"), 1);
    // The bridging that was there keeps its uid; the missing one is added.
    EXPECT_EQ(valuesOf(result.text, "identifier"), (QStringList {"p", "m", "pointMin", "pointMax"}));
    // The first uid in the document belongs to the pointMin bridging, since neither the package
    // nor the graph of this input has one. It must stay 1 and not be replaced by the hash of the
    // identifier.
    EXPECT_EQ(valuesOf(result.text, "uid").value(0), "1");

    // A second run finds everything in place.
    const UpdateOutcome again = runUpdater(updater, result.text);
    EXPECT_EQ(again.text, result.text);
}

// Only hard_range and soft_range annotations are converted, and only when the list holds two plain
// numbers. The same inputs are placed in a model graph and in an ordinary graph, so the first six
// values of the result show the conversion and the next ones show what is left alone.
TEST(ModelGraphRanges, TwoElementListsBecomeVectors)
{
    const MVXFormatUpdater202201 updater(DataVersion(1, 1, 0, 202201), 0);
    const auto range = [](const QByteArray& path, const QByteArray& type, const QByteArray& value) {
        return "<mdl_annotation><mdl_path v=\"" + path + "\"/><mdl_operands><mdloperandvalue><type v=\"" + type
            + "\"/><value v=\"" + value + "\"/></mdloperandvalue></mdl_operands></mdl_annotation>";
    };
    // The cases are, in order: two floats, two ints with stray spaces, a mix of float and int, a
    // list under another path, a list of vectors, and a range that is already a vector.
    const QByteArray annotations = range("hard_range", "list[2]", "list[2](float(0.5),float(2))")
        + range("soft_range", "list[2]", "list[2]( int( 2 ) , int(10) )")
        + range("soft_range", "list[2]", "list[2](float(0),int(1))") + range("description", "list[2]", "list[2](a(1),a(2))")
        + range("hard_range", "list[2]", "list[2](float2(0,1),float2(1,1))")
        + range("hard_range", "float2", "float2(0,1)");
    const QByteArray inputs = "<inputs><mdl_input><mdl_annotations>" + annotations
        + "</mdl_annotations></mdl_input></inputs>";
    const UpdateOutcome result = runUpdater(
        updater, oldContentPackage(modelGraph("m", inputs) + "<mdl_graph>" + inputs + "</mdl_graph>"));
    EXPECT_EQ(valuesOf(result.text, "type").mid(0, 6),
              (QStringList {"float2", "int2", "float2", "list[2]", "list[2]", "float2"}));
    // The wrappers around the numbers disappear, so float(0.5) and float(2) become float2(0.5,2).
    // Two ints give int2, while one float among the two is enough for float2, as with
    // float(0),int(1).
    EXPECT_EQ(valuesOf(result.text, "value").mid(0, 6),
              (QStringList {"float2(0.5,2)", "int2(2,10)", "float2(0,1)", "list[2](a(1),a(2))",
                            "list[2](float2(0,1),float2(1,1))", "float2(0,1)"}));
    // The ordinary MDL graph keeps its lists.
    EXPECT_EQ(valuesOf(result.text, "type").mid(6, 3), (QStringList {"list[2]", "list[2]", "list[2]"}));
    // The two lists that remain in the model graph did not qualify the first time and must not
    // qualify now, so the second run has to return the same bytes.
    const UpdateOutcome again = runUpdater(updater, result.text);
    EXPECT_EQ(again.text, result.text);
}

// Four graphs share one shape and differ in the root uid and the position of the root node. The
// updater appends a node after the root, connects it to the root and declares it as the output of
// the graph.
TEST(ModelGraphOutputNode, TheRootGetsAnOutputNodeBesideIt)
{
    // With this helper in place the uid given to the first new node is known in advance, so the
    // check below can compare it with uids.first().
    FixedUids uids;
    const MVXFormatUpdater202203StructureOutputNode updater(DataVersion(1, 1, 0, 202203), 0);
    const auto graph = [](const QByteArray& root, const QByteArray& position) {
        return modelGraph("m", "<root_node_uid v=\"" + root
                                   + "\"/><nodes><mdl_node><uid v=\"7\"/><GUILayout><gpos v=\"" + position
                                   + "\"/></GUILayout><mdl_node_implementation><mdl_node_implementation_mdl_instance>"
                                     "<outputBridgings><outputBridging><uid v=\"9\"/></outputBridging>"
                                     "<outputBridging><uid v=\"11\"/></outputBridging></outputBridgings>"
                                     "</mdl_node_implementation_mdl_instance></mdl_node_implementation></mdl_node>"
                                     "</nodes>");
    };
    const UpdateOutcome result = runUpdater(
        updater, oldContentPackage(graph("7", "10 20 30") + graph("7", "1234.5678 0.125 3") + graph("7", "1  2 3")
                                   + graph("x", "1 2 3")));
    UpdaterDocument written;
    ASSERT_TRUE(written.setContent(result.text));
    const QList<UpdaterElement> graphs = written.elementsByTagName("mdl_graph");
    ASSERT_EQ(graphs.size(), 4);
    const UpdaterElement node = graphs.at(0).firstChildElement("nodes").lastChildElement("mdl_node");
    const QString nodeUid = FormatUpdaterDom::getChildValue(node, "uid");
    EXPECT_EQ(nodeUid, QString::number(uids.first()));
    // The new node stands 180 to the right of the root, 10 + 180 = 190, and takes over the other
    // two coordinates.
    EXPECT_EQ(FormatUpdaterDom::getChildValue(node.firstChildElement("GUILayout"), "gpos"), "190 20 30");
    const UpdaterElement connection = node.firstChildElement("connections").firstChildElement("connection");
    EXPECT_EQ(FormatUpdaterDom::getChildValue(connection, "identifier"), "value");
    EXPECT_EQ(FormatUpdaterDom::getChildValue(connection, "connRef"), "7");
    // The root has two output bridgings, with uids 9 and 11. The connection has to use the first
    // one, and connRef names the root node itself by its uid 7.
    EXPECT_EQ(FormatUpdaterDom::getChildValue(connection, "connRefOutput"), "9");
    const QList<UpdaterElement> outputs = graphs.at(0).elementsByTagName("mdl_output");
    ASSERT_EQ(outputs.size(), 1);
    // The graph output refers to the appended node and not to the old root. If it kept pointing at
    // uid 7, the new node would be bypassed.
    EXPECT_EQ(FormatUpdaterDom::getChildValue(outputs.at(0), "nodeuid"), nodeUid);
    EXPECT_EQ(FormatUpdaterDom::getChildValue(outputs.at(0), "identifier"), "output");
    const QStringList bridgingUids = valuesOf(result.text, "uid");
    EXPECT_FALSE(bridgingUids.contains("0"));

    // The coordinates keep their precision.
    EXPECT_EQ(FormatUpdaterDom::getChildValue(
                  graphs.at(1).firstChildElement("nodes").lastChildElement("mdl_node").firstChildElement("GUILayout"),
                  "gpos"),
              "1414.5678 0.125 3");
    // The double space in "1  2 3" means that the position is not read as three numbers. It then
    // counts as the origin, and the offset gives 180 0 0.
    EXPECT_EQ(FormatUpdaterDom::getChildValue(
                  graphs.at(2).firstChildElement("nodes").lastChildElement("mdl_node").firstChildElement("GUILayout"),
                  "gpos"),
              "180 0 0");
    // A root uid that is no number leaves the graph alone.
    EXPECT_TRUE(graphs.at(3).firstChildElement("outputs").isNull());
}

// The first graph is a model graph whose root has no output bridging to connect to. The second has
// a bridging but is an ordinary graph. Both conditions must hold before a node is added, so
// neither graph changes and the text is not even reformatted.
TEST(ModelGraphOutputNode, WithoutARootOutputNothingChanges)
{
    const MVXFormatUpdater202203StructureOutputNode updater(DataVersion(1, 1, 0, 202203), 0);
    const QByteArray text = oldContentPackage(
        modelGraph("m", "<root_node_uid v=\"7\"/><nodes><mdl_node><uid v=\"7\"/></mdl_node></nodes>")
        + "<mdl_graph><root_node_uid v=\"7\"/><nodes><mdl_node><uid v=\"7\"/><mdl_node_implementation>"
          "<mdl_node_implementation_mdl_instance><outputBridgings><outputBridging><uid v=\"9\"/></outputBridging>"
          "</outputBridgings></mdl_node_implementation_mdl_instance></mdl_node_implementation></mdl_node></nodes>"
          "</mdl_graph>");
    const UpdateOutcome result = runUpdater(updater, text);
    EXPECT_EQ(result.text, text);
    EXPECT_TRUE(result.report->children().isEmpty());
}

// The updater works on ordinary graphs here, and the model graph at the end of the input repeats
// the same nodes to show that it is passed over. Node 3 is a constant, node 4 a graph instance
// without bridgings and also the root, node 5 a graph instance that already has its bridging.
TEST(MdlGraphOutputs, TheRootIsDeclaredAndInputsAreNamed)
{
    const MVXFormatUpdater202204MDLOutput updater(DataVersion(1, 1, 0, 202204), 0);
    const QByteArray nodes
        = "<nodes><mdl_node><uid v=\"3\"/><mdl_node_implementation><mdl_node_implementation_constant><mdl_operands>"
          "<mdloperandvalue><name v=\"roughness\"/></mdloperandvalue></mdl_operands>"
          "</mdl_node_implementation_constant></mdl_node_implementation></mdl_node>"
          "<mdl_node><uid v=\"4\"/><mdl_node_implementation><mdl_node_implementation_mdl_graph_instance/>"
          "</mdl_node_implementation></mdl_node>"
          "<mdl_node><uid v=\"5\"/><mdl_node_implementation><mdl_node_implementation_mdl_graph_instance>"
          "<outputBridgings><outputBridging><uid v=\"8\"/><identifier v=\"out\"/></outputBridging></outputBridgings>"
          "</mdl_node_implementation_mdl_graph_instance></mdl_node_implementation></mdl_node></nodes>";
    // The first input has no identifier, the second has an outdated one followed by another child,
    // and the third refers to a node that is not a constant.
    const QByteArray inputs = "<inputs><mdl_input><nodeuid v=\"3\"/></mdl_input><mdl_input><nodeuid v=\"3\"/>"
                              "<identifier v=\"old\"/><x/></mdl_input><mdl_input><nodeuid v=\"4\"/></mdl_input>"
                              "</inputs>";
    const UpdateOutcome result = runUpdater(
        updater, oldContentPackage("<mdl_graph><root_node_uid v=\"4\"/>" + nodes + inputs
                                   + "<outputs><mdl_output><nodeuid v=\"1\"/></mdl_output></outputs></mdl_graph>"
                                   + modelGraph("m", "<root_node_uid v=\"4\"/>" + nodes)));
    // Both inputs of node 3 take the operand name roughness; the old identifier is replaced in
    // place, ahead of x. The input of node 4 stays as it was. The output for the root is added
    // after the existing one, which is kept.
    const QByteArray expectedGraph
        = "<mdl_graph><root_node_uid v=\"4\"/>"
        + QByteArray(nodes).replace("<mdl_node_implementation_mdl_graph_instance/>",
                                    "<mdl_node_implementation_mdl_graph_instance><outputBridgings><outputBridging>"
                                    "<uid v=\"0\"/><identifier v=\"\"/></outputBridging></outputBridgings>"
                                    "</mdl_node_implementation_mdl_graph_instance>")
        + "<inputs><mdl_input><nodeuid v=\"3\"/><identifier v=\"roughness\"/></mdl_input><mdl_input>"
          "<nodeuid v=\"3\"/><identifier v=\"roughness\"/><x/></mdl_input><mdl_input><nodeuid v=\"4\"/></mdl_input>"
          "</inputs><outputs><mdl_output><nodeuid v=\"1\"/></mdl_output><mdl_output><nodeuid v=\"4\"/>"
          "<identifier v=\"\"/></mdl_output></outputs></mdl_graph>";
    EXPECT_EQ(result.text, rewritten(oldContentPackage(expectedGraph + modelGraph("m", "<root_node_uid v=\"4\"/>" + nodes))));

    // A graph without root uid and a node without uid: no root is found.
    const QByteArray rootless = oldContentPackage("<mdl_graph><nodes><mdl_node/><mdl_node><uid v=\"2\"/></mdl_node>"
                                                  "</nodes></mdl_graph>");
    // If a missing root uid were compared with a missing node uid as equal, the first node here
    // would be taken for the root and declared as an output.
    const UpdateOutcome unchanged = runUpdater(updater, rootless);
    EXPECT_EQ(unchanged.text, rootless);
}

// The input holds model graphs at the top of the content, inside nested elements and without an
// identifier, next to one ordinary graph. The report lists the removed graphs in reverse document
// order, so B comes before A.
TEST(ModelGraphRemoval, GraphsGoLastFirstWithEveryStructureOption)
{
    const MVXFormatUpdater202302RemoveStructureGraphs updater(DataVersion(1, 1, 0, 202302), 0);
    const QByteArray features = "<featureVersions><option><name v=\"other\"/><value v=\"1\"/></option><option>"
                                "<name v=\"structure\"/><value v=\"0\"/></option><option><name v=\"structure\"/>"
                                "<value v=\"0\"/></option></featureVersions>";
    const UpdateOutcome result = runUpdater(
        updater,
        oldPackage("  " + features + "\n  <content>" + modelGraph("A", "") + "<group><x>" + modelGraph("B", "")
                   + "</x></group><mdl_graph><identifier v=\"C\"/></mdl_graph>"
                   + "<mdl_graph>" + modelImplementation + "</mdl_graph></content>"));
    // The structure option occurs twice and both copies must go, while the option named other
    // stays. The elements that surrounded graph B remain, and x is left empty.
    EXPECT_EQ(result.text, rewritten(oldPackage("  <featureVersions><option><name v=\"other\"/><value v=\"1\"/>"
                                                "</option></featureVersions>\n  <content><group><x/></group>"
                                                "<mdl_graph><identifier v=\"C\"/></mdl_graph></content>")));
    EXPECT_EQ(reportLines(result.report),
              (QStringList {"3 WARNING: The following Vessium model graphs have been removed:", "  3    ''",
                            "  3    'B'", "  3    'A'"}));

    // Only the option: the warning without names; nothing: no line.
    const UpdateOutcome option = runUpdater(updater, oldPackage("  " + structureFeature));
    EXPECT_EQ(reportLines(option.report),
              QStringList {"3 WARNING: The following Vessium model graphs have been removed:"});
    // Removing the last option does not remove its container, which stays behind as an empty
    // element.
    EXPECT_TRUE(option.text.contains("<featureVersions/>"));
    const QByteArray plain = oldContentPackage("<mdl_graph><identifier v=\"C\"/></mdl_graph>");
    const UpdateOutcome none = runUpdater(updater, plain);
    EXPECT_EQ(none.text, plain);
    EXPECT_TRUE(none.report->children().isEmpty());
}

// The offsets are 2 for the first coordinate and 20 for the second. A comment with an
// isFrameVisible child and an object of another type keep their positions, as the second and third
// results show.
TEST(CommentPositions, CommentsMoveByTwoAndTwentyKeepingTheirPrecision)
{
    const MVXFormatUpdater202401MoveBackComment updater(DataVersion(1, 1, 0, 202401), 0);
    const auto object = [](const QByteArray& type, const QByteArray& position, const QByteArray& extra) {
        return "<GUIObject><type v=\"" + type + "\"/>" + extra + "<GUILayout><gpos v=\"" + position
            + "\"/></GUILayout></GUIObject>";
    };
    const UpdateOutcome result = runUpdater(
        updater, oldContentPackage(object("COMMENT", "100 50 0", "") + object("COMMENT", "100 50 0", "<isFrameVisible/>")
                                   + object("FRAME", "100 50 0", "") + object("COMMENT", "1234.5678 -0.25 7.000", "")
                                   + object("COMMENT", "1234567 x", "") + object("COMMENT", "5", "")));
    // In the fourth object -0.25 + 20 gives 19.75, and the third coordinate keeps its text 7.000.
    // In the fifth, x is no number and counts as 0, which gives 20. A position with a single
    // coordinate is left alone.
    EXPECT_EQ(valuesOf(result.text, "gpos"),
              (QStringList {"102 70 0", "100 50 0", "100 50 0", "1236.5678 19.75 7.000", "1234569 20", "5"}));
    EXPECT_EQ(reportLines(result.report), QStringList {"1 Comment positions have been updated successfully."});
    EXPECT_EQ(FormatUpdaterDom::shiftedNumber("0.1", 20.0), "20.1");
    // The sum is written out in full. Six significant digits would give 1e+06 again and lose the
    // shift of 2.
    EXPECT_EQ(FormatUpdaterDom::shiftedNumber("1e+06", 2.0), "1000002");
    EXPECT_EQ(FormatUpdaterDom::shiftedNumber("abc", 2.0), "2");
}

TEST(VersionMarkers, TheTextIsLeftAsItIs)
{
    const MVXFormatUpdater202301 engine(DataVersion(1, 1, 0, 202301), 0);
    const MVXFormatUpdater202501 current(DataVersion(1, 1, 0, 202501), 0);
    // The casts give both list entries the same pointer type; without them the braced list of two
    // different classes would not compile.
    for (const MVXFormatUpdater* updater : {static_cast<const MVXFormatUpdater*>(&engine),
                                            static_cast<const MVXFormatUpdater*>(&current)}) {
        // The content is no XML and the buffer stands at position 3, so parsing, rewriting or
        // rewinding the device would be noticed. The updater has to succeed anyway and report its
        // progress as one single step to 1.
        QByteArray data("not <xml");
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadWrite);
        buffer.seek(3);
        ProgressRecorder progress;
        EXPECT_TRUE(updater->update(&buffer, {}, &progress));
        EXPECT_EQ(buffer.pos(), 3);
        EXPECT_EQ(data, QByteArray("not <xml"));
        EXPECT_EQ(progress.values, std::vector<float> {1.0f});
    }
}
