#include <QUrl>

#include "TreeControllerFixture.h"
#include "mvxdatacontrol/content/TreeController.h"
#include "mvxdatacontrol/content/TreeSettings.h"

using namespace Ptv::MVXDataControl;
using namespace TreeControllerFixture;

namespace {

using TreeSettingsTest = EditServices;

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST_F(TreeSettingsTest, GroupsAreCreatedOnDemandAndLeftAsOne)
{
    TreeSettings settings(&tree());
    settings.beginGroup(s("a/b"));
    EXPECT_EQ(dump(tree()), "a[b[]]");
    EXPECT_EQ(names, (std::vector<QString>(2, s("Create Group"))));
    settings.setValue(s("k"), s("v"));
    settings.endGroup();
    settings.setValue(s("top"), s("t"));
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
    settings.beginGroup(s("a//b"));
    settings.setValue(s("k"), s("1"));
    settings.endGroup();
    EXPECT_EQ(dump(tree()), "a[b[k=1]]");

    add<TreeList>(a->children, "");
    settings.beginGroup(s("a//c/"));
    settings.setValue(s("k"), s("2"));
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

    EXPECT_EQ(settings.value(s("a/x"), s("default")).toString(), s("default"));
    EXPECT_FALSE(settings.contains(s("a/x")));
    EXPECT_EQ(settings.value(s("b")).toString(), s("first"));
    EXPECT_EQ(settings.childKeys(), (QStringList{s("a"), s("b"), s("b")}));
    EXPECT_EQ(settings.childGroups(), (QStringList{s("a")}));
    // The values walk: later nodes of a key replace earlier ones.
    const QVariantMap values = settings.values();
    EXPECT_EQ(values.value(s("a")).toString(), s("leaf"));
    EXPECT_EQ(values.value(s("a/x")).toString(), s("hidden"));
    EXPECT_EQ(values.value(s("b")).toString(), s("second"));
    EXPECT_EQ(settings.allKeys(), (QStringList{s("a"), s("a/x"), s("b")}));
}

TEST_F(TreeSettingsTest, WritingKeepsTheKindOfALeaf)
{
    TreeSettings settings(&tree());
    const QUrl url(s("file:///x/y.png"));
    settings.setValue(s("link"), url);
    EXPECT_EQ(dump(tree()), "link@file:///x/y.png");
    EXPECT_EQ(settings.value(s("link")).typeId(), QMetaType::QUrl);
    EXPECT_EQ(settings.value(s("link")).toUrl(), url);
    settings.setValue(s("link"), s("plain text"));
    EXPECT_EQ(dump(tree()), "link@plain text");

    settings.setValue(s("g/n"), 12);
    EXPECT_EQ(settings.value(s("g/n")).toString(), s("12"));
    const std::size_t before = commands.size();
    settings.setValue(s("g"), s("over a group")); // refused
    settings.setValue(QString(), s("no key"));
    EXPECT_EQ(commands.size(), before);
    EXPECT_EQ(dump(tree()), "link@plain text g[n=12]");
    EXPECT_FALSE(settings.contains(s("g")));
    EXPECT_TRUE(settings.contains(s("g/n")));
    // A part held by a leaf gets a group of the same name after it.
    settings.setValue(s("link/sub"), s("s"));
    EXPECT_EQ(dump(tree()), "link@plain text g[n=12] link[sub=s]");
}

TEST_F(TreeSettingsTest, RemovingAGroupIsOneUndoStep)
{
    auto* group = add<TreeList>(tree(), "g");
    add<TreeValueStr>(group->children, "a", "1");
    add<TreeValueStr>(tree(), "k", "2");
    TreeSettings settings(&tree());
    settings.remove(s("missing"));
    EXPECT_TRUE(commands.empty());
    settings.remove(s("g"));
    EXPECT_EQ(dump(tree()), "k=2");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], s("Remove Tree value"));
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
    const SizeCase cases[] = {{"3", 3},   {"3abc", 3},  {" +4", 4},         {"-2", 0},
                              {"x", 0},   {"", 0},      {"99999999999", 0}, {"2147483647", 2147483647}};
    for (const SizeCase& c : cases) {
        Tree list;
        auto* array = add<TreeList>(list, "items");
        add<TreeValueStr>(array->children, "size", c.text);
        TreeSettings settings(&list);
        EXPECT_EQ(settings.beginReadArray(s("items")), c.size) << c.text;
    }

    auto* items = add<TreeList>(tree(), "items");
    add<TreeValueStr>(items->children, "size", "2");
    auto* one = add<TreeList>(items->children, "1");
    add<TreeValueStr>(one->children, "v", "first");
    auto* two = add<TreeList>(items->children, "2");
    add<TreeValueStr>(two->children, "v", "second");
    TreeSettings settings(&tree());
    const int size = settings.beginReadArray(s("items"));
    ASSERT_EQ(size, 2);
    QStringList read;
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        read.append(settings.value(s("v")).toString());
    }
    settings.endArray();
    EXPECT_EQ(read, (QStringList{s("first"), s("second")}));
    EXPECT_EQ(settings.childGroups(), (QStringList{s("items")}));

    // An array without entries leaves with one step.
    settings.beginReadArray(s("items"));
    settings.endArray();
    EXPECT_EQ(settings.childGroups(), (QStringList{s("items")}));
    EXPECT_TRUE(commands.empty());
}

TEST_F(TreeSettingsTest, DetachedTreeListsNoKeysButReads)
{
    Tree detached;
    add<TreeValueStr>(detached, "k", "v");
    TreeSettings settings(&detached);
    EXPECT_TRUE(settings.allKeys().isEmpty());
    EXPECT_TRUE(settings.values().isEmpty());
    EXPECT_EQ(settings.value(s("k")).toString(), s("v"));
}

TEST_F(TreeSettingsTest, SetValuesWritesEachEntry)
{
    TreeSettings settings(&tree());
    QVariantMap values;
    values.insert(s("b"), s("2"));
    values.insert(s("a"), s("1"));
    settings.setValues(values);
    EXPECT_EQ(dump(tree()), "a=1 b=2");
    EXPECT_EQ(names, (std::vector<QString>(2, s("Set Tree value"))));
}

TEST_F(TreeSettingsTest, EndGroupNeverLeavesTheRoot)
{
    TreeSettings settings(&tree());
    settings.endGroup();
    settings.endArray();
    settings.setValue(s("k"), s("v"));
    EXPECT_EQ(dump(tree()), "k=v");
}

TEST_F(TreeSettingsTest, CurrentGroupRemovedUnderneath)
{
    TreeController controller(&tree());
    const auto settings = controller.getValues(TreePath{"g"});
    settings->setValue(s("k"), s("v"));
    controller.setValues(QSharedPointer<Ptv::Core::ISettings>(new TreeSettings(nullptr)), TreePath{"g"}, false);
    EXPECT_EQ(dump(tree()), "g[]");
    // The group the settings were made for is no longer in the package.
    EXPECT_TRUE(settings->allKeys().isEmpty());
}
