// Format updaters 1.1.0.201805, 201806 and 201901 (MDL fresnel layers,
// sampler usage annotations, baking property names) and their tables.
#include <gtest/gtest.h>

#include "UpdaterTestSupport.h"
#include "mvxdatacontrol/updaters/DocumentUids.h"
#include "mvxdatacontrol/updaters/FormatUpdaterTables.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201805MDL14FresnelLayer.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201806MDL14AnnoUsage.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201901.h"
#include "mvxdatacontrol/updaters/UpdaterDocument.h"
#include "mvxdatacontrol/updaters/UpdaterElement.h"
#include "tests/module/NumericLocale.h"

using namespace Ptv::MVXDataControl;
using namespace UpdaterTest;
using Ptv::Core::Extensions::DataVersion;

namespace {

// The messages compared below begin with this text. It is the category that
// FormatUpdaterTables::mdlLogCategory() returns, checked by the last test, plus a colon and a
// blank, so the two have to change together.
const QString mdlLogPrefix = QStringLiteral("mvxupdater/MDL: ");

// The ior operand is a colour already and comes before the weight. The value and type lists of a
// one-node document therefore hold ior at index 0 and the weight at index 1, and the tests count
// on that order. Connections go before the implementation and the layout after it, and both are
// left out by default.
QByteArray fresnelNode(const QByteArray& uid, const QByteArray& weightType, const QByteArray& weightValue,
                       const QByteArray& connections = {}, const QByteArray& layout = {})
{
    return "<mdl_node><uid v=\"" + uid + "\"/>" + connections
        + "<mdl_node_implementation><mdl_node_implementation_mdl_instance>"
          "<mdl_path v=\"mdl::df::fresnel_layer(color,float,bsdf,bsdf,float3)\"/><mdl_operands>"
          "<mdloperandvalue><name v=\"ior\"/><type v=\"mdl::color\"/><value v=\"1;1;1\"/></mdloperandvalue>"
          "<mdloperandvalue><name v=\"weight\"/><type v=\""
        + weightType + "\"/><value v=\"" + weightValue
        + "\"/></mdloperandvalue></mdl_operands></mdl_node_implementation_mdl_instance></mdl_node_implementation>"
        + layout + "</mdl_node>";
}

// The link is tied to the operand by the identifier "weight", while the source is the uid of the
// node that feeds it. The output number 7 is there to be seen again: the linked-weight test
// expects it to stay on this connection after connRef has changed.
QByteArray weightLink(const QByteArray& source)
{
    return "<connections><connection><identifier v=\"weight\"/><connRef v=\"" + source
        + "\"/><connRefOutput v=\"7\"/></connection></connections>";
}

QByteArray mdlGraph(const QByteArray& nodes)
{
    return oldContentPackage("<mdl_graph><nodes>" + nodes + "</nodes></mdl_graph>");
}

// Googletest builds a new fixture for each test, so no uids or log lines carry over from one test
// to the next. The uids are fixed in order that expected documents can spell out the numbers of
// inserted nodes.
class FresnelLayers : public testing::Test
{
protected:
    MVXFormatUpdater201805MDL14FresnelLayer updater {DataVersion(1, 1, 0, 201805), 0};
    FixedUids uids;
    UpdaterLogRecorder log;
};

} // namespace

TEST_F(FresnelLayers, AConstantWeightBecomesAGrey)
{
    const UpdateOutcome result = runUpdater(updater, mdlGraph(fresnelNode("10", "mdl::float", "0.25")));
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(valuesOf(result.text, "mdl_path"),
              QStringList {"mdl::df::color_fresnel_layer(color,color,bsdf,bsdf,float3)"});
    EXPECT_EQ(valuesOf(result.text, "type"), (QStringList {"mdl::color", "mdl::color"}));
    // The single float is repeated for the three colour channels, so 0.25 becomes 0.25;0.25;0.25.
    // The first entry is the ior operand, which must come through unchanged.
    EXPECT_EQ(valuesOf(result.text, "value"), (QStringList {"1;1;1", "0.25;0.25;0.25"}));
    // Only the node's own uid is found, so a constant weight is converted in place without an
    // extra node.
    EXPECT_EQ(valuesOf(result.text, "uid"), QStringList {"10"});
    EXPECT_EQ(reportLines(result.report), QStringList {"1 fresnel_layer$1.3 successfully migrated"});
    EXPECT_TRUE(log.errors().isEmpty());
}

