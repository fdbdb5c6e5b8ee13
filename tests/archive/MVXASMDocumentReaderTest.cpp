// Compiled assembly descriptions read into package content. The checks
// named "what info prints" are the facts the `info` subcommand will print
// for a compiled graph: its URL, its parameters' descriptions and types.
#include "archive/CompiledContentPlacement.h"
#include "archive/CompiledGraphListener.h"
#include "archive/MVXASMDocument.h"
#include "archive/MVXASMDocumentReader.h"

#include "CompiledArchiveTestTools.h"

#include "core/Msg.h"
#include "data/Color.h"
#include "mvxdata/content/BinEmbedded.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/ContentFactories.h"
#include "mvxdata/content/Dependency.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Resource.h"
#include "mvxdata/content/TreeValueStr.h"
#include "mvxdata/content/TreeValueUrl.h"
#include "mvxdata/content/UidGenerator.h"
#include "mvxdata/desc/Type.h"
#include "mvxdatacontrol/data/DataTools.h"
#include "mvxdatacontrol/data/UrlTools.h"

#include <gtest/gtest.h>

#include <QDomDocument>

#include <boost/any.hpp>

#include <memory>

using namespace CompiledArchiveTestTools;
using namespace Ptv::MVXData::Content;
using Ptv::MVXDataControl::CompiledGraphListener;
using Ptv::MVXDataControl::MVXARDocument;
using Ptv::MVXDataControl::MVXASMDocument;
using Ptv::MVXDataControl::MVXASMDocumentReader;

namespace {

// Wraps a description with an assembly header made for uid. A function that returns a value cannot
// use ASSERT_TRUE, so bad XML is recorded as a failure and the document is returned all the same.
std::shared_ptr<MVXASMDocument> documentOf(const QByteArray& xml, quint32 uid = 7)
{
    QDomDocument description;
    EXPECT_TRUE(description.setContent(xml)) << xml.toStdString();
    return std::make_shared<MVXASMDocument>(assemblyBytes(uid), description);
}

// Holds what one reading works on and leaves behind. The package has a single owner, so a Read can
// be moved out of a helper but not copied, and pointers to graphs taken from the package are valid
// only while the Read lives.
struct Read
{
    std::unique_ptr<Package> package{createPackage(QStringLiteral("lib"), QString())};
    QSharedPointer<Ptv::Core::Msg> report = QSharedPointer<Ptv::Core::Msg>::create(QStringLiteral("report"), 0);
    bool result = false;

    // Gives the texts of the report's direct children in the order they were added; messages
    // nested deeper are not visited.
    QStringList errors() const
    {
        QStringList texts;
        for (const auto& child : report->children()) {
            texts.append(child->text());
        }
        return texts;
    }
};

// The uid 7 given to the description is also the default of documentOf, so header and description
// agree and a failure can only come from the graphs. The null argument is the metadata dictionary,
// which these tests leave out.
Read readGraphs(const QString& graphs)
{
    Read read;
    MVXASMDocumentReader reader(documentOf(descriptionXml(7, graphs)), nullptr, read.report);
    read.result = reader.read(read.package.get());
    return read;
}

// The item at the identifier path ("lib/noise/perlin") below the package.
ContentObjectBase* itemAt(Package& package, const QString& path)
{
    // items is the level being searched. For "lib/noise/perlin" it is first the package's content,
    // then that of lib, then that of noise, where perlin is found.
    const Content* items = &package.content;
    ContentObjectBase* found = nullptr;
    for (const QString& segment : path.split(QLatin1Char('/'))) {
        // The match must be cleared for each segment; otherwise a missing child would return the
        // folder found one step earlier.
        found = nullptr;
        if (items == nullptr) {
            return nullptr;
        }
        for (ContentObjectBase* item : items->items()) {
            if (item->identifier.value() == segment.toStdString()) {
                found = item;
                break;
            }
        }
        if (found == nullptr) {
            return nullptr;
        }
        // Only a group has a level below it. A graph as the last segment is returned normally,
        // while a further segment after it finds items null and ends the search.
        auto* folder = dynamic_cast<Group*>(found);
        items = folder ? &folder->content : nullptr;
    }
    return found;
}

// Gives null both when nothing lies at the path and when the item there is not a graph, such as a
// folder.
Graph* graphAt(Package& package, const QString& path)
{
    return dynamic_cast<Graph*>(itemAt(package, path));
}

// Keeps the order of the content, so the tests can check the order in which items were placed as
// well as their names.
QStringList identifiersOf(const Content& content)
{
    QStringList identifiers;
    for (const ContentObjectBase* item : content.items()) {
        identifiers.append(QString::fromStdString(item->identifier.value()));
    }
    return identifiers;
}

// The identifier is the one held after reading, which can differ from the one in the XML when that
// was repeated or invalid.
ParamInput* inputNamed(Graph& graph, const std::string& identifier)
{
    for (ParamInput* input : graph.paramInputs.items()) {
        if (input->identifier.value() == identifier) {
            return input;
        }
    }
    return nullptr;
}

// "name=value" of every option of the input's default widget.
QStringList widgetOptions(const ParamInput& input)
{
    // Options are listed in their stored order, and the tests compare the complete list, so an
    // extra or reordered option fails them too.
    QStringList options;
    for (const Option* option : input.defaultWidget.options.items()) {
        options.append(QString::fromStdString(option->name.value() + "=" + option->value.value()));
    }
    return options;
}

// A missing option gives a null string, which compares equal to an empty one. Where the difference
// matters, compare the complete list from widgetOptions instead.
QString option(const ParamInput& input, const std::string& name)
{
    for (const Option* option : input.defaultWidget.options.items()) {
        if (option->name.value() == name) {
            return QString::fromStdString(option->value.value());
        }
    }
    return QString();
}

QString graphWith(const QString& inputs, const QString& outputs = QString(), const QString& attributes = QString(),
                  const QString& presets = QString())
{
    return QStringLiteral("<graph pkgurl=\"pkg:///g\" label=\"G\" %1><inputs>%2</inputs><outputs>%3</outputs>"
                          "<mvxpresets>%4</mvxpresets></graph>")
        .arg(attributes, inputs, outputs, presets);
}

} // namespace

