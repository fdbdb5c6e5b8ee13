/*
 * Exercises TreeController, which reads and writes the metadata tree of a package by path, and
 * TreeSettings, which offers the tree through a settings interface. Tests build a starting tree
 * without history, run one or more calls, and compare the whole tree as text from dump(). The
 * fixture collects succeeded commands, so a test can check how many steps were recorded and under
 * which names, then run them backwards and forwards with undoFrom and redoFrom. Calls that must do
 * nothing are checked both ways: same text, no new command.
 */
#include <functional>

#include <QTemporaryDir>
#include <QUrl>

#include "TreeControllerFixture.h"
#include "core/UrlAliases.h"
#include "core/VariantSettings.h"
#include "data/ModificationContext.h"
#include "mvxdatacontrol/content/TreeController.h"
#include "mvxdatacontrol/content/TreeSettings.h"
#include "mvxdatacontrol/io/PackageWriter.h"

using namespace Ptv::MVXDataControl;
using namespace TreeControllerFixture;

namespace {

using TreeControllerTest = EditServices;

// Wraps a map as the settings object that setValues reads from. A slash in a key stands for a
// nested group, and QVariantMap iterates in key order, which is why the expected trees list their
// children alphabetically.
QSharedPointer<Ptv::Core::ISettings> source(const QVariantMap& values)
{
    auto settings = QSharedPointer<Ptv::Core::VariantSettings>::create();
    settings->variantMap() = values;
    return settings;
}

} // namespace

TEST_F(TreeControllerTest, GetValuesOnAnExistingGroupChangesNothing)
{
    auto* info = add<TreeList>(tree(), "info");
    add<TreeValueStr>(info->children, "version", "3");
    TreeController controller(&tree());
    const auto settings = controller.getValues(TreePath{"info"});
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->value(QStringLiteral("version")).toString(), QStringLiteral("3"));
    // Reading an existing group must not leave an undo step behind.
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(dump(tree()), "info[version=3]");
    EXPECT_EQ(settings->values().value(QStringLiteral("version")).toString(), QStringLiteral("3"));
}

TEST_F(TreeControllerTest, GetValuesCreatesMissingGroupsInOneUndoStep)
{
    TreeController controller(&tree());
    const auto settings = controller.getValues(TreePath{"a", "b"});
    EXPECT_EQ(dump(tree()), "a[b[]]");
    // Two groups were missing, yet one command covers both.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], QStringLiteral("Create Group"));
    // The returned settings write straight into the tree, inside the group just made. Undoing from
    // position 0 therefore takes back this value first and the groups after it.
    settings->setValue(QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(dump(tree()), "a[b[k=v]]");

    undoFrom(0);
    EXPECT_EQ(dump(tree()), "");
    redoFrom(0);
    EXPECT_EQ(dump(tree()), "a[b[k=v]]");
}

TEST_F(TreeControllerTest, GetValuesBesideALeafOfTheSameName)
{
    // A leaf cannot hold children, so the path does not match it. A group of the same name is made
    // beside it and the leaf keeps its text.
    add<TreeValueStr>(tree(), "sceneInfo", "leaf");
    TreeController controller(&tree());
    const auto settings = controller.getValues(TreePath{"sceneInfo"});
    settings->setValue(QStringLiteral("x"), QStringLiteral("1"));
    EXPECT_EQ(dump(tree()), "sceneInfo=leaf sceneInfo[x=1]");
}

TEST_F(TreeControllerTest, SetValuesReplacesTheGroupAndUndoRestoresIt)
{
    add<TreeValueStr>(tree(), "first", "1");
    // The old group stands between two leaves. The replacement goes to the end of the list, while
    // undo must return the old one to its middle place.
    auto* old = add<TreeList>(tree(), "sceneInfo");
    add<TreeValueStr>(old->children, "old", "o");
    add<TreeValueStr>(tree(), "last", "2");

    TreeController controller(&tree());
    QVariantMap values;
    values.insert(QStringLiteral("cachedSceneInfo/version"), QStringLiteral("3"));
    values.insert(QStringLiteral("a"), QStringLiteral("leaf"));
    // With "a" also present as a plain key, the result holds a leaf and a group both named "a".
    // The number 5 is stored as text.
    values.insert(QStringLiteral("a/x"), 5);
    values.insert(QStringLiteral("empty"), QString());
    // A QUrl value becomes a url leaf, shown with @ in the dump, whereas the string values become
    // text leaves.
    values.insert(QStringLiteral("link"), QUrl(QStringLiteral("file:///c/d.png")));
    controller.setValues(source(values), TreePath{"sceneInfo"}, false);
    EXPECT_EQ(dump(tree()),
              "first=1 last=2 sceneInfo[a=leaf a[x=5] cachedSceneInfo[version=3] link@file:///c/d.png]");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], QStringLiteral("Write new Tree values"));

    undoFrom(0);
    EXPECT_EQ(dump(tree()), "first=1 sceneInfo[old=o] last=2");
    redoFrom(0);
    EXPECT_EQ(dump(tree()),
              "first=1 last=2 sceneInfo[a=leaf a[x=5] cachedSceneInfo[version=3] link@file:///c/d.png]");
}

