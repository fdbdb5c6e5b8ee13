// Property descriptions of a compositing graph's base parameters, input
// parameters, entry inputs and outputs: names, module types from the value
// type flags, defaults, metadata and the signal each follows.
#include "../mvxdatacontrol/graph/GraphControllerFixture.h"

#include "module/EnumDesc.h"
#include "module/PropertyDesc.h"
#include "module/ValueDataT.h"
#include "moduledatacontrol/MVXGraphPropertyDescs.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdatacontrol/graph/GraphAtomic.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/params/EntryInputController.h"
#include "mvxdatacontrol/params/InputsController.h"
#include "mvxdatacontrol/params/OutputController.h"
#include "mvxdatacontrol/params/ParameterController.h"
#include "mvxdatacontrol/params/ParametersController.h"
#include "mvxdatacontrol/params/TweakInputController.h"

using namespace GraphTest;
using Ptv::Module::Type;
using Ptv::Module::Value;
using Zel::ModuleDataControl::WatchedSignal;

namespace {

/// Tweaks "mode" (drop-down, default 1, group "Look") and "scale" (float,
/// no group); entry "img" with usage "baseColor" in group "Maps"; outputs
/// "out" (usage "normal") and "mask" (none).
const char* const propertyContent = R"(
<graph>
  <identifier v="Props"/>
  <uid v="20"/>
  <paraminputs>
    <paraminput><identifier v="img"/><uid v="30"/><attributes><label v="Image"/><description v="The picture"/></attributes><usages><usage><components v="RGBA"/><name v="baseColor"/></usage></usages><isConnectable v="1"/><type v="1"/><defaultWidget><name v=""/><options/></defaultWidget><group v="Maps"/></paraminput>
    <paraminput><identifier v="mode"/><uid v="31"/><attributes><label v="Mode"/></attributes><type v="16"/><defaultValue><constantValueInt1 v="1"/></defaultValue><defaultWidget><name v="dropdownlist"/><options><option><name v="parameters"/><value v="x;0;Off;1;On"/></option></options></defaultWidget><group v="Look"/></paraminput>
    <paraminput><identifier v="scale"/><uid v="32"/><attributes><description v="How big"/></attributes><type v="256"/><defaultValue><constantValueFloat1 v="0.5"/></defaultValue><defaultWidget><name v=""/><options/></defaultWidget></paraminput>
  </paraminputs>
  <primaryInput v="30"/>
  <graphOutputs>
    <graphoutput><identifier v="out"/><uid v="40"/><attributes><label v="Result"/></attributes><usages><usage><components v="RGBA"/><name v="normal"/></usage></usages><group v="Main"/></graphoutput>
    <graphoutput><identifier v="mask"/><uid v="41"/><channels v="2"/></graphoutput>
  </graphOutputs>
  <compNodes/>
  <baseParameters/>
  <root/>
</graph>
)";

// GoogleTest builds a new fixture object for each test and runs SetUp on it, so the package is
// loaded afresh and an edit made by one test, such as the new description of "scale", does not
// reach the next.
class MVXGraphPropertyDescsTest : public GraphFixture
{
protected:
    void SetUp() override { load(packageAround("props", propertyContent)); }

    // Searches the inputs in order and returns the first match, or null for an unknown identifier.
    // The tests dereference the result at once, so a name used here has to exist in
    // propertyContent.
    Ptv::MVXDataControl::TweakInputController* tweak(const std::string& identifier) const
    {
        for (auto* input : controller()->getInputsController()->getInputs()) {
            if (input->getIdentifierStdString() == identifier)
                return input;
        }
        return nullptr;
    }
};

// Joins the accepted types with commas in the order the description holds them. The comma goes in
// front of a type once the text is no longer empty, so a single type stands alone and no types at
// all give an empty string.
std::string typesText(const Ptv::Module::PropertyDesc& desc)
{
    std::string text;
    for (const Type& type : desc.getAcceptedTypes().getTypes())
        text += (text.empty() ? "" : ",") + type.toString();
    return text;
}

} // namespace

