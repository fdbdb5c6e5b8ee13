// Annotation controllers on a module graph's annotation list: values read
// and written through the stored database names, creation, edit and
// removal with their undo texts, ranges stored as "min" and "max", the list
// controller's keys, texts and metadata; every edit undone and redone.
#include "ModuleGraphFixture.h"

#include <climits>
#include <limits>

#include "mdldata/content/MDLOperandStruct.h"
#include "mdldata/content/MDLOperandValue.h"
#include "module/Metadata.h"
#include "module/ValueDataT.h"
#include "moduledatacontrol/ModuleAnnotationController.h"
#include "moduledatacontrol/ModuleAnnotationListController.h"
#include "moduledatacontrol/ModuleAnnotationParamController.h"
#include "moduledatacontrol/ModuleRangeAnnotationController.h"
#include "moduledatacontrol/ValueOperand.h"

using namespace ModuleGraphFixture;
using Ptv::Module::Type;
using Ptv::Module::Value;
using Zel::MDLData::Content::MDLAnnotation;
using Zel::MDLData::Content::MDLOperandStruct;
using Zel::MDLData::Content::MDLOperandValue;
using Zel::ModuleDataControl::ModuleAnnotationController;
using Zel::ModuleDataControl::ModuleAnnotationListController;
using Zel::ModuleDataControl::ModuleAnnotationParamController;
using Zel::ModuleDataControl::ModuleRangeAnnotationController;

namespace {

// Wraps text as a string Value, so expectations compare typed Values: text("") is a real, empty
// string, which is not the same as a Value() holding nothing.
Value text(const std::string& content)
{
    return Value::DataT<std::string>::create(content);
}

// The literal's C++ type picks the module type: scalar(1) is an int, scalar(1.0f) a float and
// scalar(true) a bool. The tests that offer a bound of the wrong type depend on this, so a suffix
// dropped from a literal changes what is tested.
template <typename T>
Value scalar(T value)
{
    return Value::DataT<T>::create(value);
}

// An empty Value gets its own marker and is never asked for its text. This keeps "no value" apart
// from a string value without characters, both in comparisons and in failure output.
std::string textOf(const Value& value)
{
    return value.isEmpty() ? std::string("<empty>") : value.toTypedString(nullptr, false);
}

class ModuleAnnotationControllerTest : public ModuleGraphTest
{
protected:
    // Uses EXPECT because googletest's fatal assertions cannot be used in a constructor; a null
    // controller is reported and the setup goes on. The graph's annotation list is still empty
    // when the list controller is created here.
    ModuleAnnotationControllerTest()
    {
        EXPECT_NE(controller(), nullptr);
        list = ModuleAnnotationListController::create(
            ModuleAnnotationListController::AnnotationListBox(&graph->annotations));
    }

    /// Stored names of the graph's annotations, in order.
    std::vector<std::string> storedNames() const
    {
        std::vector<std::string> names;
        for (const MDLAnnotation* annotation : graph->annotations.items())
            names.push_back(annotation->mdlPath.value());
        return names;
    }

    /// Appends an annotation with value arguments (name, value) directly.
    MDLAnnotation* addAnnotation(const std::string& stored, const std::vector<std::pair<std::string, Value>>& args)
    {
        auto* annotation = new MDLAnnotation();
        // The NoHistory setters keep this setup out of the undo history, so the step counts in the
        // tests cover only what the controllers did.
        annotation->mdlPath.setValueNoHistory(stored);
        for (const auto& [name, value] : args)
            annotation->arguments.pushBackNoHistory(Zel::ModuleDataControl::createValueOperand(name, value, false, false));
        // The graph's list takes the annotation over; the returned pointer is for looking at it or
        // extending it, not for deleting.
        graph->annotations.pushBackNoHistory(annotation);
        return annotation;
    }

    std::shared_ptr<ModuleAnnotationListController> list;
};

} // namespace