// The weight is read and the grey written in the classic conventions, also
// when the process runs under a locale whose decimal point is a comma.
TEST_F(FresnelLayers, AWeightIsReadTheSameUnderEveryLocale)
{
    for (const char* locale : numericLocales) {
        NumericLocale scope(locale);
        // Without this check a locale that is not installed would let the test pass while proving
        // nothing about decimal commas.
        ASSERT_TRUE(scope.isActive()) << locale << " (scripts/install-deps.sh makes it)";
        // 0.625 is five eighths and exact in binary, so rounding can't add digits to the output. A
        // reader that expected a comma would stop at the point and yield 0.
        const UpdateOutcome result = runUpdater(updater, mdlGraph(fresnelNode("10", "mdl::float", "0.625")));
        ASSERT_TRUE(result.ok) << locale;
        EXPECT_EQ(valuesOf(result.text, "value"), (QStringList {"1;1;1", "0.625;0.625;0.625"})) << locale;
    }
}

TEST_F(FresnelLayers, ALinkedWeightGoesThroughAConversionNode)
{
    // Nodes 10 and 11 both take their weight from node 3, which shows that each gets its own
    // conversion node instead of sharing one. Only node 10 has a layout, and the weights 1 and 2
    // differ so that the replacements below can tell the nodes apart.
    const QByteArray nodes = "<mdl_node><uid v=\"3\"/></mdl_node>"
        + fresnelNode("10", "mdl::float", "1", weightLink("3"), "<GUILayout><gpos v=\"100 50 0\"/></GUILayout>")
        + fresnelNode("11", "mdl::float", "2", weightLink("3"));
    const UpdateOutcome result = runUpdater(updater, mdlGraph(nodes));
    ASSERT_TRUE(result.ok);
    // The other uids of the document are taken.
    const QString first = QString::number(uids.first());
    // Uids are handed out in document order: node 10 gets the first, node 11 the next one up.
    const QString second = QString::number(uids.first() + 1);
    // The node expected between the source and a fresnel layer: it reads node 3 through its
    // "value" operand and turns the float into a colour. The operand's own 0 stands beside the
    // connection, and the new link has no connRefOutput.
    const auto converter = [](const QString& uid, const QByteArray& position) {
        return "<mdl_node><uid v=\"" + uid.toUtf8()
            + "\"/><connections><connection><identifier v=\"value\"/><connRef v=\"3\"/></connection></connections>"
              "<mdl_node_implementation><mdl_node_implementation_mdl_instance><mdl_path v=\"mdl::color(float)\"/>"
              "<mdl_operands><mdloperandvalue><name v=\"value\"/><type v=\"mdl::float\"/><value v=\"0\"/>"
              "<mdl_operand_meta_data><accept_connection v=\"1\"/></mdl_operand_meta_data></mdloperandvalue>"
              "</mdl_operands></mdl_node_implementation_mdl_instance></mdl_node_implementation><GUILayout>"
              "<gpos v=\""
            + position + "\"/></GUILayout></mdl_node>";
    };
    // The expected document is the input with each change applied by hand. As the whole text is
    // compared at the end, a change anywhere else fails the test too.
    QByteArray migrated = nodes;
    migrated.replace("fresnel_layer(color,float,", "color_fresnel_layer(color,color,");
    // The constant stored in the operand turns grey as well, although a link feeds the weight.
    // Otherwise the operand would keep the type float under a signature that now asks for a
    // colour.
    migrated.replace("<type v=\"mdl::float\"/><value v=\"1\"/>", "<type v=\"mdl::color\"/><value v=\"1;1;1\"/>");
    migrated.replace("<type v=\"mdl::float\"/><value v=\"2\"/>", "<type v=\"mdl::color\"/><value v=\"2;2;2\"/>");
    const qsizetype secondNode = migrated.indexOf("<mdl_node><uid v=\"11\"/>");
    // A conversion node stands directly before its fresnel layer in the text and 60 units to its
    // left in the graph. Node 11 has no layout and counts as lying at the origin, hence -60 0 0;
    // node 10 at 100 50 0 gives 40 50 0.
    migrated.insert(secondNode, converter(second, "-60 0 0"));
    const qsizetype firstNode = migrated.indexOf("<mdl_node><uid v=\"10\"/>");
    migrated.insert(firstNode, converter(first, "40 50 0"));
    // The search text includes the uid of the fresnel node, so only that node's link is turned to
    // its converter. The converter's own link must go on pointing to node 3.
    migrated.replace("<uid v=\"10\"/><connections><connection><identifier v=\"weight\"/><connRef v=\"3\"/>",
                     "<uid v=\"10\"/><connections><connection><identifier v=\"weight\"/><connRef v=\"" + first.toUtf8()
                         + "\"/>");
    migrated.replace("<uid v=\"11\"/><connections><connection><identifier v=\"weight\"/><connRef v=\"3\"/>",
                     "<uid v=\"11\"/><connections><connection><identifier v=\"weight\"/><connRef v=\"" + second.toUtf8()
                         + "\"/>");
    EXPECT_EQ(result.text, rewritten(mdlGraph(migrated)));
}

