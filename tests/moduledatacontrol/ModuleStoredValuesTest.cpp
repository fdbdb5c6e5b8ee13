// Values that an operand cannot store as they are (the module text writer
// refuses them, or their text holds a character XML cannot hold) are
// refused when they are set, by every road that stores one: the operand
// controller, a node added from a description, a new value operand. What
// is accepted reads back, after a save and a fresh read of the package,
// as the value it was.
#include "ModuleGraphFixture.h"

#include <functional>

#include <QDir>
#include <QSharedPointer>

#include "../mvxdatacontrol/IoTestSupport.h"
#include "core/CommandGroups.h"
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
#include "moduledatacontrol/ModuleAnnotationController.h"
#include "moduledatacontrol/ModuleAnnotationListController.h"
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

namespace {

/// One road that stores a text in an annotation: what it is called, the
/// call (whether the text was taken) and the text it shows.
struct TextRoad
{
    const char* name;
    std::function<bool(const std::string&)> set;
    std::function<std::string()> get;
};

} // namespace

// The graph's label and description and a graph input's display name and
// description take a text that a package cannot store as nothing: no
// annotation is made of it (one holding a null argument crashed), no step is
// recorded, whether the annotation is there yet or not and whether the call
// comes alone, inside a command group or inside a running edit; the package
// still saves.
TEST_F(ModuleStoredValues, AnnotationTextsThatCannotBeStoredAreRefusedOnEveryRoad)
{
    TestGraphController::graphInput = true;
    auto* exposed = dynamic_cast<ModuleNodeController*>(
        controller()->findNodeController(ModuleGraphController::ObjectBox(graph->nodes.itemAt(0))));
    ASSERT_NE(exposed, nullptr);
    exposed->setIsGraphInput(true);
    ASSERT_EQ(graph->inputs.size(), 1u);
    auto* input = graph->inputs.itemAt(0);
    const auto* record = controller()->getGraphInputEntry(exposed);
    ASSERT_TRUE(record && record->annotationListController);
    const auto inputAnnotations = record->annotationListController;
    const auto graphAnnotations = controller()->getAnnotationsController();
    ASSERT_NE(graphAnnotations, nullptr);

    const std::vector<TextRoad> roads = {
        {"graph label",
         [&](const std::string& value) {
             controller()->setLabel(QString::fromStdString(value));
             return controller()->getLabel().toStdString() == value;
         },
         [&] { return controller()->getLabel().toStdString(); }},
        {"graph description",
         [&](const std::string& value) {
             controller()->setDescription(value);
             return controller()->getDescription().toStdString() == value;
         },
         [&] { return controller()->getDescription().toStdString(); }},
        {"graph input display name",
         [&](const std::string& value) { return inputAnnotations->getDisplayNameAnnotation()->setValue(text(value)); },
         [&] { return inputAnnotations->getDisplayName().toStdString(); }},
        {"graph input description",
         [&](const std::string& value) { return inputAnnotations->getDescriptionAnnotation()->setValue(text(value)); },
         [&] { return inputAnnotations->getDescription().toStdString(); }},
    };
    const std::string refused = std::string("a\x01" "b");
    const auto annotationCount = [&] { return graph->annotations.size() + input->annotations.size(); };

    for (const TextRoad& road : roads) {
        for (const bool present : {false, true}) {
            SCOPED_TRACE(std::string(road.name) + (present ? ", annotation present" : ", annotation absent"));
            if (present) {
                ASSERT_TRUE(road.set("Fine"));
            }
            const std::string before = road.get();
            const std::size_t annotations = annotationCount();

            // Alone: nothing made, nothing recorded.
            services.executed.clear();
            EXPECT_FALSE(road.set(refused));
            EXPECT_EQ(road.get(), before);
            EXPECT_EQ(annotationCount(), annotations);
            EXPECT_EQ(commandNames(), QStringList());

            // Inside a command group beside an edit that is kept: the
            // group holds that edit alone, and undoing it leaves the texts
            // as they were before it.
            services.executed.clear();
            Ptv::Core::beginUndoableCommandGroup(QStringLiteral("outer"));
            controller()->setIdentifier(QStringLiteral("renamed"));
            const QStringList rename = commandNames();
            road.set(refused);
            Ptv::Core::endCommandGroup();
            EXPECT_EQ(commandNames(), rename + QStringList{QStringLiteral("EndGroupCommand")});
            EXPECT_EQ(road.get(), before);
            EXPECT_EQ(annotationCount(), annotations);
            undoGroup();
            EXPECT_EQ(graph->identifier.value(), "shader");
            EXPECT_EQ(road.get(), before);
            EXPECT_EQ(annotationCount(), annotations);

            // Inside a running edit: the edit changes nothing through it.
            services.executed.clear();
            edit([&](Ptv::Data::ModificationContext&) { road.set(refused); });
            EXPECT_EQ(commandNames(), QStringList{QStringLiteral("edit")});
            EXPECT_EQ(road.get(), before);
            EXPECT_EQ(annotationCount(), annotations);

            // Every later save goes through and reads the operand back.
            EXPECT_EQ(readBack().size(), 1u);
        }
    }
}