// One controller is kept through the whole life of its annotation: absent, created, edited,
// removed, and each of these undone and redone. It must follow the list by itself, since the test
// never asks for a new one.
TEST_F(ModuleAnnotationControllerTest, DescriptionIsCreatedEditedAndRemovedThroughUndoAndRedo)
{
    const auto description = list->getDescriptionAnnotation();
    int signals = 0;
    QObject::connect(description.get(), &ModuleAnnotationController::signalValueChanged, [&] { ++signals; });
    // Reading an absent annotation gives the type's default, here an empty string, and not an
    // empty Value. hasValue() and the second part of findAnnotation() are what tell "absent" from
    // "stored with the default".
    EXPECT_EQ(description->getValue(), text(""));
    EXPECT_FALSE(description->hasValue());
    EXPECT_TRUE(description->isValid());
    EXPECT_FALSE(description->findAnnotation().second);

    // Creation: one group holding the creation.
    services.executed.clear();
    EXPECT_TRUE(description->setValue(text("Shiny")));
    // No value change is listed beside the creation: the new annotation arrives with its argument
    // already filled. A single undo therefore takes away both.
    EXPECT_EQ(commandNames(),
              (QStringList{"BeginGroupCommand (Edit Module annotation)", "Create new anno", "EndGroupCommand"}));
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"mdl::anno::description(string)"}));
    // The argument must be a plain value operand; the ASSERT below stops the test before a failed
    // cast is dereferenced.
    const auto* argument = dynamic_cast<const MDLOperandValue*>(graph->annotations.itemAt(0)->arguments.itemAt(0));
    ASSERT_NE(argument, nullptr);
    // The single argument of a description is stored without a name, unlike the bounds of a range,
    // which are found by "min" and "max".
    EXPECT_EQ(argument->name.value(), "");
    EXPECT_EQ(argument->type.value(), Type(Type::KindString).toString());
    EXPECT_FALSE(argument->metaData.acceptConnection.value());
    EXPECT_FALSE(argument->metaData.isDefaultValue.value());
    EXPECT_EQ(description->getValue(), text("Shiny"));
    EXPECT_TRUE(description->hasValue());
    EXPECT_EQ(signals, 1);
    EXPECT_EQ(list->getDescription(), "Shiny");

    // undoSince() gives the number of steps it took back, so 1 shows that the group counts as one
    // step for the user. The signal count runs on from here: creation 1, undo 2, redo 3.
    ASSERT_EQ(undoSince(), 1);
    EXPECT_TRUE(storedNames().empty());
    EXPECT_FALSE(description->hasValue());
    EXPECT_EQ(description->getValue(), text(""));
    EXPECT_EQ(signals, 2);
    ASSERT_TRUE(redoCount(1));
    EXPECT_TRUE(description->hasValue());
    EXPECT_EQ(description->getValue(), text("Shiny"));
    EXPECT_EQ(signals, 3);

    // The same value again: nothing at all.
    services.executed.clear();
    // The result is true although no command runs: it says that the annotation holds the wanted
    // value, not that something was changed. Skipping the command also keeps an undo step without
    // effect out of the history.
    EXPECT_TRUE(description->setValue(text("Shiny")));
    EXPECT_TRUE(services.executed.isEmpty());

    // An edit of the present annotation: the operand hears it, then the
    // controller tells it once more.
    signals = 0;
    EXPECT_TRUE(description->setValue(text("Matte")));
    // The annotation's group encloses the operand's own group. Nested groups still make one undo
    // step, which the undoSince() below confirms.
    EXPECT_EQ(commandNames(),
              (QStringList{"BeginGroupCommand (Edit Module annotation)", "BeginGroupCommand (Change node value)",
                           "Change Module node value", "EndGroupCommand", "EndGroupCommand"}));
    EXPECT_EQ(description->getValue(), text("Matte"));
    EXPECT_EQ(signals, 2);
    ASSERT_EQ(undoSince(), 1);
    EXPECT_EQ(description->getValue(), text("Shiny"));
    ASSERT_TRUE(redoCount(1));
    EXPECT_EQ(description->getValue(), text("Matte"));

    // The default value removes the annotation, once.
    services.executed.clear();
    // The counter starts again at 0, so the checks that follow read removal 1, undo 2, redo 3. An
    // edit gives two signals, but a removal must give just one.
    signals = 0;
    EXPECT_TRUE(description->setValue(text("")));
    EXPECT_EQ(commandNames(), (QStringList{"Remove Module annotation"}));
    EXPECT_TRUE(storedNames().empty());
    EXPECT_FALSE(description->hasValue());
    EXPECT_EQ(signals, 1);
    // Undo brings back the annotation with the value it had when it was removed, "Matte", and not
    // the value it was created with.
    ASSERT_EQ(undoSince(), 1);
    EXPECT_EQ(description->getValue(), text("Matte"));
    EXPECT_EQ(signals, 2);
    ASSERT_TRUE(redoCount(1));
    EXPECT_TRUE(storedNames().empty());
    EXPECT_EQ(signals, 3);

    // Removing or clearing what is absent changes nothing.
    services.executed.clear();
    // Asking for the default while nothing is stored already matches the state, so the call
    // succeeds without a signal. clear() must be just as quiet when there is nothing to remove.
    EXPECT_TRUE(description->setValue(text("")));
    description->clear();
    EXPECT_EQ(signals, 3);
    EXPECT_TRUE(storedNames().empty());
}

