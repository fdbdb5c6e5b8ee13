/*
 * Tests the copying of a parameter input into a free-standing record and back. The first cases
 * build an input, copy it into a record, and check both the record and the input written from it.
 * The middle ones pin down which fields and held types decide equality, what a move leaves behind,
 * and how a node library description turns into a record. The last one runs an update through the
 * fixture's modifier on an input inside the package, then undoes and redoes it. Records are
 * compared as whole values, so the equality rules tested here carry weight in the other cases too.
 */
#include <cmath>
#include <limits>

#include "TreeControllerFixture.h"
#include "data/Color.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdatacontrol/content/ParamInputStruct.h"
#include "mvxdatacontrol/data/DataController.h"

using namespace Ptv::MVXDataControl;
using namespace TreeControllerFixture;
using Ptv::Data::Vec;

namespace {

using ParamInputStructTest = EditServices;

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Returns a raw pointer that the caller has to place: the tests either wrap it in a unique_ptr or
// push it into a graph. Options are added in the order given and duplicates are kept, which the
// option tests rely on.
ParamInput* makeInput(const char* widget, std::initializer_list<std::pair<const char*, const char*>> options)
{
    auto* input = new ParamInput();
    input->identifier.setValueNoHistory("roughness");
    input->uid.setValueNoHistory(42);
    input->type.setValueNoHistory(256);
    input->attributes.label.setValueNoHistory("Roughness");
    input->attributes.description.setValueNoHistory("How rough");
    input->attributes.usertags.setValueNoHistory("tag");
    input->group.setValueNoHistory("Surface");
    input->visibleIf.setValueNoHistory("input.enabled");
    input->isConnectable.setValueNoHistory(true);
    input->defaultWidget.name.setValueNoHistory(widget);
    for (const auto& [name, value] : options) {
        auto* option = new Option();
        option->name.setValueNoHistory(name);
        option->value.setValueNoHistory(value);
        input->defaultWidget.options.pushBackNoHistory(option);
    }
    // The value is a one-component float vector, matching the type word 256 set above.
    DataController::setConstantValueNoHistory(*input, Vec<float, 1>(0.25f));
    return input;
}

// Gives "name=value" strings in list order, so comparing the result checks the order of the
// options as well as their content.
std::vector<std::string> optionNames(const ParamInput& input)
{
    std::vector<std::string> names;
    for (const Option* option : input.defaultWidget.options.items())
        names.push_back(option->name.value() + "=" + option->value.value());
    return names;
}

} // namespace

TEST_F(ParamInputStructTest, CopiesAParameterAndWritesItBack)
{
    std::unique_ptr<ParamInput> input(makeInput("slider", {{"min", "0"}, {"max", "10"}}));
    const ParamInputStruct record{Ptv::Data::DataPointerBox<ParamInput>(input.get())};
    EXPECT_EQ(record.identifier(), s("roughness"));
    EXPECT_EQ(record.description(), s("How rough"));
    EXPECT_EQ(record.uid(), 42u);
    EXPECT_EQ(record.type(), 256u);
    EXPECT_EQ((boost::any_cast<Vec<float, 1>>(record.defaultValue())), (Vec<float, 1>(0.25f)));
    EXPECT_EQ(record.usertags(), s("tag"));
    EXPECT_EQ(record.visibleIf(), s("input.enabled"));
    EXPECT_EQ(record.label(), s("Roughness"));
    EXPECT_EQ(record.group(), s("Surface"));
    EXPECT_TRUE(record.isConnectable());
    // The widget name shares the map with the options, under the key "editorID", so one map
    // describes the whole widget.
    const ParamInputStruct::GuiProperties expected{
        {"editorID", s("slider")}, {"max", s("10")}, {"min", s("0")}};
    EXPECT_EQ(record.guiProperties(), expected);

    // The function returns a new input that belongs to the caller and is attached to no parent
    // yet.
    std::unique_ptr<ParamInput> fresh(paramInputFromStruct(record));
    EXPECT_EQ(fresh->parent(), nullptr);
    EXPECT_EQ(fresh->defaultWidget.name.value(), "slider");
    // The input was built with min before max, but the options come back in key order. The
    // "editorID" entry has become the widget name again and is not repeated as an option.
    EXPECT_EQ(optionNames(*fresh), (std::vector<std::string>{"max=10", "min=0"}));
    EXPECT_EQ(fresh->attributes.label.value(), "Roughness");
    EXPECT_EQ(fresh->group.value(), "Surface");
    // The two inputs list their options in a different order, yet the records match because
    // properties are looked up by name. Equality ignores the uid, so this line says nothing about
    // whether the uid was carried over.
    EXPECT_EQ(ParamInputStruct(Ptv::Data::DataPointerBox<ParamInput>(fresh.get())), record);
}

