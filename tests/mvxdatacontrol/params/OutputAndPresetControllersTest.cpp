// Graph output, preset and preset input controllers on the stack graph.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "../graph/GraphControllerFixture.h"
#include "core/UrlAliases.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Preset.h"
#include "mvxdata/content/PresetInput.h"
#include "mvxdata/content/RootOutput.h"
#include "mvxdata/content/Usage.h"
#include "mvxdatacontrol/graph/AttributesController.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/graph/UsagesController.h"
#include "mvxdatacontrol/io/PackageReader.h"
#include "mvxdatacontrol/io/PackageWriter.h"
#include "mvxdatacontrol/params/InputController.h"
#include "mvxdatacontrol/params/InputsController.h"
#include "mvxdatacontrol/params/TweakInputController.h"
#include "mvxdatacontrol/params/OutputController.h"
#include "mvxdatacontrol/params/PresetController.h"
#include "mvxdatacontrol/params/PresetInfo.h"
#include "mvxdatacontrol/params/PresetInputController.h"
#include "mvxdatacontrol/params/PresetInputInfo.h"
#include "mvxdatacontrol/params/PresetValue.h"
#include "mvxdatacontrol/params/PresetsFile.h"

using namespace GraphTest;
using namespace Ptv::MVXDataControl;
using Ptv::Data::Color;
using Ptv::Data::Vec;
using Ptv::MVXData::Content::GraphOutput;
using Ptv::MVXData::Content::RootOutput;
using Float2 = Vec<float, 2>;
using Float3 = Vec<float, 3>;
using Int1 = Vec<int, 1>;
using Color3 = Color<Float3>;

namespace {

// Loads the stack graph for each test and gives the tests short ways to change it and to look
// things up. A test drives a controller, then compares what it reads back, which signals it heard
// and how many commands of a given name were recorded. Signals and command counts are checked
// apart because a setter can record a step without changing a value, and a change in the data can
// be announced without a setter of that controller.
class OutputAndPresetControllersTest : public GraphFixture
{
protected:
    void SetUp() override { load(); }
    // Runs a change on the data directly, past the controllers, as one modification. Its fixed
    // step name differs from the names the setters use, so such an edit does not disturb the
    // counts taken with commandCount.
    bool edit(const GraphEdits::Edit& change) { return GraphEdits::run(change, QStringLiteral("Test Edit")); }
    // Counts over the whole test so far; clearing a list of heard signals does not reset it. An
    // expected 1 therefore means that the setter recorded one step since the graph was loaded.
    int commandCount(const QString& name) const { return int(services.commandsNamed(name).size()); }
    OutputController* output(std::uint32_t uid) const { return controller()->getOutputControllerByUid(uid); }
    // Finds the preset by its label, so it works only while a preset labelled "Soft" is in the
    // graph. The result is null otherwise, for instance after that preset was removed.
    PresetController* soft() const { return controller()->findPresetByLabel(QStringLiteral("Soft")); }
};

} // namespace

// The slots write into one list, so a test of that list checks the order of the signals as well as
// their number: the signal for the single property comes before the general one.
TEST_F(OutputAndPresetControllersTest, OutputSettersAreUndoStepsAnnouncedByTheData)
{
    OutputController* out = output(40);
    ASSERT_NE(out, nullptr);
    std::vector<std::string> heard;
    out->labelChanged.connect([&](const QString& label) { heard.push_back("label " + label.toStdString()); });
    out->identifierChanged.connect([&](const QString& id) { heard.push_back("identifier " + id.toStdString()); });
    out->outputChanged.connect([&] { heard.push_back("changed"); });

    // The same label again is still one step, announced.
    out->setLabel(out->getLabel());
    // The expected text after "label " is empty because this output starts without a label.
    // Setting that same empty label must still record a command.
    EXPECT_EQ(commandCount(QStringLiteral("Set label of graph output")), 1);
    EXPECT_EQ(heard, (std::vector<std::string>{"label ", "changed"}));

    // An identifier another output has: the stored one differs and is the
    // one announced.
    heard.clear();
    out->setIdentifier(QStringLiteral("mask"));
    EXPECT_NE(out->getIdentifier(), QStringLiteral("mask"));
    ASSERT_FALSE(heard.empty());
    // Compares with what the getter returns rather than with the requested text: a listener that
    // kept "mask" would show an identifier the output does not have.
    EXPECT_EQ(heard.front(), "identifier " + out->getIdentifier().toStdString());
    EXPECT_EQ(commandCount(QStringLiteral("Set identifier of graph output")), 1);

    out->setDescription(QStringLiteral("d"));
    out->setGroup(QStringLiteral("g"));
    out->setVisibleIfCondition(QStringLiteral("true"));
    EXPECT_EQ(out->getDescription(), QStringLiteral("d"));
    EXPECT_EQ(out->getGroup(), QStringLiteral("g"));
    EXPECT_EQ(out->getVisibleIfCondition(), QStringLiteral("true"));
    // The step names are matched as text and are not uniform: the description says "of output"
    // where the group says "of graph output". Rewording a step name in a setter breaks these
    // counts.
    for (const char* text : {"Set description of output", "Set group of graph output",
                             "Set visibleIf expression of graph output"})
        EXPECT_EQ(commandCount(QString::fromLatin1(text)), 1) << text;

    // A usage change is a change of the output, nothing else.
    heard.clear();
    out->getUsagesController()->set({{"height", "R", "Raw"}});
    // Neither a label nor an identifier signal may come with the usage change, so the whole list
    // is compared and not just its first entry.
    EXPECT_EQ(heard, std::vector<std::string>{"changed"});

    // The index is the place in the graph's list of outputs, unlike the uid by which the
    // controllers are looked up: uid 40 is at 0 and uid 41 at 1.
    EXPECT_EQ(out->getIndex(), 0u);
    EXPECT_EQ(output(41)->getIndex(), 1u);
    EXPECT_EQ(out->getTypeFlags(), 1u) << "channels never set";
    EXPECT_EQ(output(41)->getTypeFlags(), 2u);
}

