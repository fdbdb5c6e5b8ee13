/*
 * Tests the creation, reading and editing of a graph's GUI objects: pins, comments and frames. A
 * record describes a new object, adding it to the graph's list returns a box, and a controller
 * built on that box reads and edits the object. Edits run as named commands on the fixture's
 * services, which the tests count to check undo steps, and the controller's dataChanged signal
 * tells which field changed. The first two tests need no graph; the others start from the one
 * loaded in SetUp.
 */
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/ModificationContext.h"
#include "mvxdata/content/GUIObject.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/data/ObjectDescription.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/NodeController.h"
#include "mvxdatacontrol/resources/GuiObjectController.h"

#include "../graph/GraphControllerFixture.h"

using namespace Ptv::MVXDataControl;
using Ptv::MVXData::Content::GUIObject;
using FieldID = GuiObjectController::FieldID;
using Record = GuiObjectController::GUIobjectData;

namespace {

/// The stack graph of the graph fixture, with the GUI object edits of this
/// controller.
class GuiObjectControllerTest : public GraphTest::GraphFixture
{
protected:
    void SetUp() override { load(); }

    // Adds through the static entry point, with the graph's own list as target. The returned box
    // is empty when the record is refused.
    GuiObjectController::GuiObjectBox add(const Record& record)
    {
        return GuiObjectController::sAddGuiObject(GuiObjectController::GuiObjectListBox(&graph->guiObjects), record);
    }
    // The index must be below the list's size, since the iterator is advanced without a check.
    GUIObject* guiObject(std::size_t index) const
    {
        auto it = graph->guiObjects.begin();
        std::advance(it, std::ptrdiff_t(index));
        return static_cast<GUIObject*>(*it);
    }
};

Ptv::Data::Vec<float, 3> vec3(float x, float y, float z)
{
    return Ptv::Data::Vec<float, 3>(x, y, z);
}

} // namespace

// A record's constructor fills in the defaults of its kind. Colour and size stay invalid for a
// pin, while a frame gets both.
TEST(GuiObjectRecordTest, KindDefaults)
{
    const Record pin(GuiObjectController::Pin);
    EXPECT_EQ(pin.type, "PIN");
    EXPECT_EQ(pin.description, "Navigation Pin");
    EXPECT_FALSE(pin.frameColor.isValid());
    EXPECT_FALSE(pin.size.isValid());
    EXPECT_FALSE(pin.isTitleVisible);

    const Record comment(GuiObjectController::Comment);
    EXPECT_EQ(comment.type, "COMMENT");
    EXPECT_EQ(comment.description, "Comment");
    EXPECT_TRUE(comment.title.empty());
    EXPECT_FALSE(comment.isFrameVisible);

    const Record frame(GuiObjectController::Frame);
    // Frames and comments share one type string; the visible frame is what tells them apart later.
    EXPECT_EQ(frame.type, "COMMENT");
    EXPECT_EQ(frame.title, "Frame");
    EXPECT_TRUE(frame.description.empty());
    EXPECT_EQ(frame.frameColor, QColor(26, 141, 255, 64));
    EXPECT_EQ(frame.size, QSizeF(100, 100));
    EXPECT_TRUE(frame.isTitleVisible);
    EXPECT_TRUE(frame.isFrameVisible);
    EXPECT_EQ(frame.dependencyUid, 0u);

    // 7 is none of the three kinds: the record has no type, but still gets a visible title and a
    // zero position.
    const Record other(7);
    EXPECT_TRUE(other.type.empty());
    EXPECT_TRUE(other.isTitleVisible);
    EXPECT_FALSE(other.isFrameVisible);
    EXPECT_EQ(other.position, vec3(0, 0, 0));
}

