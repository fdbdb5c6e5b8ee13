// The MDL graph content classes: what is written, in which order, and what
// a read accepts.
#include <gtest/gtest.h>

#include "MDLTestTools.h"
#include "data/XmlDataReader.h"
#include "mdldata/MDLDataFactory.h"
#include "mdldata/content/MDLGraph.h"
#include "mvxdata/content/TreeValueStr.h"

using namespace Zel::MDLData::Content;
using Reader = Ptv::Data::XmlDataReader;

namespace {

// Appends the item and returns it with its own type, so a test can set a member in the same
// statement. The members are set after the item is in the list, so this relies on the list keeping
// that very object.
template <typename T>
T* add(Ptv::Data::ContainerListBase& list, T* item)
{
    list.pushBackNoHistory(item);
    return item;
}

/// Writes the object, reads the text into a fresh object of the same class
/// and answers that object's text.
template <typename T>
QString rewritten(const T& object)
{
    // A fresh object holds defaults, so whatever shows up in the second text must have come from
    // reading the first. Comparing the result with the original text reveals members that are
    // written but not read.
    T back;
    const int code = MDLTest::readXml(MDLTest::writeXml(object), back);
    // A non-fatal check, because the function has to return a value. After a failed read the text
    // comparison in the caller will usually fail as well.
    EXPECT_EQ(code, Reader::Success);
    return MDLTest::writeXml(back);
}

} // namespace

// Identifier, uid and the node list are written even when the list is empty. The other members
// appear once they hold something.
TEST(MDLGraphContent, AnEmptyGraphWritesItsIdentityAndItsNodes)
{
    MDLGraph graph;
    graph.identifier.setValueNoHistory("g");
    graph.uid.setValueNoHistory(7);
    const QString bare = QStringLiteral("<mdl_graph><identifier v=\"g\"/><uid v=\"7\"/><nodes/></mdl_graph>");
    EXPECT_EQ(MDLTest::writeXml(graph), bare);
    EXPECT_EQ(rewritten(graph), bare);

    // Members set to their defaults are still left out.
    graph.attributes.label.setValueNoHistory("");
    // A reset list counts as unset, and so does a label set to an empty string, so the text stays
    // the same as before.
    graph.guiObjects.reset();
    EXPECT_EQ(MDLTest::writeXml(graph), bare);

    auto* custom = new CustomMDLGraphImplementation;
    custom->graphDefinitionId.setValueNoHistory("d");
    // `custom` stays valid as a name for the object inside the graph, which the pointer comparison
    // further down relies on.
    graph.implementation.setNoHistory(custom);
    const QString withKind = QStringLiteral("<mdl_graph><identifier v=\"g\"/><uid v=\"7\"/><nodes/>"
                                            "<mdl_graph_implementation><custom_mdl_graph_implementation>"
                                            "<graph_definition_id v=\"d\"/></custom_mdl_graph_implementation>"
                                            "</mdl_graph_implementation></mdl_graph>");
    EXPECT_EQ(MDLTest::writeXml(graph), withKind);
    EXPECT_EQ(rewritten(graph), withKind);
    // This returns the very object that was set, and null for another kind or for no
    // implementation at all. Callers can use it as a test for the custom kind.
    EXPECT_EQ(graph.implementation.customImplementation(), custom);

    graph.implementation.setNoHistory(new MtlxGraphImplementation);
    EXPECT_EQ(graph.implementation.customImplementation(), nullptr);
    graph.implementation.setNoHistory(nullptr);
    EXPECT_EQ(graph.implementation.customImplementation(), nullptr);
}