TEST_F(FresnelLayers, ProblemsOfOneNodeAreLoggedAndTheOthersMigrated)
{
    // One node for each way a weight can turn out: a function call, a type other than float, text
    // that is no number, a number beyond the range of float (1e99, where the largest is about
    // 3.4e38), and a number with text after it.
    const UpdateOutcome result
        = runUpdater(updater,
                     mdlGraph(fresnelNode("1", "mdl::call", "x") + fresnelNode("2", "mdl::int", "3")
                              + fresnelNode("3", "mdl::float", "abc") + fresnelNode("4", "mdl::float", "1e99")
                              + fresnelNode("5", "mdl::float", " 0.5xyz")));
    ASSERT_TRUE(result.ok);
    // The signature is rewritten in all five nodes, also in the four whose weight could not be
    // converted.
    EXPECT_EQ(valuesOf(result.text, "mdl_path").count("mdl::df::color_fresnel_layer(color,color,bsdf,bsdf,float3)"), 5);
    // Only the last weight converts: leading blanks skipped, the number read
    // up to the first character that does not belong to it.
    EXPECT_EQ(valuesOf(result.text, "value").mid(1, 1), QStringList {"x"});
    // Values alternate between ior and weight, so index 1 is the weight of the first node and the
    // last entry that of the fifth.
    EXPECT_EQ(valuesOf(result.text, "value").last(), QStringLiteral("0.5;0.5;0.5"));
    // Nodes 3 and 4 keep the type float because their text did not convert. Node 5 has become a
    // colour, and nodes 1 and 2 keep their call and int types.
    EXPECT_EQ(valuesOf(result.text, "type").count("mdl::float"), 2);
    // The messages quote the signature as it was before the rewrite.
    const QString prefix = mdlLogPrefix + "mdl::df::fresnel_layer(color,float,bsdf,bsdf,float3) function ";
    // Errors come in document order, and the texts are compared letter by letter, spelling
    // included.
    EXPECT_EQ(log.errors(),
              (QStringList {prefix + "has an unexcpected function call attached to operand 'weight'",
                            prefix + "has an unexcpected attachment to operand 'weight': mdl::int",
                            prefix + "has a value of operand 'weight' that is not a float: 'abc'",
                            prefix + "has a value of operand 'weight' that is not a float: '1e99'"}));
    // The four problems go to the log only: the run still succeeds, and the report has one line
    // for the whole document, not one per node.
    EXPECT_EQ(reportLines(result.report), QStringList {"1 fresnel_layer$1.3 successfully migrated"});
}

TEST_F(FresnelLayers, NoFresnelLayerNoChange)
{
    // The weight is still a float that could be converted, so the function name alone decides that
    // this node is left as it is.
    QByteArray text = mdlGraph(fresnelNode("1", "mdl::float", "1"));
    text.replace("mdl::df::fresnel_layer", "mdl::df::other_layer");
    const UpdateOutcome result = runUpdater(updater, text);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.text, text);
    EXPECT_TRUE(result.report->children().isEmpty());
}

TEST(DocumentUidsTest, EveryUidElementCountsAndNewOnesAreNotAdded)
{
    FixedUids uids;
    UpdaterDocument document;
    // The document already holds the number the fixed generator starts with, which forces the
    // registry to pass over it. The second uid lies deeper and is not a number.
    ASSERT_TRUE(
        document.setContent("<p><uid v=\"" + QByteArray::number(uids.first()) + "\"/><x><uid v=\"junk\"/></x></p>"));
    DocumentUids registry(document);
    EXPECT_TRUE(registry.contains(uids.first()));
    // Zero counts as taken in this document although no element spells it out, so it can't be
    // drawn for a new node.
    EXPECT_TRUE(registry.contains(0));
    const quint32 drawn = registry.generateUid();
    EXPECT_NE(drawn, uids.first());
    EXPECT_NE(drawn, 0u);
    // Drawing a uid does not reserve it. The caller has to add() it, or the registry goes on
    // treating the number as free.
    EXPECT_FALSE(registry.contains(drawn));
    registry.add(drawn);
    EXPECT_TRUE(registry.contains(drawn));
}