TEST_F(ParamInputStructTest, WidgetNameAndOptions)
{
    std::unique_ptr<ParamInput> unnamed(makeInput("", {{"step", "1"}}));
    const ParamInputStruct plain{Ptv::Data::DataPointerBox<ParamInput>(unnamed.get())};
    EXPECT_EQ(plain.guiProperties().count("editorID"), 0u);

    // An option that is itself called "editorID" wins over the widget name, so "angle" replaces
    // "slider". Among options of the same name the last one wins: "a" is given as 1, then 2, and
    // the record holds 2.
    std::unique_ptr<ParamInput> overriding(makeInput("slider", {{"editorID", "angle"}, {"a", "1"}, {"a", "2"}}));
    const ParamInputStruct record{Ptv::Data::DataPointerBox<ParamInput>(overriding.get())};
    EXPECT_EQ(record.guiProperties().at("editorID"), s("angle"));
    EXPECT_EQ(record.guiProperties().at("a"), s("2"));

    // Filling keeps the fresh parameter's empty widget name when the record
    // has no editor, and empties the options it had.
    ParamInput target;
    auto* old = new Option();
    old->name.setValueNoHistory("old");
    target.defaultWidget.options.pushBackNoHistory(old);
    fillParamInputFromStruct(target, plain);
    EXPECT_EQ(target.defaultWidget.name.value(), "");
    EXPECT_EQ(optionNames(target), (std::vector<std::string>{"step=1"}));

    // A box around no input is accepted and gives the same record as default construction.
    EXPECT_TRUE(ParamInputStruct(Ptv::Data::DataPointerBox<ParamInput>()) == ParamInputStruct());
}

TEST_F(ParamInputStructTest, DefaultValueWithoutConstantIsTheNeutralValue)
{
    // No constant is set here, so the record takes the neutral value of type 512, two floats of 1,
    // instead of an empty value.
    ParamInput input;
    input.type.setValueNoHistory(512);
    const ParamInputStruct record{Ptv::Data::DataPointerBox<ParamInput>(&input)};
    EXPECT_EQ((boost::any_cast<Vec<float, 2>>(record.defaultValue())), (Vec<float, 2>(1.f, 1.f)));
}