// A dependency is stored as text, kind then question mark then uid, and parseDependency splits it
// into its two outputs.
TEST(GuiObjectDependencyTest, ParsesKindQuestionMarkUid)
{
    // The uid is read as a signed 32-bit number: 2147483647 passes, 2147483648 is refused, and "
    // -7" passes and wraps to 4294967289. Text after the digits is ignored, so "42abc" gives 42,
    // but a second question mark refuses the whole text. An empty text is well formed and means no
    // dependency, while a text without a question mark is not.
    const struct
    {
        const char* text;
        bool wellFormed;
        const char* kind;
        std::uint32_t uid;
    } cases[] = {
        {"", true, "", 0},
        {"node?1234", true, "node", 1234},
        {"?42", true, "", 42},
        {"x?42abc", true, "x", 42},
        {"x? -7", true, "x", std::uint32_t(-7)},
        {"x?42?y", false, "", 0},
        {"x?", false, "", 0},
        {"x??", false, "", 0},
        {"x?abc", false, "", 0},
        {"x?2147483648", false, "", 0},
        {"x?2147483647", true, "x", 2147483647u},
        {"plain", false, "", 0},
    };
    for (const auto& c : cases) {
        // Both outputs start with leftovers, so the checks below prove that they are overwritten
        // even when the text is refused: the kind becomes empty and the uid 0.
        std::uint32_t uid = 99;
        std::string kind = "stale";
        EXPECT_EQ(GuiObjectController::parseDependency(c.text, uid, kind), c.wellFormed) << c.text;
        EXPECT_EQ(kind, c.kind) << c.text;
        EXPECT_EQ(uid, c.uid) << c.text;
    }
}

TEST_F(GuiObjectControllerTest, AddingIsOneUndoStepWithTheRecordWritten)
{
    // The loaded graph may already hold GUI objects, so sizes and the new index are taken relative
    // to this count.
    const std::size_t before = graph->guiObjects.size();
    Record frame(GuiObjectController::Frame);
    frame.position = vec3(5, 6, 7);
    frame.dependencyKind = "node";
    frame.dependencyUid = 1234;
    const GuiObjectController::GuiObjectBox added = add(frame);
    ASSERT_TRUE(added);
    EXPECT_EQ(services.executed.size(), 1);
    EXPECT_EQ(services.commandsNamed("Add Gui Object").size(), 1);
    EXPECT_EQ(graph->guiObjects.size(), before + 1);
    EXPECT_EQ(guiObject(before), added.get()) << "appended";
    // The record carries no uid of its own; adding assigns one that is not zero and, as checked
    // further down, differs between objects.
    EXPECT_NE(added->uid.value(), 0u);
    EXPECT_EQ(added->type.value(), "COMMENT");
    EXPECT_EQ(added->dependency.value(), "node?1234");
    EXPECT_EQ(added->title.value(), "Frame");
    EXPECT_EQ(added->guiLayout.gpos.value(), vec3(5, 6, 7));
    EXPECT_EQ(added->guiLayout.size.value(), (Ptv::Data::Vec<float, 2>(100, 100)));
    // Colour channels are stored as floats from 0 to 1, so the frame's default green of 141
    // becomes 141 / 255, about 0.553.
    EXPECT_FLOAT_EQ(added->frameColor.value()[1], 141.f / 255.f);
    EXPECT_TRUE(added->descriptionMarkupType.value().empty());
    // The kind is not stored as such: it is worked out again from the object's fields, as are the
    // dependency's kind and uid from "node?1234".
    EXPECT_EQ(GuiObjectController::getKind(added), GuiObjectController::Frame);
    EXPECT_EQ(GuiObjectController::getDependencyKind(*added), "node");
    EXPECT_EQ(GuiObjectController::getDependencyUid(*added), 1234u);

    ASSERT_TRUE(undo());
    EXPECT_EQ(graph->guiObjects.size(), before);
    ASSERT_TRUE(redo());
    EXPECT_EQ(graph->guiObjects.size(), before + 1);

    // A kind without uid pins to nothing; pins and comments have their kinds.
    Record comment(GuiObjectController::Comment);
    comment.dependencyKind = "node";
    const auto unpinned = add(comment);
    EXPECT_TRUE(unpinned->dependency.value().empty());
    EXPECT_FALSE(GuiObjectController::hasDependency(*unpinned));
    EXPECT_EQ(GuiObjectController::getKind(unpinned), GuiObjectController::Comment);
    EXPECT_EQ(GuiObjectController::getKind(add(Record(GuiObjectController::Pin))), GuiObjectController::Pin);
    EXPECT_NE(unpinned->uid.value(), added->uid.value());

    // No list: nothing.
    EXPECT_FALSE(GuiObjectController::sAddGuiObject(GuiObjectController::GuiObjectListBox(), frame));
    // The three commands are the frame, the comment and the pin. The call with an empty list box
    // ran none, and undo and redo added none under this name.
    EXPECT_EQ(services.commandsNamed("Add Gui Object").size(), 3);
}