// Compares whole vectors, so the order of the types and the absence of duplicates count as much as
// the types themselves.
TEST(MVXGraphModuleTypes, FlagsGiveTypesInTableOrder)
{
    struct Case
    {
        int flags;
        std::vector<Type> types;
    };
    // Combined flags are the interesting rows. 0x4000 | 0x8000 both stand for a string and must
    // give one entry, not two; 0x10 | 0x100 gives int before float. The flag 0x8 has no module
    // type and yields an empty list. 0x2 and 0x100 are both float and differ in the varying
    // modifier alone.
    const std::vector<Case> cases = {
        {0x1, {Type(Type::KindColorRGBA, Type::ModifierVarying)}},
        {0x2, {Type(Type::KindFloat, Type::ModifierVarying)}},
        {0x100, {Type(Type::KindFloat)}},
        {0x4000 | 0x8000, {Type(Type::KindString)}},
        {0x8000, {Type(Type::KindString)}},
        {0x10 | 0x100, {Type(Type::KindInt), Type(Type::KindFloat)}},
        {0x10000, {Type(Type::KindVoid)}},
        {0x8, {}},
    };
    // The flags are printed in decimal when a row fails: 0x10 | 0x100 shows up as 272, 0x4000 |
    // 0x8000 as 49152.
    for (const Case& row : cases)
        EXPECT_EQ(Ptv::MVXDataControl::getModuleTypes(row.flags), row.types) << row.flags;
}

TEST_F(MVXGraphPropertyDescsTest, BaseParametersArePinHiddenAndPrefixedInTheCommonSet)
{
    auto* parameters = controller()->getParametersController();
    ASSERT_NE(parameters, nullptr);
    Ptv::MVXDataControl::ParameterController* outputSize = parameters->getParameterController("outputsize");
    ASSERT_NE(outputSize, nullptr);
    // Set kind 0 is what earns the "$" prefix checked below, so the test stops here if the
    // parameter belongs to another set.
    ASSERT_EQ(outputSize->getParametersSetKind(), 0);
    // Filled with a dummy on purpose: the call has to clear it, and starting from an empty
    // function the later check could not tell clearing from leaving it alone.
    WatchedSignal watched = [](const std::function<void()>&) { return boost::signals2::connection(); };
    const auto desc = Zel::ModuleDataControl::createBaseParameterDesc(*outputSize, watched);
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->getName(), "$outputsize");
    EXPECT_FALSE(watched);
    // Compares the number of types, taking the expected count from the same flag conversion that
    // the table test above pins down.
    EXPECT_EQ(desc->getAcceptedTypes().getTypes().size(),
              Ptv::MVXDataControl::getModuleTypes(int(outputSize->getParameterDesc()->type)).size());
    EXPECT_EQ(desc->getMetadata().get("gui::pin_hidden"), "1");
    EXPECT_EQ(desc->getMetadata().getDisplayGroup(), "MVX Graph Base Parameters");
    EXPECT_EQ(desc->getMetadata().getDisplayName(), outputSize->getParameterDesc()->label);
    // Starts as true so that the lookup itself has to report the key as missing; a base parameter
    // hides its pin but stays visible among the properties.
    bool found = true;
    desc->getMetadata().get("gui::properties_hidden", &found);
    EXPECT_FALSE(found);

    // A parameter of another set keeps its identifier.
    const Ptv::MVXData::Desc::Parameter other("amount", 0x100, "Amount", "");
    // The controller is given the address of the parameter, which is declared first and therefore
    // outlives it.
    Ptv::MVXDataControl::ParameterController otherController(&other, false, 1, outputSize->getParameterList());
    EXPECT_EQ(Zel::ModuleDataControl::createBaseParameterDesc(otherController, watched)->getName(), "amount");
}

