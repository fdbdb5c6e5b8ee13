// Whole packages through the generic XML writer and reader, and the member
// rules the writer and reader apply to the content classes.

#include <QStringList>
#include <gtest/gtest.h>

#include "ContentTestTools.h"
#include "data/FindParent.h"
#include "mvxdata/content/Function.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdata/content/ResourceScene.h"

namespace {

using namespace Ptv::MVXData::Content;
using ContentTest::readXml;
using ContentTest::writeXml;
using Ptv::Data::BaseObject;

// Compares text with text: whatever the reader drops or changes shows up as a difference in the
// second document. A member the writer never emits would escape this, which is why single values
// are checked in the next test.
TEST(RoundTrip, FullPackageWritesReadsAndWritesAgainIdentically)
{
    const auto package = ContentTest::buildFullPackage();
    const QByteArray first = ContentTest::writeDocument(*package);
    ASSERT_FALSE(first.isEmpty());

    Package copy;
    QString error;
    ASSERT_EQ(readXml(QString::fromUtf8(first), copy, &error), 0) << error.toStdString();
    const QByteArray second = ContentTest::writeDocument(copy);
    EXPECT_EQ(second, first);

    // The read tree is linked like a built one.
    const auto* folder = dynamic_cast<Group*>(copy.content.itemAt(0));
    ASSERT_NE(folder, nullptr);
    const auto* graph = dynamic_cast<Graph*>(folder->content.itemAt(0));
    ASSERT_NE(graph, nullptr);
    const CompNode* node = graph->compNodes.itemAt(0);
    // The parent of a node is the list that holds it, not the graph. findParent climbs through
    // such lists and starts at the object itself, so a CompNode finds itself; it gives null when
    // nothing up to the top matches.
    EXPECT_EQ(node->parent(), &graph->compNodes);
    EXPECT_EQ(Ptv::Data::findParent<Package>(node), &copy);
    EXPECT_EQ(Ptv::Data::findParent<Graph>(node), graph);
    EXPECT_EQ(Ptv::Data::findParent<CompNode>(node), node);
    EXPECT_EQ(Ptv::Data::findParent<ResourceScene>(node), nullptr);
    // isParentOfType looks at the direct parent only. For the graph that is the content member of
    // the folder, so the package further up does not count, and the package is not its own parent.
    EXPECT_TRUE(Ptv::Data::isParentOfType<Ptv::MVXData::Content::Content>(graph));
    EXPECT_FALSE(Ptv::Data::isParentOfType<Package>(graph));
    EXPECT_FALSE(Ptv::Data::isParentOfType<Package>(&copy));
}

TEST(RoundTrip, ReadValuesAreTheBuiltOnes)
{
    const auto package = ContentTest::buildFullPackage();
    Package copy;
    ASSERT_EQ(readXml(writeXml(*package), copy), 0);
    // The largest 32-bit unsigned value, which a detour through a signed int on writing or reading
    // would spoil.
    EXPECT_EQ(copy.versionUID.value(), 4294967295u);
    // The positions used in this test (3 for the scene, 0 for the folder, parameters 0 and 5)
    // follow the order in which buildFullPackage adds its items and must change along with it.
    const auto* scene = dynamic_cast<ResourceScene*>(copy.content.itemAt(3));
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->isUdim.value());
    ASSERT_EQ(scene->sceneMaterialMap.size(), 2u);
    EXPECT_EQ(scene->sceneMaterialMap.itemAt(1)->sceneMaterialName.value(), "Glass");
    const auto* folder = dynamic_cast<Group*>(copy.content.itemAt(0));
    const auto* graph = dynamic_cast<Graph*>(folder->content.itemAt(0));
    const auto* filter = graph->compNodes.itemAt(0)->compImplementation.childAs<CompFilter>();
    ASSERT_NE(filter, nullptr);
    const auto* text = filter->parameters.itemAt(0)->paramValue.childAs<ConstantValueString>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->value(), "Hello, wörld");
    const auto* color = filter->parameters.itemAt(5)->paramValue.childAs<ConstantValueFloat3>();
    ASSERT_NE(color, nullptr);
    // The largest finite float and 0.1f are compared exactly, so the writer has to emit enough
    // digits for the reader to arrive at the same float again.
    EXPECT_EQ(color->value()[0], 3.40282347e+38f);
    EXPECT_EQ(color->value()[1], 0.1f);
    EXPECT_EQ(graph->options.size(), 2u) << "repeated option names are all kept";
    // A node without an implementation reads back as an empty union with a null child, not as a
    // default object.
    EXPECT_EQ(graph->compNodes.itemAt(4)->compImplementation.child(), nullptr);
}