// --- 1.1.0.201806 ----------------------------------------------------------------------

namespace {

QByteArray annotationElement(const QByteArray& path, const QByteArray& operands)
{
    return "<mdl_annotation><mdl_path v=\"" + path + "\"/><mdl_operands>" + operands
        + "</mdl_operands></mdl_annotation>";
}

// Type and value are the same for each operand, so the operands of a test case differ by name
// only.
QByteArray operandElement(const QByteArray& name)
{
    return "<mdloperandvalue><name v=\"" + name + "\"/><type v=\"mdl::string\"/><value v=\"v\"/></mdloperandvalue>";
}

const QByteArray samplerUsage = "mdl::ptv::base::annotations::sampler_usage(string,string)";

} // namespace

TEST(SamplerUsageAnnotations, TheStandardAnnotationWithItsHint)
{
    const MVXFormatUpdater201806MDL14AnnoUsage updater(DataVersion(1, 1, 0, 201806), 0);
    UpdaterLogRecorder log;
    const QString prefix
        = mdlLogPrefix + QString::fromLatin1(samplerUsage) + " annotation does not have a operand named ";
    // Each case gives the operands, the names left after the update and the logged errors. "name"
    // becomes "hint", each "label" is dropped and other operands stay. With label, label and
    // other, just "other" is left, and the lack of a "name" is logged once. A lacking operand does
    // not stop the update.
    const struct
    {
        QByteArray operands;
        QStringList names;
        QStringList errors;
    } cases[] = {
        {operandElement("name") + operandElement("label"), {"hint"}, {}},
        {operandElement("label") + operandElement("name"), {"hint"}, {}},
        {operandElement("name"), {"hint"}, {prefix + "'label'"}},
        {operandElement("label"), {}, {prefix + "'name'"}},
        {operandElement("label") + operandElement("label") + operandElement("other"), {"other"}, {prefix + "'name'"}},
    };
    for (const auto& entry : cases) {
        // The recorder collects over the whole loop, so the count taken here cuts off the messages
        // of earlier cases.
        const int before = log.errors().size();
        const UpdateOutcome result
            = runUpdater(updater, oldContentPackage(annotationElement(samplerUsage, entry.operands)));
        ASSERT_TRUE(result.ok);
        EXPECT_EQ(valuesOf(result.text, "mdl_path"), QStringList {"mdl::anno::usage(string)"});
        EXPECT_EQ(valuesOf(result.text, "name"), entry.names);
        EXPECT_EQ(log.errors().mid(before), entry.errors);
        EXPECT_EQ(reportLines(result.report), QStringList {"1 The export options have been changed successfully"});
    }
    // An annotation that already has the new path comes back byte for byte, even with its "hint"
    // operand present.
    const QByteArray other = oldContentPackage(annotationElement("mdl::anno::usage(string)", operandElement("hint")));
    EXPECT_EQ(runUpdater(updater, other).text, other);
}

// --- 1.1.0.201901 ----------------------------------------------------------------------

namespace {

QByteArray bakingLeaf(const QByteArray& name, const QByteArray& value)
{
    return "<treestr><name v=\"" + name + "\"/><value v=\"" + value + "\"/></treestr>";
}

/// A property group of a converter tree: its id leaf and value leaves.
QByteArray bakingProperty(const QByteArray& id, const QByteArray& values = {})
{
    // The id leaf lies two levels below its group: treestr, tree, treelist. Removing a property
    // means removing that outer treelist.
    return "<treelist><name v=\"p\"/><tree>" + bakingLeaf("id", id) + values + "</tree></treelist>";
}

/// A baker holding its identifier and its converter tree.
QByteArray bakerTree(const QByteArray& identifier, const QByteArray& properties,
                     const QByteArray& converter = "imagemeshconverter")
{
    // The identifier leaf is a sibling of the converter's treelist, not part of it. Rules that
    // depend on the baker have to look it up outside the converter tree.
    return "<baker><tree>" + bakingLeaf("identifier", identifier) + "<treelist><name v=\"" + converter + "\"/><tree>"
        + properties + "</tree></treelist></tree></baker>";
}

// Ids are returned in document order, whatever tree they stand in. A baker's name is not among
// them, because its leaf is called "identifier".
QStringList bakingIds(const QByteArray& text)
{
    UpdaterDocument document;
    // EXPECT rather than ASSERT, since ASSERT returns without a value and does not compile in a
    // function that returns a list.
    EXPECT_TRUE(document.setContent(text));
    QStringList result;
    for (const UpdaterElement& leaf : document.elementsByTagName(QStringLiteral("treestr"))) {
        if (leaf.firstChildElement(QStringLiteral("name")).attribute(QStringLiteral("v")) == QLatin1String("id"))
            result.append(leaf.firstChildElement(QStringLiteral("value")).attribute(QStringLiteral("v")));
    }
    return result;
}

} // namespace

