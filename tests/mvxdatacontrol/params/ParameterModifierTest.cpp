// The parameter modifier driven through the parameter controllers of a
// loaded package's nodes and graph; every edit is saved and the package read
// back by a fresh reader before its parameters are checked.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include <QRegularExpression>

#include "../graph/GraphControllerFixture.h"
#include "core/UrlAliases.h"
#include "data/ModificationContext.h"
#include "data/XmlDataWriter.h"
#include "mvxdata/content/CompFilter.h"
#include "mvxdata/content/CompInputBridge.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/FuncGraph.h"
#include "mvxdata/content/FuncNode.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdata/desc/InputInfo.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdatacontrol/graph/CompNodeController.h"
#include "mvxdatacontrol/graph/FuncGraphController.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/io/PackageReader.h"
#include "mvxdatacontrol/io/PackageWriter.h"
#include "mvxdatacontrol/params/ParameterController.h"
#include "mvxdatacontrol/params/ParameterModifier.h"
#include "mvxdatacontrol/params/ParametersController.h"
#include "mvxdatacontrol/params/PresetValue.h"

using namespace GraphTest;
using namespace Ptv::MVXDataControl;
using Ptv::Data::Color;
using Ptv::Data::Vec;
using Ptv::MVXData::Content::FuncGraph;
using Ptv::MVXData::Content::FuncNode;
using Ptv::MVXData::Content::Package;
using Ptv::MVXData::Content::Parameter;
using Float1 = Vec<float, 1>;
using Float2 = Vec<float, 2>;
using Float3 = Vec<float, 3>;
using Float4 = Vec<float, 4>;
using Int2 = Vec<int, 2>;
using DescParameter = Ptv::MVXData::Desc::Parameter;

namespace {

/// Graph "Mods": colour entry "img" (30, primary), value input "amount"
/// (31, FLOAT1); a blend node 50 with no parameter object, a uniform colour
/// node 51 whose "outputcolor" is red, an input node 52 of "img".
const char* const modifiersContent = R"(
<graph>
  <identifier v="Mods"/>
  <uid v="20"/>
  <paraminputs>
    <paraminput><identifier v="img"/><uid v="30"/><isConnectable v="1"/><type v="1"/><defaultWidget><name v=""/><options/></defaultWidget></paraminput>
    <paraminput><identifier v="amount"/><uid v="31"/><type v="256"/><defaultValue><constantValueFloat1 v="0.5"/></defaultValue><defaultWidget><name v=""/><options/></defaultWidget></paraminput>
  </paraminputs>
  <primaryInput v="30"/>
  <graphOutputs/>
  <compNodes>
    <compNode>
      <uid v="50"/>
      <compOutputs><compOutput><uid v="60"/><comptype v="1"/></compOutput></compOutputs>
      <compImplementation><compFilter><filter v="blend"/><parameters/></compFilter></compImplementation>
    </compNode>
    <compNode>
      <uid v="51"/>
      <compOutputs><compOutput><uid v="61"/><comptype v="1"/></compOutput></compOutputs>
      <compImplementation><compFilter><filter v="uniform"/><parameters>
        <parameter><name v="outputcolor"/><relativeTo v="0"/><paramValue><constantValueFloat4 v="1 0 0 1"/></paramValue></parameter>
      </parameters></compFilter></compImplementation>
    </compNode>
    <compNode>
      <uid v="52"/>
      <compOutputs><compOutput><uid v="62"/><comptype v="1"/></compOutput></compOutputs>
      <compImplementation><compInputBridge><entry v="30"/><parameters/></compInputBridge></compImplementation>
    </compNode>
  </compNodes>
  <baseParameters/>
  <root/>
</graph>
)";

/// The element text without blanks between elements.
std::string compact(const QString& xml)
{
    QString text = xml;
    // The XML declaration is dropped, so the expected strings in the tests can start directly at
    // the element under test.
    text.remove(QRegularExpression(QStringLiteral("<\\?xml[^>]*\\?>")));
    text.remove(QRegularExpression(QStringLiteral(">\\s+<")));
    return text.replace(QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><")).trimmed().toStdString();
}

// Writes one object as the root of its own document. The answer therefore begins at that object's
// element, such as "<parameters/>" for an empty list, and does not depend on where the object sits
// in the package.
std::string xmlOf(const Ptv::Data::BaseObject* object)
{
    QString text;
    Ptv::Data::XmlDataWriter writer(&text);
    writer.writeDocument(object);
    return compact(text);
}

// Holds one loaded package per test. An edit goes through the controller a node hands out; its
// effect is then looked at from two sides, the controller's own answers and the XML from
// savedParameters(). commandCount() and lastCommandName() tell whether the edit became a step of
// its own and how that step is labelled.
class ParameterModifierTest : public GraphFixture
{
protected:
    // GoogleTest calls this before each test body on a new fixture object, so edits of one test do
    // not reach the next. The uids the tests use (50, 51, 52) come from this content.
    void SetUp() override { load(packageAround("mods", modifiersContent)); }

    // Answers null when the node's controller is not a CompNodeController, which is why many tests
    // assert on the pointer before using it.
    ParameterController* parameter(std::uint32_t uid, const std::string& identifier) const
    {
        auto* controller = dynamic_cast<CompNodeController*>(nodeController(uid));
        return controller ? controller->getParameterController(identifier) : nullptr;
    }
    // The graph's own parameters hang on the graph controller, not on a node, and are the ones
    // savedParameters(0) reads back.
    ParameterController* graphParameter(const std::string& identifier) const
    {
        return controller()->getParametersController()->getParameterController(identifier);
    }

    /// Saves the package, reads it back with a fresh reader and answers the
    /// XML of the parameter list of the node (of the graph for uid 0).
    std::string savedParameters(std::uint32_t uid)
    {
        // The counter gives each save within a test its own file name, so a read cannot pick up
        // the result of an earlier save.
        const QString path = services.folder.filePath(QStringLiteral("saved%1.mvx").arg(++m_saves));
        // EXPECT rather than ASSERT, since GoogleTest's fatal assertions need a function returning
        // void. After a failed write the code goes on, and the read below decides what is
        // answered.
        EXPECT_TRUE(writePackage(*package, path, Ptv::Core::UrlAliases()));
        PackageReader reader;
        auto report = QSharedPointer<Ptv::Core::Msg>::create();
        // Replaces, and so frees, the package read by the previous call. Nothing handed out
        // earlier refers to it, because the answers are strings returned by value.
        m_saved.reset(reader.read(QUrl::fromLocalFile(path), report, nullptr, {}, nullptr, nullptr,
                                  PackageReader::NoBackup));
        // Failures are answered as text in parentheses, so the caller's string comparison fails
        // with a readable reason instead of a null pointer being followed.
        if (!m_saved)
            return "(unreadable)";
        // Content that is not a graph is skipped. If a graph lacks the wanted node, the search
        // moves on to the next content item; for uid 0 the first graph found gives the answer.
        for (Ptv::Data::BaseObject* item : m_saved->content) {
            auto* saved = dynamic_cast<Graph*>(item);
            if (!saved)
                continue;
            if (uid == 0)
                return xmlOf(&saved->baseParameters);
            for (Ptv::Data::BaseObject* child : saved->compNodes) {
                auto* node = static_cast<CompNode*>(child);
                if (node->uid.value() != uid)
                    continue;
                Ptv::Data::BaseObject* implementation = node->compImplementation.child();
                // Parameter lists are looked up in two kinds of implementation, filters and input
                // bridges. A matching node with some other implementation falls through and ends
                // as "(no such node)".
                if (auto* filter = dynamic_cast<Ptv::MVXData::Content::CompFilter*>(implementation))
                    return xmlOf(&filter->parameters);
                if (auto* input = dynamic_cast<Ptv::MVXData::Content::CompInputBridge*>(implementation))
                    return xmlOf(&input->parameters);
            }
        }
        return "(no such node)";
    }

    // Tests take this count before and after an edit: a rise of one means one recorded command, no
    // rise means the call left the history alone.
    std::size_t commandCount() const { return std::size_t(services.executed.size()); }
    QString lastCommandName() const
    {
        // QList::last() must not be called on an empty list, so a test that has executed nothing
        // yet gets an empty name.
        return services.executed.isEmpty() ? QString() : services.executed.last()->name();
    }

    // The package read back last. It is a member so that the tree stays alive while
    // savedParameters() walks it.
    std::unique_ptr<Package> m_saved;
    int m_saves = 0;
};

} // namespace

