// Values that an operand cannot store as they are (the module text writer
// refuses them, or their text holds a character XML cannot hold) are
// refused when they are set, by every road that stores one: the operand
// controller, a node added from a description, a new value operand. What
// is accepted reads back, after a save and a fresh read of the package,
// as the value it was.
#include "ModuleGraphFixture.h"

#include <QDir>
#include <QSharedPointer>

#include "../mvxdatacontrol/IoTestSupport.h"
#include "core/Msg.h"
#include "data/XmlDataWriter.h"
#include "mdldata/MDLDataFactory.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLInstance.h"
#include "mdldata/content/MDLOperandValue.h"
#include "module/CustomModule.h"
#include "module/PluginDesc.h"
#include "module/PluginDescMgr.h"
#include "module/PropertyDesc.h"
#include "module/ValueDataT.h"
#include "moduledatacontrol/ModuleOperandController.h"
#include "moduledatacontrol/ValueOperand.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/io/PackageReader.h"

using namespace ModuleGraphFixture;
using Ptv::Module::PluginDesc;
using Ptv::Module::PropertyDesc;
using Ptv::Module::Type;
using Ptv::Module::Value;
using Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance;
using Zel::MDLData::Content::MDLOperandValue;
using Zel::ModuleDataControl::ModuleOperandController;

namespace {

Value text(const std::string& value)
{
    return Value::DataT<std::string>::create(value);
}

/// A list of two strings.
Value strings(const std::string& first, const std::string& second)
{
    return Value::DataT<std::vector<std::string>>::create({first, second},
                                                         Type::makeList(Type(Type::KindString), 2));
}

/// Graph "shader" with node 1 instancing "::lib::label" (string "s", held
/// "plain").
class ModuleStoredValues : public ModuleGraphTest
{
protected:
    ModuleStoredValues()
    {
        services.registration.add(new Zel::MDLData::MDLDataFactory());
        module = std::make_shared<Ptv::Module::CustomModule>("::lib", "/lib.mdl");
        auto label = std::make_shared<PluginDesc>("::lib::label", "module_graph_instance");
        label->addInput(std::make_shared<PropertyDesc>("s", Type(Type::KindString)));
        label->addOutput(std::make_shared<PropertyDesc>("out", Type(Type::KindString)));
        EXPECT_TRUE(module->getPluginDescMgr()->addPluginDesc(label));
        TestGraphController::definition = makeDefinition({module});

        auto* node = new MDLGraphNode();
        node->uid.setValueNoHistory(1);
        auto* instance = new MDLGraphNodeImplementationMDLInstance();
        instance->mdlPath.setValueNoHistory("::lib::label");
        stored = Zel::ModuleDataControl::createValueOperand("s", text("plain"), true, false);
        instance->operands.pushBackNoHistory(stored);
        node->implementation.setNoHistory(instance);
        graph->nodes.pushBackNoHistory(node);
        EXPECT_NE(controller(), nullptr);
    }

    /// The package saved and read again by a fresh reader: the operand
    /// values of its graph "shader", node by node, in order.
    std::vector<std::string> readBack()
    {
        QByteArray bytes;
        Ptv::Data::XmlDataWriter writer(&bytes);
        EXPECT_TRUE(writer.writeDocument(package)) << writer.errorString().toStdString();
        const QUrl url = IoTest::writePackageFile(services.folder.path(), QStringLiteral("again.mvx"),
                                                  IoTest::withCurrentVersion(bytes));
        Ptv::MVXDataControl::PackageReader reader;
        auto report = QSharedPointer<Ptv::Core::Msg>::create();
        std::unique_ptr<Ptv::MVXData::Content::Package> read(reader.read(
            url, report, nullptr, {}, nullptr, nullptr, Ptv::MVXDataControl::PackageReader::NoBackup));
        EXPECT_NE(read, nullptr) << report->toString(2).toStdString();
        std::vector<std::string> values;
        if (!read)
            return values;
        for (const auto* object : read->content.items()) {
            const auto* again = dynamic_cast<const MDLGraph*>(object);
            if (!again || again->identifier.value() != "shader")
                continue;
            for (const auto* node : again->nodes.items()) {
                const auto* instance = node->implementation.childAs<MDLGraphNodeImplementationMDLInstance>();
                for (const auto* operand : instance ? instance->operands.items() : decltype(instance->operands.items()){}) {
                    if (const auto* value = dynamic_cast<const MDLOperandValue*>(operand))
                        values.push_back(value->value.value());
                }
            }
        }
        return values;
    }

