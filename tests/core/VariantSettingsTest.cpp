/*
 * Checks a settings store kept in memory as one flat map, whose keys are full paths joined with
 * slashes. Groups and arrays are only a prefix put before each key while they are open, so every
 * begin needs its end before keys are read from the root again. The tests therefore often look at
 * the raw map beside the normal calls, to see which keys were really written. They also cover
 * listing, removal, keys without case, and replacing or merging many values at once.
 */
#include "core/VariantSettings.h"

#include <gtest/gtest.h>

using Ptv::Core::VariantSettings;

namespace {

QStringList keysOf(const QVariantMap& map)
{
    return map.keys();
}

// The array example: 'items' at the root with two named elements.
void writeItems(VariantSettings& settings)
{
    // No size is given, so endArray has to work it out from the last index: 1 + 1 = 2.
    settings.beginWriteArray(QStringLiteral("items"));
    settings.setArrayIndex(0);
    settings.setValue(QStringLiteral("name"), QStringLiteral("first"));
    settings.setArrayIndex(1);
    settings.setValue(QStringLiteral("name"), QStringLiteral("second"));
    settings.endArray();
}

} // namespace

TEST(VariantSettings, FreshObjectIsEmpty)
{
    VariantSettings settings(Qt::CaseSensitive);
    EXPECT_TRUE(settings.group().isEmpty());
    EXPECT_TRUE(settings.allKeys().isEmpty());
    EXPECT_TRUE(settings.childKeys().isEmpty());
    EXPECT_TRUE(settings.childGroups().isEmpty());
    EXPECT_FALSE(settings.contains(QStringLiteral("x")));
    // A missing key answers with the default passed in.
    EXPECT_EQ(settings.value(QStringLiteral("x"), 5).toInt(), 5);
    EXPECT_TRUE(settings.fileName().isEmpty());
    EXPECT_TRUE(settings.isCaseSensitive());
    EXPECT_EQ(settings.caseSensitivity(), Qt::CaseSensitive);
    settings.sync();
}

TEST(VariantSettings, GroupsPrefixKeys)
{
    VariantSettings settings;
    settings.beginGroup(QStringLiteral("A"));
    settings.setValue(QStringLiteral("b"), 1);
    EXPECT_EQ(settings.group(), QStringLiteral("A"));
    EXPECT_EQ(settings.value(QStringLiteral("b")).toInt(), 1);
    // Groups nest: the new name is added to the open prefix, and each endGroup takes off one
    // level.
    settings.beginGroup(QStringLiteral("C"));
    EXPECT_EQ(settings.group(), QStringLiteral("A/C"));
    settings.setValue(QStringLiteral("d/e"), 2); // keys may hold slashes
    settings.endGroup();
    settings.endGroup();

    // The keys come in map order, where the capital C sorts before the small b.
    EXPECT_EQ(settings.variantMap().keys(), (QStringList{QStringLiteral("A/C/d/e"), QStringLiteral("A/b")}));
    EXPECT_EQ(settings.allKeys(), (QStringList{QStringLiteral("A/C/d/e"), QStringLiteral("A/b")}));
    // From the root only the first part of a key counts: both keys lie under A, so there is one
    // group and no direct key.
    EXPECT_EQ(settings.childGroups(), QStringList{QStringLiteral("A")});
    EXPECT_TRUE(settings.childKeys().isEmpty());
    EXPECT_TRUE(settings.contains(QStringLiteral("A/b")));
    // Values come back exactly as stored.
    EXPECT_EQ(settings.value(QStringLiteral("A/b")).typeId(), QMetaType::Int);
}

