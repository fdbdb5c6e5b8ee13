// The graph inputs controller, the identifier rule of new inputs and the
// tweak input controller.
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "../graph/GraphControllerFixture.h"
#include "core/IUndoableCommand.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Option.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdatacontrol/content/ParamInputStruct.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/params/EntryInputController.h"
#include "mvxdatacontrol/params/InputIdentifier.h"
#include "mvxdatacontrol/params/InputsController.h"
#include "mvxdatacontrol/params/TweakInputController.h"

using namespace GraphTest;
using namespace Ptv::MVXDataControl;
using Ptv::MVXData::Content::ParamInput;

namespace {

/// Inputs in list order: float "amount" (31), connectable colour "img" (30),
/// boolean "flag" (32), colour "plain" without isConnectable (33).
const char* const inputsContent = R"(
<graph>
  <identifier v="Inputs"/>
  <uid v="20"/>
  <paraminputs>
    <paraminput><identifier v="amount"/><uid v="31"/><type v="256"/><defaultValue><constantValueFloat1 v="0.5"/></defaultValue><defaultWidget><name v="slider"/><options><option><name v="min"/><value v="0"/></option></options></defaultWidget></paraminput>
    <paraminput><identifier v="img"/><uid v="30"/><isConnectable v="1"/><type v="1"/><defaultWidget><name v=""/><options/></defaultWidget></paraminput>
    <paraminput><identifier v="flag"/><uid v="32"/><type v="4"/><defaultValue><constantValueBool v="1"/></defaultValue><defaultWidget><name v=""/><options/></defaultWidget></paraminput>
    <paraminput><identifier v="plain"/><uid v="33"/><type v="1"/><defaultWidget><name v=""/><options/></defaultWidget></paraminput>
  </paraminputs>
  <graphOutputs/>
  <compNodes/>
  <baseParameters/>
  <root/>
</graph>
)";

class InputsControllerTest : public GraphFixture
{
protected:
    void SetUp() override
    {
        load(packageAround("inputs", inputsContent));
        inputs = controller()->getInputsController();
        ASSERT_NE(inputs, nullptr);
        inputs->inputInserted.connect([this](unsigned int i) { heard.push_back("+" + std::to_string(i)); });
        inputs->inputRemoved.connect([this](unsigned int i) { heard.push_back("-" + std::to_string(i)); });
        inputs->inputMoved.connect(
            [this](unsigned int a, unsigned int b) { heard.push_back(std::to_string(a) + ">" + std::to_string(b)); });
        inputs->entryInputInserted.connect([this](unsigned int i) { heard.push_back("e+" + std::to_string(i)); });
        inputs->entryInputRemoved.connect([this](unsigned int i) { heard.push_back("e-" + std::to_string(i)); });
        inputs->inputsChanged.connect([this] { heard.push_back("changed"); });
    }

    bool edit(const GraphEdits::Edit& change) { return GraphEdits::run(change, QStringLiteral("Test Edit")); }
    std::vector<std::string> tweakIdentifiers() const
    {
        std::vector<std::string> result;
        for (TweakInputController* tweak : inputs->getInputs())
            result.push_back(tweak->getIdentifierStdString());
        return result;
    }
    ParamInput* input(std::uint32_t uid) const
    {
        for (Ptv::Data::BaseObject* child : graph->paramInputs) {
            if (static_cast<ParamInput*>(child)->uid.value() == uid)
                return static_cast<ParamInput*>(child);
        }
        return nullptr;
    }
    QString unique(const QString& text) const
    {
        return getUniqueInputIdentifier(text, QStringLiteral("input"),
                                        Ptv::Data::DataPointerBox<Ptv::Data::ContainerList<ParamInput>>(&graph->paramInputs));
    }
    void addInput(const char* identifier, unsigned type = 256)
    {
        edit([&](Ptv::Data::ModificationContext& context) {
            auto* added = new ParamInput;
            added->identifier.setValueNoHistory(identifier);
            added->uid.setValueNoHistory(900 + std::uint32_t(graph->paramInputs.size()));
            added->type.setValueNoHistory(type);
            graph->paramInputs.pushBack(context, added);
            return true;
        });
    }

    InputsController* inputs = nullptr;
    std::vector<std::string> heard;
};

} // namespace

TEST_F(InputsControllerTest, InputsAreSortedIntoTweakAndEntryLists)
{
    EXPECT_EQ(tweakIdentifiers(), (std::vector<std::string>{"amount", "flag"}));
    ASSERT_EQ(inputs->getEntryInputCount(), 1);
    EXPECT_EQ(inputs->getEntryInput(0)->getUid(), 30u);
    EXPECT_EQ(inputs->findInputByUid(32), inputs->getInput(1));
    EXPECT_EQ(inputs->findInputByIdentifier("flag"), inputs->getInput(1));
    EXPECT_EQ(inputs->findInputByIdentifierText(QStringLiteral("FLAG")), nullptr);
    EXPECT_EQ(inputs->findEntryInputByIdentifier("img"), inputs->getEntryInput(0));
    EXPECT_EQ(inputs->findInputByUid(33), nullptr) << "a colour input that is not connectable has no controller";

    // A float inserted at list position 1 is the second tweak.
    edit([&](Ptv::Data::ModificationContext& context) {
        auto* added = new ParamInput;
        added->identifier.setValueNoHistory("second");
        added->uid.setValueNoHistory(40);
        added->type.setValueNoHistory(256u);
        graph->paramInputs.insert(context, 1, added);
        return true;
    });
    EXPECT_EQ(heard, (std::vector<std::string>{"+1", "changed"}));
    EXPECT_EQ(tweakIdentifiers(), (std::vector<std::string>{"amount", "second", "flag"}));

    // A connectable float is an entry.
    heard.clear();
    edit([&](Ptv::Data::ModificationContext& context) {
        auto* added = new ParamInput;
        added->identifier.setValueNoHistory("linked");
        added->uid.setValueNoHistory(41);
        added->type.setValueNoHistory(256u);
        added->isConnectable.setValueNoHistory(true);
        graph->paramInputs.pushBack(context, added);
        return true;
    });
    EXPECT_EQ(heard, (std::vector<std::string>{"e+1", "changed"}));

    // The input without controller moves and goes silently.
    heard.clear();
    edit([&](Ptv::Data::ModificationContext& context) {
        graph->paramInputs.eraseObject(context, input(33));
        return true;
    });
    EXPECT_EQ(heard, (std::vector<std::string>{"changed"}));
    expectInStepWithData();
}