TEST(MVXASMDocumentReaderTest, WhatInfoPrintsOfACompiledLibrary)
{
    Read read = readGraphs(noiseLibraryGraphs());
    ASSERT_TRUE(read.result) << read.errors().join(", ").toStdString();
    // The folders lib and noise come from the path in the graph's URL.
    Graph* graph = graphAt(*read.package, QStringLiteral("lib/noise/perlin"));
    ASSERT_NE(graph, nullptr);
    // GRAPH-URL
    EXPECT_EQ(Ptv::MVXDataControl::UrlTools::getObjectUrl(graph), QStringLiteral("pkg:///lib/noise/perlin"));
    // PARAMS of the combo box: the selected position, then value and text
    // of each item.
    ParamInput* quality = inputNamed(*graph, "quality");
    ASSERT_NE(quality, nullptr);
    // The selected position counts from zero: in "1;1;Low;4;High" the leading 1 selects the second
    // pair, value 4 with text High.
    EXPECT_EQ(option(*quality, "parameters"), QStringLiteral("1;1;Low;4;High"));
    EXPECT_EQ(Ptv::MVXData::Desc::Type::toString(static_cast<int>(quality->type.value())), QStringLiteral("INTEGER1"));
    // INPUT x BOOLEAN: an integer shown as a toggle button.
    ParamInput* x = inputNamed(*graph, "x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(Ptv::MVXData::Desc::Type::toString(static_cast<int>(x->type.value())), QStringLiteral("BOOLEAN"));
    EXPECT_EQ(x->defaultWidget.name.value(), "buttons");
    // The default follows the type chosen from the widget, so it is held as a boolean constant.
    // childAs gives null for another kind of constant, so it is tested before it is used.
    ASSERT_NE(x->defaultValue.childAs<ConstantValueBool>(), nullptr);
    EXPECT_TRUE(x->defaultValue.childAs<ConstantValueBool>()->value());

    EXPECT_EQ(graph->attributes.label.value(), "Perlin Noise");
    EXPECT_EQ(graph->attributes.tags.value(), "perlin;noise");
    // The graph refers to its primary input by uid, although the XML names it by identifier.
    EXPECT_EQ(graph->primaryInput.value(), 103u);
    EXPECT_EQ(read.package->fileUID.value(), "{12345678-1234-1234-1234-123456789abc}");
    ASSERT_EQ(graph->graphOutputs.size(), 1u);
    EXPECT_EQ(graph->graphOutputs.itemAt(0)->channels.value(), 2u); // format 12: greyscale
    ASSERT_EQ(graph->root.rootOutputs.size(), 1u);
    // The root output points to a graph output by that output's uid.
    EXPECT_EQ(graph->root.rootOutputs.itemAt(0)->output.value(), 201u);
    ASSERT_EQ(graph->presets.size(), 1u);
    EXPECT_EQ(graph->presets.itemAt(0)->presetInputs.itemAt(0)->identifier.value(), "scale");
    // The listener is how a graph read from a compiled file is recognised later, and through it
    // the source document with its header bytes can be reached.
    const CompiledGraphListener* listener = CompiledGraphListener::find(graph);
    ASSERT_NE(listener, nullptr);
    EXPECT_TRUE(listener->isCompiled());
    EXPECT_EQ(listener->getDocument()->assembly, assemblyBytes(7));
}

// These failures concern the description as a whole and each leave one specific message, unlike a
// faulty graph, whose message is the same for every cause.
TEST(MVXASMDocumentReaderTest, DescriptionLevelFailuresAreReported)
{
    for (const auto& [xml, error] : QList<QPair<QByteArray, QString>>{
             {"<description/>", "ERROR_FAIL_TO_RETRIEVE_MVXASM_FILE_DESCRIPTION"},
             {"<mvxdescription asmuid=\"7\"/>", "ERROR_NO_GRAPH_ARRAY_ELEMENT_FOUND"}}) {
        Read read;
        // A value is planted before the reading to show that a failed one leaves the package's uid
        // alone.
        read.package->fileUID.setValueNoHistory("{earlier}");
        MVXASMDocumentReader reader(documentOf(xml), nullptr, read.report);
        EXPECT_FALSE(reader.read(read.package.get()));
        EXPECT_EQ(read.errors(), QStringList{error});
        EXPECT_EQ(read.package->fileUID.value(), "{earlier}");
    }
    // With neither a document nor metadata there is nothing to read: the answer is false, but no
    // message is added. With metadata alone a null document is accepted, as the metadata test
    // shows.
    Read none;
    EXPECT_FALSE(MVXASMDocumentReader(nullptr, nullptr, none.report).read(none.package.get()));
    EXPECT_TRUE(none.errors().isEmpty());

    // No graph at all reads; a bad file uid is the null uid.
    Read empty;
    // An empty graph array is a success, whereas a missing one is an error. The uid text cannot be
    // parsed, and this replaces the package's uid instead of failing the reading.
    MVXASMDocumentReader reader(documentOf(descriptionXml(7, QString(), QStringLiteral("not a uuid"))), nullptr,
                                empty.report);
    EXPECT_TRUE(reader.read(empty.package.get()));
    EXPECT_EQ(empty.package->fileUID.value(), "{00000000-0000-0000-0000-000000000000}");
    EXPECT_EQ(empty.package->content.size(), 0u);
}

TEST(MVXASMDocumentReaderTest, GraphsArePlacedByTheirPackageUrls)
{
    // The first two URLs differ only in their slashes and name the same place, so the second graph
    // is numbered n_1. The last has no scheme; its folder is ignored and the graph goes to the top
    // level under its last segment, plain.
    const QString graphs = QStringLiteral(
        "<graph pkgurl=\"pkg://lib/noise/n\" label=\"\"><inputs/><outputs/><mvxpresets/></graph>"
        "<graph pkgurl=\"pkg:///lib/noise/n\" label=\"second\"><inputs/><outputs/><mvxpresets/></graph>"
        "<graph pkgurl=\"pkg:///top\" label=\"t\"><inputs/><outputs/><mvxpresets/></graph>"
        "<graph pkgurl=\"lib/plain\" label=\"p\"><inputs/><outputs/><mvxpresets/></graph>");
    Read read = readGraphs(graphs);
    ASSERT_TRUE(read.result);
    EXPECT_EQ(identifiersOf(read.package->content), (QStringList{"lib", "top", "plain"}));
    auto* noise = dynamic_cast<Group*>(itemAt(*read.package, QStringLiteral("lib/noise")));
    ASSERT_NE(noise, nullptr);
    EXPECT_EQ(identifiersOf(noise->content), (QStringList{"n", "n_1"}));
    // An empty label is accepted as it is; only a graph without the attribute is refused, as the
    // next test shows.
    EXPECT_EQ(graphAt(*read.package, QStringLiteral("lib/noise/n"))->attributes.label.value(), "");
    EXPECT_EQ(graphAt(*read.package, QStringLiteral("lib/noise/n_1"))->attributes.label.value(), "second");
}

// Any fault in a graph stops the reading at that graph, and what was already placed stays in the
// package. A caller that gets false therefore must not take the package to be unchanged.
TEST(MVXASMDocumentReaderTest, AFaultyGraphFailsTheReadingWithItsReport)
{
    struct Case
    {
        const char* name;
        QString graphs;
        QString created; // graphs found afterwards
    };
    // Each case breaks one thing in an otherwise complete graph: a missing attribute or element, a
    // type number that is not accepted, or a default that cannot be parsed.
    const QList<Case> cases = {
        {"no label", "<graph pkgurl=\"pkg:///a/g\"><inputs/><outputs/><mvxpresets/></graph>", "a"},
        {"no presets", "<graph pkgurl=\"pkg:///g\" label=\"g\"><inputs/><outputs/></graph>", "g"},
        {"input without uid", graphWith("<input identifier=\"i\" type=\"0\"/>"), "g"},
        {"input of type 7", graphWith("<input identifier=\"i\" uid=\"1\" type=\"7\"/>"), "g"},
        {"default that does not parse", graphWith("<input identifier=\"i\" uid=\"1\" type=\"1\" default=\"a,b\"/>"),
         "g"},
        {"output of type 11", graphWith(QString(), "<output identifier=\"o\" uid=\"1\" type=\"11\"/>"), "g"},
        {"output without identifier", graphWith(QString(), "<output uid=\"1\"/>"), "g"},
        {"combo box item without text",
         graphWith("<input identifier=\"i\" uid=\"1\" type=\"4\"><inputgui><guicombobox>"
                   "<guicomboboxitem value=\"1\"/></guicombobox></inputgui></input>"),
         "g"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A good graph follows the faulty one. Had the reading gone on, "later" would appear among
        // the identifiers.
        Read read = readGraphs(c.graphs + QStringLiteral(
                                              "<graph pkgurl=\"pkg:///later\" label=\"l\"><inputs/><outputs/>"
                                              "<mvxpresets/></graph>"));
        EXPECT_FALSE(read.result);
        EXPECT_EQ(read.errors(), QStringList{QStringLiteral("Error: Fail to create a graph")});
        EXPECT_EQ(identifiersOf(read.package->content), QStringList{c.created}); // later graphs are not read
    }
}

TEST(MVXASMDocumentReaderTest, OutputsTheirTypesUidsAndUsages)
{
    // The five outputs cover a uid of 0, a repeated identifier, a type changed by its gui and an
    // identifier with a space. Format and type are separate attributes: the first two outputs give
    // only a format, the rest only a type.
    const QString outputs = QStringLiteral(
        "<output identifier=\"o\" uid=\"0\" format=\"12\"/>"
        "<output identifier=\"o\" uid=\"5\" format=\"8\"><outputgui><channels><channel/></channels></outputgui></output>"
        "<output identifier=\"b\" uid=\"6\" type=\"4\"><outputgui typegui=\"boolean\" group=\"grp\"/></output>"
        "<output identifier=\"i\" uid=\"7\" type=\"4\"/>"
        "<output identifier=\"my out\" uid=\"8\" type=\"9\"/>");
    Read read = readGraphs(graphWith(QString(), outputs));
    ASSERT_TRUE(read.result);
    Graph* graph = graphAt(*read.package, QStringLiteral("g"));
    ASSERT_EQ(graph->graphOutputs.size(), 5u);
    QStringList summary;
    for (const GraphOutput* output : graph->graphOutputs.items()) {
        summary.append(QStringLiteral("%1:%2").arg(QString::fromStdString(output->identifier.value())).arg(output->channels.value()));
    }
    // Type 4 gives 4 when the gui says boolean and 16 otherwise. The second "o" becomes o_1, and
    // the space in "my out" becomes an underscore.
    EXPECT_EQ(summary, (QStringList{"o:2", "o_1:1", "b:4", "i:16", "my_out:64"}));
    const GraphOutput* fresh = graph->graphOutputs.itemAt(0);
    // A uid of 0 counts as none and is replaced by a new one. The root output must take the new
    // uid as well, or it would point to no output.
    EXPECT_NE(fresh->uid.value(), 0u);
    EXPECT_EQ(graph->root.rootOutputs.itemAt(0)->output.value(), fresh->uid.value());
    EXPECT_EQ(graph->root.rootOutputs.itemAt(1)->output.value(), 5u);
    const GraphOutput* withChannel = graph->graphOutputs.itemAt(1);
    // The channel element has no attributes, so these are the values a usage gets by default:
    // diffuse, RGBA and an empty colour space.
    ASSERT_EQ(withChannel->usages.size(), 1u);
    EXPECT_EQ(withChannel->usages.itemAt(0)->name.value(), "diffuse");
    EXPECT_EQ(withChannel->usages.itemAt(0)->components.value(), "RGBA");
    EXPECT_EQ(withChannel->usages.itemAt(0)->colorSpace.value(), "");
    EXPECT_EQ(graph->graphOutputs.itemAt(2)->group.value(), "grp");
}

// One input element decides the value type, the widget with its options, and whether the input can
// be connected. Each case reads a graph with a single input and compares all of these.
TEST(MVXASMDocumentReaderTest, InputTypesWidgetsAndConnectability)
{
    struct Case
    {
        const char* name;
        QString input;
        QString type;
        // An image input is connectable as soon as it has an inputgui element, even an empty one;
        // a float needs showas="pin".
        bool connectable;
        std::string widget;
        // Expected options in stored order. The first repeats the widget's name as editorID, and
        // the rest come from the gui element.
        QStringList options;
    };
    // Type 4 is an integer unless the widget makes it a boolean, and a slider element outweighs a
    // togglebutton attribute. For clamp, "on" becomes 1, while "true" is not a known word and
    // drops the option; an empty min is dropped too. The angle unit Degrees is left out but turns
    // is kept. A combo box default that matches no item, such as 9, selects position 0; without a
    // default the item with value 0 is selected, here at position 1.
    const QList<Case> cases = {
        {"toggle button", "<input identifier=\"i\" uid=\"1\" type=\"4\"><inputgui widget=\"togglebutton\"/></input>",
         "BOOLEAN", false, "buttons", {"editorID=buttons"}},
        {"integer slider",
         "<input identifier=\"i\" uid=\"1\" type=\"4\"><inputgui widget=\"togglebutton\">"
         "<guislider clamp=\"on\" isRandomizable=\"no\" label2=\"x\"/></inputgui></input>",
         "INTEGER1", false, "slider", {"editorID=slider", "clamp=1", "isRandomizable=0", "label2=x"}},
        {"enum buttons", "<input identifier=\"i\" uid=\"1\" type=\"4\"><inputgui widget=\"enumbuttons\"/></input>",
         "BOOLEAN", false, "enumbuttons", {"editorID=enumbuttons"}},
        {"image without gui", "<input identifier=\"i\" uid=\"1\" type=\"5\"/>", "COLOR", false, "slider",
         {"editorID=slider"}},
        {"image with gui", "<input identifier=\"i\" uid=\"1\" type=\"5\"><inputgui/></input>", "COLOR", true, "slider",
         {"editorID=slider"}},
        {"greyscale image",
         "<input identifier=\"i\" uid=\"1\" type=\"5\"><inputgui><guiimage colortype=\"grayscale\"/></inputgui></input>",
         "GRAYSCALE", true, "slider", {"editorID=slider"}},
        {"float as a pin", "<input identifier=\"i\" uid=\"1\" type=\"0\"><inputgui showas=\"pin\"/></input>", "FLOAT1",
         true, "slider", {"editorID=slider"}},
        {"clamp that is no boolean word",
         "<input identifier=\"i\" uid=\"1\" type=\"0\"><inputgui><guislider clamp=\"true\" min=\"\" max=\"2\""
         " valuescale=\"3\"/></inputgui></input>",
         "FLOAT1", false, "slider", {"editorID=slider", "max=2", "valueScale=3"}},
        {"angle", "<input identifier=\"i\" uid=\"1\" type=\"0\"><inputgui><guiangle unit=\"Degrees\" step=\"1\"/>"
                  "</inputgui></input>",
         "FLOAT1", false, "angle", {"editorID=angle", "step=1"}},
        {"angle in turns", "<input identifier=\"i\" uid=\"1\" type=\"0\"><inputgui><guiangle unit=\"turns\"/>"
                           "</inputgui></input>",
         "FLOAT1", false, "angle", {"editorID=angle", "unit=turns"}},
        {"button labels", "<input identifier=\"i\" uid=\"1\" type=\"4\"><inputgui widget=\"togglebutton\">"
                          "<guibutton label0=\"off\" label1=\"on\"/></inputgui></input>",
         "BOOLEAN", false, "buttons", {"editorID=buttons", "label1=on", "label0=off"}},
        {"combo box without match",
         "<input identifier=\"i\" uid=\"1\" type=\"4\" default=\"9\"><inputgui><guicombobox>"
         "<guicomboboxitem value=\"1\" text=\"a;b\"/></guicombobox></inputgui></input>",
         "INTEGER1", false, "dropdownlist", {"editorID=dropdownlist", "parameters=0;1;a;b"}},
        {"combo box without default",
         "<input identifier=\"i\" uid=\"1\" type=\"4\"><inputgui><guicombobox>"
         "<guicomboboxitem value=\"3\" text=\"x\"/><guicomboboxitem value=\"0\" text=\"zero\"/>"
         "</guicombobox></inputgui></input>",
         "INTEGER1", false, "dropdownlist", {"editorID=dropdownlist", "parameters=1;3;x;0;zero"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Read read = readGraphs(graphWith(c.input));
        ASSERT_TRUE(read.result) << read.errors().join(", ").toStdString();
        ParamInput* input = graphAt(*read.package, QStringLiteral("g"))->paramInputs.itemAt(0);
        EXPECT_EQ(Ptv::MVXData::Desc::Type::toString(static_cast<int>(input->type.value())), c.type);
        EXPECT_EQ(input->isConnectable.value(), c.connectable);
        EXPECT_EQ(input->defaultWidget.name.value(), c.widget);
        EXPECT_EQ(widgetOptions(*input), c.options);
    }
}

TEST(MVXASMDocumentReaderTest, InputDefaultsStatesAndIdentifiers)
{
    // Two inputs share the identifier d, with uids 3 and 4, so that the primary input and the
    // presets have to tell them apart. The last input has both an invalid identifier and a uid of
    // 0.
    const QString inputs = QStringLiteral(
        "<input identifier=\"c\" uid=\"1\" type=\"2\" default=\"1,0,0\" spotcolorinfo=\"3,red\"/>"
        "<input identifier=\"s\" uid=\"2\" type=\"6\" default=\"some text\" usertag=\"tag\">"
        "<inputgui state=\"hidden\" label=\"Text\" visibleif=\"a &gt; 1\"/></input>"
        "<input identifier=\"d\" uid=\"3\" type=\"8\" default=\"1,2\"><inputgui state=\"disabled\"/></input>"
        "<input identifier=\"d\" uid=\"4\" type=\"0\" default=\"0.25\"/>"
        "<input identifier=\"my input?\" uid=\"0\" type=\"0\"/>");
    // The first preset input refers to uid 4 but carries the old name d. The second matches no
    // input and has a type that is not accepted. The third has no uid and is left out, so two
    // remain.
    const QString presets = QStringLiteral(
        "<mvxpreset label=\"p\"><presetinput uid=\"4\" identifier=\"d\" value=\"0.5\" type=\"0\"/>"
        "<presetinput uid=\"9\" identifier=\"x\" value=\"1\" type=\"7\"/>"
        "<presetinput identifier=\"skipped\" value=\"1\" type=\"0\"/></mvxpreset>");
    Read read = readGraphs(graphWith(inputs, QString(), QStringLiteral("primaryinput=\"d\""), presets));
    ASSERT_TRUE(read.result) << read.errors().join(", ").toStdString();
    Graph* graph = graphAt(*read.package, QStringLiteral("g"));
    ASSERT_EQ(graph->paramInputs.size(), 5u);

    // A float3 colour with its spot colour: the colour members are set.
    const ParamInput* color = graph->paramInputs.itemAt(0);
    ASSERT_NE(color->defaultValue.childAs<ConstantValueFloat3>(), nullptr);
    EXPECT_EQ(color->defaultValue.childAs<ConstantValueFloat3>()->value(), (Ptv::Data::Vec<float, 3>(1.f, 0.f, 0.f)));
    EXPECT_EQ(color->spotColorInfo.spotColorBookId.value(), 3u);
    EXPECT_EQ(color->spotColorInfo.spotColorId.value(), "red");

    const ParamInput* text = graph->paramInputs.itemAt(1);
    EXPECT_EQ(text->defaultValue.childAs<ConstantValueString>()->value(), "some text");
    // Only the state "disabled" sets this flag; "hidden" does not.
    EXPECT_FALSE(text->disabled.value());
    EXPECT_EQ(text->attributes.label.value(), "Text");
    EXPECT_EQ(text->attributes.usertags.value(), "tag");
    EXPECT_EQ(text->visibleIf.value(), "a > 1");
    EXPECT_TRUE(graph->paramInputs.itemAt(2)->disabled.value());
    EXPECT_EQ(graph->paramInputs.itemAt(2)->defaultValue.childAs<ConstantValueInt2>()->value(),
              (Ptv::Data::Vec<int, 2>(1, 2)));

    // Identifiers stay valid and unique: a repeated one is numbered, an
    // invalid one sanitised; the primary input and the presets follow.
    EXPECT_EQ(graph->paramInputs.itemAt(2)->identifier.value(), "d");
    EXPECT_EQ(graph->paramInputs.itemAt(3)->identifier.value(), "d_1");
    EXPECT_EQ(graph->paramInputs.itemAt(4)->identifier.value(), "my_input_");
    EXPECT_NE(graph->paramInputs.itemAt(4)->uid.value(), 0u);
    // The XML says primaryinput="d". That resolves to uid 3, the input that kept the name, and not
    // to the renamed one with uid 4.
    EXPECT_EQ(graph->primaryInput.value(), 3u);
    const Preset* preset = graph->presets.itemAt(0);
    ASSERT_EQ(preset->presetInputs.size(), 2u);
    EXPECT_EQ(preset->presetInputs.itemAt(0)->identifier.value(), "d_1"); // by uid
    // Type 7 makes an input fail the graph, but a preset input is kept, with type 0 and no value.
    // Code that walks presets must therefore expect a null child.
    EXPECT_EQ(preset->presetInputs.itemAt(1)->type.value(), 0u);
    EXPECT_EQ(preset->presetInputs.itemAt(1)->paramValue.child(), nullptr);
}

TEST(MVXASMDocumentReaderTest, TypedDefaultsRefuseValuesOfAnotherType)
{
    ParamInput input;
    // For this type the default is held as two integers, so a vector of two is accepted and a
    // vector of three is refused.
    input.type.setValueNoHistory(32);
    ASSERT_TRUE(Ptv::MVXDataControl::setInputDefaultValue(input, boost::any(Ptv::Data::Vec<int, 2>(1, 2))));
    // The value-type step keeps the input and answers false; the typed
    // setter itself throws.
    EXPECT_FALSE(Ptv::MVXDataControl::setInputDefaultValue(input, boost::any(Ptv::Data::Vec<int, 3>(1, 2, 3))));
    const auto wrongSize = [&input] {
        Ptv::MVXDataControl::setTypedDefaultValue<ConstantValueInt2>(input, boost::any(Ptv::Data::Vec<int, 3>()));
    };
    // A boost::any gives back only the exact type it holds; a three-part vector is not cut down to
    // two, and the cast throws.
    EXPECT_THROW(wrongSize(), boost::bad_any_cast);
    // The first default, (1, 2), survives both refusals.
    EXPECT_EQ(input.defaultValue.childAs<ConstantValueInt2>()->value(), (Ptv::Data::Vec<int, 2>(1, 2)));

    input.type.setValueNoHistory(1024);
    // The 5 is planted so that a setter which cleared the colour members would be noticed.
    input.spotColorInfo.spotColorBookId.setValueNoHistory(5);
    ASSERT_TRUE(Ptv::MVXDataControl::setInputDefaultValue(input, boost::any(Ptv::Data::Vec<float, 3>(1.f, 1.f, 1.f))));
    EXPECT_EQ(input.spotColorInfo.spotColorBookId.value(), 5u); // a plain vector leaves the colour members
    // This type accepts a plain vector and a Color3 alike. Only the Color3 brings a book id and a
    // colour name, and both replace what the input held, even when the id is 0.
    const boost::any color = Ptv::Data::Color3(Ptv::Data::Vec<float, 3>(), 0, "none");
    ASSERT_TRUE(Ptv::MVXDataControl::setInputDefaultValue(input, color));
    EXPECT_EQ(input.spotColorInfo.spotColorBookId.value(), 0u);
    EXPECT_EQ(input.spotColorInfo.spotColorId.value(), "none");
}

TEST(MVXASMDocumentReaderTest, MetadataBecomesResourcesAndValues)
{
    // Builds the dictionary entries by hand, so no archive is needed and combinations such as
    // found with empty data can be set directly.
    auto record = [](const char* key, const char* path, bool found, const QByteArray& data) {
        auto entry = std::make_shared<MVXARDocument::MetadataDictEntry>();
        entry->key = QString::fromLatin1(key);
        entry->path = QString::fromUtf8(path);
        entry->found = found;
        entry->data = data;
        return entry;
    };
    MVXARDocument::MetadataDict dict = std::make_shared<std::vector<std::shared_ptr<MVXARDocument::MetadataDictEntry>>>();
    // The list covers each path a record can take: not found becomes a text value; found with a
    // path that ends in a slash has no file name and is skipped; a null entry is passed over; two
    // files called thumb.png in different folders must end up with different identifiers; and the
    // last name holds characters with a meaning in URLs.
    dict->push_back(record("license", "license.txt", false, QByteArray()));
    dict->push_back(record("skipped", "images/", true, QByteArray("x")));
    dict->push_back(nullptr);
    dict->push_back(record("thumbnail", "images/thumb.png", true, QByteArray("png bytes")));
    dict->push_back(record("other", "more/thumb.png", true, QByteArray()));
    dict->push_back(record("odd", "a?b#c.png", true, QByteArray("odd")));

    Read read;
    // A dependency already holds the uid the next draw would give.
    const std::uint32_t taken = 4242;
    read.package->dependencies.pushBackNoHistory(createDependency("other.mvx", taken, "package", 0, 0));
    // The clock is set back by the generator's counter so that the next draw gives 4242, the uid
    // already in use.
    Ptv::MVXData::UidGenerator::setClock(
        [] { return std::int64_t(4242) - std::int64_t(Ptv::MVXData::UidGenerator::counter()); });
    // The predicate says that no uid is taken, so the draw returns its first choice. This proves
    // the collision is real before the reader has to avoid it.
    ASSERT_EQ(Ptv::MVXData::UidGenerator::draw([](std::uint32_t) { return false; }), taken);
    // The result is kept and the clock cleared before the assertion, because a failing ASSERT_TRUE
    // leaves the test at once and would leave the fake clock set for later ones.
    const bool result = MVXASMDocumentReader(nullptr, dict, read.report).read(read.package.get());
    Ptv::MVXData::UidGenerator::setClock({});
    ASSERT_TRUE(result);

    ASSERT_EQ(read.package->dependencies.size(), 2u);
    const Dependency* self = read.package->dependencies.itemAt(1);
    // The package gets a dependency that stands for itself, added after the existing one. URLs to
    // its own resources carry this dependency's uid.
    EXPECT_EQ(self->filename.value(), "?himself");
    EXPECT_NE(self->uid.value(), taken);
    const QString uid = QString::number(self->uid.value());

    auto* folder = dynamic_cast<Group*>(itemAt(*read.package, QStringLiteral("Resources")));
    ASSERT_NE(folder, nullptr);
    // Resource identifiers keep "?" and "#" as they are, unlike input identifiers, where such
    // characters become underscores. Escaping happens only when the URL is written.
    EXPECT_EQ(identifiersOf(folder->content), (QStringList{"thumb.png", "thumb.png_1", "a?b#c.png"}));
    auto* thumb = dynamic_cast<Resource*>(itemAt(*read.package, QStringLiteral("Resources/thumb.png")));
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->format.value(), "png");
    EXPECT_EQ(thumb->type.value(), "");
    const auto* embedded = thumb->source.childAs<BinEmbedded>();
    ASSERT_NE(embedded, nullptr);
    // The length is that of the original data, 9 for "png bytes", not of the stored text, which is
    // compressed first and then encoded as base64.
    EXPECT_EQ(embedded->datalength.value(), 9u);
    EXPECT_EQ(Ptv::MVXDataControl::DataTools::uncompress(
                  QByteArray::fromBase64(QByteArray::fromStdString(embedded->strdata.value()))),
              QByteArray("png bytes"));
    const auto* empty = dynamic_cast<Resource*>(itemAt(*read.package, QStringLiteral("Resources/thumb.png_1")));
    ASSERT_NE(empty, nullptr);
    // Empty data is stored as an empty string with length 0, without going through the
    // compression, and the resource is still created.
    EXPECT_EQ(empty->source.childAs<BinEmbedded>()->strdata.value(), "");
    EXPECT_EQ(empty->source.childAs<BinEmbedded>()->datalength.value(), 0u);

    // A node is either a URL to an embedded resource or plain text, so each is tested for both
    // kinds. The values come in the order of the records, with nothing for the skipped and the
    // null one.
    QStringList values;
    for (const TreeNode* node : read.package->metadata.items()) {
        if (const auto* url = dynamic_cast<const TreeValueUrl*>(node)) {
            values.append(QString::fromStdString(node->name.value() + " url " + url->value.value()));
        } else if (const auto* text = dynamic_cast<const TreeValueStr*>(node)) {
            values.append(QString::fromStdString(node->name.value() + " text " + text->value.value()));
        }
    }
    EXPECT_EQ(values, (QStringList{"license text license.txt",
                                   "thumbnail url pkg:///Resources/thumb.png?dependency=" + uid,
                                   "other url pkg:///Resources/thumb.png_1?dependency=" + uid,
                                   "odd url pkg:///Resources/a%3Fb%23c.png?dependency=" + uid}));
    // The URL of an identifier holding "?" and "#" still names it.
    Ptv::MVXDataControl::UrlTools::ParsedUrl parsed;
    ASSERT_TRUE(Ptv::MVXDataControl::UrlTools::parseUrl(values.last().section(' ', 2), parsed));
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[1].path, QStringLiteral("a?b#c.png"));
    EXPECT_EQ(Ptv::MVXDataControl::UrlTools::getDependencyUid(values.last().section(' ', 2)), self->uid.value());

    // A second document's metadata: a second folder, the same dependency.
    const bool again = MVXASMDocumentReader(nullptr, dict, read.report).read(read.package.get());
    ASSERT_TRUE(again);
    EXPECT_EQ(identifiersOf(read.package->content), (QStringList{"Resources", "Resources_1"}));
    EXPECT_EQ(read.package->dependencies.size(), 2u);

    // Records that name nothing found: text values only.
    Read texts;
    auto missing = std::make_shared<std::vector<std::shared_ptr<MVXARDocument::MetadataDictEntry>>>();
    missing->push_back(record("license", "license.txt", false, QByteArray()));
    // An empty path gives neither a resource nor a value, even though the record is marked as
    // found; the one metadata value below comes from the license.
    missing->push_back(record("blank", "", true, QByteArray("x")));
    ASSERT_TRUE(MVXASMDocumentReader(nullptr, missing, texts.report).read(texts.package.get()));
    // The folder and the dependency are made only when there is a resource to embed, so a package
    // with text values alone gains neither.
    EXPECT_EQ(texts.package->content.size(), 0u);
    EXPECT_EQ(texts.package->dependencies.size(), 0u);
    EXPECT_EQ(texts.package->metadata.size(), 1u);
}