// Format, mipmap and user tags are kept apart from the graph output, in an entry of the root's
// list that names the output by uid. These setters return a bool because that entry may be absent.
TEST_F(OutputAndPresetControllersTest, ExportSettingsLiveInTheRootOutputOfTheSameUid)
{
    OutputController* out = output(40);
    EXPECT_TRUE(out->setTextureFormat(3));
    EXPECT_TRUE(out->setMipmap(2));
    EXPECT_TRUE(out->setUserTags(QStringLiteral("tagged")));
    EXPECT_EQ(out->getTextureFormat(), 3u);
    EXPECT_EQ(out->getMipmap(), 2u);
    EXPECT_EQ(out->getUserTags(), QStringLiteral("tagged"));
    // Reads the stored object itself, so that a controller that merely remembered the text would
    // not pass. Entry 0 is the one belonging to uid 40.
    EXPECT_EQ(static_cast<RootOutput*>(graph->root.rootOutputs.at(0))->userTag.value(), "tagged");
    for (const char* text : {"Set Texture Format of output", "Set mipmaps of output", "Set user tags of output"})
        EXPECT_EQ(commandCount(QString::fromLatin1(text)), 1) << text;

    // Without a root output: false, no step, nothing changed.
    edit([&](Ptv::Data::ModificationContext& context) {
        // Takes away the entry at index 1, which served output 41. Entry 0 stays, so output 40
        // keeps its settings for the checks further down.
        graph->root.rootOutputs.eraseRange(context, 1, 1);
        return true;
    });
    OutputController* mask = output(41);
    EXPECT_FALSE(mask->setUserTags(QStringLiteral("x")));
    // The 1 is the step recorded above for output 40. A refused call on output 41 would make it 2
    // if it recorded anything.
    EXPECT_EQ(commandCount(QStringLiteral("Set user tags of output")), 1);
    EXPECT_TRUE(mask->getUserTags().isEmpty());
    // Without a root output the getters fall back to 0 and an empty text instead of failing.
    EXPECT_EQ(mask->getTextureFormat(), 0u);
    // A graph output has a user tags attribute of its own. The setter must not fall back to
    // writing there when the root output is missing.
    EXPECT_TRUE(static_cast<GraphOutput*>(graph->graphOutputs.at(1))->attributes.usertags.value().empty());

    // Two root outputs of one uid: the first one.
    edit([&](Ptv::Data::ModificationContext& context) {
        auto* twin = new RootOutput;
        // The fields are filled without history because the object is not in the graph yet; the
        // insertion through the context is the recorded change.
        twin->output.setValueNoHistory(40);
        twin->userTag.setValueNoHistory("second");
        graph->root.rootOutputs.pushBack(context, twin);
        return true;
    });
    // The list now holds "tagged" and then "second", both for uid 40. The search stops at the
    // first match, so the order of the list decides which settings count.
    EXPECT_EQ(out->getUserTags(), QStringLiteral("tagged"));
    EXPECT_EQ(out->findRootOutput().get(), graph->root.rootOutputs.at(0));
}