TEST_F(InputsControllerTest, AddedTweaksGetUniqueIdentifiers)
{
    // Empty: "input", then "input_1" and "input_2".
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(inputs->addTweakInput(256, QString()), nullptr);
    EXPECT_EQ(tweakIdentifiers(), (std::vector<std::string>{"amount", "flag", "input", "input_1", "input_2"}));
    EXPECT_EQ(services.commandsNamed(QStringLiteral("Add Input Tweak")).size(), 3);
    EXPECT_EQ(heard.front(), "+2");

    // A type that is no value type adds nothing (it would have no tweak
    // controller to return).
    const std::size_t count = graph->paramInputs.size();
    EXPECT_EQ(inputs->addTweakInput(1, QStringLiteral("colour")), nullptr);
    EXPECT_EQ(graph->paramInputs.size(), count);
    EXPECT_EQ(services.commandsNamed(QStringLiteral("Add Input Tweak")).size(), 3);

    TweakInputController* added = inputs->addTweakInput(16, QStringLiteral("amount"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->getIdentifierStdString(), "amount_1");
    EXPECT_EQ(added->getType(), 16u);
}

TEST_F(InputsControllerTest, TakenIdentifiersGetNumberedSuffixes)
{
    for (const char* taken : {"roughness", "roughness_7", "layer_", "a_b", "x_99999999999", "v_03", "input"})
        addInput(taken);
    const std::pair<const char*, const char*> cases[] = {
        {"roughness", "roughness_1"},     {"roughness_7", "roughness_8"},       {"layer_", "layer__1"},
        {"a_b", "a_b_1"},                 {"x_99999999999", "x_99999999999_1"}, {"v_03", "v_3"},
        {"my input!", "my_input!"},       {"", "input_1"},                      {"fresh", "fresh"},
        {"\xc3\xbc" "ber", "\xc3\xbc" "ber"},
    };
    for (const auto& [request, expected] : cases)
        EXPECT_EQ(unique(QString::fromUtf8(request)), QString::fromUtf8(expected)) << request;
    // An input renamed in place does not take its own identifier from it.
    EXPECT_EQ(getUniqueInputIdentifier(QStringLiteral("amount"), QStringLiteral("input"),
                                       Ptv::Data::DataPointerBox<Ptv::Data::ContainerList<ParamInput>>(&graph->paramInputs),
                                       input(31)),
              QStringLiteral("amount"));
}

TEST_F(InputsControllerTest, TweaksMoveToTheListPositionOfTheTarget)
{
    // Tweaks amount (list 0) and flag (list 2), entry img between them.
    inputs->moveTweakInput(0, 1);
    EXPECT_EQ(tweakIdentifiers(), (std::vector<std::string>{"flag", "amount"}));
    EXPECT_EQ(heard, (std::vector<std::string>{"0>1", "changed"}));
    EXPECT_EQ(static_cast<ParamInput*>(graph->paramInputs.at(2))->identifier.value(), "amount");

    heard.clear();
    const int commands = int(services.executed.size());
    inputs->moveTweakInput(1, 1);
    inputs->moveTweakInput(0, 5);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(int(services.executed.size()), commands);

    ASSERT_TRUE(undo());
    EXPECT_EQ(tweakIdentifiers(), (std::vector<std::string>{"amount", "flag"}));
    expectInStepWithData();
}

namespace {

/// A new input of the kind: 'T' a float tweak, 'E' a connectable entry, 'N'
/// a colour input of neither kind.
ParamInput* newInputOfKind(std::uint32_t uid, char kind)
{
    auto* added = new ParamInput;
    added->identifier.setValueNoHistory("run_" + std::to_string(uid));
    added->uid.setValueNoHistory(uid);
    added->type.setValueNoHistory(kind == 'N' ? 1u : 256u);
    added->isConnectable.setValueNoHistory(kind == 'E');
    return added;
}

} // namespace

TEST_F(InputsControllerTest, RunsOfInsertionsAreAnnouncedInListOrder)
{
    // The list starts as amount (tweak 31), img (entry 30), flag (tweak 32),
    // plain (33, no controller). Each insertion is heard with the uid that
    // the slot finds at the announced position.
    std::vector<std::string> seen;
    inputs->inputInserted.connect([&](unsigned int i) {
        TweakInputController* at = inputs->getInput(i);
        seen.push_back("+" + std::to_string(i) + ":" + (at ? std::to_string(at->getUid()) : "none"));
    });
    inputs->entryInputInserted.connect([&](unsigned int i) {
        EntryInputController* at = inputs->getEntryInput(i);
        seen.push_back("e+" + std::to_string(i) + ":" + (at ? std::to_string(at->getUid()) : "none"));
    });
    inputs->inputRemoved.connect([&](unsigned int i) { seen.push_back("-" + std::to_string(i)); });
    inputs->entryInputRemoved.connect([&](unsigned int i) { seen.push_back("e-" + std::to_string(i)); });
    inputs->inputMoved.connect(
        [&](unsigned int a, unsigned int b) { seen.push_back(std::to_string(a) + ">" + std::to_string(b)); });

    using Step = std::function<void(Ptv::Data::ModificationContext&)>;
    struct Case
    {
        const char* name;
        Step change;
        std::vector<std::string> done;
        std::vector<std::string> undone;
    };
    const std::vector<Case> cases = {
        {"appended tweaks and an entry",
         [&](Ptv::Data::ModificationContext& context) {
             graph->paramInputs.pushBack(context, newInputOfKind(41, 'T'));
             graph->paramInputs.pushBack(context, newInputOfKind(42, 'E'));
             graph->paramInputs.pushBack(context, newInputOfKind(43, 'N'));
             graph->paramInputs.pushBack(context, newInputOfKind(44, 'T'));
         },
         {"+2:41", "e+1:42", "+3:44"},
         {"-2", "e-1", "-2"}},
        {"a run in the middle, before the only entry",
         [&](Ptv::Data::ModificationContext& context) {
             graph->paramInputs.insert(context, 1, newInputOfKind(41, 'T'));
             graph->paramInputs.insert(context, 2, newInputOfKind(42, 'E'));
             graph->paramInputs.insert(context, 3, newInputOfKind(43, 'T'));
         },
         {"+1:41", "e+0:42", "+2:43"},
         {"-1", "e-0", "-1"}},
        {"two runs apart, at the front and after the entry",
         [&](Ptv::Data::ModificationContext& context) {
             graph->paramInputs.insert(context, 0, newInputOfKind(41, 'E'));
             graph->paramInputs.insert(context, 1, newInputOfKind(42, 'T'));
             graph->paramInputs.insert(context, 4, newInputOfKind(43, 'T'));
         },
         {"e+0:41", "+0:42", "+2:43"},
         {"e-0", "-0", "-1"}},
        {"insertions mixed with a removal and a move",
         [&](Ptv::Data::ModificationContext& context) {
             graph->paramInputs.insert(context, 0, newInputOfKind(41, 'T'));
             graph->paramInputs.eraseObject(context, input(31));
             graph->paramInputs.move(context, 2, -1);
             graph->paramInputs.pushBack(context, newInputOfKind(42, 'E'));
             graph->paramInputs.pushBack(context, newInputOfKind(43, 'T'));
         },
         {},
         {}}, // only kept in step, and heard again alike on redo
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto inStep = [&] {
            std::vector<std::uint32_t> tweaks;
            std::vector<std::uint32_t> entries;
            for (Ptv::Data::BaseObject* child : graph->paramInputs) {
                const auto* data = static_cast<ParamInput*>(child);
                if (data->isConnectable.value())
                    entries.push_back(data->uid.value());
                else if (data->type.value() != 1u)
                    tweaks.push_back(data->uid.value());
            }
            std::vector<std::uint32_t> tweakUids;
            for (TweakInputController* tweak : inputs->getInputs())
                tweakUids.push_back(tweak->getUid());
            std::vector<std::uint32_t> entryUids;
            for (EntryInputController* entry : inputs->getEntryInputs())
                entryUids.push_back(entry->getUid());
            EXPECT_EQ(tweakUids, tweaks);
            EXPECT_EQ(entryUids, entries);
        };
        seen.clear();
        ASSERT_TRUE(edit([&](Ptv::Data::ModificationContext& context) {
            c.change(context);
            return true;
        }));
        const std::vector<std::string> done = seen;
        if (!c.done.empty()) {
            EXPECT_EQ(done, c.done);
        }
        inStep();
        seen.clear();
        ASSERT_TRUE(undo());
        if (!c.undone.empty()) {
            EXPECT_EQ(seen, c.undone);
        }
        inStep();
        seen.clear();
        ASSERT_TRUE(redo());
        EXPECT_EQ(seen, done) << "a redo is heard as the edit was";
        inStep();
        ASSERT_TRUE(undo());
        inStep();
    }
}

TEST_F(InputsControllerTest, RemovalAndReleaseDeleteTheControllers)
{
    TweakInputController* flag = inputs->getInput(1);
    inputs->removeTweakInput(flag);
    EXPECT_EQ(heard, (std::vector<std::string>{"-1", "changed"}));
    EXPECT_EQ(services.commandsNamed(QStringLiteral("Remove Input Tweak")).size(), 1);
    EXPECT_EQ(tweakIdentifiers(), std::vector<std::string>{"amount"});

    // A list whose last holder lets go gets a fresh controller, rebuilt in
    // list order: tweaks and entries interleaved, identifiers out of
    // alphabetical order.
    Graph other;
    const auto append = [&other](const char* identifier, std::uint32_t uid, unsigned type, bool connectable) {
        auto* added = new ParamInput;
        added->identifier.setValueNoHistory(identifier);
        added->uid.setValueNoHistory(uid);
        added->type.setValueNoHistory(type);
        added->isConnectable.setValueNoHistory(connectable);
        other.paramInputs.pushBackNoHistory(added);
    };
    append("zeta", 71, 256, false);
    append("picture", 72, 1, true);
    append("alpha", 73, 4, false);
    append("mask", 74, 2, true);
    append("middle", 75, 256, false);
    const auto listed = [](const InputsController& controller) {
        std::vector<std::string> names;
        for (TweakInputController* tweak : controller.getInputs())
            names.push_back(tweak->getIdentifierStdString());
        for (EntryInputController* entry : controller.getEntryInputs())
            names.push_back("entry " + std::to_string(entry->getUid()));
        return names;
    };
    const std::vector<std::string> inListOrder{"zeta", "alpha", "middle", "entry 72", "entry 74"};
    QSharedPointer<InputsController> held =
        InputsController::getFromGraph(InputsController::InputsBox(&other.paramInputs));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(InputsController::getFromGraph(InputsController::InputsBox(&other.paramInputs)), held);
    EXPECT_EQ(listed(*held), inListOrder);
    // Inputs added while nobody holds a controller are in the rebuilt one,
    // in their places.
    held.reset();
    append("beta", 76, 256, false);
    append("image", 77, 1, true);
    held = InputsController::getFromGraph(InputsController::InputsBox(&other.paramInputs));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->getInputCount(), 4);
    EXPECT_EQ(held->getEntryInputCount(), 3);
    EXPECT_EQ(listed(*held),
              (std::vector<std::string>{"zeta", "alpha", "middle", "beta", "entry 72", "entry 74", "entry 77"}));
    EXPECT_EQ(held->findInputByUid(75), held->getInput(2));
    EXPECT_EQ(held->findEntryInputByUid(74), held->getEntryInput(1));
}