TEST(VariantSettings, Arrays)
{
    VariantSettings settings;
    writeItems(settings);
    // Index 0 is stored under 1 and index 1 under 2, beside the size that endArray wrote.
    EXPECT_EQ(settings.variantMap().keys(),
              (QStringList{QStringLiteral("items/1/name"), QStringLiteral("items/2/name"), QStringLiteral("items/size")}));
    EXPECT_EQ(settings.value(QStringLiteral("items/size")).toInt(), 2);

    // Reading returns the stored size and opens the array's own prefix. Until an index is set, the
    // elements show up as groups named 1 and 2, and the size as a plain key.
    EXPECT_EQ(settings.beginReadArray(QStringLiteral("items")), 2);
    EXPECT_EQ(settings.childKeys(), QStringList{QStringLiteral("size")});
    EXPECT_EQ(settings.childGroups(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(keysOf(settings.values()),
              (QStringList{QStringLiteral("1/name"), QStringLiteral("2/name"), QStringLiteral("size")}));
    // Setting an index moves the prefix into that element, so "name" now reads items/2/name.
    settings.setArrayIndex(1);
    EXPECT_EQ(settings.group(), QStringLiteral("items/2"));
    EXPECT_EQ(settings.value(QStringLiteral("name")).toString(), QStringLiteral("second"));
    settings.endArray();
    EXPECT_TRUE(settings.group().isEmpty());
}

TEST(VariantSettings, WrittenArraySize)
{
    VariantSettings settings;
    settings.beginWriteArray(QStringLiteral("items"), 5);
    EXPECT_EQ(settings.value(QStringLiteral("size")).toInt(), 5); // stored at once
    settings.endArray();
    EXPECT_EQ(settings.value(QStringLiteral("items/size")).toInt(), 5);

    // The count written is one more than the last index given.
    settings.beginWriteArray(QStringLiteral("items"));
    settings.setArrayIndex(2);
    // The last index counts, not the highest: after 2 and then 0 the size is 1, and it replaces
    // the 5 stored earlier.
    settings.setArrayIndex(0);
    settings.endArray();
    EXPECT_EQ(settings.value(QStringLiteral("items/size")).toInt(), 1);

    // Only endArray writes the size: endGroup just closes the entry.
    settings.beginWriteArray(QStringLiteral("other"));
    settings.setArrayIndex(3);
    settings.endGroup();
    EXPECT_FALSE(settings.contains(QStringLiteral("other/size")));
}

TEST(VariantSettings, MissingOrNonNumericArraySizeReadsZero)
{
    VariantSettings settings;
    // The array is opened even when it was never written, so endArray is still needed to leave it.
    EXPECT_EQ(settings.beginReadArray(QStringLiteral("never")), 0);
    settings.endArray();
    // Text that is no number reads as size 0, and reading does not remove or mend the stored
    // value.
    settings.setValue(QStringLiteral("many/size"), QStringLiteral("many"));
    EXPECT_EQ(settings.beginReadArray(QStringLiteral("many")), 0);
    settings.endArray();
    EXPECT_TRUE(settings.allKeys().contains(QStringLiteral("many/size")));
}

TEST(VariantSettings, ValueAtTheGroupPathAndLeadingSlash)
{
    VariantSettings settings;
    // A value and a group may share the name A, since both are just keys of the flat map; the root
    // lists A as a key and as a group.
    settings.setValue(QStringLiteral("A"), 1);
    settings.setValue(QStringLiteral("A/b"), 2);
    // The leading slash stays part of the key. allKeys shows it, but its first part is empty, so
    // the root lists it neither as a key nor as a group.
    settings.setValue(QStringLiteral("/program/url"), 3);
    settings.setValue(QStringLiteral("AB"), 4);

    EXPECT_TRUE(settings.allKeys().contains(QStringLiteral("/program/url")));
    EXPECT_FALSE(settings.childKeys().contains(QStringLiteral("/program/url")));
    EXPECT_EQ(settings.childGroups(), QStringList{QStringLiteral("A")});
    EXPECT_EQ(settings.childKeys(), (QStringList{QStringLiteral("A"), QStringLiteral("AB")}));

    settings.beginGroup(QStringLiteral("A"));
    // Seen from inside the group, the value stored at A itself has an empty name. AB is missing,
    // because a shared start of the text does not make it part of the group.
    EXPECT_EQ(settings.allKeys(), (QStringList{QString(), QStringLiteral("b")}));
    EXPECT_EQ(settings.childKeys(), (QStringList{QString(), QStringLiteral("b")}));
    EXPECT_TRUE(settings.childGroups().isEmpty());
}

TEST(VariantSettings, RemoveTakesTheKeyAndEverythingBelowIt)
{
    VariantSettings settings;
    writeItems(settings);
    settings.setValue(QStringLiteral("items"), 1);
    settings.setValue(QStringLiteral("itemsX"), 2);
    // The value at "items" and everything under "items/" go together; itemsX stays, as it only
    // starts alike.
    settings.remove(QStringLiteral("items"));
    EXPECT_EQ(settings.variantMap().keys(), QStringList{QStringLiteral("itemsX")});

    settings.setValue(QStringLiteral("A/v"), 1);
    settings.setValue(QStringLiteral("A/"), 2);
    settings.setValue(QStringLiteral("A//w"), 3);
    settings.beginGroup(QStringLiteral("A"));
    // The empty name in group A makes the full key "A/", so A/v is not below it and survives.
    settings.remove(QString()); // only 'A/' and keys under 'A//'
    settings.endGroup();
    EXPECT_EQ(settings.variantMap().keys(), (QStringList{QStringLiteral("A/v"), QStringLiteral("itemsX")}));
}

TEST(VariantSettings, CaseInsensitiveKeys)
{
    // Names are folded to small letters when written and when looked up, group names included, so
    // any spelling reaches the same entry and the raw map holds one form.
    VariantSettings settings(Qt::CaseInsensitive);
    EXPECT_FALSE(settings.isCaseSensitive());
    settings.beginGroup(QStringLiteral("Foo"));
    EXPECT_EQ(settings.group(), QStringLiteral("foo"));
    settings.setValue(QStringLiteral("Bar"), 1);
    settings.endGroup();
    EXPECT_EQ(settings.variantMap().keys(), QStringList{QStringLiteral("foo/bar")});

    settings.beginGroup(QStringLiteral("FOO"));
    EXPECT_EQ(settings.value(QStringLiteral("BAR")).toInt(), 1);
    EXPECT_EQ(settings.childKeys(), QStringList{QStringLiteral("bar")});
    settings.remove(QStringLiteral("bAr"));
    EXPECT_FALSE(settings.contains(QStringLiteral("bar")));
    settings.endGroup();

    settings.setValue(QStringLiteral("Key"), 2);
    EXPECT_TRUE(settings.variantMap().contains(QStringLiteral("key")));

    // setValues folds its keys as well. At the root it also replaces the whole map, which is why
    // "key" is gone afterwards.
    settings.setValues({{QStringLiteral("MiXed"), 3}});
    EXPECT_EQ(settings.variantMap().keys(), QStringList{QStringLiteral("mixed")});
}

TEST(VariantSettings, SetValuesAtTheRootReplacesInAGroupMerges)
{
    VariantSettings settings;
    settings.setValue(QStringLiteral("old"), 1);
    settings.setValue(QStringLiteral("G/keep"), 2);

    settings.beginGroup(QStringLiteral("G"));
    // Inside a group the values are merged under its prefix: "keep" is overwritten, "x" is added
    // and "old" outside the group is untouched.
    settings.setValues({{QStringLiteral("x"), 1}, {QStringLiteral("keep"), 5}});
    EXPECT_EQ(keysOf(settings.values()), (QStringList{QStringLiteral("keep"), QStringLiteral("x")}));
    settings.endGroup();
    EXPECT_EQ(settings.variantMap().keys(),
              (QStringList{QStringLiteral("G/keep"), QStringLiteral("G/x"), QStringLiteral("old")}));
    EXPECT_EQ(settings.value(QStringLiteral("G/keep")).toInt(), 5);

    // At the root the same call starts over, and both the group's keys and "old" disappear.
    settings.setValues({{QStringLiteral("x"), 1}});
    EXPECT_EQ(settings.variantMap().keys(), QStringList{QStringLiteral("x")});
}

TEST(VariantSettings, RootValuesAreSharedCopyOnWrite)
{
    VariantSettings settings;
    settings.setValue(QStringLiteral("a"), 1);
    // Holds its own version from the first write on either side: adding "b" here must not reach
    // the settings, nor "c" there reach this map.
    QVariantMap map = settings.values();
    EXPECT_EQ(map, settings.variantMap());
    map.insert(QStringLiteral("b"), 2);
    EXPECT_FALSE(settings.contains(QStringLiteral("b")));
    settings.setValue(QStringLiteral("c"), 3);
    EXPECT_FALSE(map.contains(QStringLiteral("c")));

    // Loading a stored map as one value.
    VariantSettings other;
    // The map is handed out by reference, so assigning to it replaces all the stored values at
    // once.
    other.variantMap() = map;
    EXPECT_EQ(other.value(QStringLiteral("b")).toInt(), 2);
}