TEST_F(TreeControllerTest, SetValuesKeepsEmptyValuesOnRequest)
{
    TreeController controller(&tree());
    QVariantMap values;
    values.insert(QStringLiteral("empty"), QString());
    values.insert(QStringLiteral("full"), QStringLiteral("x"));
    controller.setValues(source(values), TreePath{"g"}, true);
    EXPECT_EQ(dump(tree()), "g[empty= full=x]");
    // The second call replaces the group instead of merging into it, so the "empty" leaf written
    // by the first call disappears.
    controller.setValues(source(values), TreePath{"g"}, false);
    EXPECT_EQ(dump(tree()), "g[full=x]");
}

TEST_F(TreeControllerTest, SetValuesWithTheEmptyPathReplacesTheTopLevel)
{
    add<TreeValueStr>(tree(), "old", "o");
    TreeController controller(&tree());
    QVariantMap values;
    values.insert(QStringLiteral("g/k"), QStringLiteral("v"));
    // The empty path means the tree itself: its former top-level content is dropped, not kept
    // beside the new group.
    controller.setValues(source(values), TreePath{}, false);
    EXPECT_EQ(dump(tree()), "g[k=v]");
    undoFrom(0);
    EXPECT_EQ(dump(tree()), "old=o");
}

TEST_F(TreeControllerTest, SetValuesInContextJoinsTheCallersModification)
{
    TreeController controller(&tree());
    QVariantMap values;
    values.insert(QStringLiteral("k"), QStringLiteral("v"));
    modifier->executeModification(
        [&](Ptv::Data::ModificationContext& context) {
            controller.setValuesInContext(source(values), context, TreePath{"one"}, false);
            // This call receives no context, yet it has to join the modification that is already
            // running.
            controller.setValueStr("top", "t");
            return true;
        },
        QStringLiteral("Outer"));
    EXPECT_EQ(dump(tree()), "one[k=v] top=t");
    // The nested leaf edit joined the outer modification: undoing the outer
    // command alone reverts both.
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(names.back(), QStringLiteral("Outer"));
    ASSERT_TRUE(commands.back().dynamicCast<Ptv::Core::IUndoableCommand>()->undo());
    EXPECT_EQ(dump(tree()), "");
}

TEST_F(TreeControllerTest, TopLevelLeaves)
{
    auto* url = add<TreeValueUrl>(tree(), "icon", "file:///a.png");
    auto* group = add<TreeList>(tree(), "group");
    add<TreeValueStr>(group->children, "deep", "d");
    TreeController controller(&tree());

    controller.setValueStr("icon", "text"); // a URL leaf is not a text leaf
    EXPECT_EQ(url->value.value(), "file:///a.png");
    // The "deep" inside the group is not touched; a new leaf of that name appears at the top
    // level.
    controller.setValueStr("deep", "new"); // only the top level counts
    controller.setValueUrl("icon", "file:///b.png");
    controller.setValueStr("name", "n");
    controller.setValueStr("name", "m");
    EXPECT_EQ(dump(tree()), "icon@file:///b.png group[deep=d] deep=new name=m");
    // Five writes but four commands: the refused text for "icon" records nothing, while "deep",
    // the url and both writes of "name" count one each.
    EXPECT_EQ(names, (std::vector<QString>(4, QStringLiteral("Write new Tree value"))));

    EXPECT_EQ(controller.getValueStr("name"), "m");
    EXPECT_EQ(controller.getValueUrl("icon"), "file:///b.png");
    EXPECT_EQ(controller.getValueStr("icon"), "");
    EXPECT_EQ(controller.getValueUrl("name"), "");
    EXPECT_EQ(controller.getValueStr("group"), "");
    // Compares addresses, not texts: both getters return a reference to the same empty string when
    // nothing is found, so the reference does not dangle.
    EXPECT_EQ(&controller.getValueStr("missing"), &controller.getValueUrl("other"));

    undoFrom(0);
    EXPECT_EQ(dump(tree()), "icon@file:///a.png group[deep=d]");
}

TEST_F(TreeControllerTest, HasValuesAndValidity)
{
    auto* empty = add<TreeList>(tree(), "empty");
    (void)empty;
    auto* full = add<TreeList>(tree(), "full");
    add<TreeValueStr>(full->children, "blank", "");
    TreeController controller(&tree());
    // The empty path asks whether the tree has any node at the top level, and an empty group
    // counts as one.
    EXPECT_TRUE(controller.hasValues(TreePath{}));
    EXPECT_FALSE(controller.hasValues(TreePath{"empty"}));
    // A leaf with blank text still counts as content, both for the group around it and when the
    // path ends at the leaf.
    EXPECT_TRUE(controller.hasValues(TreePath{"full"}));
    EXPECT_TRUE(controller.hasValues(TreePath{"full", "blank"}));
    EXPECT_FALSE(controller.hasValues(TreePath{"missing"}));
    // A path cannot continue below a leaf.
    EXPECT_FALSE(controller.hasValues(TreePath{"full", "blank", "below"}));
    EXPECT_TRUE(controller.isValid());

    // Belongs to no package, which is enough to make a controller on it invalid.
    Tree detached;
    EXPECT_FALSE(TreeController(&detached).isValid());
    EXPECT_FALSE(TreeController(&detached).hasValues(TreePath{}));
}