// Members are set here in a different order from the one they are written in. The implementation
// is set near the start and written at the end, and the attributes are set last but follow
// directly after the uid. The order in the text thus comes from the class and not from the calls.
TEST(MDLGraphContent, GraphMembersAreWrittenInTheirOrder)
{
    MDLGraph graph;
    graph.identifier.setValueNoHistory("g");
    graph.uid.setValueNoHistory(1);
    graph.implementation.setNoHistory(new MtlxGraphImplementation);
    // The uids 2 and 3 differ so that inputs and outputs could not be swapped unnoticed.
    add(graph.outputs, new MDLOutput)->nodeUid.setValueNoHistory(3);
    add(graph.inputs, new MDLInput)->nodeUid.setValueNoHistory(2);
    auto* tree = add(graph.tree, new Ptv::MVXData::Content::TreeValueStr);
    tree->name.setValueNoHistory("k");
    tree->value.setValueNoHistory("v");
    // Only the type is set, yet `GUIName` and `uid` appear in the text with their defaults. Those
    // members are written always, unlike the optional ones of the graph.
    add(graph.guiObjects, new Ptv::MVXData::Content::GUIObject)->type.setValueNoHistory("COMMENT");
    add(graph.nodes, new MDLGraphNode)->uid.setValueNoHistory(2);
    add(graph.annotations, new MDLAnnotation)->mdlPath.setValueNoHistory("mdl::anno::hidden()");
    graph.attributes.label.setValueNoHistory("G");

    // The whole text is compared at once, which fixes element names, order and nesting together.
    // The MaterialX implementation writes its definition id even when it is empty.
    EXPECT_EQ(MDLTest::writeXml(graph),
              QStringLiteral("<mdl_graph><identifier v=\"g\"/><uid v=\"1\"/><attributes><label v=\"G\"/></attributes>"
                             "<mdl_annotations><mdl_annotation><mdl_path v=\"mdl::anno::hidden()\"/><mdl_operands/>"
                             "</mdl_annotation></mdl_annotations><nodes><mdl_node><uid v=\"2\"/>"
                             "<mdl_node_implementation/></mdl_node></nodes><gui_objects><GUIObject>"
                             "<type v=\"COMMENT\"/><GUIName v=\"\"/><uid v=\"0\"/></GUIObject></gui_objects>"
                             "<tree><treestr><name v=\"k\"/><value v=\"v\"/></treestr></tree>"
                             "<inputs><mdl_input><nodeuid v=\"2\"/></mdl_input></inputs>"
                             "<outputs><mdl_output><nodeuid v=\"3\"/></mdl_output></outputs>"
                             "<mdl_graph_implementation><mtlx_graph_implementation><graph_definition_id v=\"\"/>"
                             "</mtlx_graph_implementation></mdl_graph_implementation></mdl_graph>"));
    // Reading it back must give the same text, so each of these members also has to be read.
    EXPECT_EQ(rewritten(graph), MDLTest::writeXml(graph));
}

// Even a node without an implementation writes the empty `mdl_node_implementation` element, while
// connections, layout and the disabled mark are left out until they are set.
TEST(MDLGraphContent, NodeMembersAreWrittenInTheirOrderWithDisabledLast)
{
    MDLGraphNode node;
    node.uid.setValueNoHistory(5);
    const QString empty = QStringLiteral("<mdl_node><uid v=\"5\"/><mdl_node_implementation/></mdl_node>");
    EXPECT_EQ(MDLTest::writeXml(node), empty);
    EXPECT_EQ(rewritten(node), empty);

    // Set first but written last, after the implementation.
    node.disabled.setValueNoHistory(1);
    node.implementation.setNoHistory(new MDLGraphNodeImplementationPassthrough);
    node.guiLayout.docked.setValueNoHistory(true);
    auto* connection = add(node.connections, new Ptv::MVXData::Content::Connection);
    connection->identifier.setValueNoHistory("input");
    connection->connRef.setValueNoHistory(4);
    node.userId.setValueNoHistory("dot");
    const QString full = QStringLiteral(
        "<mdl_node><uid v=\"5\"/><userId v=\"dot\"/><connections><connection><identifier v=\"input\"/>"
        "<connRef v=\"4\"/></connection></connections><GUILayout><docked v=\"1\"/></GUILayout>"
        "<mdl_node_implementation><mdl_node_implementation_passthrough/></mdl_node_implementation>"
        "<disabled v=\"1\"/></mdl_node>");
    EXPECT_EQ(MDLTest::writeXml(node), full);
    EXPECT_EQ(rewritten(node), full);
}