TEST_F(ParamInputStructTest, Equality)
{
    ParamInputStruct a;
    a.setIdentifier(s("x"));
    a.setType(256);
    a.setDefaultValue(Vec<float, 1>(1.f));
    ParamInputStruct b = a;
    b.setUid(99);
    // Only the uid differs, and it does not count: two records with the same content are equal
    // whichever input they came from.
    EXPECT_EQ(a, b);

    // NaN is unequal to itself, and the float comparison keeps that rule. Two records holding the
    // same NaN therefore differ, and code that uses equality to detect changes will see one each
    // time.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    a.setDefaultValue(Vec<float, 1>(nan));
    b.setDefaultValue(Vec<float, 1>(nan));
    EXPECT_NE(a, b);

    // Both types change together, so that the default value alone decides the comparisons that
    // follow.
    a.setType(1024);
    b.setType(1024);
    a.setDefaultValue(Ptv::Data::Color3(Vec<float, 3>(1.f, 0.f, 0.f), 5, "red"));
    b.setDefaultValue(Ptv::Data::Color3(Vec<float, 3>(1.f, 0.f, 0.f), 5, "red"));
    EXPECT_EQ(a, b);
    // The components and the name still match; the number 6 against 5 is enough to make the
    // colours differ.
    b.setDefaultValue(Ptv::Data::Color3(Vec<float, 3>(1.f, 0.f, 0.f), 6, "red"));
    EXPECT_NE(a, b);
    b.setDefaultValue(Vec<float, 3>(1.f, 0.f, 0.f)); // another held type
    EXPECT_NE(a, b);

    ParamInputStruct c;
    c.setType(0x4000);
    c.setDefaultValue(std::string("t"));
    ParamInputStruct d = c;
    EXPECT_EQ(c, d);
    d.setDefaultValue(std::string("u"));
    EXPECT_NE(c, d);
    // Resetting from c before each change leaves one differing field per check, so a failure
    // points at that field.
    d = c;
    d.guiProperties()["editorID"] = s("text");
    EXPECT_NE(c, d);
    d = c;
    d.setGroup(s("g"));
    EXPECT_NE(c, d);
    d = c;
    d.setIsConnectable(true);
    EXPECT_NE(c, d);

    // An unsigned INTEGER1 value, as node parameters hold it.
    ParamInputStruct e;
    e.setType(16);
    // The value is held as a plain unsigned int, not as Vec<int, 1>. Comparison has to recognise
    // that type too, or a copy would not equal its source.
    e.setDefaultValue(3u);
    ParamInputStruct f = e;
    EXPECT_EQ(e, f);
}

TEST_F(ParamInputStructTest, MoveLeavesTheSourceEmpty)
{
    ParamInputStruct source;
    source.setIdentifier(s("id"));
    source.setDefaultValue(true);
    source.guiProperties()["k"] = s("v");
    ParamInputStruct moved(std::move(source));
    EXPECT_EQ(moved.identifier(), s("id"));
    EXPECT_TRUE(boost::any_cast<bool>(moved.defaultValue()));
    EXPECT_EQ(moved.guiProperties().size(), 1u);
    // A moved-from object may in general hold any valid state. This test makes emptiness of the
    // value and the properties part of the contract.
    EXPECT_TRUE(source.defaultValue().empty()); // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(source.guiProperties().empty());
}

TEST_F(ParamInputStructTest, FromNodeLibraryDescriptions)
{
    using Ptv::MVXData::Desc::Parameter;
    // The word is 1 | 2048 = 2049. The record keeps just the value type, 2048, and a word of 1
    // alone becomes 0 further down.
    Parameter colour("tint", 1 | 2048, "Tint", "The tint");
    colour.isConnectable = true;
    colour.properties["min"] = s("0");
    colour.defaultValue = Vec<float, 4>(1.f, 1.f, 1.f, 1.f);
    const ParamInputStruct record(colour);
    EXPECT_EQ(record.identifier(), s("tint"));
    EXPECT_EQ(record.label(), s("Tint"));
    EXPECT_EQ(record.description(), s("The tint"));
    EXPECT_EQ(record.type(), 2048u);
    // The description supplies no uid, so the record has 0.
    EXPECT_EQ(record.uid(), 0u);
    EXPECT_TRUE(record.isConnectable());
    EXPECT_EQ((boost::any_cast<Vec<float, 4>>(record.defaultValue())), (Vec<float, 4>(1.f, 1.f, 1.f, 1.f)));
    EXPECT_EQ(record.guiProperties().at("min"), s("0"));
    EXPECT_EQ(record.guiProperties().count("editorID"), 0u); // no editor for a combined word

    EXPECT_EQ(ParamInputStruct(Parameter("c", 1, "C", "")).type(), 0u);
    EXPECT_EQ(ParamInputStruct(Parameter("f", 256, "F", "")).guiProperties().at("editorID"), s("slider"));
    // Unlike a record made from an input, one made from a description without a default stays
    // empty and gets no neutral value.
    EXPECT_TRUE(ParamInputStruct(Parameter("e", 256, "E", "")).defaultValue().empty());

    Parameter enumeration("mode", 16, 0x400000, "Mode", "");
    // The string holds a leading number, then value and label pairs. Item "a", with 0x80000 set,
    // is left out, which gives "1;1;B;2;C". The leading number is 1 in the two lists where an item
    // has the bit 0x400 (0xC00 contains it) and 0 in the list where none has.
    enumeration.enumItems = {{"a", 0, 0x80000, "A", ""}, {"b", 1, 0, "B", ""}, {"c", 2, 0xC00, "C", ""}};
    EXPECT_EQ(ParamInputStruct(enumeration).guiProperties().at("parameters"), s("1;1;B;2;C"));
    EXPECT_EQ(ParamInputStruct(enumeration).guiProperties().at("editorID"), s("dropdownlist"));
    enumeration.enumItems = {{"off", 0, 0, "Off", ""}, {"on", 1, 0x400, "On", ""}};
    EXPECT_EQ(ParamInputStruct(enumeration).guiProperties().at("parameters"), s("1;0;Off;1;On"));
    enumeration.enumItems = {{"off", 0, 0, "Off", ""}};
    EXPECT_EQ(ParamInputStruct(enumeration).guiProperties().at("parameters"), s("0;0;Off"));
    enumeration.type = 32; // only single integers get the enumeration
    EXPECT_EQ(ParamInputStruct(enumeration).guiProperties().count("parameters"), 0u);
}