TEST_F(OutputAndPresetControllersTest, PresetInputsAreAddedAndFollowedInListOrder)
{
    PresetController* preset = soft();
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->getPresetInputCount(), 0u);
    std::vector<std::string> heard;
    // Removals are noted as "-" with the index, moves as "moved" with the index. No slot is
    // connected for additions, so they leave no mark in the list.
    preset->presetInputRemoved.connect([&](unsigned long long i) { heard.push_back("-" + std::to_string(i)); });
    preset->presetInputMoved.connect([&](unsigned long long i) { heard.push_back("moved " + std::to_string(i)); });
    preset->presetChanged.connect([&] { heard.push_back("changed"); });

    // The arguments are the uid of the graph input, its identifier, the value and the declared
    // type flag. Here 256 goes with a vector of one float; below, 1 goes with one of four.
    PresetInputController* amount = preset->addPresetInput(31, "amount", Vec<float, 1>(0.5f), 256);
    ASSERT_NE(amount, nullptr);
    preset->addPresetInput(30, "img", Vec<float, 4>(1, 0, 0, 1), 1);
    // The same uid again: appended, and the lookup by uid gives the new one.
    PresetInputController* again = preset->addPresetInput(31, "amount", Vec<float, 1>(0.75f), 256);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, amount);
    // The list is now uid 31, uid 30, uid 31. A uid is no unique key in a preset: only the
    // position tells the first entry for 31 from the later one.
    EXPECT_EQ(preset->getPresetInputControllerByUid(31), again);
    EXPECT_EQ(preset->getPresetInputCount(), 3u);
    EXPECT_EQ(commandCount(QStringLiteral("Add PresetInput")), 3);
    // An index equal to the count is past the end and gives null, not the last input.
    EXPECT_EQ(preset->getPresetInputController(3), nullptr);

    // A value of another type than declared: the input has no value.
    PresetInputController* mismatch = preset->addPresetInput(32, "bad", std::string("text"), 256);
    ASSERT_NE(mismatch, nullptr);
    EXPECT_TRUE(mismatch->getValue().empty());

    heard.clear();
    ASSERT_TRUE(undo());
    // The undo takes back the latest addition, which was at index 3. The preset itself is not
    // announced as changed.
    EXPECT_EQ(heard, std::vector<std::string>{"-3"});
    ASSERT_TRUE(redo());
    // The redo brings the input back, but the list still holds just the entry from the undo, since
    // additions are not noted. The count on the next line shows that the input returned.
    EXPECT_EQ(heard, std::vector<std::string>{"-3"});
    EXPECT_EQ(preset->getPresetInputCount(), 4u);

    heard.clear();
    edit([&](Ptv::Data::ModificationContext& context) {
        // Moves the first input to index 2: amount, img, again, bad becomes img, again, amount,
        // bad. The signal carries the old index, 0.
        preset->getPreset()->presetInputs.move(context, 0, 2);
        return true;
    });
    EXPECT_EQ(heard, std::vector<std::string>{"moved 0"});
    // The controller follows its input: the pointer taken before the move is still the right one
    // and is now found at the new index.
    EXPECT_EQ(preset->getPresetInputController(2), amount);

    // Label and user tags: a step each, announced, also when unchanged.
    heard.clear();
    preset->setLabel("Soft");
    preset->setUsertags("t");
    // Two setter calls give two announcements, though the label was "Soft" before.
    EXPECT_EQ(heard, (std::vector<std::string>{"changed", "changed"}));
    EXPECT_EQ(commandCount(QStringLiteral("Set preset label")), 1);
    EXPECT_EQ(commandCount(QStringLiteral("Set preset usertags")), 1);
    EXPECT_EQ(preset->getUserTags(), "t");

    // Changing an input through its controller is no change of the preset.
    heard.clear();
    // Inputs have their own setters, and a listener of the preset that wants to know of new values
    // cannot rely on presetChanged alone.
    amount->setUid(77);
    amount->setValue(Vec<float, 1>(0.1f));
    EXPECT_TRUE(heard.empty());
}

// A slot of a preset's announcement destroys the preset's controller (a
// view that closes) while the changes of the same modification still come
// in: nothing more is done by it.
TEST_F(OutputAndPresetControllersTest, ASlotMayDestroyThePresetControllerWhileChangesComeIn)
{
    struct Case
    {
        const char* name;
        // Chooses the signal whose slot destroys the controller. It must be the one the first
        // change of the modification causes, so that another change is still to come.
        bool heardMove;
        std::function<bool(Ptv::Data::ModificationContext&, Ptv::MVXData::Content::Preset&)> change;
    };
    const std::vector<Case> cases = {
        {"a removal before another one", false,
         [](Ptv::Data::ModificationContext& context, Ptv::MVXData::Content::Preset& preset) {
             // Both lines erase index 0, but different inputs: after the first removal the next
             // input has moved up. Three inputs become one.
             preset.presetInputs.eraseObject(context, preset.presetInputs.at(0));
             preset.presetInputs.eraseObject(context, preset.presetInputs.at(0));
             return true;
         }},
        {"a move before a removal", true,
         [](Ptv::Data::ModificationContext& context, Ptv::MVXData::Content::Preset& preset) {
             // The move turns a, b, c into b, a, c, and the removal then takes c at index 2. Two
             // inputs are left.
             preset.presetInputs.move(context, 0, 1);
             preset.presetInputs.eraseObject(context, preset.presetInputs.at(2));
             return true;
         }},
    };
    // This is the graph's own controller of the preset. It stays alive through both cases and
    // shows that the data and the other listeners are not disturbed.
    PresetController* shared = soft();
    ASSERT_NE(shared, nullptr);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Fills the preset up to three inputs, which the indices in the cases need. The first case
        // adds uids 31 to 33; it leaves one input, so the second case adds 31 and 32 again, which
        // is allowed.
        for (std::uint32_t uid = 31; shared->getPresetInputCount() < 3; ++uid)
            ASSERT_NE(shared->addPresetInput(uid, "input", Vec<float, 1>(0.5f), 256), nullptr);
        // A second controller over the same preset, owned by the test, so that destroying it does
        // not touch the one the graph holds.
        auto own = std::make_unique<PresetController>(shared->getPresetBox());
        ASSERT_EQ(own->getPresetInputCount(), 3u);
        int told = 0;
        // Counts before it resets, because the reset destroys the controller together with the
        // signal that is calling this slot. Both captures are locals of the loop body and outlive
        // the controller.
        const auto destroy = [&own, &told](unsigned long long) {
            ++told;
            own.reset();
        };
        if (test.heardMove)
            own->presetInputMoved.connect(destroy);
        else
            own->presetInputRemoved.connect(destroy);
        ASSERT_TRUE(edit([&](Ptv::Data::ModificationContext& context) {
            return test.change(context, *shared->getPreset());
        }));
        EXPECT_EQ(own, nullptr);
        // The first case removes two inputs but is told of one: after the slot has destroyed the
        // controller, the second removal must not reach it.
        EXPECT_EQ(told, 1);
        // The surviving controller has followed the whole modification: one input is left after
        // the first case and two after the second.
        EXPECT_EQ(shared->getPresetInputCount(), std::uint32_t(shared->getPreset()->presetInputs.size()));
    }
}

