// Operand controllers on the operands of an instance node: signals of their
// changes, the flag edits with their undo texts and groups (refusing
// connections cuts the links in the same group), typed values and the
// operands around them.
#include "ModuleGraphFixture.h"

#include "mdldata/content/MDLOperandArray.h"
#include "mdldata/content/MDLOperandValue.h"
#include "module/CustomModule.h"
#include "module/PluginDesc.h"
#include "module/PluginDescMgr.h"
#include "module/PropertyDesc.h"
#include "moduledatacontrol/ModuleOperandController.h"
#include "mvxdata/content/Connection.h"

using namespace ModuleGraphFixture;
using Ptv::Module::Type;
using Ptv::Module::Value;
using Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance;
using Zel::MDLData::Content::MDLOperandArray;
using Zel::MDLData::Content::MDLOperandValue;
using Zel::ModuleDataControl::ModuleOperandController;

namespace {

// Builds two instance nodes. Node 1 has a float operand and an array operand, and node 2 only
// serves as the source of links. The tests create operand controllers straight on this data.
class ModuleOperandControllerTest : public ModuleGraphTest
{
protected:
    ModuleOperandControllerTest()
    {
        auto module = std::make_shared<Ptv::Module::CustomModule>("::lib", "/lib.mdl");
        auto desc = std::make_shared<Ptv::Module::PluginDesc>("::lib::mix", "module_graph_instance");
        desc->addInput(std::make_shared<Ptv::Module::PropertyDesc>("a", Type(Type::KindFloat)));
        desc->addOutput(std::make_shared<Ptv::Module::PropertyDesc>("out", Type(Type::KindFloat)));
        EXPECT_TRUE(module->getPluginDescMgr()->addPluginDesc(desc));
        TestGraphController::definition = makeDefinition({module});

        // The setup uses the NoHistory calls throughout, so the list of executed commands is empty
        // when a test begins and holds just the test's own edits.
        for (const std::uint32_t uid : {1u, 2u}) {
            auto* node = new MDLGraphNode();
            node->uid.setValueNoHistory(uid);
            auto* instance = new MDLGraphNodeImplementationMDLInstance();
            instance->mdlPath.setValueNoHistory("::lib::mix");
            node->implementation.setNoHistory(instance);
            graph->nodes.pushBackNoHistory(node);
            if (uid == 1) {
                target = node;
                valueOperand = new MDLOperandValue();
                valueOperand->name.setValueNoHistory("a");
                valueOperand->type.setValueNoHistory(Type(Type::KindFloat).toString());
                // The value is stored in the typed text form that setValue is later expected to
                // write, so setting 1 again compares as equal and changes nothing.
                valueOperand->value.setValueNoHistory(
                    Value::fromString("1", Type(Type::KindFloat)).toTypedString(nullptr, true));
                // Connections start out accepted. Otherwise refusing them would be no change and
                // the links would stay.
                valueOperand->metaData.acceptConnection.setValueNoHistory(true);
                instance->operands.pushBackNoHistory(valueOperand);
                array = new MDLOperandArray();
                array->name.setValueNoHistory("list");
                // The items get the texts 0, 1 and 2 but no name or type. They are reached by
                // position through the array.
                for (int i = 0; i < 3; ++i) {
                    auto* item = new MDLOperandValue();
                    item->value.setValueNoHistory(std::to_string(i));
                    array->items.pushBackNoHistory(item);
                }
                instance->operands.pushBackNoHistory(array);
            }
        }
        // Two links from node 2 into input "a" of node 1.
        for (int i = 0; i < 2; ++i) {
            auto* connection = new Ptv::MVXData::Content::Connection();
            connection->identifier.setValueNoHistory("a");
            connection->connRef.setValueNoHistory(2);
            target->connections.pushBackNoHistory(connection);
        }
        // The tests compare an operand's node controller with those found here, so a missing graph
        // controller is reported during setup.
        EXPECT_NE(controller(), nullptr);
    }

    /// Undoes the commands of the last (outermost) group, nested groups
    /// included, and takes its markers off the list.
    MDLGraphNode* target = nullptr;
    // Points at the operand handed to node 1. Tests read it to see what is really stored behind
    // the controller.
    MDLOperandValue* valueOperand = nullptr;
    MDLOperandArray* array = nullptr;
};

} // namespace

