// Format updater 1.1.0.201903: split points of links become dot nodes in
// every graph kind.
#include <gtest/gtest.h>

#include "UpdaterTestSupport.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201903.h"
#include "mvxdatacontrol/updaters/UpdaterDocument.h"

using namespace Ptv::MVXDataControl;
using namespace UpdaterTest;
using Ptv::Core::Extensions::DataVersion;

namespace {

// Builds the split point list that the tests put inside a connection, one entry per string in the
// given order. The strings are pasted in without check or escaping, so malformed positions such as
// "a b c" or an empty string reach the updater as written. For the same reason a position must not
// hold a quote or an angle bracket, which would break the surrounding XML.
QByteArray splitPoints(std::initializer_list<const char*> positions)
{
    QByteArray text = "<splitpoints>";
    // Wrapping the first literal in a QByteArray makes each + a concatenation; two plain char
    // pointers could not be added.
    for (const char* position : positions)
        text += QByteArray("<splitpoint><scenepos v=\"") + position + "\"/></splitpoint>";
    return text + "</splitpoints>";
}

// Shared setup for the split point tests. Each test writes a small old-format package, runs the
// updater over it and compares the resulting text, or parses it again when the exact uids don't
// matter. GoogleTest builds a new fixture object for each test, so no test sees the updater or the
// uid source of another. Both members exist before the test body starts, so the expected uids can
// be worked out from the same object that is in place while the updater runs.
class SplitPoints : public testing::Test
{
protected:
    // Text of the uid expected from draw number n, counted from zero. It counts draws, not dot
    // nodes: a compositing dot uses two, one for the node and one for its output, so the second
    // dot of a chain is uid(2) and its output uid(3).
    QByteArray uid(int n) const { return QByteArray::number(uids.first() + n); }

    MVXFormatUpdater201903 updater {DataVersion(1, 1, 0, 201903), 0};
    FixedUids uids;
};

} // namespace

TEST_F(SplitPoints, ACompositingLinkGetsAChainOfDotNodes)
{
    // Two outputs with different types, so that the link has to pick the right one. The link below
    // names output 6, whose type is 4; a dot node built from the first output would carry 2
    // instead and fail the comparison.
    const QByteArray source = "<compNode><uid v=\"1\"/><compOutputs><compOutput><uid v=\"5\"/><comptype v=\"2\"/>"
                              "</compOutput><compOutput><uid v=\"6\"/><comptype v=\"4\"/></compOutput></compOutputs>"
                              "</compNode>";
    // Six positions of which two are usable. "1  2 3" has a doubled space, "1 2" lacks a number,
    // "a b c" has no numbers and one is empty; these four must vanish. "-0.5 1e3 2" shows that
    // signs, fractions and exponents count as valid, and "10 20 0" comes after the bad ones to
    // prove that they don't end the chain.
    const UpdateOutcome result
        = runUpdater(updater,
                     oldContentPackage("<graph><compNodes>" + source
                                       + "<compNode><uid v=\"2\"/><connections><connection><identifier v=\"input\"/>"
                                         "<connRef v=\"1\"/><connRefOutput v=\"6\"/>"
                                       + splitPoints({"-0.5 1e3 2", "1  2 3", "1 2", "a b c", "", "10 20 0"})
                                       + "</connection></connections></compNode></compNodes></graph>"));
    ASSERT_TRUE(result.ok);
    // Node uids drawn first, each followed by its output uid.
    const auto dot = [](const QByteArray& uid, const QByteArray& position, const QByteArray& from,
                        const QByteArray& fromOutput, const QByteArray& outputUid) {
        // An empty fromOutput leaves out the connRefOutput element altogether. That is the case
        // for a dot fed by another dot, while the first dot of a chain takes over the output
        // reference of the original link.
        return "<compNode><uid v=\"" + uid + "\"/><GUILayout><gpos v=\"" + position
            + "\"/></GUILayout><connections><connection><identifier v=\"input\"/><connRef v=\"" + from + "\"/>"
            + (fromOutput.isEmpty() ? QByteArray() : "<connRefOutput v=\"" + fromOutput + "\"/>")
            + "</connection></connections><compOutputs><compOutput><uid v=\"" + outputUid
            + "\"/><comptype v=\"4\"/></compOutput></compOutputs><compImplementation><compFilter>"
              "<filter v=\"passthrough\"/><parameters/></compFilter></compImplementation></compNode>";
    };
    // The path becomes node 1 output 6, dot uid(0), dot uid(2), node 2. Node 2 now refers to the
    // last dot and loses both its output reference and its split points. The dots are appended
    // after the existing nodes in chain order. The second dot has uid(2) although four bad points
    // lie between the two, so a dropped point must not draw a uid.
    EXPECT_EQ(result.text,
              rewritten(oldContentPackage("<graph><compNodes>" + source
                                          + "<compNode><uid v=\"2\"/><connections><connection><identifier v=\"input\"/>"
                                            "<connRef v=\""
                                          + uid(2) + "\"/></connection></connections></compNode>"
                                          + dot(uid(0), "-0.5 1e3 2", "1", "6", uid(1))
                                          + dot(uid(2), "10 20 0", uid(0), {}, uid(3)) + "</compNodes></graph>")));
    // One line for the document as a whole, although two nodes were added.
    EXPECT_EQ(reportLines(result.report), QStringList {"1 The document has been successfully updated."});
}