// The stored constant decides which type getValue returns, and the declared type does not. The
// casts here name exact types, so they check the class of the value along with its numbers.
TEST_F(OutputAndPresetControllersTest, PresetInputValuesKeepTheirClassAndSpotColour)
{
    PresetController* preset = soft();
    PresetInputController* input = preset->addPresetInput(31, "amount", Vec<float, 1>(0.5f), 256);
    auto* data = input->getPresetInput().get();

    // Another vector size replaces the constant; the declared type stays.
    EXPECT_TRUE(input->setValue(Vec<float, 2>(1, 2)));
    // The concrete class of the stored object is checked, as a constant for one float could not
    // hold the two numbers.
    EXPECT_NE(dynamic_cast<Ptv::MVXData::Content::ConstantValueFloat2*>(data->paramValue.child()), nullptr);
    EXPECT_EQ(input->getType(), 256u);
    EXPECT_EQ(boost::any_cast<Float2>(input->getValue()), Float2(1, 2));

    // A colour with a spot colour reads back as a colour; a plain vector
    // then clears the spot colour.
    const Color<Vec<float, 3>> spot(Vec<float, 3>(1, 0, 0), 3, "C12");
    EXPECT_TRUE(input->setValue(boost::any(spot)));
    EXPECT_EQ(boost::any_cast<Color3>(input->getValue()), spot);
    EXPECT_TRUE(input->setValue(Vec<float, 3>(0, 1, 0)));
    // Book 0 and an empty name mean that there is no spot colour. Were they left over from the
    // value before, the plain vector would read back as a colour.
    EXPECT_EQ(data->spotColorInfo.spotColorBookId.value(), 0u);
    EXPECT_TRUE(data->spotColorInfo.spotColorId.value().empty());
    // Kept in a variable because the pointer form of any_cast points into the object it is given.
    // It returns null for another type instead of throwing.
    const boost::any plain = input->getValue();
    EXPECT_NE(boost::any_cast<Float3>(&plain), nullptr);

    // An unsigned 7 is one integer; a signed int too.
    EXPECT_TRUE(input->setValue(7u));
    EXPECT_EQ(boost::any_cast<Int1>(input->getValue())[0], 7);
    EXPECT_TRUE(input->setValue(-3));
    EXPECT_EQ(boost::any_cast<Int1>(input->getValue())[0], -3);

    // An empty value or an unsupported type: false, no step.
    const int steps = commandCount(QStringLiteral("Set presetinput value"));
    EXPECT_FALSE(input->setValue(boost::any()));
    // A plain double is not taken, although a vector of one float is; the value must come in a
    // supported type and is not converted.
    EXPECT_FALSE(input->setValue(3.5));
    EXPECT_EQ(commandCount(QStringLiteral("Set presetinput value")), steps);

    // The same value again is still a step; setType leaves the value.
    input->setValue(-3);
    EXPECT_EQ(commandCount(QStringLiteral("Set presetinput value")), steps + 1);
    // The declared type goes from 256 to 16 while the stored integer stays -3. Type and value are
    // two separate steps, and neither adjusts the other.
    input->setType(16);
    input->setIdentifier("count");
    EXPECT_EQ(boost::any_cast<Int1>(input->getValue())[0], -3);
    EXPECT_EQ(input->getIdentifier(), "count");
    for (const char* text : {"Set presetinput type", "Set presetinput identifier"})
        EXPECT_EQ(commandCount(QString::fromLatin1(text)), 1) << text;
}