TEST_F(ModuleOperandControllerTest, RefusingConnectionsCutsBothLinksInOneGroup)
{
    // The braces matter: with parentheses this would declare a function with a parameter called
    // valueOperand and not create a controller.
    ModuleOperandController operand{ModuleOperandController::OperandBox(valueOperand)};
    ASSERT_EQ(operand.getNodeController(), controller()->findNodeController(1));
    int acceptSignals = 0;
    QObject::connect(&operand, &ModuleOperandController::signalAcceptConnectionChanged, [&] { ++acceptSignals; });

    operand.setAcceptConnection(true); // already set: nothing
    EXPECT_TRUE(services.executed.isEmpty());

    operand.setAcceptConnection(false);
    EXPECT_FALSE(operand.getAcceptConnection());
    EXPECT_EQ(target->connections.size(), 0u);
    EXPECT_EQ(acceptSignals, 1);
    const QStringList names = commandNames();
    // The number of commands that remove the links is left open. Only the frame is fixed: the
    // group begins, the flag is reset first and the group ends last.
    ASSERT_GE(names.size(), 3);
    EXPECT_EQ(names.first(), "BeginGroupCommand (Reset Accept Connection)");
    EXPECT_EQ(names[1], "Reset Accept Connection");
    EXPECT_EQ(names.last(), "EndGroupCommand");
    // The title may appear once only, so the removal of links does not open a second group under
    // it.
    EXPECT_EQ(names.count("BeginGroupCommand (Reset Accept Connection)"), 1);

    // Taking back one group restores the flag and both links together. An undo that split them
    // could leave links on an operand that refuses them.
    undoGroup();
    EXPECT_TRUE(operand.getAcceptConnection());
    EXPECT_EQ(target->connections.size(), 2u);
    EXPECT_TRUE(services.executed.isEmpty());

    // Flag edits without links; the default flag reports its new value.
    std::vector<bool> defaults;
    // This signal carries the new flag, so the values are collected and not just counted. The
    // repeated call with true must leave no entry.
    QObject::connect(&operand, &ModuleOperandController::signalIsDefaultValueChanged,
                     [&](bool isDefault) { defaults.push_back(isDefault); });
    operand.setIsDefaultValue(true);
    operand.setIsDefaultValue(true);
    operand.setIsDefaultValue(false);
    EXPECT_EQ(defaults, (std::vector<bool>{true, false}));
    // With no links to cut, each flag change is a group around a single command, and its text
    // tells setting from resetting.
    EXPECT_EQ(commandNames(), (QStringList{"BeginGroupCommand (Set Is Default Value)", "Set Is Default Value",
                                           "EndGroupCommand", "BeginGroupCommand (Reset Is Default Value)",
                                           "Reset Is Default Value", "EndGroupCommand"}));

    int nameSignals = 0;
    QObject::connect(&operand, &ModuleOperandController::signalNameChanged, [&] { ++nameSignals; });
    operand.setName("b");
    EXPECT_EQ(operand.getName(), "b");
    // The rename is a single command without group markers, as the last entry shows, so a plain
    // undo() is enough to take it back.
    EXPECT_EQ(commandNames().last(), "Set Constant Node Name");
    EXPECT_EQ(nameSignals, 1);
    ASSERT_TRUE(undo());
    EXPECT_EQ(operand.getName(), "a");
}