// The controller meets the same operand twice: when the annotation is created and again when its
// removal is undone. If the first connection survived the removal, a single edit would be
// signalled twice.
TEST_F(ModuleAnnotationControllerTest, OperandHeardOnceAfterRemovalUndoneAndRedone)
{
    const auto description = list->getDescriptionAnnotation();
    ASSERT_TRUE(description->setValue(text("a")));
    description->clear();
    ASSERT_TRUE(undo()); // the removal
    ASSERT_TRUE(description->hasValue());
    int signals = 0;
    // The connection is made only after the setup, so creation, removal and undo do not count.
    QObject::connect(description.get(), &ModuleAnnotationController::signalValueChanged, [&] { ++signals; });
    // The edit goes straight to the operand and bypasses the controller's setValue(). That leaves
    // the operand's own notification as the one source of signals, hence 1 here against 2 for an
    // edit through the controller.
    edit([&](Ptv::Data::ModificationContext& context) {
        auto* argument = static_cast<MDLOperandValue*>(graph->annotations.itemAt(0)->arguments.itemAt(0));
        // The model stores values as typed text, quotes included: "\"b\"" in the operand reads
        // back as the string b.
        argument->value.setValue(context, "\"b\"");
    });
    EXPECT_EQ(signals, 1);
    EXPECT_EQ(description->getValue(), text("b"));
}

// For a flag, false is the default value, so it follows the same rule as the empty description:
// true creates the annotation and false removes it instead of storing a false.
TEST_F(ModuleAnnotationControllerTest, HiddenFlagIsCreatedByTrueAndRemovedByFalse)
{
    const auto hidden = list->getHiddenAnnotation();
    EXPECT_EQ(hidden->getType(), Type(Type::KindBool));
    EXPECT_EQ(hidden->getValue(), scalar(false));
    services.executed.clear();
    ASSERT_TRUE(hidden->setValue(scalar(true)));
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"mdl::anno::hidden()"}));
    EXPECT_EQ(hidden->getValue(), scalar(true));
    ASSERT_TRUE(hidden->setValue(scalar(false)));
    EXPECT_TRUE(storedNames().empty());
    EXPECT_EQ(commandNames().last(), "Remove Module annotation");
    // Creating and removing are two separate steps. Undoing both ends before the creation and
    // redoing both ends after the removal, so the annotation is absent each time.
    ASSERT_EQ(undoSince(), 2);
    EXPECT_FALSE(hidden->hasValue());
    ASSERT_TRUE(redoCount(2));
    EXPECT_TRUE(storedNames().empty());
    EXPECT_FALSE(hidden->hasValue());
    // Another type than the annotation's is refused by its operand.
    ASSERT_TRUE(hidden->setValue(scalar(true)));
    // A refused value must leave the stored one alone; the check after it would catch a flag that
    // was reset or removed on the way.
    EXPECT_FALSE(hidden->setValue(text("yes")));
    EXPECT_EQ(hidden->getValue(), scalar(true));
}