// A node is made of a description only when the identifier and every input
// and output name it would store can be stored: a name holding U+0001 got
// its node, and every later save of the package was refused until that node
// was found and removed.
TEST_F(ModuleStoredValues, NodesAreMadeOnlyOfDescriptionsWhoseNamesCanBeStored)
{
    const std::string bad = std::string("x\x01" "y");
    struct NameCase
    {
        const char* name;
        std::string identifier;
        std::string input;
        std::string output;
        bool made;
    };
    const std::vector<NameCase> cases = {
        {"identifier", "::lib::" + bad, "l", "out", false},
        {"input name", "::lib::badInput", bad, "out", false},
        {"output name", "::lib::badOutput", "l", bad, false},
        {"no byte of UTF-8", "::lib::latin\xe9", "l", "out", false},
        {"all storable", "::lib::fine", "l", "out", true},
    };
    for (const NameCase& row : cases) {
        auto desc = std::make_shared<PluginDesc>(row.identifier, "module_graph_instance");
        desc->addInput(std::make_shared<PropertyDesc>(row.input, Type(Type::KindFloat)));
        desc->addOutput(std::make_shared<PropertyDesc>(row.output, Type(Type::KindFloat)));
        const std::size_t nodes = graph->nodes.size();
        services.executed.clear();
        ModuleNodeController* made = controller()->addNode(desc);
        EXPECT_EQ(made != nullptr, row.made) << row.name;
        EXPECT_EQ(graph->nodes.size(), nodes + (row.made ? 1 : 0)) << row.name;
        if (!row.made) {
            EXPECT_EQ(commandNames(), QStringList()) << row.name;
        }
        // The package still saves, one operand a node.
        EXPECT_EQ(readBack().size(), graph->nodes.size()) << row.name;
    }
}

// A graph identifier is made valid, which keeps what is not ASCII: one
// holding U+FFFF, which XML cannot hold, is refused, for a graph renamed or
// made, and the package still saves.
TEST_F(ModuleStoredValues, AGraphIdentifierThatCannotBeStoredIsRefused)
{
    services.executed.clear();
    controller()->setIdentifier(QString::fromUtf8("a\xef\xbf\xbf"));
    EXPECT_EQ(commandNames(), QStringList());
    EXPECT_EQ(graph->identifier.value(), "shader");
    EXPECT_EQ(readBack().size(), 1u);
    controller()->setIdentifier(QStringLiteral("renamed"));
    EXPECT_EQ(graph->identifier.value(), "renamed");
    // Nor is a new graph made under such an identifier.
    const std::size_t graphs = package->content.size();
    EXPECT_EQ(TestGraphController::sCreate(ModuleGraphController::ObjectBox(package),
                                           QString::fromUtf8("b\xef\xbf\xbf")),
              nullptr);
    EXPECT_EQ(package->content.size(), graphs);
    EXPECT_NE(TestGraphController::sCreate(ModuleGraphController::ObjectBox(package), QStringLiteral("fresh")),
              nullptr);
    EXPECT_EQ(package->content.size(), graphs + 1);
}