// The operand list is written even when empty. The two flags are left out at their defaults, so a
// constant that does not use them keeps its short form.
TEST(MDLGraphContent, ConstantFlagsAreWrittenOnlyWhenSet)
{
    MDLGraphNodeImplementationConstant constant;
    const QString plain = QStringLiteral("<mdl_node_implementation_constant><mdl_operands/>"
                                         "</mdl_node_implementation_constant>");
    EXPECT_EQ(MDLTest::writeXml(constant), plain);
    EXPECT_EQ(rewritten(constant), plain);

    constant.isExposed.setValueNoHistory(true);
    constant.typeModifier.setValueNoHistory(2);
    const QString exposed = QStringLiteral("<mdl_node_implementation_constant><mdl_operands/><is_exposed v=\"1\"/>"
                                           "<type_modifier v=\"2\"/></mdl_node_implementation_constant>");
    EXPECT_EQ(MDLTest::writeXml(constant), exposed);
    MDLGraphNodeImplementationConstant back;
    // The members are checked here as well as the text, since a value could be read into the wrong
    // member and the comparison of texts would not say which.
    ASSERT_EQ(MDLTest::readXml(exposed, back), Reader::Success);
    EXPECT_TRUE(back.isExposed.value());
    EXPECT_EQ(back.typeModifier.value(), 2u);
}

// The element name inside `value` selects the class of the leaf, and the leaf reports the same
// name through `xmlName`. Each row goes from text to object and back to the same text, so numbers
// must also keep their spelling, such as `0.25` and `-2`.
TEST(MDLGraphContent, EveryParameterValueKindReadsIntoItsLeaf)
{
    struct Case
    {
        const char* element;
        const char* text;
    };
    const Case cases[] = {
        {"bool", "1"},         {"int1", "-3"},      {"int2", "1 2"},       {"int3", "1 2 3"},
        {"int4", "1 2 3 4"},   {"float1", "0.5"},   {"float2", "0.5 2"},   {"float3", "1 0.25 -2"},
        {"float4", "1 0 0 1"}, {"string", "a <b>"},
    };
    for (const Case& entry : cases) {
        const QString element = QString::fromUtf8(entry.element);
        QString text = QString::fromUtf8(entry.text);
        // The string case contains angle brackets. They have to be escaped to put the text into an
        // attribute, and in the same way as the writer does it, because the written result is
        // compared with this very text.
        text.replace(QLatin1Char('<'), QStringLiteral("&lt;")).replace(QLatin1Char('>'), QStringLiteral("&gt;"));
        // Both values are given to one `arg` call, which fills the places in a single pass. With
        // two chained calls, a percent sign with a digit in the first value would be taken for a
        // place to fill.
        const QString xml = QStringLiteral("<parameter><name v=\"p\"/><value><%1 v=\"%2\"/></value></parameter>")
                                .arg(element, text);
        Parameter parameter;
        ASSERT_EQ(MDLTest::readXml(xml, parameter), Reader::Success) << entry.element;
        // Fatal, because the next line dereferences the child.
        ASSERT_NE(parameter.value.child(), nullptr) << entry.element;
        EXPECT_EQ(parameter.value.child()->xmlName().name, element);
        EXPECT_EQ(MDLTest::writeXml(parameter), xml);
    }

    // Here `value` comes before `name`, so reading does not depend on the order used for writing.
    Parameter float3;
    ASSERT_EQ(MDLTest::readXml(QStringLiteral("<parameter><value><float3 v=\"1 2 3\"/></value><name v=\"p\"/>"
                                              "</parameter>"),
                               float3),
              Reader::Success);
    // The typed access gives null when the leaf has another class, so this checks the class as
    // well as the three numbers.
    const auto* leaf = float3.value.childAs<ValueFloat3>();
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->value(), (Vec<float, 3>{1.f, 2.f, 3.f}));

    Parameter unknown;
    ASSERT_EQ(MDLTest::readXml(QStringLiteral("<parameter><name v=\"p\"/><value><double v=\"1\"/></value></parameter>"),
                               unknown),
              Reader::Success);
    // An unknown value kind does not make the read fail. The parameter stays without a child, so
    // code that uses a parameter has to expect null even after a successful read.
    EXPECT_EQ(unknown.value.child(), nullptr);
}

