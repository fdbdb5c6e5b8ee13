/*
 * Runs settings calls against a tree and compares the tree's text dump, the recorded command names
 * and the values read back. The fixture supplies the live tree and collects its commands, so a
 * test can tell an edit from a refused write and can undo and redo it. Paths are split at slashes
 * and start at the current group, which the begin and end calls move; writing creates the groups
 * it lacks.
 */
#include <QUrl>

#include "TreeControllerFixture.h"
#include "mvxdatacontrol/content/TreeController.h"
#include "mvxdatacontrol/content/TreeSettings.h"

using namespace Ptv::MVXDataControl;
using namespace TreeControllerFixture;

namespace {

using TreeSettingsTest = EditServices;

QString settingsText(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// One beginGroup call makes both missing groups, with a command for each, while one endGroup call
// leaves both again.
TEST_F(TreeSettingsTest, GroupsAreCreatedOnDemandAndLeftAsOne)
{
    TreeSettings settings(&tree());
    settings.beginGroup(settingsText("a/b"));
    // In the dump a list is written as name[children], a text leaf as name=value, and siblings are
    // parted by a blank.
    EXPECT_EQ(dump(tree()), "a[b[]]");
    EXPECT_EQ(names, (std::vector<QString>(2, settingsText("Create Group"))));
    settings.setValue(settingsText("k"), settingsText("v"));
    settings.endGroup();
    settings.setValue(settingsText("top"), settingsText("t"));
    EXPECT_EQ(dump(tree()), "a[b[k=v]] top=t");
    EXPECT_EQ(settings.group(), QString());

    undoFrom(0);
    EXPECT_EQ(dump(tree()), "");
    redoFrom(0);
    EXPECT_EQ(dump(tree()), "a[b[k=v]] top=t");
}

TEST_F(TreeSettingsTest, EmptyGroupNamesAreEnteredOnlyWhenTheyExist)
{
    auto* a = add<TreeList>(tree(), "a");
    TreeSettings settings(&tree());
    // No child of a has an empty name yet, so the empty part between the slashes is skipped and b
    // lands directly in a.
    settings.beginGroup(settingsText("a//b"));
    settings.setValue(settingsText("k"), settingsText("1"));
    settings.endGroup();
    EXPECT_EQ(dump(tree()), "a[b[k=1]]");

    // Now a does hold an unnamed list, so the same double slash enters it and c is made in there.
    // The slash at the end of the path adds nothing, since c has no unnamed child.
    add<TreeList>(a->children, "");
    settings.beginGroup(settingsText("a//c/"));
    settings.setValue(settingsText("k"), settingsText("2"));
    settings.endGroup();
    EXPECT_EQ(dump(tree()), "a[b[k=1] [c[k=2]]]");
}

TEST_F(TreeSettingsTest, KeyPathsFollowTheFirstNodeOfEachName)
{
    add<TreeValueStr>(tree(), "a", "leaf");
    auto* group = add<TreeList>(tree(), "a");
    add<TreeValueStr>(group->children, "x", "hidden");
    add<TreeValueStr>(tree(), "b", "first");
    add<TreeValueStr>(tree(), "b", "second");
    TreeSettings settings(&tree());

    // Lookup takes the first node called a, which is a leaf, and does not try the group of that
    // name behind it, so the default comes back.
    EXPECT_EQ(settings.value(settingsText("a/x"), settingsText("default")).toString(), settingsText("default"));
    EXPECT_FALSE(settings.contains(settingsText("a/x")));
    EXPECT_EQ(settings.value(settingsText("b")).toString(), settingsText("first"));
    EXPECT_EQ(settings.childKeys(), (QStringList{settingsText("a"), settingsText("b"), settingsText("b")}));
    EXPECT_EQ(settings.childGroups(), (QStringList{settingsText("a")}));
    // The values walk: later nodes of a key replace earlier ones.
    const QVariantMap values = settings.values();
    EXPECT_EQ(values.value(settingsText("a")).toString(), settingsText("leaf"));
    EXPECT_EQ(values.value(settingsText("a/x")).toString(), settingsText("hidden"));
    EXPECT_EQ(values.value(settingsText("b")).toString(), settingsText("second"));
    EXPECT_EQ(settings.allKeys(), (QStringList{settingsText("a"), settingsText("a/x"), settingsText("b")}));
}

TEST_F(TreeSettingsTest, WritingKeepsTheKindOfALeaf)
{
    TreeSettings settings(&tree());
    const QUrl url(settingsText("file:///x/y.png"));
    settings.setValue(settingsText("link"), url);
    EXPECT_EQ(dump(tree()), "link@file:///x/y.png");
    EXPECT_EQ(settings.value(settingsText("link")).typeId(), QMetaType::QUrl);
    EXPECT_EQ(settings.value(settingsText("link")).toUrl(), url);
    // Text written over a URL leaf leaves it a URL leaf, which the dump shows by the @ in place of
    // the equals sign.
    settings.setValue(settingsText("link"), settingsText("plain text"));
    EXPECT_EQ(dump(tree()), "link@plain text");

    settings.setValue(settingsText("g/n"), 12);
    EXPECT_EQ(settings.value(settingsText("g/n")).toString(), settingsText("12"));
    const std::size_t before = commands.size();
    settings.setValue(settingsText("g"), settingsText("over a group")); // refused
    settings.setValue(QString(), settingsText("no key"));
    EXPECT_EQ(commands.size(), before);
    EXPECT_EQ(dump(tree()), "link@plain text g[n=12]");
    // A group alone is no key: contains answers true just for a path that ends at a leaf.
    EXPECT_FALSE(settings.contains(settingsText("g")));
    EXPECT_TRUE(settings.contains(settingsText("g/n")));
    // A part held by a leaf gets a group of the same name after it.
    settings.setValue(settingsText("link/sub"), settingsText("s"));
    EXPECT_EQ(dump(tree()), "link@plain text g[n=12] link[sub=s]");
}

// A missing key costs no command, and a group goes with its content in a single one. Undo puts it
// back at its old place before k.
TEST_F(TreeSettingsTest, RemovingAGroupIsOneUndoStep)
{
    auto* group = add<TreeList>(tree(), "g");
    add<TreeValueStr>(group->children, "a", "1");
    add<TreeValueStr>(tree(), "k", "2");
    TreeSettings settings(&tree());
    settings.remove(settingsText("missing"));
    EXPECT_TRUE(commands.empty());
    settings.remove(settingsText("g"));
    EXPECT_EQ(dump(tree()), "k=2");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], settingsText("Remove Tree value"));
    undoFrom(0);
    EXPECT_EQ(dump(tree()), "g[a=1] k=2");
}