// ---- Constant values ----------------------------------------------------------------------------------

TEST_F(ParameterModifierTest, ConstantsAreWrittenAndTheDefaultRemovesTheParameter)
{
    ParameterController* opacity = parameter(50, "opacitymult");
    ASSERT_NE(opacity, nullptr);
    // The cast also matters for later tests that reach for functions of the concrete class, such
    // as getWatchedController().
    ASSERT_NE(dynamic_cast<ParameterModifier*>(opacity->getModifier()), nullptr) << "the real modifier by default";
    EXPECT_EQ(boost::any_cast<Float1>(opacity->getValue()), Float1(1.f));
    EXPECT_TRUE(opacity->isDefaultValue());
    EXPECT_EQ(opacity->getValueText(), QStringLiteral("1"));
    // Reading the default must not create anything: the list is still empty after getValue(),
    // isDefaultValue() and getValueText().
    EXPECT_EQ(savedParameters(50), "<parameters/>");

    int changes = 0;
    opacity->valueChanged.connect([&] { ++changes; });
    // 0.25 has an exact binary form, so it comes back from the file as the very text "0.25" and
    // the XML can be compared literally.
    EXPECT_TRUE(opacity->switchToConstantValue(Float1(0.25f)));
    EXPECT_EQ(commandCount(), 1u);
    EXPECT_EQ(lastCommandName(), QStringLiteral("Parameter 'Opacity' changed"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(boost::any_cast<Float1>(opacity->getValue()), Float1(0.25f));
    EXPECT_FALSE(opacity->isDefaultValue());
    EXPECT_EQ(savedParameters(50), "<parameters><parameter><name v=\"opacitymult\"/><relativeTo v=\"0\"/><paramValue>"
                                   "<constantValueFloat1 v=\"0.25\"/></paramValue></parameter></parameters>");

    // The same value again: nothing runs.
    EXPECT_TRUE(opacity->switchToConstantValue(Float1(0.25f)));
    // The call above still answered true. True means the parameter holds the value, not that a
    // command ran; only the count shows the difference.
    EXPECT_EQ(commandCount(), 1u);

    // Back to the default with the default method: the element goes.
    EXPECT_TRUE(opacity->switchToConstantValue(Float1(1.f)));
    EXPECT_EQ(commandCount(), 2u);
    EXPECT_EQ(lastCommandName(), QStringLiteral("Parameter 'Opacity' changed"));
    // A parameter equal to its default is represented by having no object at all, so the box is
    // empty here and not filled with a constant of 1.
    EXPECT_FALSE(opacity->getParameterValueBox());
    EXPECT_EQ(savedParameters(50), "<parameters/>");

    // Undo and redo of the removal, one step each.
    ASSERT_TRUE(undo());
    EXPECT_EQ(boost::any_cast<Float1>(opacity->getValue()), Float1(0.25f));
    ASSERT_TRUE(redo());
    // The redo removes the object again. The same controller answers correctly at each stage
    // without being fetched anew, so it follows the list and not a stored copy.
    EXPECT_TRUE(opacity->isDefaultValue());
    EXPECT_EQ(savedParameters(50), "<parameters/>");
}

// An integer parameter trades in unsigned int on the C++ side while the file uses the
// constantValueInt32 element. Callers must pass 3u, not 3.
TEST_F(ParameterModifierTest, IntegerParametersHoldUnsignedConstantsAndRefuseOtherTypes)
{
    ParameterController* mode = parameter(50, "blendingmode");
    ASSERT_NE(mode, nullptr);
    // A drop-down: the default item's value.
    EXPECT_EQ(boost::any_cast<unsigned int>(mode->getValue()), 0u);
    EXPECT_TRUE(mode->switchToConstantValue(3u));
    EXPECT_EQ(savedParameters(50), "<parameters><parameter><name v=\"blendingmode\"/><relativeTo v=\"0\"/><paramValue>"
                                   "<constantValueInt32 v=\"3\"/></paramValue></parameter></parameters>");
    EXPECT_EQ(mode->getValueText(), QStringLiteral("3"));

    // A signed int, a float and an empty value are refused with a message.
    const std::size_t before = commandCount();
    // Cleared so that the messages counted below come from the three refused calls alone.
    services.log->lines.clear();
    // boost::any_cast wants the exact stored type and does no conversion. The int 3 is therefore
    // refused although the parameter already holds 3u, and so are the one-component vector and the
    // empty any.
    EXPECT_FALSE(mode->switchToConstantValue(3));
    EXPECT_FALSE(mode->switchToConstantValue(Vec<int, 1>(5)));
    EXPECT_FALSE(mode->switchToConstantValue(boost::any()));
    EXPECT_EQ(commandCount(), before);
    EXPECT_EQ(services.log->texts(2, QStringLiteral("ParameterModifier")),
              QStringList(3, QStringLiteral("Bad any_cast in switchToConstantValue")));
    // A refused value must leave the earlier one in place, not fall back to the default 0.
    EXPECT_EQ(boost::any_cast<unsigned int>(mode->getValue()), 3u);
}

// The default value depends on the inheritance method, so a change of method can change the value
// too. The test takes "outputsize" from (0, 0) in method 2 over (1, 1) to (8, 8) in method 0 and
// back to no object.
TEST_F(ParameterModifierTest, RelativeParametersFollowTheInheritanceMethod)
{
    // A filter with parameters: the second relative mode. "outputsize"
    // (flags 0x20008) is zero when relative, (8, 8) when absolute.
    ParameterController* size = parameter(50, "outputsize");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->getInheritanceMethod(), 2);
    EXPECT_EQ(size->getDefaultInheritanceMethod(), 2);
    EXPECT_EQ(boost::any_cast<Int2>(size->getValue()), Int2(0, 0));
    EXPECT_EQ(size->getValueText(), QStringLiteral("0 0"));

    // (1, 1) differs from the relative default (0, 0), so an object is made. It records method 2
    // explicitly, even though that is the default method here.
    EXPECT_TRUE(size->switchToConstantValue(Int2(1, 1)));
    EXPECT_EQ(savedParameters(50), "<parameters><parameter><name v=\"outputsize\"/><relativeTo v=\"2\"/><paramValue>"
                                   "<constantValueInt2 v=\"1 1\"/></paramValue></parameter></parameters>");

    // Absolute: the value becomes the absolute default, one step.
    const std::size_t before = commandCount();
    // The stored (1, 1) is not converted. It is dropped in favour of the absolute default (8, 8),
    // and method and value change in one command, so a single undo covers both.
    EXPECT_TRUE(size->setFunctionParameterRelativeTo(InheritanceAbsolute));
    EXPECT_EQ(commandCount(), before + 1);
    EXPECT_EQ(lastCommandName(), QStringLiteral("Parameter 'Output Size' constant"));
    EXPECT_EQ(boost::any_cast<Int2>(size->getValue()), Int2(8, 8));
    EXPECT_EQ(savedParameters(50), "<parameters><parameter><name v=\"outputsize\"/><relativeTo v=\"0\"/><paramValue>"
                                   "<constantValueInt2 v=\"8 8\"/></paramValue></parameter></parameters>");
    // Nothing to change.
    EXPECT_FALSE(size->setFunctionParameterRelativeTo(InheritanceAbsolute));
    // Unlike switchToConstantValue(), which answers true for an unchanged value, this function
    // answers false when the method is already the requested one. In both cases no command runs.
    EXPECT_EQ(commandCount(), before + 1);

    // The absolute default is written, not removed, while the method is not
    // the default one.
    EXPECT_TRUE(size->switchToConstantValue(Int2(8, 8)));
    // The first call finds (8, 8) already stored. Moving to (3, 3) and back makes the last call a
    // real return to the absolute default, and the object has to survive it, because without it
    // the method would read as 2 again.
    EXPECT_TRUE(size->switchToConstantValue(Int2(3, 3)));
    EXPECT_TRUE(size->switchToConstantValue(Int2(8, 8)));
    EXPECT_TRUE(size->getParameterValueBox());

    // Back to the default method: the parameter object goes.
    EXPECT_TRUE(size->setFunctionParameterRelativeTo(InheritanceRelativeToInput));
    EXPECT_EQ(savedParameters(50), "<parameters/>");

    // "tiling" (a drop-down, 0x40000C): the default item's value in either
    // method.
    ParameterController* tiling = parameter(50, "tiling");
    // Nothing is stored for "tiling" yet, so this 3 comes from the description.
    EXPECT_EQ(boost::any_cast<unsigned int>(tiling->getValue()), 3u);
    EXPECT_TRUE(tiling->setFunctionParameterRelativeTo(InheritanceAbsolute));
    EXPECT_EQ(boost::any_cast<unsigned int>(tiling->getValue()), 3u);
    // The value is 3 under both methods and cannot show whether the switch took place. The
    // existing object does: it is needed to hold a method other than the default.
    EXPECT_TRUE(tiling->getParameterValueBox());

    // The graph's own parameters: no second mode.
    ParameterController* graphSize = graphParameter("outputsize");
    ASSERT_NE(graphSize, nullptr);
    EXPECT_EQ(graphSize->getInheritanceMethod(), 1);
    // The same edit as on the node, but the object lands in baseParameters and carries method 1,
    // the relative mode a graph's own parameters have.
    EXPECT_TRUE(graphSize->switchToConstantValue(Int2(2, 2)));
    EXPECT_EQ(savedParameters(0), "<baseParameters><parameter><name v=\"outputsize\"/><relativeTo v=\"1\"/>"
                                  "<paramValue><constantValueInt2 v=\"2 2\"/></paramValue></parameter>"
                                  "</baseParameters>");
}

// A colour parameter holds a vector and, optionally, a spot colour made of a book id and a name.
// Both parts count when values are compared and both are replaced together.
TEST_F(ParameterModifierTest, SpotColoursTravelWithColourValues)
{
    ParameterController* color = parameter(51, "outputcolor");
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(boost::any_cast<Float4>(color->getValue()), Float4(1.f, 0.f, 0.f, 1.f));

    // The vector equals the red loaded from the content; only the spot colour is new. A comparison
    // of the vector alone would call this unchanged and lose the book id 7 and the name.
    EXPECT_TRUE(color->switchToConstantValue(Color<Float4>(Float4(1.f, 0.f, 0.f, 1.f), 7, "Red 032")));
    // With a spot colour present getValue() holds a Color<Float4>, whereas the same parameter gave
    // a plain Float4 above. Since any_cast is exact, a caller has to ask for the type that matches
    // the state.
    const auto spot = boost::any_cast<Color<Float4>>(color->getValue());
    EXPECT_EQ(spot.spotColorBookId, 7u);
    EXPECT_EQ(spot.spotColorId, "Red 032");
    EXPECT_EQ(color->getSpotColorInfo(), SpotColorPair(7u, "Red 032"));
    EXPECT_EQ(savedParameters(51),
              "<parameters><parameter><name v=\"outputcolor\"/><relativeTo v=\"0\"/><paramValue>"
              "<constantValueFloat4 v=\"1 0 0 1\"/></paramValue><spotColorInfo><spotColorBookId v=\"7\"/>"
              "<spotColorId v=\"Red 032\"/></spotColorInfo></parameter></parameters>");

    // The same vector without spot colour: written again without it.
    const std::size_t before = commandCount();
    EXPECT_TRUE(color->switchToConstantValue(Float4(1.f, 0.f, 0.f, 1.f)));
    EXPECT_EQ(commandCount(), before + 1);
    // A default-constructed pair stands for "no spot colour"; the element is then left out of the
    // saved parameter as well.
    EXPECT_EQ(color->getSpotColorInfo(), SpotColorPair());
    EXPECT_EQ(savedParameters(51), "<parameters><parameter><name v=\"outputcolor\"/><relativeTo v=\"0\"/><paramValue>"
                                   "<constantValueFloat4 v=\"1 0 0 1\"/></paramValue></parameter></parameters>");

    // A colour of three components does not fit a four-component word.
    services.log->lines.clear();
    // Components are not filled up: three floats for a four-component parameter are refused, with
    // a message that differs from the one integer parameters give.
    EXPECT_FALSE(color->switchToConstantValue(Float3(1.f, 1.f, 1.f)));
    EXPECT_EQ(services.log->texts(2, QStringLiteral("ParameterModifier")),
              QStringList{QStringLiteral("Bad any_cast to vector type in switchToConstantValue")});

    // The description's default removes the element.
    EXPECT_TRUE(color->switchToConstantValue(Float4(0.f, 0.f, 0.f, 1.f)));
    // The default is the description's (0, 0, 0, 1), not the red the graph was loaded with, so
    // removing the element does not bring red back.
    EXPECT_EQ(savedParameters(51), "<parameters/>");

    // A preset value takes the same way.
    EXPECT_TRUE(color->setValueFromPreset(PresetValue(Color<Float4>(Float4(0.f, 1.f, 0.f, 1.f), 3, "G"))));
    EXPECT_EQ(color->getSpotColorInfo(), SpotColorPair(3u, "G"));
}

// ---- Function-driven and input-driven values ----------------------------------------------------------

TEST_F(ParameterModifierTest, ConstantGraphsKeepTheValue)
{
    ParameterController* opacity = parameter(50, "opacitymult");
    // 0.5 is chosen because it differs from the default 1. If the conversion to a graph lost the
    // constant, the way back at the end would yield 1 and show it.
    ASSERT_TRUE(opacity->switchToConstantValue(Float1(0.5f)));
    ASSERT_TRUE(opacity->switchFromConstantValueToFuncGraph());
    EXPECT_EQ(lastCommandName(), QStringLiteral("Parameter 'Opacity' changed"));
    // While a graph drives the parameter there is no constant to report: the text is empty and
    // isDefaultValue() answers true. Code that wants to know whether a parameter is untouched has
    // to ask isDynamic() as well.
    EXPECT_TRUE(opacity->isDynamic());
    EXPECT_TRUE(opacity->getValueText().isEmpty());
    EXPECT_TRUE(opacity->isDefaultValue());

    const Parameter* object = opacity->getParameterValueBox().get();
    ASSERT_NE(object, nullptr);
    const auto* graph = object->paramValue.childAs<FuncGraph>();
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(graph->paramNodes.size(), 1u);
    // The uid of the new node is not known beforehand, so it is read from the object and spliced
    // into the expected text. The root reference and the single node must carry the same number.
    const auto uid = std::to_string(static_cast<FuncNode*>(graph->paramNodes.front())->uid.value());
    EXPECT_EQ(savedParameters(50),
              "<parameters><parameter><name v=\"opacitymult\"/><relativeTo v=\"0\"/><paramValue><dynamicValue>"
              "<rootnode v=\"" + uid + "\"/><paramNodes><paramNode><uid v=\"" + uid +
                  "\"/><function v=\"const_float1\"/><type v=\"256\"/><funcDatas><funcData><name v=\"const_float1\"/>"
                  "<constantValue><constantValueFloat1 v=\"0.5\"/></constantValue></funcData></funcDatas></paramNode>"
                  "</paramNodes></dynamicValue></paramValue></parameter></parameters>");

    // Again: the value stays, the node is new.
    ASSERT_TRUE(opacity->switchFromConstantValueToFuncGraph());
    // The graph pointer taken before the second switch is still used: the graph object stays and
    // its node list is refilled. The root has to move to the new node's uid, or it would name a
    // node that is gone.
    const auto* again = static_cast<FuncNode*>(graph->paramNodes.front());
    EXPECT_EQ(graph->rootNode.value(), again->uid.value());

    // Back to a constant: the graph's value.
    const std::size_t before = commandCount();
    EXPECT_TRUE(opacity->switchFromFuncGraphToConstantValue());
    EXPECT_EQ(commandCount(), before + 1);
    // The value is taken from the graph's constant node. It has passed through two conversions by
    // now and is still 0.5, not the default 1.
    EXPECT_EQ(boost::any_cast<Float1>(opacity->getValue()), Float1(0.5f));
    EXPECT_FALSE(opacity->switchFromFuncGraphToConstantValue()) << "not function-driven";
    // The refused call before this line ran no command, so the count stands where the one
    // successful switch left it.
    EXPECT_EQ(commandCount(), before + 1);

    // An integer parameter's graph holds an unsigned constant.
    ParameterController* mode = parameter(50, "blendingmode");
    ASSERT_TRUE(mode->switchToConstantValue(2u));
    ASSERT_TRUE(mode->switchFromConstantValueToFuncGraph());
    // Kept in a variable so that both searches look at the same save and a failure can print it.
    const std::string saved = savedParameters(50);
    EXPECT_NE(saved.find("<function v=\"const_int1\"/>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<name v=\"const_int1\"/><constantValue><constantValueInt32 v=\"2\"/>"), std::string::npos)
        << saved;

    // An empty function: no node, root 0.
    ASSERT_TRUE(mode->switchToEmptyFunction());
    // With root 0 no rootnode element is written, which is why paramNodes follows dynamicValue
    // directly in the expected text.
    EXPECT_NE(savedParameters(50).find("<name v=\"blendingmode\"/><relativeTo v=\"0\"/><paramValue><dynamicValue>"
                                       "<paramNodes/></dynamicValue>"),
              std::string::npos)
        << savedParameters(50);
}

// Being driven by an input means having a graph of one node that reads the input by name. The type
// given with the name selects the node's function.
TEST_F(ParameterModifierTest, InputDrivenValuesReadTheInputThroughOneNode)
{
    ParameterController* opacity = parameter(50, "opacitymult");
    ASSERT_TRUE(opacity->switchToFunctionFromInput({"amount", 256}));
    EXPECT_EQ(commandCount(), 1u);
    EXPECT_EQ(lastCommandName(), QStringLiteral("Parameter 'Opacity' changed"));
    const auto* graph = opacity->getParameterValueBox()->paramValue.childAs<FuncGraph>();
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(graph->paramNodes.size(), 1u);
    const auto uid = std::to_string(static_cast<FuncNode*>(graph->paramNodes.front())->uid.value());
    // The node's type is 16384, that is 0x4000, the string word, because the node's constant is
    // the input's name "amount". That the input is FLOAT1 (256) shows in the function name
    // get_float1.
    EXPECT_EQ(savedParameters(50),
              "<parameters><parameter><name v=\"opacitymult\"/><relativeTo v=\"0\"/><paramValue><dynamicValue>"
              "<rootnode v=\"" + uid + "\"/><paramNodes><paramNode><uid v=\"" + uid +
                  "\"/><function v=\"get_float1\"/><type v=\"16384\"/><funcDatas><funcData><name v=\"get_float1\"/>"
                  "<constantValue><constantValueString v=\"amount\"/></constantValue></funcData></funcDatas>"
                  "</paramNode></paramNodes></dynamicValue></paramValue></parameter></parameters>");
    Ptv::MVXData::Desc::InputInfo info;
    // The name and type come back from the graph. The type is the input's 256, not the 16384
    // written on the node.
    ASSERT_TRUE(opacity->getFunctionInputInfo(info));
    EXPECT_EQ(info.identifier, "amount");
    EXPECT_EQ(info.type, 256u);

    // Each value type reads through its own function.
    const std::pair<unsigned int, const char*> readers[] = {
        {4, "get_bool"},       {16, "get_integer1"}, {32, "get_integer2"}, {64, "get_integer3"},
        {128, "get_integer4"}, {256, "get_float1"},  {512, "get_float2"},  {1024, "get_float3"},
        {2048, "get_float4"},  {0x4000, "get_string"}, {0x8000, "get_string"}};
    // Opacity is a FLOAT1 parameter and the graph has no input called "in4" or "in16", yet each
    // switch succeeds: neither the existence of the input nor a match of its type is demanded
    // here. Each round replaces the node of the previous one in the same graph object.
    for (const auto& [type, function] : readers) {
        ASSERT_TRUE(opacity->switchToFunctionFromInput({"in" + std::to_string(type), type}));
        const auto* node = static_cast<FuncNode*>(graph->paramNodes.front());
        EXPECT_EQ(graph->paramNodes.size(), 1u);
        EXPECT_EQ(node->function.value(), function) << type;
        EXPECT_EQ(graph->rootNode.value(), node->uid.value());
    }

    // An input of no value type is refused: no edit, a message.
    const std::size_t before = commandCount();
    services.log->lines.clear();
    // The input's type is matched as a whole word: 2048 alone is accepted above, but 2049, which
    // is 2048 + 1, is refused. Parameter descriptions are treated differently; there 2049 selects
    // a four-component float.
    for (unsigned int type : {0u, 1u, 2u, 2049u, 0x10000u})
        EXPECT_FALSE(opacity->switchToFunctionFromInput({"odd", type})) << type;
    EXPECT_EQ(commandCount(), before);
    EXPECT_EQ(services.log->texts(2, QStringLiteral("ParameterModifier")).size(), 5);

    // Back to a constant: an input-reading graph yields the default.
    ASSERT_TRUE(opacity->switchToFunctionFromInput({"amount", 256}));
    EXPECT_TRUE(opacity->switchFromFuncGraphToConstantValue());
    // The input "amount" has a default of 0.5 in the graph, so the 1 seen here is the parameter's
    // own default and not the value of the input.
    EXPECT_EQ(boost::any_cast<Float1>(opacity->getValue()), Float1(1.f));
    EXPECT_FALSE(opacity->getFunctionInputInfo(info));
}

// A driven parameter already reports isDefaultValue() as true. Setting the default must
// nevertheless count as a change, or the graph would stay and go on driving the value.
TEST_F(ParameterModifierTest, ADrivenParameterSwitchedToItsDefaultStopsBeingDriven)
{
    ParameterController* opacity = parameter(50, "opacitymult");
    ASSERT_TRUE(opacity->switchToFunctionFromInput({"amount", 256}));
    const std::size_t before = commandCount();
    EXPECT_TRUE(opacity->switchToConstantValue(Float1(1.f)));
    // One command both takes the graph away and returns to the default, with no constant stored in
    // between.
    EXPECT_EQ(commandCount(), before + 1);
    EXPECT_FALSE(opacity->isDynamic());
    EXPECT_EQ(savedParameters(50), "<parameters/>");

    // Another value replaces the graph by the constant.
    ASSERT_TRUE(opacity->switchToFunctionFromInput({"amount", 256}));
    // The object is kept and its graph gives way to a constant within one step, so the single undo
    // below is enough to make the parameter dynamic again.
    EXPECT_TRUE(opacity->switchToConstantValue(Float1(0.75f)));
    EXPECT_FALSE(opacity->isDynamic());
    EXPECT_EQ(savedParameters(50), "<parameters><parameter><name v=\"opacitymult\"/><relativeTo v=\"0\"/><paramValue>"
                                   "<constantValueFloat1 v=\"0.75\"/></paramValue></parameter></parameters>");
    // Undo brings the graph back.
    ASSERT_TRUE(undo());
    EXPECT_TRUE(opacity->isDynamic());
}

// For a constant, a change of method puts the new default in its place. For a driven parameter the
// graph has to survive, so only relativeTo moves from 2 to 0.
TEST_F(ParameterModifierTest, DrivenParametersChangeOnlyTheirMethod)
{
    ParameterController* size = parameter(50, "outputsize");
    ASSERT_TRUE(size->switchToFunctionFromInput({"amount", 32}));
    EXPECT_NE(savedParameters(50).find("<name v=\"outputsize\"/><relativeTo v=\"2\"/>"), std::string::npos);
    EXPECT_TRUE(size->setFunctionParameterRelativeTo(InheritanceAbsolute));
    // The label ends in "dynamic" here, while the same call on a constant parameter was labelled
    // "constant".
    EXPECT_EQ(lastCommandName(), QStringLiteral("Set Parameter 'Output Size' dynamic"));
    EXPECT_TRUE(size->isDynamic());
    EXPECT_NE(savedParameters(50).find("<name v=\"outputsize\"/><relativeTo v=\"0\"/><paramValue><dynamicValue>"),
              std::string::npos);
}

TEST_F(ParameterModifierTest, ResetToDefaultRemovesTheObjectOnlyWhenThereIsOne)
{
    ParameterController* opacity = parameter(50, "opacitymult");
    // Without an object there is nothing to remove, so the call answers false and records no empty
    // step.
    EXPECT_FALSE(opacity->resetToDefault());
    EXPECT_EQ(commandCount(), 0u);
    ASSERT_TRUE(opacity->switchToFunctionFromInput({"amount", 256}));
    EXPECT_TRUE(opacity->resetToDefault());
    // Two commands in all: the switch to the input and the reset. The refused first reset added
    // none.
    EXPECT_EQ(commandCount(), 2u);
    EXPECT_FALSE(opacity->isDynamic());
    EXPECT_EQ(savedParameters(50), "<parameters/>");
}

// ---- Several edits in one modification, and edits while a commit runs ------------------------------------

TEST_F(ParameterModifierTest, EditsInsideOneModificationMakeOneObjectAndOneStep)
{
    ParameterController* size = parameter(50, "outputsize");
    ASSERT_TRUE(GraphEdits::run(
        [&](Ptv::Data::ModificationContext&) {
            // On its own this call would be a command. Inside the running modification it joins
            // the enclosing step, as do the calls after it.
            EXPECT_TRUE(size->switchToFunctionFromInput({"amount", 32}));
            // The object made above is not bound yet: it is found in the list.
            EXPECT_TRUE(size->isDynamic());
            EXPECT_TRUE(size->setFunctionParameterRelativeTo(InheritanceAbsolute));
            EXPECT_TRUE(size->switchToConstantValue(Int2(4, 4)));
            EXPECT_TRUE(size->switchToConstantValue(Int2(5, 5)));
            return true;
        },
        QStringLiteral("Several")));
    // Trace: driven with method 2, then method 0, then (4, 4), then (5, 5). A call that failed to
    // find the object made by the first one would add its own, and a second parameter element
    // would show up in this text.
    EXPECT_EQ(savedParameters(50), "<parameters><parameter><name v=\"outputsize\"/><relativeTo v=\"0\"/><paramValue>"
                                   "<constantValueInt2 v=\"5 5\"/></paramValue></parameter></parameters>");
    ASSERT_TRUE(undo());
    // One undo takes back all four edits, down to a list without the object.
    EXPECT_EQ(savedParameters(50), "<parameters/>");
}

// A slot on valueChanged may edit another parameter while the first edit is still being announced.
// That follow-up has to belong to the same step, so that undo does not leave half of the pair
// behind.
TEST_F(ParameterModifierTest, AnEditMadeWhileAChangeIsAnnouncedJoinsItsStep)
{
    ParameterController* opacity = parameter(50, "opacitymult");
    ParameterController* mode = parameter(50, "blendingmode");
    // The scoped connection ends with the test. The slot acts only while opacity has an object and
    // mode has none: the first condition keeps it quiet once an undo has removed opacity's object,
    // the second stops it from editing mode again when that is already set.
    boost::signals2::scoped_connection follow = opacity->valueChanged.connect([&] {
        if (opacity->getParameterValueBox() && !mode->getParameterValueBox())
            mode->switchToConstantValue(4u);
    });
    ASSERT_TRUE(opacity->switchToConstantValue(Float1(0.5f)));
    EXPECT_EQ(boost::any_cast<unsigned int>(mode->getValue()), 4u);
    ASSERT_TRUE(undo());
    // A single undo removed both parameters, although the second one was written from inside the
    // slot.
    EXPECT_EQ(savedParameters(50), "<parameters/>");
    EXPECT_TRUE(mode->isDefaultValue());
    ASSERT_TRUE(redo());
    EXPECT_EQ(boost::any_cast<unsigned int>(mode->getValue()), 4u);
    // The redo likewise restores both values, 4 and 0.5, with one call.
    EXPECT_EQ(boost::any_cast<Float1>(opacity->getValue()), Float1(0.5f));
}

// ---- Following the parameter object ---------------------------------------------------------------------

TEST_F(ParameterModifierTest, TheModifierFollowsItsObjectThroughUndoAndRedoWithOneBridgeEach)
{
    // A modifier listens to the parameter object as well as to the list. When the object leaves
    // and returns, the listening has to be taken off and put back in balance, or announcements
    // would be lost or doubled.
    ParameterController* opacity = parameter(50, "opacitymult");
    int changes = 0;
    opacity->valueChanged.connect([&] { ++changes; });
    ASSERT_TRUE(opacity->switchToConstantValue(Float1(0.5f)));
    Parameter* object = opacity->getParameterValueBox().get();
    ASSERT_NE(object, nullptr);
    // The baseline counts are taken once the object exists and is bound; the counts after the
    // round trips are compared with these.
    const std::size_t listeners = object->listenerCount();
    const std::size_t valueListeners = object->paramValue.listenerCount();
    const std::size_t methodListeners = object->relativeTo.listenerCount();
    // The counter is cleared because creating the object has already been announced. From here on
    // one edit must give exactly one announcement.
    changes = 0;
    ASSERT_TRUE(opacity->switchToConstantValue(Float1(0.6f)));
    EXPECT_EQ(changes, 1);

    // Reset, undo, redo, undo: the object leaves and comes back.
    ASSERT_TRUE(opacity->resetToDefault());
    ASSERT_TRUE(undo());
    ASSERT_TRUE(redo());
    ASSERT_TRUE(undo());
    // The history brings back the same object, not a copy. The raw pointer taken earlier therefore
    // stays usable, and its listener counts can be compared.
    EXPECT_EQ(opacity->getParameterValueBox().get(), object);
    EXPECT_EQ(object->listenerCount(), listeners) << "bridges registered once";
    EXPECT_EQ(object->paramValue.listenerCount(), valueListeners);
    EXPECT_EQ(object->relativeTo.listenerCount(), methodListeners);

    // One edit, one announcement.
    changes = 0;
    ASSERT_TRUE(opacity->switchToConstantValue(Float1(0.75f)));
    // A second registration left over from the undo and redo above would make this 2, even if the
    // value itself were right.
    EXPECT_EQ(changes, 1);
}

TEST_F(ParameterModifierTest, TheControllerOfTheDrivingGraphIsWatched)
{
    ParameterController* opacity = parameter(50, "opacitymult");
    // getWatchedController() is asked for on the concrete class, hence the cast from the
    // interface.
    auto* modifier = dynamic_cast<ParameterModifier*>(opacity->getModifier());
    ASSERT_NE(modifier, nullptr);
    EXPECT_EQ(modifier->getWatchedController(), nullptr);
    int changes = 0;
    opacity->valueChanged.connect([&] { ++changes; });

    ASSERT_TRUE(opacity->switchToFunctionFromInput({"amount", 256}));
    EXPECT_EQ(changes, 1);
    auto* graph = opacity->getParameterValueBox()->paramValue.childAs<FuncGraph>();
    FuncGraphController* watched = modifier->getWatchedController();
    ASSERT_NE(watched, nullptr);
    // The controller reached from the graph box, the one the modifier watches and the one
    // getFunctionGraph() gives must be one object. With a second controller for the same graph,
    // signals raised on one would go unheard on the other.
    EXPECT_EQ(watched, FuncGraphController::fromGraphBox(FuncGraphController::FuncGraphBox(graph)));
    EXPECT_EQ(opacity->getFunctionGraph(), watched);

    // A change of the graph's links is a change of the parameter.
    changes = 0;
    // The signal is raised by hand without touching the graph, so the announcement counted next
    // can only come through the watch.
    watched->linksChanged();
    EXPECT_EQ(changes, 1);
    // The graph rebuilt in place: still watched, one announcement.
    changes = 0;
    ASSERT_TRUE(opacity->switchToFunctionFromInput({"other", 256}));
    // Switching to another input refills the existing graph, so its controller stays the same and
    // the watch need not move.
    EXPECT_EQ(modifier->getWatchedController(), watched);

    // A constant again: the watch ends (the graph waits in the history).
    ASSERT_TRUE(opacity->switchToConstantValue(Float1(0.5f)));
    EXPECT_EQ(modifier->getWatchedController(), nullptr);
    // Undo brings the graph and a watch of its controller back.
    ASSERT_TRUE(undo());
    ASSERT_NE(modifier->getWatchedController(), nullptr);
    // The controller is looked up again from the graph instead of being compared with the earlier
    // pointer, since the test does not rely on the controller outliving the removal. The graph
    // itself is still valid because the undo put it back.
    EXPECT_EQ(modifier->getWatchedController(), FuncGraphController::fromGraphBox(FuncGraphController::FuncGraphBox(graph)));
    changes = 0;
    modifier->getWatchedController()->linksChanged();
    // Exactly one: the watch was set up again, and only once.
    EXPECT_EQ(changes, 1);
}

// One listener sits on the parameter list and passes changes on by identifier. An edit of
// "blendingmode" must not make "opacitymult" announce anything.
TEST_F(ParameterModifierTest, ModifiersOfOtherIdentifiersAreNotCalled)
{
    // The controller is asked for before the listener is looked up, so that a modifier for this
    // list exists by then.
    ASSERT_NE(parameter(50, "opacitymult"), nullptr);
    auto* filter = node(50)->compImplementation.childAs<Ptv::MVXData::Content::CompFilter>();
    ParametersListener* listener = ParametersListener::find(&filter->parameters);
    ASSERT_NE(listener, nullptr);
    // At least one, not exactly one: the test does not fix how many receivers the loaded package
    // has. The check further down works with a difference for the same reason.
    EXPECT_GE(listener->receiverCount("opacitymult"), 1u);
    int opacityChanges = 0;
    int modeChanges = 0;
    parameter(50, "opacitymult")->valueChanged.connect([&] { ++opacityChanges; });
    parameter(50, "blendingmode")->valueChanged.connect([&] { ++modeChanges; });
    ASSERT_TRUE(parameter(50, "blendingmode")->switchToConstantValue(5u));
    EXPECT_EQ(modeChanges, 1);
    EXPECT_EQ(opacityChanges, 0);

    // A destroyed modifier leaves the listener.
    const std::size_t before = listener->receiverCount("opacitymult");
    {
        // Declared before the modifier, which is given its address, so the description is
        // destroyed after it. The identifier equals that of an existing parameter, which adds a
        // second receiver under the same name.
        DescParameter description("opacitymult", 256, Float1(1.f), "O", "O");
        ParameterModifier extra(IParameterModifier::ParameterListBox(&filter->parameters), &description, true, {});
        EXPECT_EQ(listener->receiverCount("opacitymult"), before + 1);
    }
    // Leaving the block destroys the modifier, and its entry has to go with it; otherwise the
    // listener would keep a receiver that no longer exists.
    EXPECT_EQ(listener->receiverCount("opacitymult"), before);
}

// ---- Descriptions of unusual kinds ------------------------------------------------------------------------

namespace {

/// Modifiers built directly on node 52's parameter list for descriptions
/// the library does not have.
class OddDescriptionsTest : public ParameterModifierTest
{
protected:
    // The result of childAs is followed without a check, so node 52 has to remain an input node in
    // the content. Its list is empty after loading, which leaves it free for made-up identifiers.
    IParameterModifier::ParameterListBox inputParameters() const
    {
        return &node(52)->compImplementation.childAs<Ptv::MVXData::Content::CompInputBridge>()->parameters;
    }
};

} // namespace

// Such a parameter has no constant to hold, so the modifier must stay silent: no value, no text,
// no message and no command.
TEST_F(OddDescriptionsTest, ATypeWordWithoutValueTypeDoesNothing)
{
    for (int type : {0, 1, 2, 4096, 0x10000, 0x20000, 3}) {
        DescParameter description("odd", type, "Odd", "Odd");
        ParameterModifier modifier(inputParameters(), &description, true, {});
        services.log->lines.clear();
        EXPECT_FALSE(modifier.switchToConstantValue(Float1(2.f))) << type;
        // True here does not mean that a graph was made. The command count stays at 0 after all
        // the words, and the value is still empty.
        EXPECT_TRUE(modifier.switchToFuncGraph()) << type;
        EXPECT_TRUE(modifier.getValue().empty());
        EXPECT_TRUE(modifier.getValueAsString().isEmpty());
        EXPECT_TRUE(modifier.isDefaultValue());
        EXPECT_TRUE(services.log->lines.isEmpty());
    }
    EXPECT_EQ(commandCount(), 0u);
}

// A type word may combine several bits. 258 is 256 + 2 and gives one float; 2304 is 2048 + 256 and
// gives four. 4084 contains 2048 and 256 too, yet selects one float, so the choice is not simply
// the highest bit set.
TEST_F(OddDescriptionsTest, CombinedWordsSelectTheirValueType)
{
    const std::pair<int, const char*> words[] = {{258, "constantValueFloat1"}, {4084, "constantValueFloat1"},
                                                 {2049, "constantValueFloat4"}, {2304, "constantValueFloat4"},
                                                 {2307, "constantValueFloat4"}, {0x8000, "constantValueString"}};
    for (const auto& [type, element] : words) {
        // Each round writes to the same list of node 52 and its objects stay there. An identifier
        // of its own per word lets the search below find the right one.
        const std::string identifier = "w" + std::to_string(type);
        DescParameter description(identifier, type, identifier, identifier);
        ParameterModifier modifier(inputParameters(), &description, false, {});
        // The value must already have the class the word selects: a string, one float or four
        // floats. A mismatch would be refused and the round would fail.
        boost::any value;
        if (type == 0x8000)
            value = std::string("a/b.png");
        else if (type == 258 || type == 4084)
            value = Float1(3.f);
        else
            value = Float4(1.f, 2.f, 3.f, 4.f);
        EXPECT_TRUE(modifier.switchToConstantValue(value)) << type;
        EXPECT_NE(savedParameters(52).find("<name v=\"" + identifier + "\"/><relativeTo v=\"0\"/><paramValue><" +
                                           element),
                  std::string::npos)
            << type;
    }
}

// A text that a package cannot store (U+0001, or bytes that are no UTF-8),
// in a string parameter or in a spot colour's name, is refused where it is
// given, with the reason on the log, nothing changed and no step recorded;
// a preset's value the same. Stored, it failed every later save.
TEST_F(OddDescriptionsTest, TextsThatCannotBeStoredAreRefusedAndThePackageStillSaves)
{
    // Two ways into storage are covered, a string parameter on node 52 and the spot colour name on
    // node 51, each through a direct value and through a preset.
    DescParameter caption("caption", 0x4000, "Caption", "Caption");
    ParameterModifier text(inputParameters(), &caption, false, {});
    ParameterController* color = parameter(51, "outputcolor");
    ASSERT_NE(color, nullptr);
    // Both lists are recorded before the refused calls, so that "nothing changed" is checked
    // against the whole saved text and not just the value.
    const std::string savedText = savedParameters(52);
    const std::string savedColor = savedParameters(51);
    // The first literal is split because a hex escape takes as many hex digits as follow, and
    // "\x01b" would be one character. In the second, the byte E9 opens a multi-byte UTF-8 sequence
    // that never continues.
    for (const std::string& refused : {std::string("a\x01" "b"), std::string("latin \xe9")}) {
        SCOPED_TRACE(refused);
        services.log->lines.clear();
        EXPECT_FALSE(text.switchToConstantValue(refused));
        EXPECT_FALSE(text.setValueFromPreset(PresetValue(refused)));
        // Only the name is bad, the vector is valid. The value is refused as a whole, so the red
        // in the saved text must not turn green.
        EXPECT_FALSE(color->switchToConstantValue(Color<Float4>(Float4(0.f, 1.f, 0.f, 1.f), 7, refused)));
        EXPECT_FALSE(color->setValueFromPreset(PresetValue(Color<Float4>(Float4(0.f, 1.f, 0.f, 1.f), 7, refused))));
        EXPECT_EQ(commandCount(), 0u);
        const QStringList warnings = services.log->texts(1, QStringLiteral("StorableText"));
        // One warning per refused call, in call order: entries 0 and 1 belong to "caption", 2 and
        // 3 to "outputcolor". That is why the checks below look at 0 and 2.
        ASSERT_EQ(warnings.size(), 4);
        EXPECT_TRUE(warnings[0].contains(QStringLiteral("\"caption\""))) << warnings[0].toStdString();
        EXPECT_TRUE(warnings[2].contains(QStringLiteral("\"outputcolor\""))) << warnings[2].toStdString();
        EXPECT_EQ(savedParameters(52), savedText);
        EXPECT_EQ(savedParameters(51), savedColor);
    }
    // Texts that can be stored are taken.
    EXPECT_TRUE(text.switchToConstantValue(std::string("a\tb <&> \xc3\xa9")));
    EXPECT_TRUE(color->switchToConstantValue(Color<Float4>(Float4(0.f, 1.f, 0.f, 1.f), 7, "Green")));
    EXPECT_EQ(commandCount(), 2u);
    // A tab is a control character that XML does allow, the brackets and the ampersand are a
    // matter of escaping, and C3 A9 is a complete UTF-8 sequence, so none of them is a reason to
    // refuse.
    EXPECT_EQ(boost::any_cast<std::string>(text.getValue()), "a\tb <&> \xc3\xa9");
    EXPECT_NE(savedParameters(52).find("<name v=\"caption\"/>"), std::string::npos);
    EXPECT_NE(savedParameters(51).find("<spotColorId v=\"Green\"/>"), std::string::npos);
}

// A description whose default has the wrong type must not make the parameter unusable. The
// modifier falls back to a zero of the right type, logs the mismatch, and values of the right type
// can still be stored.
TEST_F(OddDescriptionsTest, DefaultsOfAnotherTypeAreRefusedWithAMessage)
{
    DescParameter integer("n", 16, std::string("seven"), "N", "N");
    ParameterModifier modifier(inputParameters(), &integer, false, {});
    services.log->lines.clear();
    // The text "seven" is not parsed as a number; the fallback is 0u.
    EXPECT_EQ(boost::any_cast<unsigned int>(modifier.getValue()), 0u);
    EXPECT_FALSE(services.log->texts(2, QStringLiteral("ParameterModifier")).isEmpty());
    EXPECT_TRUE(modifier.switchToConstantValue(7u));
    EXPECT_EQ(boost::any_cast<unsigned int>(modifier.getValue()), 7u);

    DescParameter vector("v", 512, std::string("wide"), "V", "V");
    ParameterModifier other(inputParameters(), &vector, false, {});
    EXPECT_EQ(boost::any_cast<Float2>(other.getValue()), Float2(0.f, 0.f));
    EXPECT_TRUE(other.switchToConstantValue(Float2(1.f, 2.f)));
    // The fallback acts as a real default: (0, 0) counts as equal to it, so the object made for
    // (1, 2) is taken out again.
    EXPECT_TRUE(other.switchToConstantValue(Float2(0.f, 0.f))) << "the zero default removes it";
    EXPECT_EQ(savedParameters(52).find("<name v=\"v\"/>"), std::string::npos);
}

// Flag 8 gives a parameter a relative mode. 0x20000 makes the relative default zero and 0x40000
// makes it one; without flag 8 the description's own default holds.
TEST_F(OddDescriptionsTest, RelativeDefaultsAndDefaultSpotColours)
{
    // 0x20000 wins over 0x40000 in relative modes.
    DescParameter both("both", 256, 0x60008, Float1(5.f), "B", "B");
    // 0x60008 is 0x40000 + 0x20000 + 8, so both rules apply at once. The result is 0, neither the
    // 1 of the other flag nor the described 5. The false passed here leads to method 1, while the
    // true passed for the next modifier leads to method 2.
    ParameterModifier relative(inputParameters(), &both, false, {});
    EXPECT_EQ(relative.getInheritanceMethod(), 1);
    EXPECT_EQ(boost::any_cast<Float1>(relative.getValue()), Float1(0.f));
    // The described default is false, but in a relative mode 0x40000 turns it into one, which for
    // a bool is true.
    DescParameter one("one", 4, 0x40008, false, "O", "O");
    ParameterModifier unit(inputParameters(), &one, true, {});
    EXPECT_EQ(unit.getInheritanceMethod(), 2);
    EXPECT_TRUE(boost::any_cast<bool>(unit.getValue()));
    // 0x40000 is set but has no effect, since without flag 8 the method is 0 and the described 5
    // stands.
    DescParameter absolute("abs", 256, 0x40000, Float1(5.f), "A", "A");
    ParameterModifier plain(inputParameters(), &absolute, true, {});
    EXPECT_EQ(plain.getInheritanceMethod(), 0) << "flag 8 clear";
    EXPECT_EQ(boost::any_cast<Float1>(plain.getValue()), Float1(5.f));

    // A default carrying a spot colour.
    DescParameter spot("spot", 1024, Color<Float3>(Float3(0.5f, 0.5f, 0.5f), 5, "Grey"), "S", "S");
    ParameterModifier colour(inputParameters(), &spot, false, {});
    // The default's spot colour comes along with the value although nothing is stored yet, so this
    // cast has to name the Color type.
    const auto value = boost::any_cast<Color<Float3>>(colour.getValue());
    EXPECT_EQ(value.spotColorBookId, 5u);
    EXPECT_EQ(colour.getDefaultSpotColorInfo(), SpotColorPair(5u, "Grey"));
    // The default vector with the default spot colour: nothing to store.
    EXPECT_TRUE(colour.switchToConstantValue(Color<Float3>(Float3(0.5f, 0.5f, 0.5f), 5, "Grey")));
    // The call succeeded without a command: vector and spot colour both match the default, so no
    // object is needed.
    EXPECT_EQ(commandCount(), 0u);
    // Without spot colour it differs from the default.
    EXPECT_TRUE(colour.switchToConstantValue(Float3(0.5f, 0.5f, 0.5f)));
    // The vector is the default one, but the missing spot colour makes the value different, so an
    // object is stored. It also has to keep "no spot colour" apart from the default's "Grey".
    EXPECT_EQ(commandCount(), 1u);
    EXPECT_EQ(colour.getSpotColorInfo(), SpotColorPair());
    EXPECT_NE(savedParameters(52).find("<name v=\"spot\"/>"), std::string::npos);
}

// Values are compared as floats, with the usual IEEE rules, and not by their bits. Setting NaN
// twice therefore records two steps, while 0 followed by -0 records one.
TEST_F(OddDescriptionsTest, NaNIsNeverEqual)
{
    DescParameter description("f", 256, Float1(1.f), "F", "F");
    ParameterModifier modifier(inputParameters(), &description, false, {});
    const Float1 nan(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(modifier.switchToConstantValue(nan));
    EXPECT_TRUE(modifier.switchToConstantValue(nan));
    // The first NaN differs from the default 1, the second differs from the stored NaN.
    EXPECT_EQ(commandCount(), 2u);
    // -0 equals 0.
    EXPECT_TRUE(modifier.switchToConstantValue(Float1(0.f)));
    EXPECT_TRUE(modifier.switchToConstantValue(Float1(-0.f)));
    // Only the change from NaN to 0 was added. The stored 0 equals -0, so the last call answered
    // true without a command.
    EXPECT_EQ(commandCount(), 3u);
}

TEST_F(OddDescriptionsTest, AnObjectOfAnotherConstantClassIsReplaced)
{
    // An INTEGER1 parameter stored as a one-component float.
    ASSERT_TRUE(GraphEdits::run(
        [&](Ptv::Data::ModificationContext& context) {
            // The object is filled without history while it does not belong to the package yet.
            // Only adding it to the list goes through the context, so the step consists of that
            // one insertion.
            auto* object = new Parameter();
            object->name.setValueNoHistory("count");
            object->paramValue.setNoHistory(new Ptv::MVXData::Content::ConstantValueFloat1());
            inputParameters()->pushBack(context, object);
            return true;
        },
        QStringLiteral("Odd")));
    DescParameter description("count", 16, 9u, "C", "C");
    // Created after the edit, so this modifier has to find an object that is already in the list
    // instead of being told about a new one.
    ParameterModifier modifier(inputParameters(), &description, false, {});
    EXPECT_TRUE(modifier.getParameterBox());
    // The stored one-component float cannot be read as an integer, so getValue() falls back to the
    // description's 9 while the object stays where it is.
    EXPECT_EQ(boost::any_cast<unsigned int>(modifier.getValue()), 9u);
    EXPECT_EQ(modifier.getValueAsString(), QStringLiteral("0")) << "the stored object's own text";
    // The constant inside the object changes class, from float to integer, and does not just get a
    // new number; the saved element name shows it.
    EXPECT_TRUE(modifier.switchToConstantValue(4u));
    EXPECT_NE(savedParameters(52).find("<name v=\"count\"/><relativeTo v=\"0\"/><paramValue><constantValueInt32 v=\"4\"/>"),
              std::string::npos);
}