    std::shared_ptr<Ptv::Module::CustomModule> module;
    MDLOperandValue* stored = nullptr;
};

struct SetCase
{
    const char* name;
    Value value;
    bool accepted;
};

} // namespace

TEST_F(ModuleStoredValues, TheOperandControllerRefusesValuesThatCannotBeStored)
{
    ModuleOperandController operand{ModuleOperandController::OperandBox(stored)};
    const std::vector<SetCase> cases = {
        {"a control character", text(std::string("a\x01" "b")), false},
        {"a null character", text(std::string("a\0b", 3)), false},
        {"a text that XML holds", text("a\tb <&> \xc3\xa9"), true},
    };
    for (const SetCase& row : cases) {
        const std::string before = stored->value.value();
        EXPECT_EQ(operand.setValue(row.value, false), row.accepted) << row.name;
        if (!row.accepted) {
            EXPECT_EQ(stored->value.value(), before) << row.name;
        }
        // Every later save reads back as what the operand holds.
        const std::vector<std::string> again = readBack();
        ASSERT_EQ(again.size(), 1u) << row.name;
        EXPECT_EQ(again.front(), stored->value.value()) << row.name;
        EXPECT_EQ(Value::fromString(again.front(), Type(Type::KindString)).toTypedString(),
                  (row.accepted ? row.value : Value::fromString(before, Type(Type::KindString))).toTypedString())
            << row.name;
    }
}

TEST_F(ModuleStoredValues, AnOperandNameThatXmlCannotHoldIsRefused)
{
    ModuleOperandController operand{ModuleOperandController::OperandBox(stored)};
    operand.setName(std::string("s\x01"));
    EXPECT_EQ(stored->name.value(), "s");
    operand.setName("renamed");
    EXPECT_EQ(stored->name.value(), "renamed");
    // The package still saves, and reads back with the value.
    EXPECT_EQ(readBack().size(), 1u);
}

TEST_F(ModuleStoredValues, NodesAndOperandsAreMadeOnlyOfDefaultsThatCanBeStored)
{
    const auto withDefault = [&](const char* identifier, const Value& value) {
        auto desc = std::make_shared<PluginDesc>(identifier, "module_graph_instance");
        auto input = std::make_shared<PropertyDesc>("l", value.getType());
        input->setDefaultValue(value);
        desc->addInput(input);
        desc->addOutput(std::make_shared<PropertyDesc>("out", Type(Type::KindFloat)));
        return desc;
    };
    EXPECT_EQ(Zel::ModuleDataControl::createValueOperand("s", text(std::string("\x01")), true, false), nullptr);
    EXPECT_FALSE(Zel::ModuleDataControl::storedValueText(text(std::string("\x01"))));

    // A list element holding a double quote would read back as three
    // strings, "b,c" split in two: no node is made of it.
    const Value withQuote = strings("5\" screen", "b,c");
    ASSERT_FALSE(withQuote.isEmpty());
    EXPECT_EQ(controller()->addNode(withDefault("::lib::quoted", withQuote)), nullptr);
    EXPECT_EQ(graph->nodes.size(), 1u);
    // A list that can be stored makes its node, and reads back whole.
    const Value fine = strings("5 screen", "b,c");
    ModuleNodeController* made = controller()->addNode(withDefault("::lib::fine", fine));
    ASSERT_NE(made, nullptr);
    const std::vector<std::string> again = readBack();
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(Value::fromString(again.back(), fine.getType()).toTypedString(), fine.toTypedString());
}