TEST_F(ModuleOperandControllerTest, ValuesAreTypedAndStoredOnlyWhenTheyDiffer)
{
    ModuleOperandController operand{ModuleOperandController::OperandBox(valueOperand)};
    EXPECT_EQ(operand.getType(), Type(Type::KindFloat));
    const Value one = Value::fromString("1", Type(Type::KindFloat));
    const Value two = Value::fromString("2.5", Type(Type::KindFloat));
    EXPECT_EQ(operand.getValue().toTypedString(), one.toTypedString());
    int valueSignals = 0;
    QObject::connect(&operand, &ModuleOperandController::signalValueChanged, [&] { ++valueSignals; });

    // Each row gives a value and a default flag for setValue, whether the call is accepted, and
    // the exact commands it must run.
    struct Case
    {
        const char* label;
        Value value;
        bool isDefault;
        bool accepted;
        QStringList commands;
    };
    // The rows share one operand and depend on their order. The third finds the value 1 already
    // stored and only sets the flag, and the fourth changes the value and has a flag to reset. An
    // empty value or one of another type is refused without a command, so an int is not converted
    // to float.
    const std::vector<Case> cases = {
        {"empty", Value(), false, false, {}},
        {"int on float", Value::fromString("3", Type(Type::KindInt)), false, false, {}},
        {"same value, flag set", one, true, true,
         {"BeginGroupCommand (Change node value)", "BeginGroupCommand (Set Is Default Value)",
          "Set Is Default Value", "EndGroupCommand", "EndGroupCommand"}},
        {"new value, flag reset", two, false, true,
         {"BeginGroupCommand (Change node value)", "Change Module node value",
          "BeginGroupCommand (Reset Is Default Value)", "Reset Is Default Value", "EndGroupCommand",
          "EndGroupCommand"}},
    };
    for (const Case& row : cases) {
        // Drops the commands of the row before, so the comparison covers this row alone. The
        // stored value and flag carry over.
        services.executed.clear();
        EXPECT_EQ(operand.setValue(row.value, row.isDefault), row.accepted) << row.label;
        EXPECT_EQ(commandNames(), row.commands) << row.label;
    }
    EXPECT_EQ(valueOperand->value.value(), two.toTypedString(nullptr, true));
    EXPECT_EQ(operand.getValue().toTypedString(), two.toTypedString());
    EXPECT_FALSE(operand.getIsDefaultValue());
    // Only the last row changes the value. The refused rows and the one that just sets the flag
    // must stay silent.
    EXPECT_EQ(valueSignals, 1);
    // The outer group holds the value command and the nested flag group. One undo therefore
    // returns to the state after the third row: value 1 with the flag set.
    undoGroup();
    EXPECT_EQ(operand.getValue().toTypedString(), one.toTypedString());
    EXPECT_TRUE(operand.getIsDefaultValue());

    // A string is stored in double quotes.
    auto* text = new MDLOperandValue();
    text->name.setValueNoHistory("s");
    text->type.setValueNoHistory(Type(Type::KindString).toString());
    // Added without history after the commands above, so it is no step of its own in the undo
    // list.
    target->implementation.childAs<MDLGraphNodeImplementationMDLInstance>()->operands.pushBackNoHistory(text);
    ModuleOperandController textOperand{ModuleOperandController::OperandBox(text)};
    ASSERT_TRUE(textOperand.setValue(Value::fromString("\"abc\"", Type(Type::KindString)), false));
    // Looks for the quoted text inside the stored one and leaves open what else the typed form may
    // contain.
    EXPECT_NE(text->value.value().find("\"abc\""), std::string::npos) << text->value.value();
}

TEST_F(ModuleOperandControllerTest, ItemsAndParentsOfOperands)
{
    ModuleOperandController list{ModuleOperandController::OperandBox(array)};
    ModuleOperandController value{ModuleOperandController::OperandBox(valueOperand)};
    EXPECT_EQ(list.getItemCount(), 3u);
    // A plain value counts as an operand without items, so its item list is empty and its item at
    // 0 is null.
    EXPECT_EQ(value.getItemCount(), 0u);
    const auto items = list.getItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(list.getItem(0).get(), items.front().get());
    // Three items have the positions 0 to 2. Position 3 gives an empty box and no out-of-range
    // access.
    EXPECT_EQ(list.getItem(3).get(), nullptr);
    EXPECT_EQ(value.getItem(0).get(), nullptr);
    EXPECT_TRUE(value.getItems().empty());

    ModuleOperandController item(items[1]);
    EXPECT_EQ(item.getParentOperand().get(), array);
    // This operand hangs directly on the instance, so it has no parent operand, unlike an item of
    // the array.
    EXPECT_EQ(value.getParentOperand().get(), nullptr);
    // The item is not in the node's own operand list. Its node is found although the array lies
    // between them.
    EXPECT_EQ(item.getNodeController(), controller()->findNodeController(1));

    // An item's change reaches the array's value signal.
    int listSignals = 0;
    QObject::connect(&list, &ModuleOperandController::signalValueChanged, [&] { ++listSignals; });
    edit([&](Ptv::Data::ModificationContext& context) {
        // The cast holds because the setup creates the array's items as plain values.
        static_cast<MDLOperandValue*>(items[1].get())->value.setValue(context, "7");
    });
    // At least one signal is required. How often the array reports a single change of an item is
    // left open.
    EXPECT_GE(listSignals, 1);
}