TEST_F(ParamInputStructTest, UpdateIsOneUndoableEdit)
{
    auto* graph = new Graph();
    package->content.pushBackNoHistory(graph);
    // The input goes into the graph, which is already in the package, so no unique_ptr owns it
    // here. Setup uses the calls without history, so that the edit below is the one command
    // counted.
    ParamInput* input = makeInput("slider", {{"min", "0"}});
    graph->paramInputs.pushBackNoHistory(input);
    auto* metadata = new TreeValueStr();
    input->metadata.pushBackNoHistory(metadata);
    const ParamInputStruct before{Ptv::Data::DataPointerBox<ParamInput>(input)};

    ParamInputStruct record = before;
    record.setIdentifier(s("height"));
    record.setType(1024);
    record.setDefaultValue(Ptv::Data::Color3(Vec<float, 3>(0.f, 1.f, 0.f), 3, "green"));
    record.setLabel(s("Height"));
    // Removing the editor from the record must not clear the widget name already on the input.
    record.guiProperties().erase("editorID");
    record.guiProperties()["max"] = s("5");
    // The update changes several fields and the option list, but all of it goes through one
    // context and ends up as a single command.
    modifier->executeModification(
        [&](Ptv::Data::ModificationContext& context) {
            updateParamInputFromStruct(record, *input, context);
            return true;
        },
        s("Edit input"));
    EXPECT_EQ(input->identifier.value(), "height");
    EXPECT_EQ(input->type.value(), 1024u);
    // The number 3 given to Color3 is stored beside the default value, in the input's spot colour
    // fields, so the update has to write there as well.
    EXPECT_EQ(input->spotColorInfo.spotColorBookId.value(), 3u);
    EXPECT_EQ(input->defaultWidget.name.value(), "slider"); // kept without an editor property
    EXPECT_EQ(optionNames(*input), (std::vector<std::string>{"max=5", "min=0"}));
    EXPECT_EQ(input->metadata.size(), 1u); // not carried by the record
    EXPECT_EQ(ParamInputStruct(Ptv::Data::DataPointerBox<ParamInput>(input)).label(), s("Height"));
    const ParamInputStruct after{Ptv::Data::DataPointerBox<ParamInput>(input)};

    // An assertion that stops the test, because the undo and redo below need the command at index
    // 0.
    ASSERT_EQ(commands.size(), 1u);
    undoFrom(0);
    EXPECT_EQ(ParamInputStruct(Ptv::Data::DataPointerBox<ParamInput>(input)), before);
    // Checks the option list itself, since the record shows options by name and would hide a
    // duplicate or a changed order.
    EXPECT_EQ(optionNames(*input), (std::vector<std::string>{"min=0"}));
    redoFrom(0);
    EXPECT_EQ(ParamInputStruct(Ptv::Data::DataPointerBox<ParamInput>(input)), after);
}