// An annotation can be present and still have no value. findAnnotation() then reports it as found
// while hasValue() is false and getValue() falls back to the default.
TEST_F(ModuleAnnotationControllerTest, AnnotationWithoutArgumentHasNoValueAndRefusesOne)
{
    addAnnotation("mdl::anno::author(string)", {});
    const auto author = list->getAuthorAnnotation();
    EXPECT_FALSE(author->hasValue());
    EXPECT_TRUE(author->findAnnotation().second);
    EXPECT_EQ(author->getValue(), text(""));
    services.executed.clear();
    EXPECT_FALSE(author->setValue(text("Ada")));
    // The group is opened before the missing argument is noticed, so it closes with nothing
    // inside. No argument is added and no second annotation is created to hold the value.
    EXPECT_EQ(commandNames(), (QStringList{"BeginGroupCommand (Edit Module annotation)", "EndGroupCommand"}));
    EXPECT_EQ(graph->annotations.size(), 1u);
}

// The bounds travel as a pair but are stored as two arguments of the component type. The test goes
// from the defaults through creation, change and removal to refused bounds, and each part starts
// from the range the last one left.
TEST_F(ModuleAnnotationControllerTest, RangesReadDefaultsAndStoreTheirBoundsAsMinAndMax)
{
    const auto soft = list->getRangeAnnotation(true, Type(Type::KindFloat2));
    const auto hard = list->getRangeAnnotation(false, Type(Type::KindInt2));
    // Built directly and not through the list, to give a range controller a type without two
    // components. Such a type has no bounds to offer, so both ends of its range are empty and its
    // component type is an empty Type.
    const ModuleRangeAnnotationController wrong(false, ModuleAnnotationController::AnnotationListBox(&graph->annotations),
                                                {"hard_range", Type(Type::KindInt)});
    struct Case
    {
        const char* label;
        ModuleRangeAnnotationController::Range range;
        std::string min;
        std::string max;
    };
    // The ranges are read while this table is built, before any setRange(), so the rows show what
    // an absent annotation yields: 0 to 1 for a soft float range, the full span of int for a hard
    // int range.
    const std::vector<Case> defaults = {
        {"soft float", soft->getRange(), textOf(scalar(0.0f)), textOf(scalar(1.0f))},
        {"hard int", hard->getRange(), textOf(scalar(INT_MIN)), textOf(scalar(INT_MAX))},
        {"int range type", wrong.getRange(), "<empty>", "<empty>"},
    };
    for (const Case& row : defaults) {
        EXPECT_EQ(textOf(row.range.first), row.min) << row.label;
        EXPECT_EQ(textOf(row.range.second), row.max) << row.label;
    }
    EXPECT_EQ(soft->getComponentType(), Type(Type::KindFloat));
    EXPECT_EQ(wrong.getComponentType(), Type());
    // defaultRange() needs no controller or annotation; false asks for the hard range, whose upper
    // end is the largest finite double.
    const auto doubleHard =
        ModuleRangeAnnotationController::defaultRange(Type(Type::KindDouble), false);
    EXPECT_EQ(doubleHard.second, scalar(std::numeric_limits<double>::max()));

    int signals = 0;
    QObject::connect(soft.get(), &ModuleAnnotationController::signalValueChanged, [&] { ++signals; });
    services.executed.clear();
    // With nothing stored, the first setRange() creates the annotation with both arguments at
    // once. That is why one signal and one undo step cover two bounds.
    soft->setRange({scalar(2.0f), scalar(5.0f)});
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"mdl::anno::soft_range(float,float)"}));
    const MDLAnnotation* stored = graph->annotations.itemAt(0);
    ASSERT_EQ(stored->arguments.size(), 2u);
    std::vector<std::string> names;
    for (const auto* argument : stored->arguments.items()) {
        names.push_back(argument->name.value());
        EXPECT_EQ(argument->type.value(), Type(Type::KindFloat).toString());
    }
    // The order matters as well as the names, because the stored signature has two parameters of
    // the same type.
    EXPECT_EQ(names, (std::vector<std::string>{"min", "max"}));
    EXPECT_EQ(soft->getRange().first, scalar(2.0f));
    EXPECT_EQ(soft->getRange().second, scalar(5.0f));
    EXPECT_EQ(signals, 1);
    ASSERT_EQ(undoSince(), 1);
    // Back to the default upper bound of 1, which differs from the stored 5 and so proves that the
    // range is gone.
    EXPECT_EQ(soft->getRange().second, scalar(1.0f));
    ASSERT_TRUE(redoCount(1));
    EXPECT_EQ(soft->getRange().second, scalar(5.0f));

    // Both bounds changed in one group.
    services.executed.clear();
    soft->setRange({scalar(3.0f), scalar(4.0f)});
    EXPECT_EQ(soft->getRange().first, scalar(3.0f));
    EXPECT_EQ(soft->getRange().second, scalar(4.0f));
    // Checks only that the edit opens with the annotation's group. Undo must then restore both
    // bounds, (3, 4) to (2, 5), not just the one written last.
    EXPECT_EQ(commandNames().first(), "BeginGroupCommand (Edit Module annotation)");
    ASSERT_EQ(undoSince(), 2);
    EXPECT_EQ(soft->getRange().first, scalar(2.0f));
    EXPECT_EQ(soft->getRange().second, scalar(5.0f));
    ASSERT_TRUE(redoCount(2));
    EXPECT_EQ(soft->getRange().first, scalar(3.0f));

    // A bound of another type stores nothing; (0, 0) is float2's default
    // and removes the range.
    soft->setRange({scalar(1), scalar(2)});
    // scalar(1) and scalar(2) are ints while float2 needs floats, so the lower bound stays at 3
    // instead of becoming 1.
    EXPECT_EQ(soft->getRange().first, scalar(3.0f));
    services.executed.clear();
    // Two defaults meet here. The default value of float2 is (0, 0) and means "remove", while the
    // default range of an absent soft range is 0 to 1. After this call the upper bound therefore
    // reads 1, not 0.
    soft->setRange({scalar(0.0f), scalar(0.0f)});
    EXPECT_TRUE(storedNames().empty());
    EXPECT_EQ(soft->getRange().second, scalar(1.0f));
    ASSERT_EQ(undoSince(), 1);
    EXPECT_EQ(soft->getRange().second, scalar(4.0f));
    ASSERT_TRUE(redoCount(1));
    EXPECT_TRUE(storedNames().empty());

    // With the range absent, a bound of another type creates nothing.
    soft->setRange({scalar(1), scalar(2)});
    EXPECT_TRUE(storedNames().empty());
}