TEST(MDLGraphContent, TheDefaultValueMarkOfAParameterIsWrittenOnlyWhenTrue)
{
    Parameter parameter;
    parameter.name.setValueNoHistory("p");
    // The bool leaf holds false, its default, and is written all the same as `v="0"`. Leaving it
    // out would lose the kind of the value. The default mark next to it is dropped when false.
    parameter.value.setNoHistory(new ValueBool);
    EXPECT_EQ(MDLTest::writeXml(parameter),
              QStringLiteral("<parameter><name v=\"p\"/><value><bool v=\"0\"/></value></parameter>"));
    parameter.isDefaultValue.setValueNoHistory(true);
    const QString marked = QStringLiteral("<parameter><name v=\"p\"/><value><bool v=\"0\"/></value>"
                                          "<is_default_value v=\"1\"/></parameter>");
    EXPECT_EQ(MDLTest::writeXml(parameter), marked);
    EXPECT_EQ(rewritten(parameter), marked);
}

// One row for each kind, written with its required members in order. A kind whose required member
// was missing from the row would be written with more text than was read, and the comparison would
// fail.
TEST(MDLGraphContent, TheNodeKindsReadFromTheirElements)
{
    const char* kinds[] = {
        "<mdl_node_implementation_constant><mdl_operands/></mdl_node_implementation_constant>",
        "<mdl_node_implementation_mdl_instance><mdl_path v=\"mdl::df::thin_film(float,color,bsdf)\"/><mdl_operands/>"
        "</mdl_node_implementation_mdl_instance>",
        "<mdl_node_implementation_selector><struct_type v=\"s\"/><name v=\"m\"/><type v=\"t\"/>"
        "</mdl_node_implementation_selector>",
        "<mdl_node_implementation_mvx_instance><path v=\"pkg:///g\"/><parameters/><mvx_common_parameters/>"
        "<mvx_parameters/><input_bridgings/></mdl_node_implementation_mvx_instance>",
        "<mdl_node_implementation_mdl_graph_instance><path v=\"pkg:///h\"/><mdl_operands/>"
        "</mdl_node_implementation_mdl_graph_instance>",
        "<mdl_node_implementation_passthrough/>",
    };
    for (const char* kind : kinds) {
        const QString xml = QStringLiteral("<mdl_node><uid v=\"1\"/><mdl_node_implementation>%1"
                                           "</mdl_node_implementation></mdl_node>")
                                .arg(QString::fromUtf8(kind));
        MDLGraphNode node;
        ASSERT_EQ(MDLTest::readXml(xml, node), Reader::Success) << kind;
        // An unknown kind would leave the child null with a successful read, so the result code
        // above is not enough.
        EXPECT_NE(node.implementation.child(), nullptr) << kind;
        EXPECT_EQ(MDLTest::writeXml(node), xml);
    }
}