TEST_F(SplitPoints, FunctionFxMapAndMdlDotNodes)
{
    // Four graphs in one package: a function graph nested in a filter parameter, two FX-map graphs
    // and an MDL graph. Node uids 1 and 2 occur in each of them, so a link must be resolved within
    // its own graph. The first function source has a type and the second has none, which covers
    // both ways of choosing the type of a dot.
    const UpdateOutcome result = runUpdater(
        updater,
        oldContentPackage(
            "<graph><compNodes><compNode><uid v=\"7\"/><compImplementation><compFilter><parameters><parameter>"
            "<paramValue><dynamicValue><paramNodes><paramNode><uid v=\"1\"/><type v=\"16\"/></paramNode><paramNode>"
            "<uid v=\"2\"/></paramNode><paramNode><uid v=\"3\"/><connections><connection><identifier v=\"a\"/>"
            "<connRef v=\"1\"/>"
            + splitPoints({"1 1 0"}) + "</connection><connection><identifier v=\"b\"/><connRef v=\"2\"/>"
            + splitPoints({"2 2 0"})
            + "</connection></connections></paramNode></paramNodes></dynamicValue></paramValue></parameter>"
              "</parameters></compFilter></compImplementation></compNode></compNodes></graph>"
              "<paramsGraph><paramsGraphNodes><paramsGraphNode><uid v=\"1\"/></paramsGraphNode><paramsGraphNode>"
              "<uid v=\"2\"/><connections><connection><connRef v=\"1\"/>"
            + splitPoints({"3 3 0"})
            + "</connection></connections></paramsGraphNode></paramsGraphNodes><paramsGraphDatas><paramsGraphData>"
              "<uid v=\"1\"/></paramsGraphData><paramsGraphData><uid v=\"2\"/></paramsGraphData></paramsGraphDatas>"
              "</paramsGraph><paramsGraph><paramsGraphNodes><paramsGraphNode><uid v=\"1\"/></paramsGraphNode>"
              "<paramsGraphNode><uid v=\"2\"/><connections><connection><connRef v=\"1\"/>"
            + splitPoints({"4 4 0"})
            + "</connection></connections></paramsGraphNode></paramsGraphNodes></paramsGraph>"
              "<mdl_graph><nodes><mdl_node><uid v=\"1\"/></mdl_node><mdl_node><uid v=\"2\"/><connections><connection>"
              "<connRef v=\"1\"/>"
            + splitPoints({"5 5 0"}) + "</connection></connections></mdl_node></nodes></mdl_graph>"));
    ASSERT_TRUE(result.ok);
    // Function graph: the dot takes the type of its source, 131072 for a
    // source without. FX-map graph: a data entry numbered after the two there;
    // the graph without data entries gets no dot node (its uid is drawn all
    // the same) but loses its split points. MDL graph: a pass-through.
    const auto link = [](const QByteArray& identifier, const QByteArray& from) {
        // The link from a dot back to its source. The identifier is a parameter because FX-map
        // dots use "output" where function and MDL dots use "input".
        return "<connections><connection><identifier v=\"" + identifier + "\"/><connRef v=\"" + from
            + "\"/></connection></connections>";
    };
    // The draws run on across the graphs, so the numbers here depend on each earlier graph. The
    // function dots take 0 and 1, the first FX-map dot takes 2 with its data entry at 3, the
    // second FX-map graph uses up 4 without a node, and the MDL dot gets 5. One draw more or less
    // in any graph shifts the uids of those after it. With two data entries present, the new one
    // is named Parameter_node_3.
    const QByteArray expected
        = "<graph><compNodes><compNode><uid v=\"7\"/><compImplementation><compFilter><parameters><parameter>"
          "<paramValue><dynamicValue><paramNodes><paramNode><uid v=\"1\"/><type v=\"16\"/></paramNode><paramNode>"
          "<uid v=\"2\"/></paramNode><paramNode><uid v=\"3\"/><connections><connection><identifier v=\"a\"/>"
          "<connRef v=\""
        + uid(0) + "\"/></connection><connection><identifier v=\"b\"/><connRef v=\"" + uid(1)
        + "\"/></connection></connections></paramNode><paramNode><uid v=\"" + uid(0)
        + "\"/><GUILayout><gpos v=\"1 1 0\"/></GUILayout>" + link("input", "1")
        + "<function v=\"passthrough\"/><type v=\"16\"/></paramNode><paramNode><uid v=\"" + uid(1)
        + "\"/><GUILayout><gpos v=\"2 2 0\"/></GUILayout>" + link("input", "2")
        + "<function v=\"passthrough\"/><type v=\"131072\"/></paramNode></paramNodes></dynamicValue></paramValue>"
          "</parameter></parameters></compFilter></compImplementation></compNode></compNodes></graph>"
          "<paramsGraph><paramsGraphNodes><paramsGraphNode><uid v=\"1\"/></paramsGraphNode><paramsGraphNode>"
          "<uid v=\"2\"/><connections><connection><connRef v=\""
        + uid(2) + "\"/></connection></connections></paramsGraphNode><paramsGraphNode><uid v=\"" + uid(2)
        + "\"/><GUILayout><gpos v=\"3 3 0\"/></GUILayout>" + link("output", "1") + "<type v=\"passthrough\"/><data v=\""
        + uid(3)
        + "\"/></paramsGraphNode></paramsGraphNodes><paramsGraphDatas><paramsGraphData><uid v=\"1\"/>"
          "</paramsGraphData><paramsGraphData><uid v=\"2\"/></paramsGraphData><paramsGraphData>"
          "<identifier v=\"Parameter_node_3\"/><uid v=\""
        + uid(3)
        + "\"/><type v=\"passthrough\"/></paramsGraphData></paramsGraphDatas></paramsGraph>"
          "<paramsGraph><paramsGraphNodes><paramsGraphNode><uid v=\"1\"/></paramsGraphNode><paramsGraphNode>"
          "<uid v=\"2\"/><connections><connection><connRef v=\"1\"/></connection></connections></paramsGraphNode>"
          "</paramsGraphNodes></paramsGraph><mdl_graph><nodes><mdl_node><uid v=\"1\"/></mdl_node><mdl_node>"
          "<uid v=\"2\"/><connections><connection><connRef v=\""
        + uid(5) + "\"/></connection></connections></mdl_node><mdl_node><uid v=\"" + uid(5)
        + "\"/><GUILayout><gpos v=\"5 5 0\"/></GUILayout>" + link("input", "1")
        + "<mdl_node_implementation><mdl_node_implementation_passthrough/></mdl_node_implementation></mdl_node>"
          "</nodes></mdl_graph>";
    // Comparing the full text also pins the order of child elements and the place where new nodes
    // are appended, not just their presence.
    EXPECT_EQ(result.text, rewritten(oldContentPackage(expected)));
}

