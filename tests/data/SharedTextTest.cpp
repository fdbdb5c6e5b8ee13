/*
 * Checks that SharedText gives back the text it was given while equal short texts share one
 * string. The tests follow a text through copy, move and assignment, then through holders that
 * come and go on several threads. The last one reads a tree from XML, where two equal names share
 * storage, and renames one through a command to show that neither the change nor its undo reaches
 * the other.
 */
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TestClasses.h"
#include "core/CommandManager.h"
#include "data/CommandDataModification.h"
#include "data/ModificationContext.h"
#include "data/SharedText.h"
#include "data/XmlDataReader.h"

using namespace Ptv::Data;
using namespace DataTest;

TEST(SharedText, HoldsTheTextItWasGiven)
{
    // One character over the limit, so this is the shortest text that counts as long.
    const std::string longText(SharedText::LongestShared + 1, 'x');
    struct Case
    {
        const char* label;
        std::string text;
    };
    // The nul case passes its length, 3, because a std::string built from the bare literal would
    // stop at the nul and hold just "a".
    const Case cases[] = {{"empty", ""}, {"short", "opacitymult"}, {"longest shared", std::string(64, 'y')},
                          {"long", longText}, {"with a nul", std::string("a\0b", 3)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SharedText text(c.text);
        EXPECT_EQ(text.text(), c.text);
        EXPECT_EQ(text.isEmpty(), c.text.empty());
        SharedText copy(text);
        EXPECT_EQ(copy.text(), c.text);
        EXPECT_TRUE(copy.sharesWith(text));
        SharedText moved(std::move(copy));
        EXPECT_EQ(moved.text(), c.text);
        // Reading the moved-from object is intended: a move has to leave its source empty, not
        // merely in some valid state.
        EXPECT_TRUE(copy.isEmpty());
        SharedText assigned;
        assigned = moved;
        EXPECT_EQ(assigned.text(), c.text);
        assigned = std::string("other");
        EXPECT_EQ(assigned.text(), "other");
        // The assignment of "other" must replace what one holder refers to and not write into the
        // string it shared with this one.
        EXPECT_EQ(moved.text(), c.text);
    }
}

TEST(SharedText, EqualShortTextsShareOneString)
{
    // Both arguments are separate temporary strings, so an equal address below can come only from
    // SharedText.
    SharedText a(std::string("blendingmode"));
    SharedText b(std::string("blendingmode"));
    EXPECT_TRUE(a.sharesWith(b));
    EXPECT_EQ(&a.text(), &b.text());

    // A long text is not looked for among the recent ones.
    const std::string longText(SharedText::LongestShared + 10, 'z');
    SharedText c(longText);
    SharedText d(longText);
    EXPECT_FALSE(c.sharesWith(d));
    EXPECT_EQ(c.text(), d.text());
}

TEST(SharedText, AssignedFromItsOwnTextOrAnotherHoldersKeepsEveryText)
{
    for (const std::string& value : {std::string("uid"), std::string(200, 'q')}) {
        SharedText a(value);
        // The argument refers to the string that a itself holds. Letting go of that string before
        // taking the new one could leave the reference dangling.
        a = a.text();
        EXPECT_EQ(a.text(), value);

        // A reference to the old text stays good while another holder lives.
        SharedText b(a);
        const std::string& old = a.text();
        a = std::string("replaced");
        EXPECT_EQ(old, value);
        EXPECT_EQ(b.text(), value);
        EXPECT_EQ(a.text(), "replaced");

        // Copies that die on other threads release the string once.
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i) {
            // Capturing b by value gives each thread a holder of its own. Each pass makes and
            // drops two more, so 4 threads of 1000 passes put 8000 short-lived copies on one
            // string.
            threads.emplace_back([b] {
                for (int j = 0; j < 1000; ++j) {
                    SharedText copy(b);
                    SharedText other = copy;
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(b.text(), value);
    }
}

// The text attributes of a tree read from XML keep a repeated value once,
// and each still changes, and undoes, on its own.
TEST(SharedText, TextAttributesReadFromXmlShareRepeatedValues)
{
    TestRoot root;
    XmlDataReader reader(QStringLiteral(
        "<testRoot><items><item><uid v=\"1\"/><name v=\"source\"/></item><item><uid v=\"2\"/>"
        "<name v=\"source\"/></item></items><count v=\"0\"/><flag v=\"0\"/><ratio v=\"0\"/><label v=\"\"/>"
        "<i1 v=\"0\"/><i2 v=\"0 0\"/><i3 v=\"0 0 0\"/><i4 v=\"0 0 0 0\"/><f1 v=\"0\"/><f2 v=\"0 0\"/>"
        "<f3 v=\"0 0 0\"/><f4 v=\"0 0 0 0\"/><slot/></testRoot>"));
    ASSERT_EQ(reader.read(&root), 0) << reader.errorString().toStdString();
    ASSERT_EQ(root.items.size(), 2u);
    Item* first = root.items.itemAt(0);
    Item* second = root.items.itemAt(1);
    // Compares addresses, not contents: both names must refer to the same string object.
    EXPECT_EQ(&first->name.value(), &second->name.value());

    const auto manager = QSharedPointer<Ptv::Core::CommandManager>::create();
    const QSharedPointer<CommandDataModification> command(new CommandDataModification(
        [first](ModificationContext& context) {
            first->name.setValue(context, "changed");
            return true;
        },
        QStringLiteral("Rename")));
    manager->execute(command);
    EXPECT_EQ(first->name.value(), "changed");
    EXPECT_EQ(second->name.value(), "source");
    EXPECT_TRUE(command->undo());
    EXPECT_EQ(first->name.value(), "source");
    EXPECT_EQ(second->name.value(), "source");
}