TEST_F(TreeControllerTest, GoneTreeReadsAndWritesNothing)
{
    // A second package, so that its tree can be destroyed while the one from the fixture stays in
    // place.
    auto* owner = new Package();
    root.content.pushBackNoHistory(owner);
    TreeController controller(&owner->metadata);
    // Obtained while the tree still exists and asked again after its end, to cover settings that
    // outlive their tree.
    const auto before = controller.getValues(TreePath{});
    delete root.content.takeNoHistory(owner);

    EXPECT_FALSE(controller.isValid());
    EXPECT_FALSE(controller.hasValues(TreePath{}));
    EXPECT_EQ(controller.getValueStr("x"), "");
    controller.setValueStr("x", "1");
    controller.setValues(source({{QStringLiteral("k"), QStringLiteral("v")}}), TreePath{"g"}, false);
    EXPECT_TRUE(commands.empty());

    // Even without a tree the result is not null, so callers need no check of their own; writes to
    // it are dropped and it lists no keys.
    const auto settings = controller.getValues(TreePath{"g"});
    ASSERT_TRUE(settings);
    settings->setValue(QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_TRUE(settings->allKeys().isEmpty());
    EXPECT_FALSE(before->contains(QStringLiteral("k")));
    EXPECT_TRUE(commands.empty());
}

// A name or text of a metadata tree that the package cannot store failed
// every later save of the package: each road that writes caller text into
// the tree refuses it with nothing made and no step recorded, and the
// package still saves.
TEST_F(TreeControllerTest, TextsThatCannotBeStoredAreRefusedOnEveryRoad)
{
    add<TreeValueStr>(tree(), "kept", "k");
    add<TreeValueUrl>(tree(), "link", "file:///a.png");
    TreeController controller(&tree());
    // The literal is split because a hex escape takes as many hex digits as follow: written in one
    // piece, the b would become part of the escape.
    const std::string bad = "a\x01" "b";
    const QString badText = QString::fromStdString(bad);
    struct Road
    {
        const char* name;
        std::function<void()> write;
    };
    // Each road puts the bad text in one spot: a value, a leaf name, a key, a path or a group.
    // Refusal must be complete. For the path "g" followed by the bad name, not even the good "g"
    // may remain, and a refused write at the top must not have cleared "kept" and "link" first.
    const std::vector<Road> roads = {
        {"new text leaf", [&] { controller.setValueStr("fresh", bad); }},
        {"text leaf set", [&] { controller.setValueStr("kept", bad); }},
        {"text leaf name", [&] { controller.setValueStr(bad, "v"); }},
        {"url leaf set", [&] { controller.setValueUrl("link", bad); }},
        {"url leaf name", [&] { controller.setValueUrl(bad, "file:///b.png"); }},
        {"values", [&] { controller.setValues(source({{QStringLiteral("v"), badText}}), TreePath{"g"}, false); }},
        {"values key", [&] { controller.setValues(source({{badText, QStringLiteral("v")}}), TreePath{"g"}, false); }},
        {"values path", [&] { controller.setValues(source({{QStringLiteral("v"), QStringLiteral("w")}}), TreePath{bad}, false); }},
        {"values at the top", [&] { controller.setValues(source({{QStringLiteral("v"), badText}}), TreePath(), false); }},
        {"group at a path", [&] { controller.getValues(TreePath{"g", bad}); }},
        {"settings value", [&] { TreeSettings(&tree()).setValue(QStringLiteral("kept"), badText); }},
        {"settings new value", [&] { TreeSettings(&tree()).setValue(QStringLiteral("g/new"), badText); }},
        {"settings key", [&] { TreeSettings(&tree()).setValue(QStringLiteral("g/") + badText, QStringLiteral("v")); }},
        {"settings group", [&] {
             TreeSettings settings(&tree());
             settings.beginGroup(badText);
             settings.setValue(QStringLiteral("v"), QStringLiteral("w"));
             settings.endGroup();
         }},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        // Taken anew for each road, so a failure is charged to the road that caused it.
        const std::string before = dump(tree());
        const std::size_t steps = commands.size();
        road.write();
        EXPECT_EQ(dump(tree()), before);
        EXPECT_EQ(commands.size(), steps);
    }
    EXPECT_TRUE(writePackage(*package, folder.filePath(QStringLiteral("tree.mvx")), Ptv::Core::UrlAliases()));

    // Storable texts still go in.
    controller.setValueStr("kept", "k2");
    TreeSettings(&tree()).setValue(QStringLiteral("g/new"), QStringLiteral("n"));
    // "g" appears here for the first time; had a refused road left a group of that name, its
    // remains would show in this text.
    EXPECT_EQ(dump(tree()), "kept=k2 link@file:///a.png g[new=n]");
}