TEST_F(SplitPoints, NewNodeUidsAvoidTheGraphsUids)
{
    // The clock gives the first candidates to existing nodes.
    const UpdateOutcome result
        = runUpdater(updater,
                     oldContentPackage("<graph><compNodes><compNode><uid v=\"" + uid(0)
                                       + "\"/></compNode><compNode><uid v=\"2\"/><connections><connection><connRef v=\""
                                       + uid(0) + "\"/>" + splitPoints({"1 1 0", "2 2 0"})
                                       + "</connection></connections></compNode></compNodes></graph>"));
    ASSERT_TRUE(result.ok);
    // The exact uids are left open here. The result is parsed again and just checked for
    // collisions, so another way of skipping taken uids would pass as well.
    QStringList nodeUids;
    UpdaterDocument document;
    ASSERT_TRUE(document.setContent(result.text));
    for (const UpdaterElement& node : document.elementsByTagName(QStringLiteral("compNode")))
        nodeUids.append(node.firstChildElement(QStringLiteral("uid")).attribute(QStringLiteral("v")));
    // Two existing nodes plus one dot per split point make four. The count is asserted first,
    // because the set comparison below proves uniqueness just when there really are four entries.
    ASSERT_EQ(nodeUids.size(), 4);
    EXPECT_EQ(QSet<QString>(nodeUids.begin(), nodeUids.end()).size(), 4);
    // Zero must not be handed out as a node uid while searching for a free one.
    EXPECT_FALSE(nodeUids.contains(QStringLiteral("0")));
}