TEST_F(InputsControllerTest, TweakShapesFromDescriptionsAndRecords)
{
    TweakInputController* amount = inputs->findInputByUid(31);
    using Ptv::MVXData::Desc::Parameter;
    struct Case
    {
        int descriptionType;
        unsigned expected;
    };
    for (const Case& c : {Case{258, 256u}, Case{2304, 2048u}, Case{16, 2048u}}) {
        Parameter description("amount", c.descriptionType, "Amount", "How much");
        amount->setTweakFromParameterDesc(description);
        EXPECT_EQ(amount->getType(), c.expected) << c.descriptionType;
    }
    // The input keeps its own identifier; the widget name stays, its options
    // go.
    ParamInput* data = input(31);
    EXPECT_EQ(data->identifier.value(), "amount");
    EXPECT_EQ(data->attributes.label.value(), "Amount");
    EXPECT_EQ(data->defaultWidget.name.value(), "slider");
    EXPECT_TRUE(data->defaultWidget.options.empty());

    // A description naming another input's identifier gets a suffix.
    Parameter clash("flag", 256, "Flag", "F");
    clash.properties["editorID"] = QStringLiteral("dropdownlist");
    clash.properties["parameters"] = QStringLiteral("2;0;Linear;1;Smooth");
    amount->setTweakFromParameterDesc(clash);
    EXPECT_EQ(data->identifier.value(), "flag_1");
    EXPECT_EQ(data->defaultWidget.name.value(), "dropdownlist");
    const auto items = amount->getDropDownItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].value, 1);
    EXPECT_EQ(items[1].label, "Smooth");
    EXPECT_EQ(amount->getDropDownItemCount(), 2u);
    EXPECT_EQ(TweakInputController::parseDropDownItems(QStringLiteral("2;x;Bad;1;Good")).size(), 1u);

    // GUI properties: an empty value removes an option.
    amount->setGuiProperties({{"parameters", QString()}, {"min", QStringLiteral("0")}});
    EXPECT_TRUE(amount->getDropDownItems().empty());
    ASSERT_EQ(data->defaultWidget.options.size(), 1u);

    // The record form takes every field.
    ParamInputStruct record = amount->getParamInputStruct();
    record.setLabel(QStringLiteral("From record"));
    record.guiProperties() = {{"editorID", QStringLiteral("slider")}, {"max", QString()}};
    amount->setTweakFromParamInputStruct(record);
    EXPECT_EQ(data->attributes.label.value(), "From record");
    EXPECT_EQ(data->defaultWidget.name.value(), "slider");
    ASSERT_EQ(data->defaultWidget.options.size(), 1u);
    EXPECT_EQ(static_cast<Ptv::MVXData::Content::Option*>(data->defaultWidget.options.front())->name.value(), "max");
}