// Parameter controllers work on single operands: they can name the annotation around them and hand
// out controllers for the members of a structure. The test covers operands inside an annotation,
// in a structure and on their own.
TEST_F(ModuleAnnotationControllerTest, ParamControllerNamesItsAnnotationAndMakesNewControllers)
{
    const auto soft = list->getRangeAnnotation(true, Type(Type::KindFloat2));
    soft->setRange({scalar(2.0f), scalar(5.0f)});
    ASSERT_NE(soft->getParamController(), nullptr);
    EXPECT_EQ(soft->getParamController()->getAnnotationName(), "soft_range");
    // The parameter controller of a range stands for its first argument, the lower bound.
    EXPECT_EQ(soft->getParamController()->getName(), "min");

    // This becomes the annotation at index 1, behind the soft range. It gets a structure as second
    // argument, and the annotation's value must still come from the first.
    addAnnotation("mdl::anno::usage(string)", {{"", text("albedo")}});
    auto* structure = new MDLOperandStruct();
    for (const char* member : {"a", "b"})
        structure->members.pushBackNoHistory(Zel::ModuleDataControl::createValueOperand(member, scalar(1), false, false));
    graph->annotations.itemAt(1)->arguments.pushBackNoHistory(structure);
    const auto usage = list->getAnnotation("mdl::anno::usage(string)");
    ASSERT_TRUE(usage->hasValue());
    EXPECT_EQ(usage->getValue(), text("albedo"));
    // Here the name is the full stored one, whereas the soft range above answers with its short
    // key "soft_range".
    EXPECT_EQ(usage->getParamController()->getAnnotationName(), "mdl::anno::usage(string)");

    const auto structController =
        ModuleAnnotationParamController::create(ModuleAnnotationParamController::OperandBox(structure));
    const auto items = structController->getItemControllers();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1]->getName(), "b");
    // Each call makes a new controller, so callers must not compare the pointers to find out
    // whether two controllers stand for the same operand.
    EXPECT_NE(structController->getItemController(0), structController->getItemController(0));
    // With two members the valid indexes are 0 and 1; the first index past the end gives null.
    EXPECT_EQ(structController->getItemController(2), nullptr);
    // Member controllers know the structure they came from. The structure's own controller was
    // created from a bare operand, so it has no parent.
    EXPECT_EQ(items[0]->getParentController()->getOperand().get(), structure);
    EXPECT_EQ(structController->getParentController(), nullptr);
    EXPECT_TRUE(usage->getParamController()->getItemControllers().empty());

    // An operand outside any annotation.
    std::unique_ptr<MDLOperandValue> loose(Zel::ModuleDataControl::createValueOperand("a", scalar(1), false, false));
    EXPECT_EQ(ModuleAnnotationParamController(ModuleAnnotationParamController::OperandBox(loose.get())).getAnnotationName(),
              "");
    // An empty Value has no type to build an operand for, so the result is null and there is
    // nothing to delete.
    EXPECT_EQ(Zel::ModuleDataControl::createValueOperand("a", Value(), false, false), nullptr);
}