// An instance implementation can come from two places: the union in the node creates it by itself,
// and the factory creates it on request. Both must give the same class, otherwise the outcome
// would depend on whether a factory was passed to the reader.
TEST(MDLGraphContent, TheUnionAndTheFactoryMakeTheSameInstanceKind)
{
    MDLGraphNode node;
    ASSERT_EQ(MDLTest::readXml(QStringLiteral("<mdl_node><uid v=\"1\"/><mdl_node_implementation>"
                                              "<mdl_node_implementation_mvx_instance><path v=\"pkg:///g\"/><parameters/>"
                                              "<mvx_common_parameters/><mvx_parameters/><input_bridgings/>"
                                              "</mdl_node_implementation_mvx_instance></mdl_node_implementation>"
                                              "</mdl_node>"),
                               node, nullptr, MDLTest::Factory::Without),
              Reader::Success);
    const Ptv::Data::BaseObject* fromUnion = node.implementation.child();
    ASSERT_NE(fromUnion, nullptr);

    const Zel::MDLData::MDLDataFactory factory;
    // The container passed is the node's implementation, the place for which the factory agrees to
    // make this kind.
    std::unique_ptr<Ptv::Data::BaseObject> fromFactory(
        factory.create(&node.implementation, u"mdl_node_implementation_mvx_instance"));
    ASSERT_NE(fromFactory, nullptr);
    // `typeid` on a reference to a polymorphic object gives its dynamic class, so this compares
    // the classes exactly, where a `dynamic_cast` would also accept a derived one.
    const Ptv::Data::BaseObject& made = *fromFactory;
    EXPECT_EQ(typeid(made), typeid(*fromUnion));
    EXPECT_NE(dynamic_cast<const MDLGraphNodeImplementationMVXInstance*>(fromUnion), nullptr);
}

TEST(MDLGraphContent, AModelGraphKeepsItsKindWhenWrittenBack)
{
    // Vessium model graphs are taken out of older packages when they are
    // read; one in a package of the current format is kept as it is, and
    // writing the graph back must not make a material graph of it.
    const QString bare = QStringLiteral("<mdl_graph><identifier v=\"m\"/><uid v=\"1\"/><nodes/>"
                                        "<mdl_graph_implementation><structure_graph_implementation/>"
                                        "</mdl_graph_implementation></mdl_graph>");
    MDLGraph graph;
    ASSERT_EQ(MDLTest::readXml(bare, graph), Reader::Success);
    // The kind is recognised as a class of its own and is not reported as a custom implementation,
    // so code that asks for the custom kind gets null for such a graph.
    EXPECT_NE(graph.implementation.childAs<StructureGraphImplementation>(), nullptr);
    EXPECT_EQ(graph.implementation.customImplementation(), nullptr);
    EXPECT_EQ(MDLTest::writeXml(graph), bare);

    // The definition id of this kind is optional: absent in the first text, present in this one,
    // and each is written back as it was read. Writing an empty id into the first text would
    // already change the file.
    QString withId = bare;
    withId.replace(QStringLiteral("<structure_graph_implementation/>"),
                   QStringLiteral("<structure_graph_implementation><graph_definition_id v=\"s\"/>"
                                  "</structure_graph_implementation>"));
    MDLGraph identified;
    ASSERT_EQ(MDLTest::readXml(withId, identified), Reader::Success);
    EXPECT_EQ(MDLTest::writeXml(identified), withId);
}

// The first text puts `disabled` before the uid, has an unknown element `note` and names an
// unknown implementation kind. All of it is tolerated and the known members still arrive, with the
// implementation left empty.
TEST(MDLGraphContent, ReadingToleratesOrderAndStrangersButNotTwoKinds)
{
    MDLGraphNode node;
    ASSERT_EQ(MDLTest::readXml(QStringLiteral("<mdl_node><disabled v=\"1\"/><note v=\"x\"/><mdl_node_implementation>"
                                              "<mdl_node_implementation_future/></mdl_node_implementation>"
                                              "<uid v=\"3\"/></mdl_node>"),
                               node),
              Reader::Success);
    EXPECT_EQ(node.uid.value(), 3u);
    EXPECT_EQ(node.disabled.value(), 1u);
    EXPECT_EQ(node.implementation.child(), nullptr);

    // An implementation holds at most one child. A second one is refused even when it is of the
    // same kind, and the failure is passed up as the result of the whole read, so the caller
    // cannot mistake the object for a complete node.
    MDLGraphNode twice;
    EXPECT_EQ(MDLTest::readXml(QStringLiteral("<mdl_node><uid v=\"3\"/><mdl_node_implementation>"
                                              "<mdl_node_implementation_passthrough/>"
                                              "<mdl_node_implementation_passthrough/></mdl_node_implementation>"
                                              "</mdl_node>"),
                               twice),
              Reader::NotWellFormed);
}