// There are two notions of kind: getKind looks at the whole object and also reports a frame or a
// gone object, while getKindFromType goes by the type string.
TEST_F(GuiObjectControllerTest, KindsAndLabels)
{
    const auto comment = add(Record(GuiObjectController::Comment));
    GuiObjectController controller(comment);
    EXPECT_EQ(controller.getKindFromType(), 1);
    // Showing the frame is enough to turn a comment into a frame; its type string stays the same.
    controller.setFrameVisible(true);
    EXPECT_EQ(GuiObjectController::getKind(comment), GuiObjectController::Frame);
    EXPECT_EQ(controller.getKindFromType(), 1) << "a frame is a comment by type";
    EXPECT_EQ(GuiObjectController::getKindLabel(0), QStringLiteral("Pin"));
    EXPECT_EQ(GuiObjectController::getKindLabel(1), QStringLiteral("Comment"));
    EXPECT_EQ(GuiObjectController::getKindLabel(2), QStringLiteral("Frame"));
    // The object was added with an empty title, so the title shown here is the label of its
    // present kind.
    EXPECT_EQ(DataController::getGuiObjectDescription(comment).title, QStringLiteral("Frame"));

    // An object with an empty type string gives 2 here, neither the pin's 0 nor the comment's 1.
    GuiObjectController untyped(add(Record(7)));
    EXPECT_EQ(untyped.getKindFromType(), 2);

    // takeNoHistory hands the object over to the caller, who must delete it. The box and the
    // controller outlive it and have to notice that it is gone.
    delete graph->guiObjects.takeNoHistory(comment.get());
    EXPECT_EQ(GuiObjectController::getKind(comment), GuiObjectController::Gone);
    EXPECT_TRUE(GuiObjectController::getKindLabel(GuiObjectController::Gone).isEmpty());
    EXPECT_FALSE(controller.isValid());
    // A controller of a gone object edits nothing.
    const auto commands = services.executed.size();
    controller.setTitle(QStringLiteral("late"));
    EXPECT_EQ(services.executed.size(), commands);
}