TEST_F(MVXGraphPropertyDescsTest, InputParametersTakeEnumerationsDefaultsAndGroups)
{
    WatchedSignal watched;
    // The drop-down: an enumeration of its items in order, default item 0.
    const auto mode = Zel::ModuleDataControl::createInputParameterDesc(*tweak("mode"), watched);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->getName(), "mode");
    ASSERT_EQ(mode->getType().getKind(), Type::KindEnum);
    const auto enumeration = mode->getType().getEnumDesc();
    ASSERT_NE(enumeration, nullptr);
    // The option text "x;0;Off;1;On" yields two items: the leading "x" is not an item, and the
    // names "Off" and "On" follow in text order.
    ASSERT_EQ(enumeration->getItems().size(), 2u);
    EXPECT_EQ(enumeration->getItems()[0].name, "Off");
    EXPECT_EQ(enumeration->getItems()[1].name, "On");
    // The expected value is built from the enumeration type alone and compared as typed text.
    EXPECT_EQ(mode->getDefaultValue().toTypedString(), Value::createDefault(mode->getType()).toTypedString());
    // The input's own group is appended to the fixed heading with a slash; "scale" below has no
    // group and gets the heading without a slash.
    EXPECT_EQ(mode->getMetadata().getDisplayGroup(), "MVX Graph Inputs/Look");
    EXPECT_EQ(mode->getMetadata().getDisplayName(), "Mode");
    EXPECT_EQ(mode->getMetadata().get("gui::pin_hidden"), "1");
    ASSERT_TRUE(watched);

    // The float input: its default, its description, the group text alone.
    const auto scale = Zel::ModuleDataControl::createInputParameterDesc(*tweak("scale"), watched);
    EXPECT_EQ(typesText(*scale), Type(Type::KindFloat).toString());
    // 0.5 is exact in binary, so comparing the texts is not disturbed by rounding.
    EXPECT_EQ(scale->getDefaultValue().toTypedString(), Value::DataT<float>::create(0.5F).toTypedString());
    EXPECT_EQ(scale->getMetadata().getDisplayGroup(), "MVX Graph Inputs");
    EXPECT_EQ(scale->getMetadata().getDescription(), "How big");

    // The watched signal follows changes of the input's data.
    int heard = 0;
    // The scoped connection is declared after the counter its lambda refers to, so it disconnects
    // before the counter goes out of scope.
    const boost::signals2::scoped_connection connection = watched([&] { ++heard; });
    tweak("scale")->setDescription(QStringLiteral("Bigger"));
    // A lower bound, because what matters is that an edit is heard, not how many notifications it
    // takes.
    EXPECT_GE(heard, 1);
}

TEST_F(MVXGraphPropertyDescsTest, EntryInputsAndOutputsCarryTheirUsages)
{
    const auto entries = controller()->getInputsController()->getEntryInputs();
    // Of the three inputs just "img" counts as an entry input. The assertion also protects the
    // call of front() below.
    ASSERT_EQ(entries.size(), 1u);
    WatchedSignal watched;
    const auto image = Zel::ModuleDataControl::createEntryInputDesc(*entries.front(), watched);
    EXPECT_EQ(image->getName(), "img");
    EXPECT_EQ(image->getType(), Type(Type::KindColorRGBA, Type::ModifierVarying));
    EXPECT_EQ(image->getMetadata().get("gui::properties_hidden"), "1");
    // Starts as true, so the lookup must clear it. Entry inputs are the reverse of input
    // parameters: the pin is shown and the property is hidden.
    bool pinHidden = true;
    image->getMetadata().get("gui::pin_hidden", &pinHidden);
    EXPECT_FALSE(pinHidden);
    EXPECT_EQ(image->getMetadata().getDisplayName(), "Image");
    EXPECT_EQ(image->getMetadata().getDescription(), "The picture");
    // The group is taken as written, without the "MVX Graph Inputs" heading that input parameters
    // get.
    EXPECT_EQ(image->getMetadata().getDisplayGroup(), "Maps");
    EXPECT_EQ(image->getMetadata().getUsage(), "baseColor");
    EXPECT_TRUE(watched);

    struct Case
    {
        const char* identifier;
        const char* label;
        const char* group;
        const char* usage; // null: no usage key
    };
    // "mask" has no attributes, group or usages in the content: its label and group must come out
    // empty, with no fallback to the identifier, and the usage key must be absent rather than
    // empty.
    for (const Case& row : {Case{"out", "Result", "Main", "normal"}, Case{"mask", "", "", nullptr}}) {
        auto* output = controller()->getOutputControllerByIdentifier(row.identifier);
        ASSERT_NE(output, nullptr) << row.identifier;
        // Emptied for each row, so the check at the end of the loop proves that this call set the
        // signal and not an earlier one.
        watched = nullptr;
        const auto desc = Zel::ModuleDataControl::createOutputDesc(*output, watched);
        EXPECT_EQ(desc->getName(), row.identifier);
        EXPECT_EQ(desc->getMetadata().getDisplayName(), row.label) << row.identifier;
        EXPECT_EQ(desc->getMetadata().getDisplayGroup(), row.group) << row.identifier;
        bool found = false;
        const std::string usage = desc->getMetadata().get("usage", &found);
        EXPECT_EQ(found, row.usage != nullptr) << row.identifier;
        // The null is replaced by an empty text because comparing a std::string with a null
        // character pointer is undefined.
        EXPECT_EQ(usage, row.usage ? row.usage : "") << row.identifier;
        EXPECT_TRUE(watched) << row.identifier;
    }
}
