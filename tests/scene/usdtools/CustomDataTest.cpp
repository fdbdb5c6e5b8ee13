/*
 * Checks how string entries in a prim's USD custom data are written, read, listed and cleared,
 * each under ostrel and one of two numbered namespaces, 0 for vf and 1 for runtime. Writing and
 * clearing return false when any part of the request was refused, while reading gives an empty
 * optional or list. Some tests author or read the raw dictionary through USD itself, which fixes
 * the stored layout independently of the functions under test. The predefined mark is such an
 * entry as well and follows the same rules.
 */
#include "scene/usdtools/CustomData.h"

#include "scene/UsdFixtureBuilder.h"

#include <gtest/gtest.h>

using namespace Ptv::USDTools;
using UsdFixture::path;

namespace {

TEST(CustomDataTest, KeyPathsOfTheTwoNamespaces)
{
    const TfToken key("custom_tangent");
    EXPECT_EQ(getCustomDataKey(1, key), TfToken("ostrel:runtime:custom_tangent"));
    EXPECT_EQ(getCustomDataKey(0, key), TfToken("ostrel:vf:custom_tangent"));
    // An unknown namespace gives an empty token and not the bare key, which would land outside
    // ostrel.
    EXPECT_EQ(getCustomDataKey(2, key), TfToken());
    EXPECT_EQ(getCustomDataKeyPrefix(-1), "");
    EXPECT_EQ(getCustomDataNamespaceName(1), "runtime");
}

TEST(CustomDataTest, EntriesNestUnderOstrelAndTheNamespace)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    const UsdPrim prim = stage->DefinePrim(path("/Mesh"));
    EXPECT_FALSE(getCustomData(prim, 1, TfToken("custom_tangent")));
    EXPECT_TRUE(setCustomData(prim, 1, TfToken("custom_tangent"), "1"));
    // The copy has to stay in a local variable, because the pointer fetched next points into it.
    const VtDictionary customData = prim.GetCustomData();
    const VtValue* stored = customData.GetValueAtPath("ostrel:runtime:custom_tangent");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->Get<std::string>(), "1");
    EXPECT_EQ(getCustomData(prim, 1, TfToken("custom_tangent")), std::optional<std::string>("1"));
    // The same key in the other namespace is a separate entry, so it is still absent.
    EXPECT_FALSE(getCustomData(prim, 0, TfToken("custom_tangent")));
}

TEST(CustomDataTest, OnlyStringEntriesOfTheNamespaceAreListed)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    const UsdPrim prim = stage->DefinePrim(path("/Prim"));
    setCustomData(prim, 0, TfToken("zeta"), "z");
    setCustomData(prim, 0, TfToken("alpha"), "a");
    setCustomData(prim, 1, TfToken("runtimeOnly"), "r");
    // Authored through USD because the setter takes only text. The entry exists but is neither
    // read nor listed, since it holds an int.
    prim.SetCustomDataByKey(TfToken("ostrel:vf:number"), VtValue(7));
    EXPECT_FALSE(getCustomData(prim, 0, TfToken("number")));
    // The list comes back sorted by key: zeta was written first but alpha leads.
    EXPECT_EQ(getAllCustomData(prim, 0),
              (CustomDataEntries{{TfToken("alpha"), "a"}, {TfToken("zeta"), "z"}}));
    EXPECT_TRUE(getAllCustomData(prim, 5).empty());
}

TEST(CustomDataTest, ListsSkipEmptyKeysAndReportThem)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    const UsdPrim prim = stage->DefinePrim(path("/Prim"));
    const CustomDataEntries entries{{TfToken("a"), "x"}, {TfToken(), "y"}, {TfToken("b"), "z"}};
    // False means that something was skipped, not that nothing was written: the entries before and
    // after the empty key are both stored.
    EXPECT_FALSE(setCustomData(prim, 1, entries));
    EXPECT_EQ(getAllCustomData(prim, 1), (CustomDataEntries{{TfToken("a"), "x"}, {TfToken("b"), "z"}}));
    // Clearing treats the list in the same way, so a and b are gone although the result is false.
    EXPECT_FALSE(clearCustomData(prim, 1, entries));
    EXPECT_TRUE(getAllCustomData(prim, 1).empty());
    EXPECT_TRUE(setCustomData(prim, 1, CustomDataEntries{}));
}

TEST(CustomDataTest, KeysHoldingTheKeyPathSeparatorAreRefused)
{
    // Such a key would be read as a path into a nested entry: "a:b" would
    // replace the entry "a" by a dictionary and be listed nowhere.
    UsdStageRefPtr stage = UsdFixture::stage();
    const UsdPrim prim = stage->DefinePrim(path("/Prim"));
    const CustomDataEntries entries{{TfToken("a"), "1"}, {TfToken("a:b"), "2"}, {TfToken("c"), "3"}};
    EXPECT_FALSE(setCustomData(prim, 0, entries));
    EXPECT_EQ(getAllCustomData(prim, 0), (CustomDataEntries{{TfToken("a"), "1"}, {TfToken("c"), "3"}}));
    EXPECT_FALSE(setCustomData(prim, 0, TfToken("a:b"), "2"));
    EXPECT_FALSE(setCustomData(prim, 0, TfToken(":"), "2"));
    // The plain entry still holds its text, so the refused key has not turned it into a
    // dictionary.
    EXPECT_EQ(getCustomData(prim, 0, TfToken("a")), std::optional<std::string>("1"));
    EXPECT_FALSE(getCustomData(prim, 0, TfToken("a:b")));
}

TEST(CustomDataTest, PredefinedMeansExactlyTheTextOne)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    const UsdPrim prim = stage->DefinePrim(path("/Material"));
    EXPECT_FALSE(isPredefined(prim));
    // Only a std::string equal to "1" counts. A bool true fails by its type, the other two by
    // their text.
    for (const VtValue& value : {VtValue(std::string("01")), VtValue(true), VtValue(std::string("true"))}) {
        prim.SetCustomDataByKey(TfToken("ostrel:runtime:is_predefined"), value);
        EXPECT_FALSE(isPredefined(prim)) << value;
    }
    EXPECT_TRUE(setPredefined(prim));
    EXPECT_TRUE(isPredefined(prim));
    EXPECT_FALSE(setPredefined(UsdPrim()));
    EXPECT_FALSE(isPredefined(UsdPrim()));
}

TEST(CustomDataTest, ClearingRefusesWhatWouldEraseOtherEntries)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    const UsdPrim prim = stage->DefinePrim(path("/Prim"));
    // A foreign entry outside ostrel, which has to survive every call below.
    prim.SetCustomDataByKey(TfToken("user"), VtValue(std::string("mine")));
    setPredefined(prim);
    // A namespace without prefix has the empty key path, which would clear
    // all custom data.
    EXPECT_FALSE(clearCustomData(prim, 2, TfToken("is_predefined")));
    EXPECT_EQ(prim.GetCustomDataByKey(TfToken("user")), VtValue(std::string("mine")));
    EXPECT_FALSE(setCustomData(prim, 2, TfToken("x"), "1"));
    EXPECT_FALSE(clearCustomData(UsdPrim(), 1, TfToken("is_predefined")));
    // An empty key is refused too, as it names no single entry to clear.
    EXPECT_FALSE(clearCustomData(prim, 1, TfToken()));
    EXPECT_TRUE(clearCustomData(prim, 1, TfToken("is_predefined")));
    EXPECT_FALSE(isPredefined(prim));
    EXPECT_EQ(prim.GetCustomDataByKey(TfToken("user")), VtValue(std::string("mine")));
}

} // namespace