// Each setter runs one command under its own undo text and emits dataChanged once with its own
// field.
TEST_F(GuiObjectControllerTest, EverySetterIsOneUndoStepAndOneSignal)
{
    GuiObjectController controller(add(Record(GuiObjectController::Comment)));
    std::vector<FieldID> announced;
    QObject::connect(&controller, &GuiObjectController::dataChanged,
                     [&announced](FieldID field) { announced.push_back(field); });

    // Each row pairs a setter with its getter, so the check reads the value back through the
    // controller. The lambdas capture the controller by reference and run only in the loop below.
    const struct
    {
        const char* undoText;
        FieldID field;
        std::function<void()> edit;
        std::function<bool()> check;
    } cases[] = {
        {"Set Comment Description", FieldID::Description, [&] { controller.setDescription(QStringLiteral("é note")); },
         [&] { return controller.getDescription() == QStringLiteral("é note"); }},
        {"Set Description Markup Type", FieldID::DescriptionMarkupType,
         [&] { controller.setDescriptionMarkupType(Ptv::MVXData::Desc::GUIObject::HTML); },
         [&] { return controller.getDescriptionMarkupType() == Ptv::MVXData::Desc::GUIObject::HTML; }},
        {"Set Comment Frame Color", FieldID::FrameColor, [&] { controller.setFrameColor(QColor(255, 0, 0, 255)); },
         [&] { return controller.getFrameColor() == QColor(255, 0, 0, 255); }},
        {"Set Comment Frame Visible", FieldID::FrameVisible, [&] { controller.setFrameVisible(true); },
         [&] { return controller.isFrameVisible(); }},
        {"Set Comment Position", FieldID::Position, [&] { controller.setPosition(QPointF(10.5, -3)); },
         [&] { return controller.getPosition() == QPointF(10.5, -3); }},
        {"Set Comment Size", FieldID::Size, [&] { controller.setSize(QSizeF(40, 30)); },
         [&] { return controller.getSize() == QSizeF(40, 30); }},
        {"Set Comment title", FieldID::Title, [&] { controller.setTitle(QStringLiteral("Heading")); },
         [&] { return controller.getTitle() == QStringLiteral("Heading"); }},
        {"Set Comment Title Visible", FieldID::TitleVisible, [&] { controller.setTitleVisible(true); },
         [&] { return controller.isTitleVisible(); }},
    };
    for (const auto& c : cases) {
        announced.clear();
        // Counted by name and compared as a difference, so commands of other names, such as the
        // one that added the object, do not matter.
        const auto commands = services.commandsNamed(c.undoText).size();
        c.edit();
        EXPECT_EQ(services.commandsNamed(c.undoText).size(), commands + 1) << c.undoText;
        // Comparing the whole list catches both a missing signal and an extra one for another
        // field.
        EXPECT_EQ(announced, std::vector<FieldID>{c.field}) << c.undoText;
        EXPECT_TRUE(c.check()) << c.undoText;
        // The same value again is a step of its own.
        c.edit();
        EXPECT_EQ(services.commandsNamed(c.undoText).size(), commands + 2) << c.undoText;
    }

    // Undo reverts one step and announces it.
    announced.clear();
    // The last row ran twice, so this undoes a step that set true over true. The field is
    // announced although its value stays the same.
    ASSERT_TRUE(undo());
    EXPECT_EQ(announced, std::vector<FieldID>{FieldID::TitleVisible});
}

// One modification changes two fields; the slot of the first announcement
// deletes the controller (its view closes): the second is not announced.
// A comment's description or title, or a new object's texts, that a package
// cannot store (U+0001) are refused with nothing made and no step.
TEST_F(GuiObjectControllerTest, TextsThatCannotBeStoredAreRefused)
{
    // The controller's object is added before the counts are taken, so the counts should not move
    // at all from here on.
    GuiObjectController controller(add(Record(GuiObjectController::Comment)));
    const std::size_t objects = graph->guiObjects.size();
    const auto commands = services.executed.size();
    // The literal is split after the escape because "b" is a hexadecimal digit and would otherwise
    // be read as part of it.
    const QString bad = QString::fromUtf8("a\x01" "b");
    controller.setDescription(bad);
    controller.setTitle(bad);
    EXPECT_NE(controller.getDescription(), bad);
    Record described(GuiObjectController::Comment);
    described.description = bad.toStdString();
    // An empty box is the only sign of refusal the caller gets here: the title or description is
    // checked before an object joins the list.
    EXPECT_FALSE(add(described));
    Record titled(GuiObjectController::Frame);
    titled.title = bad.toStdString();
    EXPECT_FALSE(add(titled));
    EXPECT_EQ(services.executed.size(), commands);
    EXPECT_EQ(graph->guiObjects.size(), objects);
}