TEST(BakingPropertyNames, RenamesByTableAndByBaker)
{
    // The exact size makes an entry that is added or lost by accident show up.
    EXPECT_EQ(FormatUpdaterTables::bakingPropertyRenames().size(), 55);
    // These names must stay out of the plain table. InvertGreen, NormalMap and MaximizeRange
    // depend on the baker, UDIMNumber needs its value converted too, and UVMax is removed. The
    // lower-case name shows that lookup respects case.
    for (const char* special : {"InvertGreen", "NormalMap", "MaximizeRange", "AbstractMapBaker.UDIMNumber",
                                "AbstractMapBaker.UVMax", "abstractmapbaker.outputsize"})
        EXPECT_FALSE(FormatUpdaterTables::bakingPropertyRenames().contains(QLatin1String(special)));
    EXPECT_EQ(FormatUpdaterTables::bakingPropertyRenames().value(QStringLiteral("AbstractMapBaker.OutputSize")),
              QStringLiteral("Common.OutputSize"));

    const MVXFormatUpdater201901 updater(DataVersion(1, 1, 0, 201901), 0);
    // The first identifier carries the suffix [2] and must still be recognised as the normal map
    // baker. The second baker uses the other converter name, and the last property lies outside
    // any baker.
    const UpdateOutcome result = runUpdater(
        updater,
        oldContentPackage(
            bakerTree("Normal Map from Mesh [2]",
                      bakingProperty("AbstractMapBaker.OutputSize") + bakingProperty("UseLowPolyAsHighPoly")
                          + bakingProperty("InvertGreen") + bakingProperty("NormalMap") + bakingProperty("Unknown"))
            + bakerTree("Height Map from Mesh", bakingProperty("InvertGreen") + bakingProperty("MaximizeRange"),
                        "vectorialmeshconverter")
            + "<other><tree>" + bakingProperty("MaxDepth") + "</tree></other>"));
    ASSERT_TRUE(result.ok);
    // InvertGreen is renamed under the normal map baker but kept under the height map baker, where
    // only MaximizeRange changes. An unknown id stays, and so does MaxDepth outside a baker.
    EXPECT_EQ(
        bakingIds(result.text),
        (QStringList {"Common.OutputSize", "Detail.LowAsHigh", "Detail.NormalCommon.InvertGreen",
                      "Additional.NormalMap", "Unknown", "InvertGreen", "Detail.Distance.MaximizeRange", "MaxDepth"}));
    EXPECT_EQ(reportLines(result.report), QStringList {"1 The export options have been changed successfully"});
    // The same id has another target under this baker: NormalMap became Additional.NormalMap under
    // the normal map baker above.
    EXPECT_EQ(MVXFormatUpdater201901::bakerDependentId(QStringLiteral("NormalMap"),
                                                       QStringLiteral("Transferred Texture from Mesh")),
              QStringLiteral("Detail.Texture.TextureFileName"));
    // Baker names are matched with their case, and an empty result stands for no rename.
    EXPECT_EQ(
        MVXFormatUpdater201901::bakerDependentId(QStringLiteral("NormalMap"), QStringLiteral("normal map from mesh")),
        QString());
}