TEST(RoundTrip, PackagesListIsTheRoot)
{
    PackagesList list;
    EXPECT_TRUE(list.isRoot());
    auto* package = new Package;
    list.content.pushBackNoHistory(package);
    // The package reaches the root through the content list. Being attached to a root and being
    // one are separate answers, hence the opposite result of isRoot.
    EXPECT_TRUE(package->isAttachedToRoot());
    EXPECT_FALSE(package->isRoot());
    EXPECT_EQ(Ptv::Data::findParent<PackagesList>(package), &list);
}

// Single members that write only when they differ from their default.
TEST(MemberRules, OptionalMembersWriteOnlyWhenDefined)
{
    // identifier and uid are written although nothing set them, while channels appears because it
    // was set. Its 0 is a real value and must not be mistaken for an absent one.
    GraphOutput output;
    output.channels.setValueNoHistory(0);
    EXPECT_EQ(writeXml(output), R"(<graphoutput><identifier v=""/><uid v="0"/><channels v="0"/></graphoutput>)");

    Resource resource;
    // Setting false is enough to get the member written, and its place between type and format is
    // part of the expected text.
    resource.premultipliedAlpha.setValueNoHistory(false);
    EXPECT_TRUE(writeXml(resource).contains(R"(<type v=""/><premultipliedAlpha v="0"/><format v=""/>)"));

    CommonParameterOverride zero;
    zero.defaultRelativeTo.setValueNoHistory(0);
    EXPECT_EQ(writeXml(zero),
              R"(<baseParameterOverride><identifier v=""/><defaultRelativeTo v="0"/></baseParameterOverride>)");

    // Vector components are written in one attribute, separated by spaces. The members left alone,
    // such as label and icon, leave no element behind.
    Attributes size;
    size.physicalSize.setValueNoHistory(Ptv::Data::Vec<float, 3>(0, 0, 1));
    EXPECT_EQ(writeXml(size), R"(<attributes><physicalSize v="0 0 1"/></attributes>)");

    Attributes hidden;
    hidden.hideInLibrary.setValueNoHistory(true);
    EXPECT_EQ(writeXml(hidden), R"(<attributes><hideInLibrary v="1"/></attributes>)");

    // compImplementation is written even when empty, and so are the name and value of a blank
    // option. The options element shows up only because the list has an entry.
    CompNode node;
    node.disabled.setValueNoHistory(1);
    node.options.pushBackNoHistory(new Option);
    EXPECT_EQ(writeXml(node), R"(<compNode><uid v="0"/><compImplementation/><options><option><name v=""/>)"
                              R"(<value v=""/></option></options><disabled v="1"/></compNode>)");

    // A union holding a value is defined even when the value is not.
    Function function;
    // The fresh FuncGraph reports itself as undefined, yet the union around it counts as defined
    // because it has a child. Deciding by the child's state would lose the chosen type on writing.
    function.paramValue.setNoHistory(new FuncGraph);
    EXPECT_TRUE(function.paramValue.isDefined());
    EXPECT_FALSE(function.paramValue.child()->isDefined());
    // The same rule seen in the output: a float left at 0 is still written, since the element name
    // carries the type of the default value.
    ParamInput input;
    input.defaultValue.setNoHistory(new ConstantValueFloat);
    EXPECT_TRUE(writeXml(input).contains(R"(<defaultValue><constantValueFloat v="0"/></defaultValue>)"));
}

// The icon's format sits between datalength and strdata in the document. Without a format the two
// are neighbours; once it is set it appears between them, not at the end.
TEST(MemberRules, IconIsWrittenWithItsDataAndLengthAroundTheFormat)
{
    Attributes attributes;
    attributes.label.setValueNoHistory("L");
    attributes.icon.datalength.setValueNoHistory(3);
    attributes.icon.strdata.setValueNoHistory("abc");
    EXPECT_EQ(writeXml(attributes),
              R"(<attributes><label v="L"/><icon><datalength v="3"/><strdata v="abc"/></icon></attributes>)");
    attributes.icon.format.setValueNoHistory("png");
    EXPECT_TRUE(writeXml(attributes).contains(R"(<datalength v="3"/><format v="png"/><strdata v="abc"/>)"));
}