// Deleting the controller from its own signal must be survivable: after a slot returns, the
// controller may no longer exist, so its emitting code has to check before announcing the next
// field.
TEST_F(GuiObjectControllerTest, AChangeSlotMayDeleteTheController)
{
    const GuiObjectController::GuiObjectBox box = add(Record(GuiObjectController::Comment));
    auto controller = std::make_unique<GuiObjectController>(box);
    // The edit below goes straight to the object, so it does not depend on the controller that the
    // slot destroys.
    GUIObject* object = box.get();
    ASSERT_NE(object, nullptr);
    std::vector<FieldID> announced;
    QObject::connect(controller.get(), &GuiObjectController::dataChanged, [&](FieldID field) {
        announced.push_back(field);
        // Destroys the sender while its signal is still being delivered.
        controller.reset();
    });
    // Both values are set in one modification, so both announcements are due from a single
    // command. Two separate commands would not exercise the case.
    ASSERT_TRUE(Ptv::MVXDataControl::GraphEdits::run(
        [object](Ptv::Data::ModificationContext& context) {
            object->title.setValue(context, "Heading");
            object->guiName.setValue(context, "note");
            return true;
        },
        QStringLiteral("two fields")));
    EXPECT_EQ(controller, nullptr);
    // Had the second field been announced as well, the list would hold two entries.
    EXPECT_EQ(announced.size(), 1u);
}

// An exception from one slot must not keep the other changed field from being announced, and it
// makes the whole command fail and roll back.
TEST_F(GuiObjectControllerTest, AChangeSlotThatThrowsSilencesNoLaterField)
{
    const GuiObjectController::GuiObjectBox box = add(Record(GuiObjectController::Comment));
    GuiObjectController controller(box);
    GUIObject* object = box.get();
    ASSERT_NE(object, nullptr);
    std::vector<FieldID> announced;
    QObject::connect(&controller, &GuiObjectController::dataChanged, [&](FieldID field) {
        announced.push_back(field);
        throw std::runtime_error("a slot failed");
    });
    // The exception goes where the data layer sends a listener's; both
    // fields are announced first.
    try {
        Ptv::MVXDataControl::GraphEdits::run(
            [object](Ptv::Data::ModificationContext& context) {
                object->title.setValue(context, "Heading");
                object->guiName.setValue(context, "note");
                return true;
            },
            QStringLiteral("two fields"));
    } catch (const std::runtime_error&) {
    }
    // Both fields are announced, and both again, the other way round, when
    // the failed command is taken back.
    ASSERT_EQ(announced.size(), 4u);
    EXPECT_NE(announced[0], announced[1]);
    EXPECT_EQ(announced[2], announced[1]);
    EXPECT_EQ(announced[3], announced[0]);
    // The rollback restored the empty title that the comment was added with.
    EXPECT_EQ(object->title.value(), std::string());
}