TEST(BakingPropertyNames, UdimNumbersBecomeUvTiles)
{
    // The tile is the number less 1001, split by ten: the remainder comes first, the quotient
    // second. 1012 leaves 11 and gives 1x1.
    EXPECT_EQ(MVXFormatUpdater201901::uvTileText(QStringLiteral("1001")), QStringLiteral("0x0"));
    EXPECT_EQ(MVXFormatUpdater201901::uvTileText(QStringLiteral("1012")), QStringLiteral("1x1"));
    EXPECT_EQ(MVXFormatUpdater201901::uvTileText(QStringLiteral("1023")), QStringLiteral("2x2"));
    // The largest number accepted: 65535 - 1001 = 64534, so remainder 4 and quotient 6453. Unlike
    // 1x1 and 2x2, this shows which part comes first.
    EXPECT_EQ(MVXFormatUpdater201901::uvTileText(QStringLiteral("65535")), QStringLiteral("4x6453"));
    // Numbers below 1001 or above 65535 and text that is no number all give -1x-1.
    EXPECT_EQ(MVXFormatUpdater201901::uvTileText(QStringLiteral("1000")), QStringLiteral("-1x-1"));
    EXPECT_EQ(MVXFormatUpdater201901::uvTileText(QStringLiteral("65536")), QStringLiteral("-1x-1"));
    EXPECT_EQ(MVXFormatUpdater201901::uvTileText(QStringLiteral("tile")), QStringLiteral("-1x-1"));

    UpdaterDocument document;
    ASSERT_TRUE(document.setContent(oldContentPackage(
        bakerTree("Curvature", bakingProperty("AbstractMapBaker.UDIMNumber", bakingLeaf("value", "1012"))))));
    // The rename and the value.
    EXPECT_EQ(MVXFormatUpdater201901::renameBakingProperties(document), 2);
    EXPECT_EQ(bakingIds(document.toByteArray(1)), QStringList {"Common.UVTile"});
    // The value leaf beside the id is rewritten along with the rename, from 1012 to 1x1.
    EXPECT_TRUE(document.toByteArray(1).contains("<value v=\"1x1\"/>"));
}

TEST(BakingPropertyNames, UvMaxGroupsGoAndThatIsAChange)
{
    const MVXFormatUpdater201901 updater(DataVersion(1, 1, 0, 201901), 0);
    // The only change is the removal: it still reaches the file.
    const UpdateOutcome result
        = runUpdater(updater,
                     oldContentPackage(bakerTree("Curvature",
                                                 bakingProperty("AbstractMapBaker.UVMax") + bakingProperty("Unknown")
                                                     + bakingProperty("AbstractMapBaker.UVMax"))));
    ASSERT_TRUE(result.ok);
    // Both UVMax groups go, one before and one after the group that stays, so removing the first
    // must not make the walk miss the second.
    EXPECT_EQ(bakingIds(result.text), QStringList {"Unknown"});
    EXPECT_EQ(reportLines(result.report), QStringList {"1 The export options have been changed successfully"});
}

TEST(BakingPropertyNames, AnIdOutsideAPropertyGroupNeverTakesTheConverterTreeAway)
{
    const MVXFormatUpdater201901 updater(DataVersion(1, 1, 0, 201901), 0);
    // The id leaf lies directly in the converter's own tree: two levels above
    // it is the converter tree itself.
    const QByteArray text = oldContentPackage(
        bakerTree("Curvature", bakingLeaf("id", "AbstractMapBaker.UVMax") + bakingProperty("Unknown")));
    const UpdateOutcome result = runUpdater(updater, text);
    ASSERT_TRUE(result.ok);
    // The stray id is neither removed nor renamed. Taking away the treelist two levels up would
    // have removed the Unknown property with it.
    EXPECT_EQ(result.text, text);
    EXPECT_TRUE(result.report->children().isEmpty());
}

TEST(StructureNodeOutputs, KindsAndTheirOutputs)
{
    const auto& outputs = FormatUpdaterTables::structureNodeOutputs();
    EXPECT_EQ(outputs.size(), 87);
    EXPECT_EQ(outputs.value(QStringLiteral("Vector3ToFloat")), (QStringList {"x", "y", "z"}));
    EXPECT_EQ(outputs.value(QStringLiteral("Transform")), QStringList {"Output"});
    // Output names keep the case of their node kind: Kept and Pruned here, but kept and filtered
    // for Filter.
    EXPECT_EQ(outputs.value(QStringLiteral("CollisionPruning")), (QStringList {"Kept", "Pruned"}));
    EXPECT_EQ(outputs.value(QStringLiteral("Filter")), (QStringList {"kept", "filtered"}));
    qsizetype single = 0;
    for (const QStringList& list : outputs)
        single += list == QStringList {"Output"} ? 1 : 0;
    // Of the 87 kinds, 38 have outputs other than a single "Output", which leaves 49 with just
    // that one.
    EXPECT_EQ(single, 87 - 38);
    EXPECT_EQ(FormatUpdaterTables::structureNodePrefix(), QStringLiteral("structure::Structure::Node"));
    // mdlLogPrefix at the top of these tests repeats this category.
    EXPECT_EQ(FormatUpdaterTables::mdlLogCategory(), QStringLiteral("mvxupdater/MDL"));
}