// Here the annotations are stored before the list controller exists. The test shows which of them
// get a controller at once, which are made on request, and how both cases end up in the metadata.
TEST_F(ModuleAnnotationControllerTest, ListControllerMakesControllersForTypedAnnotationsFound)
{
    addAnnotation("mdl::anno::description(string)", {{"", text("Rough")}});
    addAnnotation("mdl::anno::soft_range(float,float)", {{"min", scalar(0.25f)}, {"max", scalar(0.75f)}});
    // The only argument is a structure and not a typed value, so no controller is made for this
    // annotation and the lookup by its key finds nothing.
    auto* odd = new MDLAnnotation();
    odd->mdlPath.setValueNoHistory("mdl::anno::key_words(string[])");
    odd->arguments.pushBackNoHistory(new MDLOperandStruct());
    graph->annotations.pushBackNoHistory(odd);

    const auto found =
        ModuleAnnotationListController::create(ModuleAnnotationListController::AnnotationListBox(&graph->annotations));
    ASSERT_NE(found->findAnnotation("description"), nullptr);
    EXPECT_TRUE(found->hasRangeAnnotation(true));
    EXPECT_FALSE(found->hasRangeAnnotation(false));
    EXPECT_EQ(found->findAnnotation("key_words"), nullptr);
    EXPECT_EQ(found->getDescription(), "Rough");
    int rangeSignals = 0;
    QObject::connect(found.get(), &ModuleAnnotationListController::signalRangeAdded,
                     [&](bool isSoftRange) { rangeSignals += isSoftRange ? 10 : 1; });
    // The soft range was found when the list controller was made, so asking for it announces
    // nothing. The hard range is new and is announced once. With 10 for soft and 1 for hard, a sum
    // of 1 rules out any other mix.
    const auto soft = found->getRangeAnnotation(true, Type(Type::KindFloat2));
    EXPECT_EQ(soft->getType(), Type(Type::KindFloat2));
    EXPECT_EQ(soft->getRange().first, scalar(0.25f));
    EXPECT_EQ(soft->getRange().second, scalar(0.75f));
    const auto hard = found->getRangeAnnotation(false, Type(Type::KindFloat2));
    EXPECT_EQ(found->getRangeAnnotation(false, Type(Type::KindFloat2)), hard);
    EXPECT_EQ(rangeSignals, 1);
    // A range key asked for as a plain annotation gives the range controller.
    EXPECT_EQ(found->getAnnotation("hard_range", Type(Type::KindFloat2)), hard);

    const auto hidden = found->getHiddenAnnotation();
    // The type passed in matters only when a controller has to be made. "hidden" already has one,
    // so the request for a string still returns the bool controller.
    EXPECT_EQ(found->getAnnotation("hidden", Type(Type::KindString)), hidden);
    EXPECT_EQ(hidden->getType(), Type(Type::KindBool));

    Ptv::Module::Metadata metadata;
    metadata.setDisplayName("old");
    metadata.setGroup("old");
    found->applyToMetadata(metadata);
    EXPECT_EQ(metadata.getDescription(), "Rough");
    EXPECT_EQ(metadata.getDisplayName(), "old"); // no display name controller yet
    EXPECT_EQ(metadata.getSoftRangeMin(), scalar(0.25f));
    // No hard range is stored, but its controller was asked for above, and that is enough for its
    // default bounds to be written to the metadata.
    EXPECT_EQ(metadata.getHardRangeMax(), scalar(std::numeric_limits<float>::max()));
    // Reading the display name creates its controller. From then on applyToMetadata() covers that
    // key too, and the missing text removes "old".
    EXPECT_EQ(found->getDisplayName(), "");
    found->applyToMetadata(metadata);
    EXPECT_EQ(metadata.get("displayName"), "");
    // Starts as true so that the false has to come from get(). The returned text alone cannot tell
    // a missing key from an empty one.
    bool present = true;
    metadata.get("displayName", &present);
    EXPECT_FALSE(present);
}