TEST_F(SplitPoints, WhatCannotBeConvertedIsLeftOrDropped)
{
    // Unknown source: the split points stay. Only invalid points: they go,
    // no dot node is made, and nothing is written back.
    const QByteArray text = oldContentPackage(
        "<graph><compNodes><compNode><uid v=\"2\"/><connections><connection><connRef v=\"9\"/>" + splitPoints({"1 1 0"})
        + "</connection><connection><connRef v=\"2\"/><connRefOutput v=\"3\"/>" + splitPoints({"1 2"})
        + "</connection></connections></compNode></compNodes></graph>");
    // The first link names node 9, which the graph doesn't have, so even its valid point "1 1 0"
    // can't become a dot. The second link has a known source, node 2 itself, but its point has two
    // numbers instead of three.
    const UpdateOutcome result = runUpdater(updater, text);
    EXPECT_TRUE(result.ok);
    // Compared with the input itself rather than with rewritten(), since no node was made. Even
    // the invalid point is therefore still in the returned text: dropping it alone doesn't cause a
    // write.
    EXPECT_EQ(result.text, text);
    EXPECT_TRUE(result.report->children().isEmpty());
    const QByteArray none
        = oldContentPackage("<graph><compNodes><compNode><uid v=\"2\"/></compNode></compNodes></graph>");
    // A graph without any links takes the same route and comes back unchanged.
    EXPECT_EQ(runUpdater(updater, none).text, none);
}

TEST_F(SplitPoints, ManyNodesAndLinksInOneGraph)
{
    // Every node linked to the one before, with a split point: one dot node
    // per link, each uid unique.
    constexpr int count = 3000;
    QByteArray nodes;
    // Uids start at 1, so node i + 1 links to node i, the one written just before it.
    for (int i = 0; i < count; ++i) {
        nodes += "<compNode><uid v=\"" + QByteArray::number(i + 1) + "\"/>";
        // The first node has no predecessor, which leaves count - 1 links.
        if (i > 0) {
            nodes += "<connections><connection><connRef v=\"" + QByteArray::number(i) + "\"/>" + splitPoints({"1 2 0"})
                + "</connection></connections>";
        }
        nodes += "</compNode>";
    }
    const UpdateOutcome result
        = runUpdater(updater, oldContentPackage("<graph><compNodes>" + nodes + "</compNodes></graph>"));
    ASSERT_TRUE(result.ok);
    UpdaterDocument document;
    ASSERT_TRUE(document.setContent(result.text));
    QSet<QString> nodeUids;
    const QList<UpdaterElement> all = document.elementsByTagName(QStringLiteral("compNode"));
    for (const UpdaterElement& node : all)
        nodeUids.insert(node.firstChildElement(QStringLiteral("uid")).attribute(QStringLiteral("v")));
    // 3000 original nodes plus 2999 dots give 5999. Checking the list and the set against the same
    // number shows both that no dot is missing and that no uid occurs twice, whether among the
    // dots or between dots and original nodes.
    EXPECT_EQ(all.size(), 2 * count - 1);
    EXPECT_EQ(nodeUids.size(), 2 * count - 1);
}