TEST_F(InputsControllerTest, DefaultValuesAreStoredOnlyWhenTheyFit)
{
    TweakInputController* amount = inputs->findInputByUid(31);
    std::vector<float> heardValues;
    amount->defaultValueChanged.connect([&](const boost::any& value) {
        if (const auto* vector = boost::any_cast<Ptv::Data::Vec<float, 1>>(&value))
            heardValues.push_back((*vector)[0]);
    });
    EXPECT_TRUE(amount->setDefaultValue(Ptv::Data::Vec<float, 1>(0.75f)));
    EXPECT_EQ(heardValues, std::vector<float>{0.75f});
    // Another type is refused, and the caller is told so.
    EXPECT_FALSE(amount->setDefaultValue(std::string("text")));
    using Float1 = Ptv::Data::Vec<float, 1>;
    EXPECT_EQ(boost::any_cast<Float1>(amount->getDefaultValue())[0], 0.75f);

    // Edits with the same merge key make one undo step.
    amount->setMergeKey(QStringLiteral("drag"));
    amount->setDefaultValue(Ptv::Data::Vec<float, 1>(0.1f));
    amount->setDefaultValue(Ptv::Data::Vec<float, 1>(0.2f));
    EXPECT_EQ(heardValues.back(), 0.2f);

    // setType changes the type only.
    amount->setType(512);
    EXPECT_EQ(input(31)->type.value(), 512u);
    EXPECT_EQ(input(31)->defaultWidget.name.value(), "slider");
}

TEST_F(InputsControllerTest, UndoTextsReachTheCommandLog)
{
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(services.folder.path()));
    services.commands->setCommandLogEnabled(true);
    inputs->addTweakInput(256, QStringLiteral("logged"));
    inputs->removeTweakInput(inputs->findInputByIdentifier("logged"));
    inputs->getEntryInput(0)->setType(2);
    services.commands->setCommandLogEnabled(false);
    QFile log(QDir(services.folder.path()).filePath(QStringLiteral("commands.log")));
    const bool opened = log.open(QIODevice::ReadOnly);
    const QString text = opened ? QString::fromUtf8(log.readAll()) : QString();
    QDir::setCurrent(previous);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(text.contains(QStringLiteral("Execute : Add Input Tweak"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Execute : Remove Input Tweak"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Execute : Debug: set type of entry"))) << text.toStdString();
}

TEST_F(InputsControllerTest, FieldSignalsListenFromTheirFirstConnection)
{
    // A controller nobody watches registers nothing on its input's fields
    // (no input node follows the entry here).
    ParamInput* img = input(30);
    for (const Ptv::Data::BaseObject* field :
         std::vector<const Ptv::Data::BaseObject*>{&img->identifier, &img->attributes.label,
                                                   &img->attributes.description, &img->visibleIf, &img->type,
                                                   &img->defaultValue})
        EXPECT_EQ(field->listenerCount(), 0u);

    TweakInputController* amount = inputs->findInputByUid(31);
    ParamInput* data = input(31);
    std::vector<std::string> changes;
    const auto text = [&changes](const char* name) {
        return [&changes, name](const QString& value) { changes.push_back(name + (" " + value.toStdString())); };
    };
    const auto bare = [&changes](const char* name) { return [&changes, name] { changes.push_back(name); }; };
    struct Case
    {
        const char* name;
        std::function<void()> connect;
        const Ptv::Data::BaseObject* field;
        /// Listeners the first connection adds to the field.
        std::size_t added;
        std::function<void()> change;
        std::vector<std::string> heard;
    };
    const std::vector<Case> cases = {
        {"identifier", [&] { amount->identifierChanged.connect(text("identifier")); }, &data->identifier, 1,
         [&] { amount->setIdentifier(QStringLiteral("gain")); }, {"identifier gain"}},
        {"label", [&] { amount->labelChanged.connect(text("label")); }, &data->attributes.label, 1,
         [&] { amount->setLabel(QStringLiteral("Gain")); }, {"label Gain"}},
        {"description", [&] { amount->descriptionChanged.connect(text("description")); },
         &data->attributes.description, 1, [&] { amount->setDescription(QStringLiteral("How much")); },
         {"description How much"}},
        {"visibility", [&] { amount->visibleIfConditionChanged.connect(text("visibleIf")); }, &data->visibleIf, 1,
         [&] { amount->setVisibleIfCondition(QStringLiteral("input.flag")); }, {"visibleIf input.flag"}},
        // The graph controller watches every tweak's default value already.
        {"default", [&] { amount->defaultChanged.connect(bare("default")); }, &data->defaultValue, 0,
         [&] { amount->setDefaultValue(Ptv::Data::Vec<float, 1>(0.25f)); }, {"default"}},
        {"type", [&] { amount->typeChanged.connect(bare("type")); }, &data->type, 1, [&] { amount->setType(512); },
         {"type"}},
        {"anything below", [&] { amount->dataChanged.connect(bare("data")); }, data, 1,
         [&] { amount->setGroup(QStringLiteral("Main")); }, {"data"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = c.field->listenerCount();
        c.connect();
        EXPECT_EQ(c.field->listenerCount(), before + c.added);
        // A second slot shares the registration.
        c.connect();
        EXPECT_EQ(c.field->listenerCount(), before + c.added);
        changes.clear();
        c.change();
        std::vector<std::string> twice;
        for (const std::string& heard : c.heard) {
            twice.push_back(heard);
            twice.push_back(heard);
        }
        EXPECT_EQ(changes, twice);
    }
    // Undo is heard like any other change of a watched field.
    changes.clear();
    ASSERT_TRUE(undo());
    EXPECT_EQ(changes, (std::vector<std::string>{"data", "data"}));
}

TEST(TweakInputControllerTest, DefaultValueSignalsKeepTheirOrderWhicheverConnectsFirst)
{
    ParamInput data;
    data.type.setValueNoHistory(256u);
    TweakInputController amount{TweakInputController::InputBox(&data)};
    std::vector<std::string> order;
    amount.defaultValueChanged.connect([&order](const boost::any&) { order.push_back("value"); });
    EXPECT_TRUE(amount.defaultValueChanged.isListening());
    EXPECT_TRUE(amount.defaultChanged.isListening());
    EXPECT_FALSE(amount.typeChanged.isListening());
    amount.defaultChanged.connect([&order] { order.push_back("default"); });
    EXPECT_EQ(data.defaultValue.listenerCount(), 2u);
    {
        Ptv::Data::ModificationContext context(nullptr);
        ASSERT_TRUE(DataController::setConstantValue(context, data, Ptv::Data::Vec<float, 1>(0.25f)));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"default", "value"}));
}