// Values go from the graph to an in-memory capture, to a file and back to text that is parsed
// again. The comparison is made on parsed values, so a loss at any of these stages shows.
TEST_F(OutputAndPresetControllersTest, CapturedPresetsAreWrittenAndReadBackAsTheSameValues)
{
    PresetController* preset = soft();
    // A float with many digits, so that writing it with too few would give another number when
    // read back.
    preset->addPresetInput(31, "amount", Vec<float, 1>(0.1234567f), 256);
    // The spot colour name contains a comma and a bar on purpose. Stored as "2,C|1,2", it reads
    // back right only if the text is split at the first comma: book 2, name "C|1,2".
    preset->addPresetInput(30, "img", Color3(Float3(1, 0.5f, 0.25f), 2, "C|1,2"), 1024);
    preset->addPresetInput(32, "flag", true, 4);
    // An empty value still makes an input. It is added last, so leaving it out of the file does
    // not shift the indices of the others.
    preset->addPresetInput(33, "empty", boost::any(), 1);

    const std::shared_ptr<PresetsFile> captured = PresetsFile::fromGraphController(*controller());
    ASSERT_EQ(captured->presets.size(), 1u);
    const PresetInfo& info = *captured->presets[0];
    EXPECT_EQ(info.pkgUrl, PresetsFile::presetGraphUrl(*preset));
    EXPECT_TRUE(info.pkgUrl.startsWith(QStringLiteral("pkg:///")));
    ASSERT_EQ(info.inputs.size(), 4u);
    EXPECT_EQ(info.inputs[1]->type, 2u);
    EXPECT_EQ(info.inputs[1]->spotColorInfo, QStringLiteral("2,C|1,2"));
    // This 4 is a type index, not the flag 4 given above for the boolean. Index 4 stands for one
    // integer, whose flag is 16, and true is accordingly captured as "1".
    EXPECT_EQ(info.inputs[2]->type, 4u);
    EXPECT_EQ(info.inputs[2]->value, QStringLiteral("1"));
    // An input without a value has a marker instead of a type index; the capture keeps it, and the
    // count falls from four to three through the file.
    EXPECT_EQ(info.inputs[3]->type, PresetValue::NoTypeIndex);
    EXPECT_TRUE(info.inputs[3]->value.isEmpty());

    const QString path = QDir(services.folder.path()).filePath(QStringLiteral("captured.mvxprs"));
    ASSERT_TRUE(captured->writeToFile(path));
    PresetsFile read;
    ASSERT_TRUE(read.readFromFile(path));
    ASSERT_EQ(read.presets.size(), 1u);
    const auto& inputs = read.presets[0]->inputs;
    ASSERT_EQ(inputs.size(), 3u) << "the input without value is skipped";
    const PresetInputController* amount = preset->getPresetInputController(0);
    const PresetInputController* img = preset->getPresetInputController(1);
    EXPECT_EQ(PresetValue::fromString(*inputs[0], 256), PresetValue::fromAny(amount->getValue()));
    EXPECT_EQ(PresetValue::fromString(*inputs[1], 1024), PresetValue::fromAny(img->getValue()));
    // The caller's flag decides how the text is read: with flag 4 the text "1" becomes a boolean,
    // whereas the flag derived from the stored index would give an integer.
    EXPECT_EQ(PresetValue::fromString(*inputs[2], 4), PresetValue(true));
}