TEST_F(TreeSettingsTest, ReadsArrays)
{
    struct SizeCase
    {
        const char* text;
        int size;
    };
    // The size is the leading number of the text: 3abc gives 3, and a blank and plus sign before 4
    // are accepted. A negative number, no number and one beyond the range of int give 0, while
    // 2147483647, the largest 32-bit value, still passes.
    const SizeCase cases[] = {{"3", 3},   {"3abc", 3},  {" +4", 4},         {"-2", 0},
                              {"x", 0},   {"", 0},      {"99999999999", 0}, {"2147483647", 2147483647}};
    for (const SizeCase& c : cases) {
        Tree list;
        auto* array = add<TreeList>(list, "items");
        add<TreeValueStr>(array->children, "size", c.text);
        TreeSettings settings(&list);
        EXPECT_EQ(settings.beginReadArray(settingsText("items")), c.size) << c.text;
    }

    auto* items = add<TreeList>(tree(), "items");
    add<TreeValueStr>(items->children, "size", "2");
    auto* one = add<TreeList>(items->children, "1");
    add<TreeValueStr>(one->children, "v", "first");
    auto* two = add<TreeList>(items->children, "2");
    add<TreeValueStr>(two->children, "v", "second");
    TreeSettings settings(&tree());
    const int size = settings.beginReadArray(settingsText("items"));
    ASSERT_EQ(size, 2);
    QStringList read;
    for (int i = 0; i < size; ++i) {
        // Indexes count from 0 but the stored entries are named from 1, so index 0 reads group 1
        // and index 1 reads group 2.
        settings.setArrayIndex(i);
        read.append(settings.value(settingsText("v")).toString());
    }
    settings.endArray();
    EXPECT_EQ(read, (QStringList{settingsText("first"), settingsText("second")}));
    EXPECT_EQ(settings.childGroups(), (QStringList{settingsText("items")}));

    // An array without entries leaves with one step.
    settings.beginReadArray(settingsText("items"));
    settings.endArray();
    EXPECT_EQ(settings.childGroups(), (QStringList{settingsText("items")}));
    EXPECT_TRUE(commands.empty());
}

TEST_F(TreeSettingsTest, DetachedTreeListsNoKeysButReads)
{
    // This tree is in no package. Listing keys gives nothing there, yet a lookup by key still
    // finds the leaf.
    Tree detached;
    add<TreeValueStr>(detached, "k", "v");
    TreeSettings settings(&detached);
    EXPECT_TRUE(settings.allKeys().isEmpty());
    EXPECT_TRUE(settings.values().isEmpty());
    EXPECT_EQ(settings.value(settingsText("k")).toString(), settingsText("v"));
}

TEST_F(TreeSettingsTest, SetValuesWritesEachEntry)
{
    TreeSettings settings(&tree());
    QVariantMap values;
    values.insert(settingsText("b"), settingsText("2"));
    values.insert(settingsText("a"), settingsText("1"));
    // QVariantMap runs in key order, so a is written before b although b was inserted first, with
    // one command per entry.
    settings.setValues(values);
    EXPECT_EQ(dump(tree()), "a=1 b=2");
    EXPECT_EQ(names, (std::vector<QString>(2, settingsText("Set Tree value"))));
}

TEST_F(TreeSettingsTest, EndGroupNeverLeavesTheRoot)
{
    TreeSettings settings(&tree());
    // With no group open both calls do nothing, and the next write still lands at the root.
    settings.endGroup();
    settings.endArray();
    settings.setValue(settingsText("k"), settingsText("v"));
    EXPECT_EQ(dump(tree()), "k=v");
}

TEST_F(TreeSettingsTest, CurrentGroupRemovedUnderneath)
{
    TreeController controller(&tree());
    const auto settings = controller.getValues(TreePath{"g"});
    settings->setValue(settingsText("k"), settingsText("v"));
    // Settings over a null tree hold no values, so g ends up empty. The g in the dump is no longer
    // the list that the earlier settings were made for.
    controller.setValues(QSharedPointer<Ptv::Core::ISettings>(new TreeSettings(nullptr)), TreePath{"g"}, false);
    EXPECT_EQ(dump(tree()), "g[]");
    // The group the settings were made for is no longer in the package.
    EXPECT_TRUE(settings->allKeys().isEmpty());
}