TEST_F(ModuleAnnotationControllerTest, ListTextsKeysAndEmptyRangesInMetadata)
{
    Ptv::Module::Metadata metadata;
    // Ranges and texts differ when no controller exists: the metadata's range is cleared, while
    // its description is kept until getDescription() has made the controller.
    metadata.setSoftRange(scalar(1), scalar(2));
    metadata.setDescription("kept");
    list->applyToMetadata(metadata);
    EXPECT_TRUE(metadata.getSoftRangeMin().isEmpty());
    EXPECT_TRUE(metadata.getHardRangeMax().isEmpty());
    EXPECT_EQ(metadata.getDescription(), "kept");
    EXPECT_EQ(list->getDescription(), "");
    list->applyToMetadata(metadata);
    EXPECT_EQ(metadata.getDescription(), "");

    const auto group = list->getInGroupAnnotation();
    struct Case
    {
        std::string text;
        std::vector<std::string> path;
    };
    const std::vector<Case> cases = {
        {"base/metal", {"base", "metal"}},
        {"base//metal/", {"base", "metal"}},
        {"/solo", {"solo"}},
        {"", {}},
    };
    // Empty parts between slashes are dropped, so "base//metal/" gives base and metal. The empty
    // row must stay last: it removes the group annotation again, and the list of stored names
    // checked below does not include one.
    for (const Case& row : cases) {
        group->setValue(text(row.text));
        EXPECT_EQ(list->getInGroupPath(), row.path) << row.text;
    }

    // The optional has three answers: true for soft, false for hard, nothing for other keys.
    // Testing it as a plain condition would take a hard range for a soft one, since an optional
    // holding false still counts as set.
    EXPECT_EQ(ModuleAnnotationListController::getRangeKind("soft_range"), std::optional<bool>(true));
    EXPECT_EQ(ModuleAnnotationListController::getRangeKind("hard_range"), std::optional<bool>(false));
    EXPECT_EQ(ModuleAnnotationListController::getRangeKind("display_name"), std::nullopt);
    EXPECT_EQ(ModuleAnnotationListController::getRangeAnnotationName(true), "soft_range");
    // Each call has to write the flag: it starts as true and must become false for the int, then
    // true again for the string.
    bool ok = true;
    EXPECT_EQ(ModuleAnnotationListController::getText(scalar(3), &ok), "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(ModuleAnnotationListController::getText(text("x"), &ok), "x");
    EXPECT_TRUE(ok);

    // Keys stored under their database names; "visible_if" under itself.
    list->getVisibleIfAnnotation()->setValue(text("a > 0"));
    list->getVisibleByDefaultAnnotation()->setValue(scalar(true));
    list->getDisplayNameAnnotation()->setValue(text("Shown"));
    // New annotations are appended, so the names appear in the order of the three calls above.
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"visible_if",
                                                       "mdl::ptv::base::annotations::visible_by_default(bool)",
                                                       "mdl::anno::display_name(string)"}));
    EXPECT_EQ(list->getDisplayName(), "Shown");
}