namespace {

/// An owner that hears a controller's type changes through a relay.
struct TypeRelayOwner
{
    void onType() { ++heard; }
    int heard = 0;
};

} // namespace

TEST_F(InputsControllerTest, ARelayListensLikeASlot)
{
    EntryInputController* img = inputs->getEntryInput(0);
    TypeRelayOwner owner;
    EXPECT_FALSE(img->typeChanged.isListening());
    img->typeChanged.setRelay<&TypeRelayOwner::onType>(&owner);
    EXPECT_TRUE(img->typeChanged.isListening());
    EXPECT_TRUE(img->typeChanged.empty());
    img->setType(2);
    EXPECT_EQ(owner.heard, 1);
    img->typeChanged.clearRelay();
    img->setType(1);
    EXPECT_EQ(owner.heard, 1);
}

namespace {

/// The inputs controller of the fixture's graph taken alone (no graph
/// controller asks for its tweaks), driven by random edits.
class LazyInputsTest : public GraphFixture
{
protected:
    void SetUp() override
    {
        load(packageAround("inputs", inputsContent));
        inputs = InputsController::getFromGraph(InputsController::InputsBox(&graph->paramInputs));
        ASSERT_NE(inputs, nullptr);
        // What the index signals tell, with the controllers asked for so far
        // at their places (null: never asked for).
        tweaks.assign(std::size_t(inputs->getInputCount()), nullptr);
        entries.assign(std::size_t(inputs->getEntryInputCount()), nullptr);
        inputs->inputInserted.connect(
            [this](unsigned int i) { tweaks.insert(tweaks.begin() + std::ptrdiff_t(i), nullptr); });
        inputs->inputRemoved.connect([this](unsigned int i) { eraseAt(tweaks, i); });
        inputs->inputMoved.connect([this](unsigned int a, unsigned int b) { moveAt(tweaks, a, b); });
        inputs->entryInputInserted.connect(
            [this](unsigned int i) { entries.insert(entries.begin() + std::ptrdiff_t(i), nullptr); });
        inputs->entryInputRemoved.connect([this](unsigned int i) { eraseAt(entries, i); });
        inputs->entryInputMoved.connect([this](unsigned int a, unsigned int b) { moveAt(entries, a, b); });
    }

    template <typename T>
    void eraseAt(std::vector<T*>& list, unsigned int i)
    {
        ASSERT_LT(i, list.size());
        list.erase(list.begin() + std::ptrdiff_t(i));
    }
    template <typename T>
    void moveAt(std::vector<T*>& list, unsigned int a, unsigned int b)
    {
        ASSERT_LT(a, list.size());
        ASSERT_LT(b, list.size());
        T* moved = list[a];
        list.erase(list.begin() + std::ptrdiff_t(a));
        list.insert(list.begin() + std::ptrdiff_t(b), moved);
    }

    /// Runs the edit; a command it made can be undone and redone.
    void edit(const GraphEdits::Edit& change)
    {
        const auto before = services.executed.size();
        GraphEdits::run(change, QStringLiteral("Test Edit"));
        if (services.executed.size() != before) {
            done.push_back(services.executed.last());
            undone.clear();
        }
    }
    void undoOne()
    {
        if (done.empty())
            return;
        auto command = done.back().dynamicCast<Ptv::Core::IUndoableCommand>();
        done.pop_back();
        ASSERT_TRUE(command && command->undo());
        undone.push_back(command);
    }
    void redoOne()
    {
        if (undone.empty())
            return;
        auto command = undone.back();
        undone.pop_back();
        ASSERT_TRUE(command->redo());
        done.push_back(command);
    }

    /// The controllers asked for so far are the live ones at the places the
    /// signals gave them, and the lists are those of a controller rebuilt
    /// from the data.
    void expectInStep(bool all)
    {
        InputsController rebuilt{InputsController::InputsBox(&graph->paramInputs)};
        ASSERT_EQ(inputs->getInputCount(), rebuilt.getInputCount());
        ASSERT_EQ(inputs->getEntryInputCount(), rebuilt.getEntryInputCount());
        ASSERT_EQ(tweaks.size(), std::size_t(rebuilt.getInputCount()));
        ASSERT_EQ(entries.size(), std::size_t(rebuilt.getEntryInputCount()));
        for (unsigned int i = 0; i < tweaks.size(); ++i) {
            if (!all && !tweaks[i])
                continue;
            TweakInputController* live = inputs->getInput(i);
            if (tweaks[i]) {
                EXPECT_EQ(live, tweaks[i]) << "tweak " << i;
            }
            tweaks[i] = live;
            EXPECT_EQ(live->getInput().get(), rebuilt.getInput(i)->getInput().get()) << "tweak " << i;
            EXPECT_EQ(inputs->findInputByUid(live->getUid()), live);
        }
        for (unsigned int i = 0; i < entries.size(); ++i) {
            if (!all && !entries[i])
                continue;
            EntryInputController* live = inputs->getEntryInput(i);
            if (entries[i]) {
                EXPECT_EQ(live, entries[i]) << "entry " << i;
            }
            entries[i] = live;
            EXPECT_EQ(live->getInput().get(), rebuilt.getEntryInput(i)->getInput().get()) << "entry " << i;
            EXPECT_EQ(inputs->findEntryInputByIdentifier(live->getIdentifierStdString()), live);
        }
        if (all) {
            EXPECT_EQ(inputs->getInputs(), tweaks);
            EXPECT_EQ(inputs->getEntryInputs(), entries);
        }
    }