TEST_F(GuiObjectControllerTest, ValuesAsStoredAndRead)
{
    GuiObjectController controller(add(Record(GuiObjectController::Frame)));
    GUIObject* object = controller.getGuiObject().get();

    // A depth of 9 is planted first, so that the 0 read after setPosition shows it was overwritten
    // and not merely unset.
    object->guiLayout.gpos.setValueNoHistory(vec3(1, 2, 9));
    controller.setPosition(QPointF(10.5, -3));
    EXPECT_EQ(object->guiLayout.gpos.value(), vec3(10.5f, -3, 0)) << "the depth is discarded";

    // Stored channels may lie outside 0 to 1 and are clamped when read: 1.5 and 2 become 1, and
    // -0.2 becomes 0.
    object->frameColor.setValueNoHistory(Ptv::Data::Vec<float, 4>(1.5f, -0.2f, 0.5f, 2.f));
    const QColor color = controller.getFrameColor();
    EXPECT_FLOAT_EQ(float(color.redF()), 1.f);
    EXPECT_FLOAT_EQ(float(color.greenF()), 0.f);
    // QColor keeps 16 bits for each channel, so 0.5 comes back only approximately.
    EXPECT_NEAR(color.blueF(), 0.5, 1e-4);
    EXPECT_FLOAT_EQ(float(color.alphaF()), 1.f);

    // Only the exact lower-case "html" is read as HTML; "HTML", an empty string and unknown names
    // all read as plain text.
    for (const char* text : {"markdown", "", "HTML"}) {
        object->descriptionMarkupType.setValueNoHistory(text);
        EXPECT_EQ(controller.getDescriptionMarkupType(), Ptv::MVXData::Desc::GUIObject::PLAIN_TEXT) << text;
    }
    object->descriptionMarkupType.setValueNoHistory("html");
    EXPECT_EQ(controller.getDescriptionMarkupType(), Ptv::MVXData::Desc::GUIObject::HTML);

    object->guiLayout.dockDistance.setValueNoHistory(Ptv::Data::Vec<float, 2>(3, 4));
    object->guiLayout.docked.setValueNoHistory(true);
    EXPECT_EQ(controller.getDockDistance(), QPointF(3, 4));
    EXPECT_TRUE(controller.isDocked());
    EXPECT_EQ(controller.getUid(), object->uid.value());
    // The boxes refer to the object's own members and not to copies, hence the comparison of
    // addresses.
    EXPECT_EQ(controller.getTitleBox().get(), &object->title);
    EXPECT_EQ(controller.getLayoutBox().get(), &object->guiLayout);
}

TEST_F(GuiObjectControllerTest, ResetDependencyOnlyWhenPinned)
{
    Record comment(GuiObjectController::Comment);
    comment.dependencyKind = "node";
    comment.dependencyUid = 50;
    GuiObjectController controller(add(comment));
    EXPECT_EQ(controller.getDependency(), QStringLiteral("node?50"));
    EXPECT_EQ(controller.getDependencyKind(), QStringLiteral("node"));
    EXPECT_EQ(controller.getDependencyUid(), 50u);
    int announced = 0;
    QObject::connect(&controller, &GuiObjectController::dataChanged, [&announced](FieldID field) {
        // Checked in the slot, so an announcement of another field fails the test as well.
        EXPECT_EQ(field, FieldID::Dependency);
        ++announced;
    });
    controller.resetDependency();
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(services.commandsNamed("Set Comment Dependency").size(), 1);
    // The dependency is already empty, so the second reset makes no command and no signal. The
    // ordinary setters differ: they run a step even for an unchanged value.
    controller.resetDependency();
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(services.commandsNamed("Set Comment Dependency").size(), 1);
    EXPECT_EQ(controller.getDependencyUid(), 0u);
}

TEST_F(GuiObjectControllerTest, AbsolutePositionAddsThePinnedNode)
{
    // Node 50 comes from the loaded graph. It is placed without history, as only its position
    // matters here.
    node(50)->guiLayout.gpos.setValueNoHistory(vec3(100, 200, 1));
    CompGraphController* graphController = controller();

    Record pinned(GuiObjectController::Comment);
    pinned.position = vec3(1, 2, 3);
    pinned.dependencyKind = "node";
    pinned.dependencyUid = 50;
    // The object's position is an offset from the node on all three axes: (100, 200, 1) + (1, 2,
    // 3) = (101, 202, 4).
    EXPECT_EQ(GuiObjectController::getAbsolutePosition(*graphController, *add(pinned)), vec3(101, 202, 4));

    // A dependency on a node that is not in the graph counts as no offset, so the object's own
    // position is returned.
    pinned.dependencyUid = 777; // no such node
    EXPECT_EQ(GuiObjectController::getAbsolutePosition(*graphController, *add(pinned)), vec3(1, 2, 3));

    Record free(GuiObjectController::Comment);
    free.position = vec3(1, 2, 3);
    EXPECT_EQ(GuiObjectController::getAbsolutePosition(*graphController, *add(free)), vec3(1, 2, 3));
}