TEST(MemberRules, ResourceSceneVisitEndsWhereTheVisitorStops)
{
    ResourceScene scene;
    QStringList seen;
    // Returning true ends the visit, false goes on to the next child. The members looked for below
    // come after metadata in the visiting order, so they must not have been seen.
    scene.forEachChild([&seen](BaseObject* child) {
        seen.append(child->xmlName().name);
        return child->xmlName().name == QLatin1String("metadata");
    });
    EXPECT_EQ(seen.last(), QLatin1String("metadata"));
    EXPECT_FALSE(seen.contains(QLatin1String("isUdim")));
    EXPECT_FALSE(seen.contains(QLatin1String("sceneMaterialMap")));
}

TEST(MemberRules, VisitorIsRequired)
{
    Graph graph;
    // The braces make an empty std::function, and calling one throws bad_function_call.
    // forEachChild therefore has to call the visitor without a silent check for an empty one.
    EXPECT_THROW(graph.forEachChild({}), std::bad_function_call);
}

// Reading: required members, unknown elements and repeated members.
struct ReadCase
{
    const char* label;
    const char* document;
    // Expected result of the reader: 0 means the document was read, other values tell the kinds of
    // refusal apart.
    int code;
};

void PrintTo(const ReadCase& entry, std::ostream* out)
{
    *out << entry.label;
}

class ReadRules : public testing::TestWithParam<ReadCase>
{
};

TEST_P(ReadRules, ReadsOrRefuses)
{
    const ReadCase& entry = GetParam();
    Graph graph;
    QString error;
    EXPECT_EQ(readXml(QString::fromUtf8(entry.document), graph, &error), entry.code) << error.toStdString();
}

// Required members need only be present: an empty compNodes element will do, in any order, but
// leaving it out gives 6. The same code comes from a gap deep inside, as with the paraminput that
// lacks its default widget, so one incomplete child refuses the whole graph. A second value in a
// union gives 3. A boolean written as a word gives 8; the documents here use 1 and 0.
const ReadCase readCases[] = {
    {"Minimal", R"(<graph><identifier v="g"/><uid v="1"/><graphOutputs/><compNodes/><baseParameters/><root/></graph>)",
     0},
    {"AnyOrder", R"(<graph><root/><compNodes/><uid v="1"/><baseParameters/><graphOutputs/><identifier v="g"/></graph>)",
     0},
    {"WithoutRoot", R"(<graph><identifier v="g"/><uid v="1"/><graphOutputs/><compNodes/><baseParameters/></graph>)",
     6},
    {"WithoutCompNodes", R"(<graph><identifier v="g"/><uid v="1"/><graphOutputs/><baseParameters/><root/></graph>)",
     6},
    {"UnknownSkipped",
     R"(<graph><identifier v="g"/><unknown a="1"><x/></unknown><uid v="1"/><graphOutputs/><compNodes/>)"
     R"(<baseParameters/><root/></graph>)",
     0},
    {"ParamInputWithoutDefaultWidget",
     R"(<graph><identifier v="g"/><uid v="1"/><paraminputs><paraminput><identifier v="i"/><uid v="2"/>)"
     R"(<type v="4"/></paraminput></paraminputs><graphOutputs/><compNodes/><baseParameters/><root/></graph>)",
     6},
    {"ParamValueWithTwoValues",
     R"(<graph><identifier v="g"/><uid v="1"/><graphOutputs/><compNodes/><baseParameters><parameter>)"
     R"(<name v="p"/><paramValue><constantValueBool v="1"/><constantValueBool v="0"/></paramValue></parameter>)"
     R"(</baseParameters><root/></graph>)",
     3},
    {"DynamicValueWithoutNodes",
     R"(<graph><identifier v="g"/><uid v="1"/><graphOutputs/><compNodes/><baseParameters><parameter>)"
     R"(<name v="p"/><paramValue><dynamicValue/></paramValue></parameter></baseParameters><root/></graph>)",
     6},
    {"BooleanWord",
     R"(<graph><identifier v="g"/><uid v="1"/><graphOutputs/><compNodes/><baseParameters/>)"
     R"(<root><disabled v="true"/></root></graph>)",
     8},
};

INSTANTIATE_TEST_SUITE_P(Content, ReadRules, testing::ValuesIn(readCases),
                         [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.label); });

// A repeated plain member is no error: the read still returns 0 and the later element is ignored.
// This differs from a union, where a second value is refused with code 3.
TEST(ReadRules, RepeatedMemberKeepsTheFirst)
{
    Graph graph;
    ASSERT_EQ(readXml(QStringLiteral(R"(<graph><identifier v="first"/><identifier v="second"/><uid v="1"/>)"
                                     R"(<graphOutputs/><compNodes/><baseParameters/><root/></graph>)"),
                      graph),
              0);
    EXPECT_EQ(graph.identifier.value(), "first");
}

} // namespace