    /// The uid of the tweak at the index, as a controller rebuilt from the
    /// data sees it.
    std::uint32_t uidOfTweak(unsigned int index) const
    {
        InputsController rebuilt{InputsController::InputsBox(&graph->paramInputs)};
        return rebuilt.getInput(index) ? rebuilt.getInput(index)->getUid() : 0u;
    }

    QSharedPointer<InputsController> inputs;
    std::vector<TweakInputController*> tweaks;
    std::vector<EntryInputController*> entries;
    std::vector<Ptv::Core::ICommand::SPtr> done;
    std::vector<QSharedPointer<Ptv::Core::IUndoableCommand>> undone;
};

} // namespace

TEST_F(LazyInputsTest, ControllersMadeOnRequestStayTheSameThroughRandomEdits)
{
    struct Case
    {
        const char* name;
        unsigned seed;
        int steps;
        /// Controllers asked for before the first edit: every n-th (0: none).
        int earlyEvery;
        /// Weight of asking for a controller among the other steps.
        int askWeight;
    };
    const Case cases[] = {
        {"none asked for before, few later", 1, 80, 0, 1},
        {"every other asked for before, many later", 2, 80, 2, 6},
        {"all asked for before, none later", 3, 80, 1, 0},
        {"none ever asked for until the end", 4, 80, 0, 0},
        {"long run, some asked for", 5, 200, 3, 2},
    };
    std::uint32_t nextUid = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(c.seed);
        const auto pick = [&random](std::size_t count) {
            return std::size_t(std::uniform_int_distribution<std::size_t>(0, count - 1)(random));
        };
        const auto newInput = [&] { return newInputOfKind(nextUid++, "TTEN"[pick(4)]); };
        // Enough inputs of each kind to shuffle.
        edit([&](Ptv::Data::ModificationContext& context) {
            for (int i = 0; i < 12; ++i)
                graph->paramInputs.pushBack(context, newInput());
            return true;
        });
        if (c.earlyEvery > 0) {
            for (unsigned int i = 0; i < tweaks.size(); i += unsigned(c.earlyEvery))
                tweaks[i] = inputs->getInput(i);
            for (unsigned int i = 0; i < entries.size(); i += unsigned(c.earlyEvery))
                entries[i] = inputs->getEntryInput(i);
        }
        const int weights[] = {3, 3, 3, 4, 2, 1, 3, 2, 2, c.askWeight};
        std::discrete_distribution<int> step(std::begin(weights), std::end(weights));
        for (int s = 0; s < c.steps; ++s) {
            const std::size_t size = graph->paramInputs.size();
            const int kind = step(random);
            SCOPED_TRACE("step " + std::to_string(s) + " kind " + std::to_string(kind));
            switch (kind) {
            case 0: // a run appended
                edit([&](Ptv::Data::ModificationContext& context) {
                    for (std::size_t n = 1 + pick(3); n > 0; --n)
                        graph->paramInputs.pushBack(context, newInput());
                    return true;
                });
                break;
            case 1: // a run inserted somewhere
                edit([&](Ptv::Data::ModificationContext& context) {
                    const std::size_t at = pick(size + 1);
                    for (std::size_t n = 0, count = 1 + pick(3); n < count; ++n)
                        graph->paramInputs.insert(context, at + n, newInput());
                    return true;
                });
                break;
            case 2: // an input erased
                if (size > 0)
                    edit([&](Ptv::Data::ModificationContext& context) {
                        return graph->paramInputs.eraseObject(context, graph->paramInputs.at(pick(size)));
                    });
                break;
            case 3: // an input moved in the data
                if (size > 1)
                    edit([&](Ptv::Data::ModificationContext& context) {
                        const std::size_t from = pick(size);
                        graph->paramInputs.move(context, from, std::int32_t(pick(size)) - std::int32_t(from));
                        return true;
                    });
                break;
            case 4: // a typed move through the controller
                if (pick(2) == 0 && !tweaks.empty())
                    inputs->moveTweakInput(unsigned(pick(tweaks.size())), unsigned(pick(tweaks.size())));
                else if (!entries.empty())
                    inputs->moveEntryInput(unsigned(pick(entries.size())), unsigned(pick(entries.size())));
                break;
            case 5: // a tweak removed through its controller
                if (!tweaks.empty())
                    inputs->removeTweakInput(inputs->getInput(unsigned(pick(tweaks.size()))));
                break;
            case 6:
                undoOne();
                break;
            case 7:
                redoOne();
                break;
            case 8: // several changes in one edit
                edit([&](Ptv::Data::ModificationContext& context) {
                    graph->paramInputs.insert(context, pick(size + 1), newInput());
                    if (graph->paramInputs.size() > 2) {
                        graph->paramInputs.eraseObject(context, graph->paramInputs.at(pick(graph->paramInputs.size())));
                        const std::size_t from = pick(graph->paramInputs.size());
                        graph->paramInputs.move(context, from,
                                                std::int32_t(pick(graph->paramInputs.size())) - std::int32_t(from));
                    }
                    graph->paramInputs.pushBack(context, newInput());
                    return true;
                });
                break;
            default: // a controller asked for, by position or by a search
                if (pick(2) == 0 && !tweaks.empty()) {
                    const unsigned int i = unsigned(pick(tweaks.size()));
                    TweakInputController* found = pick(2) == 0
                                                      ? inputs->getInput(i)
                                                      : inputs->findInputByUid(uidOfTweak(i));
                    if (tweaks[i]) {
                        EXPECT_EQ(found, tweaks[i]);
                    }
                    tweaks[i] = found;
                } else if (!entries.empty()) {
                    const unsigned int i = unsigned(pick(entries.size()));
                    EntryInputController* found = inputs->getEntryInput(i);
                    if (entries[i]) {
                        EXPECT_EQ(found, entries[i]);
                    }
                    entries[i] = found;
                }
                break;
            }
            expectInStep(false);
            if (HasFatalFailure() || HasFailure())
                return;
        }
        expectInStep(true);
        while (!done.empty())
            undoOne();
        expectInStep(true);
        while (!undone.empty())
            redoOne();
        expectInStep(true);
    }
}