TEST_F(OutputAndPresetControllersTest, CapturedPresetsFileIsAcceptedBackIntoTheGraph)
{
    // A graph without presets gives an empty file with a count of 0.
    CompGraphController* graph = controller();
    ASSERT_NE(soft(), nullptr);
    // The graph has this one preset, so removing it gives the empty state. From here on soft()
    // finds nothing.
    graph->removePreset(soft());
    ASSERT_EQ(graph->getPresetCount(), 0u);
    const QString emptyPath = QDir(services.folder.path()).filePath(QStringLiteral("none.mvxprs"));
    ASSERT_TRUE(PresetsFile::fromGraphController(*graph)->writeToFile(emptyPath));
    QFile emptyFile(emptyPath);
    ASSERT_TRUE(emptyFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(emptyFile.readAll().contains("count=\"0\""));
    PresetsFile none;
    // A file without presets is a successful read. A caller that needs a preset must look at the
    // list and not only at the result.
    EXPECT_TRUE(none.readFromFile(emptyPath));
    EXPECT_TRUE(none.presets.empty());

    // Value inputs of several types and two presets over them.
    InputsController* inputs = graph->getInputsController();
    const std::pair<unsigned, const char*> added[] = {{4u, "flag"}, {32u, "offset"}, {2048u, "tint"}, {16384u, "title"}};
    for (const auto& [type, identifier] : added)
        ASSERT_NE(inputs->addTweakInput(type, QString::fromLatin1(identifier)), nullptr) << identifier;
    // Uses the found input without a check, so it may be called only with identifiers the graph
    // has: "amount" from the loaded graph and the four added above.
    const auto uidOf = [inputs](const char* identifier) {
        return inputs->findInputByIdentifier(identifier)->getUid();
    };
    PresetController* first = graph->addPreset("First");
    PresetController* second = graph->addPreset("Second");
    ASSERT_TRUE(first && second);
    first->addPresetInput(uidOf("amount"), "amount", Vec<float, 1>(0.25f), 256);
    first->addPresetInput(uidOf("flag"), "flag", true, 4);
    first->addPresetInput(uidOf("offset"), "offset", Vec<int, 2>(-3, 7), 32);
    first->addPresetInput(uidOf("tint"), "tint", Vec<float, 4>(0.5f, 0.25f, 1, 0.75f), 2048);
    // Quotes, angle brackets and the ampersand have a meaning in XML, so this text survives only
    // if it is escaped on writing and restored on reading.
    first->addPresetInput(uidOf("title"), "title", std::string("a \"quoted\" <title> & more"), 16384);
    second->addPresetInput(uidOf("amount"), "amount", Vec<float, 1>(1), 256);

    const QString path = QDir(services.folder.path()).filePath(QStringLiteral("graph.mvxprs"));
    ASSERT_TRUE(PresetsFile::fromGraphController(*graph)->writeToFile(path));
    PresetsFile read;
    ASSERT_TRUE(read.readFromFile(path));
    ASSERT_EQ(read.presets.size(), 2u);

    // What the edit command does with the file: every preset input names a
    // value input of the graph by uid and identifier, its type index gives
    // a flag and its text a value; added as new presets they hold the
    // captured values (a boolean comes back as an integer, the file having
    // no boolean type).
    const std::string graphUrl = UrlTools::getObjectUrl(graph->getGraph().get()).toStdString();
    for (const auto& preset : read.presets) {
        EXPECT_EQ(preset->pkgUrl.toStdString(), graphUrl);
        // The copies get a label ending in " copy", so this search keeps finding the original
        // while the loop adds presets to the same graph.
        const PresetController* original = graph->findPresetByLabel(preset->label);
        ASSERT_NE(original, nullptr) << preset->label.toStdString();
        PresetController* copy = graph->addPreset(preset->label.toStdString() + " copy");
        ASSERT_NE(copy, nullptr);
        // Equal counts are needed before the loop, which pairs inputs by index; an input left out
        // of the file would pair the rest wrongly.
        ASSERT_EQ(preset->inputs.size(), original->getPresetInputCount());
        for (std::size_t i = 0; i < preset->inputs.size(); ++i) {
            const PresetInputInfo& input = *preset->inputs[i];
            const TweakInputController* target = inputs->findInputByUid(input.uid);
            ASSERT_NE(target, nullptr) << input.identifier.toStdString();
            EXPECT_EQ(target->getIdentifier(), input.identifier);
            // The file holds an index and the controllers want a flag. A result of 0 means that
            // the index has no flag, and the input could not be added.
            const int flag = PresetValue::typeFlagsFromIndex(input.type);
            ASSERT_NE(flag, 0) << input.identifier.toStdString();
            const PresetValue value = PresetValue::fromString(input, flag);
            ASSERT_FALSE(value.toAny().empty()) << input.identifier.toStdString();
            ASSERT_NE(copy->addPresetInput(input.uid, input.identifier.toStdString(), value.toAny(), flag), nullptr);

            const PresetInputController* before = original->getPresetInputController(std::uint32_t(i));
            const PresetInputController* after = copy->getPresetInputController(std::uint32_t(i));
            // For the boolean, flag 4 became index 4 in the file and comes back as flag 16, with
            // true now the integer 1. For the other types the way there and back ends at the same
            // flag.
            if (before->getType() == 4u) {
                EXPECT_EQ(after->getType(), 16u);
                EXPECT_EQ(boost::any_cast<Int1>(after->getValue())[0], 1);
            } else {
                EXPECT_EQ(after->getType(), before->getType()) << before->getIdentifier();
                EXPECT_EQ(PresetValue::fromAny(after->getValue()), PresetValue::fromAny(before->getValue()))
                    << before->getIdentifier();
            }
        }
    }
}

// A text that a package cannot store (U+0001, or bytes that are no UTF-8)
// is refused on every road that stores a text given to it: the graph's
// attributes, an input's and an output's texts, a preset's label and tags
// and a preset input's identifier record no step and change nothing, and
// the graph writes as it did. Each such text failed every later save.
TEST_F(OutputAndPresetControllersTest, TextsThatCannotBeStoredAreRefusedOnEveryRoad)
{
    OutputController* out = output(40);
    PresetController* preset = soft();
    ASSERT_TRUE(out && preset);
    PresetInputController* presetInput = preset->addPresetInput(31, "amount", Vec<float, 1>(0.5f), 256);
    AttributesController* attributes = controller()->getAttributesController();
    ASSERT_TRUE(presetInput && attributes);
    ASSERT_NE(controller()->getInputsController(), nullptr);
    ASSERT_GT(controller()->getInputsController()->getInputCount(), 0);
    InputController* input = controller()->getInputsController()->getInput(0);
    ASSERT_NE(input, nullptr);

    /// A road and whether it takes the bytes of a text as they are (the
    /// others take a QString, which holds no bytes that are no UTF-8, but
    /// may hold a lone surrogate, which no UTF-8 holds).
    struct Road
    {
        const char* name;
        std::function<void(const std::string&)> set;
        bool bytes = false;
        // Left empty for roads that take bytes. The loop over lone surrogates tests it and passes
        // over those roads.
        std::function<void(const QString&)> setText = {};
    };
    // Bytes that are no UTF-8 become replacement characters here, so what arrives is a different
    // text and one that can be stored.
    const auto q = [](const std::string& text) { return QString::fromStdString(text); };
    // Makes a road from a setter taking a QString, with two entrances: one converts from bytes,
    // the other hands the QString on untouched. The setter is captured by value because the road
    // outlives this call.
    const auto texts = [&](const char* name, std::function<void(const QString&)> set) {
        return Road{name, [set, q](const std::string& t) { set(q(t)); }, false, set};
    };
    const std::vector<Road> roads = {
        texts("graph label", [&](const QString& t) { controller()->setLabel(t); }),
        texts("graph description", [&](const QString& t) { controller()->setDescription(t); }),
        {"graph category", [&](const std::string& t) { attributes->setCategory(t); }, true},
        {"graph author", [&](const std::string& t) { attributes->setAuthor(t); }, true},
        {"graph author URL", [&](const std::string& t) { attributes->setAuthorURL(t); }, true},
        {"graph tags", [&](const std::string& t) { attributes->setTags(t); }, true},
        {"graph user tags", [&](const std::string& t) { attributes->setUserTags(t); }, true},
        texts("input label", [&](const QString& t) { input->setLabel(t); }),
        texts("input description", [&](const QString& t) { input->setDescription(t); }),
        texts("input user tags", [&](const QString& t) { input->setUserTags(t); }),
        texts("input group", [&](const QString& t) { input->setGroup(t); }),
        texts("input visibleIf", [&](const QString& t) { input->setVisibleIfCondition(t); }),
        texts("output label", [&](const QString& t) { out->setLabel(t); }),
        texts("output description", [&](const QString& t) { out->setDescription(t); }),
        texts("output group", [&](const QString& t) { out->setGroup(t); }),
        texts("output visibleIf", [&](const QString& t) { out->setVisibleIfCondition(t); }),
        texts("output user tags", [&](const QString& t) { EXPECT_FALSE(out->setUserTags(t)); }),
        {"preset label", [&](const std::string& t) { preset->setLabel(t); }, true},
        {"preset user tags", [&](const std::string& t) { preset->setUsertags(t); }, true},
        {"preset input identifier", [&](const std::string& t) { presetInput->setIdentifier(t); }, true},
    };
    // Compares the number of executed commands, whatever their names, and the written graph before
    // and after the call. Both are needed: a step may change nothing, and a change may be made
    // without a step.
    const auto refuses = [&](const Road& road, const std::function<void()>& set) {
        SCOPED_TRACE(road.name);
        const QString before = graphXml();
        const qsizetype commands = services.executed.size();
        set();
        EXPECT_EQ(services.executed.size(), commands);
        EXPECT_EQ(graphXml(), before);
    };
    // The literal is split after the escape because "b" is a hexadecimal digit and would otherwise
    // be read as part of it.
    for (const std::string& refused : {std::string("a\x01" "b"), std::string("latin \xe9")}) {
        // True if the text survives conversion to a QString and back. The one with U+0001 does and
        // is tried on every road; the one ending in the byte E9 does not, and is tried only where
        // bytes are taken as they are.
        const bool utf8 = QString::fromStdString(refused).toStdString() == refused;
        for (const Road& road : roads) {
            if (utf8 || road.bytes)
                refuses(road, [&] { road.set(refused); });
        }
    }
    // Identifiers are made valid, which keeps what is not ASCII: U+FFFF,
    // which XML cannot hold, is refused.
    const std::vector<Road> identifiers = {
        texts("graph identifier", [&](const QString& t) { controller()->setIdentifier(t); }),
        texts("input identifier", [&](const QString& t) { input->setIdentifier(t); }),
        texts("output identifier", [&](const QString& t) { out->setIdentifier(t); }),
    };
    for (const Road& road : identifiers)
        refuses(road, [&] { road.set("a\xef\xbf\xbf"); });
    // A lone surrogate (high or low, at the end or inside), which converted
    // to UTF-8 read '?', is refused on every road taking a QString; a pair
    // is taken.
    const QString lone[] = {QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"),
                            QStringLiteral("a") + QChar(0xDC00), QString(QChar(0xD83D))};
    for (const QString& refused : lone) {
        for (const std::vector<Road>* list : {&roads, &identifiers}) {
            for (const Road& road : *list) {
                if (road.setText)
                    refuses(road, [&] { road.setText(refused); });
            }
        }
    }
    // A text that can be stored is taken.
    const qsizetype commands = services.executed.size();
    // Holds a tab, which XML allows among the control characters, markup characters, an accented
    // letter and an emoji. The emoji is a surrogate pair in a QString, so a check that refused
    // every surrogate would fail here.
    const QString fine = QString::fromUtf8("a\tb <&> \xc3\xa9 \xf0\x9f\x98\x80");
    out->setLabel(fine);
    EXPECT_EQ(services.executed.size(), commands + 1);
    EXPECT_EQ(out->getLabel(), fine);
}

// A preset input holds an identifier and a value (a text, or a colour with
// the name of its spot colour), a preset a label: one the package cannot
// store is refused with nothing made and no step recorded, where it failed
// every later save of the package. The package saved afterwards reads back
// with the inputs that were taken and none other.
TEST_F(OutputAndPresetControllersTest, PresetTextsThatCannotBeStoredAreRefusedAndThePackageStillSaves)
{
    PresetController* preset = soft();
    ASSERT_NE(preset, nullptr);
    // The flag 0x4000 is 16384, the text type. These two inputs hold good values first, so that a
    // refused change can be seen to leave the old value in place.
    PresetInputController* text = preset->addPresetInput(33, "caption", std::string("fine"), 0x4000);
    PresetInputController* tint = preset->addPresetInput(34, "tint", Color3(Float3(1, 0, 0), 2, "red"), 1024);
    ASSERT_TRUE(text && tint);
    TweakInputController* amount = controller()->getInputsController()->findInputByUid(31);
    ASSERT_NE(amount, nullptr);
    // The input is made a text input and takes a good default before the bad one is tried. A
    // refusal later on is then due to the text itself and not to a type that does not match.
    amount->setType(0x4000);
    ASSERT_TRUE(amount->setDefaultValue(std::string("fine")));

    const std::string bad = "a\x01" "b";
    struct Road
    {
        const char* name;
        // Returns true when the text was refused. Methods that make something show it with null,
        // setters with false; the lambdas bring both to one form.
        std::function<bool()> refused;
    };
    const std::vector<Road> roads = {
        {"input identifier", [&] { return !preset->addPresetInput(35, bad, Vec<float, 1>(0.5f), 256); }},
        {"input text value", [&] { return !preset->addPresetInput(35, "caption", bad, 0x4000); }},
        {"input spot colour", [&] { return !preset->addPresetInput(35, "tint", Color3(Float3(1, 1, 1), 2, bad), 1024); }},
        {"value set to a text", [&] { return !text->setValue(bad); }},
        {"value set to a spot colour", [&] { return !tint->setValue(Color3(Float3(0, 1, 0), 2, bad)); }},
        {"preset label", [&] { return !controller()->addPreset(bad); }},
        {"input default text", [&] { return !amount->setDefaultValue(bad); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const QString before = graphXml();
        const qsizetype commands = services.executed.size();
        EXPECT_TRUE(road.refused());
        EXPECT_EQ(services.executed.size(), commands);
        EXPECT_EQ(graphXml(), before);
    }
    // Only the caption and the tint remain: the three attempts with uid 35 left no half-made input
    // behind.
    EXPECT_EQ(preset->getPresetInputCount(), 2u);
    EXPECT_EQ(boost::any_cast<std::string>(text->getValue()), "fine");

    // The graph comparison above covers what is held in memory. Saving and reading the package
    // shows that no text is left in it that would stop the writer or the reader.
    const QString path = services.folder.filePath(QStringLiteral("presets.mvx"));
    ASSERT_TRUE(writePackage(*package, path, Ptv::Core::UrlAliases()));
    PackageReader reader;
    const std::unique_ptr<Ptv::MVXData::Content::Package> saved(reader.read(
        QUrl::fromLocalFile(path), QSharedPointer<Ptv::Core::Msg>::create(), nullptr, {}, nullptr, nullptr,
        PackageReader::NoBackup));
    ASSERT_NE(saved, nullptr);
    const Graph* savedGraph = nullptr;
    // A package holds items of several classes, so the graph is picked out by its dynamic type.
    for (Ptv::Data::BaseObject* item : saved->content) {
        if (auto* found = dynamic_cast<Graph*>(item))
            savedGraph = found;
    }
    ASSERT_NE(savedGraph, nullptr);
    // One preset, as the refused label made none.
    ASSERT_EQ(savedGraph->presets.size(), 1u);
    const auto* savedPreset = static_cast<const Ptv::MVXData::Content::Preset*>(savedGraph->presets.at(0));
    ASSERT_EQ(savedPreset->presetInputs.size(), 2u);
    // Index 1 is the tint, added second. Its spot colour is still "red", so the refused colour did
    // not replace it in part.
    EXPECT_EQ(static_cast<const Ptv::MVXData::Content::PresetInput*>(savedPreset->presetInputs.at(1))
                  ->spotColorInfo.spotColorId.value(),
              "red");
}