TEST_F(LazyInputsTest, MovesPastInputsOfTheOtherKindsKeepTheTypedOrder)
{
    // The list: amount (tweak 31), img (entry 30), flag (tweak 32), plain
    // (33, of no kind).
    std::vector<std::string> moves;
    inputs->inputMoved.connect(
        [&](unsigned int a, unsigned int b) { moves.push_back(std::to_string(a) + ">" + std::to_string(b)); });
    inputs->entryInputMoved.connect(
        [&](unsigned int a, unsigned int b) { moves.push_back("e" + std::to_string(a) + ">" + std::to_string(b)); });
    struct Case
    {
        const char* name;
        std::size_t from;
        std::int32_t offset;
        std::vector<std::string> heard;
        std::vector<std::uint32_t> tweaks;
    };
    const Case cases[] = {
        {"a tweak after the input of no kind", 2, 1, {"1>1"}, {31, 32}},
        {"a tweak after the entry", 0, 1, {"0>0"}, {31, 32}},
        {"a tweak after the entry and the other tweak", 0, 2, {"0>1"}, {32, 31}},
        {"a tweak to the front", 2, -2, {"1>0"}, {32, 31}},
        {"the entry to the end", 1, 2, {"e0>0"}, {31, 32}},
        {"the input of no kind to the front", 3, -3, {}, {31, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        moves.clear();
        edit([&](Ptv::Data::ModificationContext& context) {
            graph->paramInputs.move(context, c.from, c.offset);
            return true;
        });
        EXPECT_EQ(moves, c.heard);
        std::vector<std::uint32_t> uids;
        for (TweakInputController* tweak : inputs->getInputs())
            uids.push_back(tweak->getUid());
        EXPECT_EQ(uids, c.tweaks);
        expectInStep(true);
        undoOne();
        expectInStep(true);
    }
}

TEST_F(LazyInputsTest, LongListsAreMirroredFromTheirArrayOrTheirLinks)
{
    // The uids of the tweaks and of the entries as the list's links give
    // them, against those of the followed controller and of a controller
    // made now.
    const auto uidsOf = [](const auto& controllers) {
        std::vector<std::uint32_t> uids;
        for (const auto* controller : controllers)
            uids.push_back(controller->getUid());
        return uids;
    };
    const auto expectMirrors = [&](const char* step, bool followed) {
        SCOPED_TRACE(step);
        std::vector<std::uint32_t> tweakUids;
        std::vector<std::uint32_t> entryUids;
        for (auto it = graph->paramInputs.begin(); it != graph->paramInputs.end(); ++it) {
            const auto* data = static_cast<const ParamInput*>(*it);
            if (data->isConnectable.value())
                entryUids.push_back(data->uid.value());
            else if (data->type.value() != 1u)
                tweakUids.push_back(data->uid.value());
        }
        InputsController fresh{InputsController::InputsBox(&graph->paramInputs)};
        EXPECT_EQ(uidsOf(fresh.getInputs()), tweakUids);
        EXPECT_EQ(uidsOf(fresh.getEntryInputs()), entryUids);
        if (followed) {
            EXPECT_EQ(uidsOf(inputs->getInputs()), tweakUids);
            EXPECT_EQ(uidsOf(inputs->getEntryInputs()), entryUids);
            expectInStep(true);
        }
    };
    std::uint32_t nextUid = 500;
    const auto newInput = [&nextUid] {
        const std::uint32_t uid = nextUid++;
        return newInputOfKind(uid, "TENT"[uid % 4]);
    };
    const auto hasArray = [this] { return graph->paramInputs.recordedChildArray() != nullptr; };

    edit([&](Ptv::Data::ModificationContext& context) {
        for (int i = 0; i < 30; ++i)
            graph->paramInputs.pushBack(context, newInput());
        return true;
    });
    EXPECT_TRUE(hasArray());
    expectMirrors("appended past the array's length", true);
    edit([&](Ptv::Data::ModificationContext& context) {
        for (std::size_t at = 10; at < 13; ++at)
            graph->paramInputs.insert(context, at, newInput());
        return true;
    });
    EXPECT_FALSE(hasArray());
    expectMirrors("inserted in the middle", true);
    edit([&](Ptv::Data::ModificationContext& context) {
        for (int i = 0; i < 5; ++i)
            graph->paramInputs.pushBack(context, newInput());
        return true;
    });
    EXPECT_FALSE(hasArray());
    expectMirrors("appended without the array", true);
    (void)graph->paramInputs.childArray();
    edit([&](Ptv::Data::ModificationContext& context) {
        graph->paramInputs.eraseRange(context, graph->paramInputs.size() - 2, 2);
        for (int i = 0; i < 4; ++i)
            graph->paramInputs.pushBack(context, newInput());
        graph->paramInputs.move(context, 3, 20);
        graph->paramInputs.insert(context, 1, newInput());
        return true;
    });
    expectMirrors("mixed edit", true);
    while (!done.empty()) {
        undoOne();
        expectMirrors("undone", true);
    }
    while (!undone.empty()) {
        redoOne();
        expectMirrors("redone", true);
    }

    // Changes without history are not announced, so only a controller made
    // afterwards sees them.
    for (int i = 0; i < 10; ++i)
        graph->paramInputs.pushBackNoHistory(newInput());
    expectMirrors("appended without history", false);
    (void)graph->paramInputs.childArray();
    for (int i = 0; i < 10; ++i)
        graph->paramInputs.pushBackNoHistory(newInput());
    EXPECT_TRUE(hasArray());
    expectMirrors("appended without history to the array", false);
    graph->paramInputs.eraseNoHistory(std::prev(graph->paramInputs.end()));
    expectMirrors("last erased without history", false);
    graph->paramInputs.insertNoHistory(2, newInput());
    EXPECT_FALSE(hasArray());
    expectMirrors("inserted without history", false);
}

// A heard tweak announces each change of its default value at the moment and
// in the order the signal of its controller does: here a controller of a
// second mirror connected right after the tweak is heard, so that every
// announcement of the list is directly followed by the controller's. That
// holds for edits of several inputs at once, insertions, removals undone,
// undo and redo, while the tweak controllers of the list stay unmade. A tweak
// not heard announces nothing.
TEST_F(LazyInputsTest, HeardDefaultValuesAreAnnouncedWhenTheControllersSignalsAre)
{
    edit([&](Ptv::Data::ModificationContext& context) {
        graph->paramInputs.pushBack(context, newInputOfKind(51, 'T'));
        graph->paramInputs.pushBack(context, newInputOfKind(52, 'T'));
        return true;
    });
    ASSERT_EQ(inputs->getInputCount(), 4); // amount, flag, 51, 52

    InputsController other{InputsController::InputsBox(&graph->paramInputs)};
    std::vector<std::string> log;
    std::vector<boost::signals2::scoped_connection> connections;
    connections.emplace_back(inputs->tweakDefaultValueChanged.connect(
        [&log](std::uint32_t uid) { log.push_back("list " + std::to_string(uid)); }));
    const auto hear = [&](unsigned int index) {
        inputs->hearDefaultValue(index);
        TweakInputController* tweak = other.getInput(index);
        ASSERT_NE(tweak, nullptr);
        const std::uint32_t uid = tweak->getUid();
        connections.emplace_back(tweak->defaultValueChanged.connect(
            [&log, uid](const boost::any&) { log.push_back("controller " + std::to_string(uid)); }));
    };
    hear(0);
    hear(2);
    inputs->hearDefaultValue(2); // heard once only
    inputs->hearDefaultValue(9); // outside the list
    // Inserted inputs are heard once both mirrors hold them (the second one
    // hears of the insertion last).
    connections.emplace_back(other.inputInserted.connect([&](unsigned int index) { hear(index); }));

    const auto inputWithUid = [this](std::uint32_t uid) -> ParamInput* {
        for (Ptv::Data::BaseObject* child : graph->paramInputs) {
            auto* input = static_cast<ParamInput*>(child);
            if (input->uid.value() == uid)
                return input;
        }
        return nullptr;
    };
    const auto setDefaults = [&](const std::vector<std::uint32_t>& uids, float value) {
        return [&inputWithUid, uids, value](Ptv::Data::ModificationContext& context) {
            for (std::uint32_t uid : uids) {
                ParamInput* input = inputWithUid(uid);
                if (!input || !DataController::setConstantValue(context, *input, Ptv::Data::Vec<float, 1>(value)))
                    return false;
            }
            return true;
        };
    };
    // The list's announcements, each followed by the controller's for the
    // same input.
    const auto announced = [&log]() {
        std::vector<std::string> list;
        for (std::size_t i = 0; i < log.size(); i += 2) {
            const std::string uid = log[i].substr(log[i].find(' ') + 1);
            EXPECT_EQ(log[i], "list " + uid) << "announcement " << i;
            if (i + 1 < log.size()) {
                EXPECT_EQ(log[i + 1], "controller " + uid) << "announcement " << i;
            } else {
                ADD_FAILURE() << "the list's announcement of " << uid << " has no controller's after it";
            }
            list.push_back(uid);
        }
        log.clear();
        return list;
    };
    using Uids = std::vector<std::string>;

    // 51 and 52 get their first value: undoing takes the value away, which
    // a controller does not announce either.
    edit(setDefaults({52, 51, 31}, 0.25f));
    EXPECT_EQ(announced(), (Uids{"51", "31"})) << "52 is not heard";
    undoOne();
    EXPECT_EQ(announced(), (Uids{"31"}));
    redoOne();
    EXPECT_EQ(announced(), (Uids{"51", "31"}));
    edit(setDefaults({31, 51}, 0.5f));
    EXPECT_EQ(announced(), (Uids{"31", "51"}));
    undoOne();
    EXPECT_EQ(announced(), (Uids{"51", "31"})) << "undone in reverse order";

    // An input inserted and given a value in one edit is heard from its
    // insertion on, as a controller connected then would be.
    edit([&](Ptv::Data::ModificationContext& context) {
        graph->paramInputs.insert(context, 0, newInputOfKind(53, 'T'));
        return setDefaults({53, 31}, 0.75f)(context);
    });
    EXPECT_EQ(announced(), (Uids{"31"}));
    edit(setDefaults({31, 53}, 0.5f));
    EXPECT_EQ(announced(), (Uids{"31", "53"}));

    // Removed and brought back by the undo: heard once again.
    edit([&](Ptv::Data::ModificationContext& context) {
        return graph->paramInputs.eraseObject(context, inputWithUid(31));
    });
    EXPECT_TRUE(announced().empty());
    undoOne();
    EXPECT_TRUE(announced().empty());
    edit(setDefaults({31}, 1.f));
    EXPECT_EQ(announced(), (Uids{"31"}));

    for (unsigned int i = 0; i < unsigned(inputs->getInputCount()); ++i)
        EXPECT_FALSE(inputs->isInputControllerMade(i)) << "tweak " << i;

    // Once asked for, the controller hears for the list, its signals in the
    // order they keep when it listened from the start: the stored default,
    // then the value, whose first slot is the list's announcement.
    connections.clear();
    TweakInputController* amount = inputs->findInputByUid(31);
    ASSERT_NE(amount, nullptr);
    connections.emplace_back(inputs->tweakDefaultValueChanged.connect(
        [&log](std::uint32_t uid) { log.push_back("list " + std::to_string(uid)); }));
    connections.emplace_back(amount->defaultChanged.connect([&log] { log.push_back("default"); }));
    connections.emplace_back(amount->defaultValueChanged.connect([&log](const boost::any&) { log.push_back("value"); }));
    edit(setDefaults({31}, 2.f));
    EXPECT_EQ(log, (std::vector<std::string>{"default", "list 31", "value"}));
    log.clear();
    undoOne();
    EXPECT_EQ(log, (std::vector<std::string>{"default", "list 31", "value"}));
}

TEST_F(LazyInputsTest, AnEntryIsFoundByItsDataAlone)
{
    EntryInputController* img = inputs->findEntryInputWhere([](const ParamInput& input) { return input.type.value() == 1; });
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->getUid(), 30u);
    EXPECT_EQ(inputs->getEntryInput(0), img);
    EXPECT_EQ(inputs->findEntryInputWhere([](const ParamInput& input) { return input.type.value() == 2; }), nullptr);
    EXPECT_FALSE(inputs->isInputControllerMade(0));
    EXPECT_FALSE(inputs->isInputControllerMade(7)) << "outside the list";
}
