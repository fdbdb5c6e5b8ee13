// The registry built with every filter builder: lookups by identifier and
// kind, and the listed table of atomic node kinds it offers.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "FilterCases.h"
#include "FilterDump.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/FilterTable.h"
#include "mvxdata/desc/Filters.h"

using namespace Ptv::MVXData::Desc;

namespace {

// Both lookups must lead to one shared filter object, and asking again must return that same
// object instead of building another. Its content is then compared with a fresh build through the
// text dump.
TEST(FilterRegistryContents, HoldsEveryBuilderResultByIdentifierAndKind)
{
    Filters registry;
    // Without this the table would leave out motionblur and hold 25 filters.
    registry.setIncludeUnlisted(true);
    const FilterTable& complete = registry.getTable();
    // Kinds run from 0 to 26 with 20 left out, which makes 26. The same size in both maps shows
    // that no filter was lost to a repeated identifier or kind.
    EXPECT_EQ(complete.byIdentifier().size(), 26u);
    EXPECT_EQ(complete.byKind().size(), 26u);

    for (const FilterCases::Case& c : FilterCases::all()) {
        SCOPED_TRACE(c.identifier);
        const auto byIdentifier = registry.getFilter(std::string(c.identifier));
        const auto byKind = registry.getFilter(c.kind);
        // Fatal, because the lines below dereference the result.
        ASSERT_TRUE(byIdentifier);
        EXPECT_EQ(byIdentifier, byKind);
        EXPECT_EQ(byIdentifier, registry.getFilter(std::string(c.identifier)));
        EXPECT_EQ(byIdentifier->identifier, c.identifier);
        EXPECT_EQ(byIdentifier->kind, c.kind);
        // The registry keeps what the builder returns.
        EXPECT_EQ(FilterDump::dumpFilter(*byIdentifier), FilterDump::dumpFilter(*c.build()));
    }
}

TEST(FilterRegistryContents, UnknownIdentifiersAndKindsFindNothing)
{
    Filters registry;
    EXPECT_FALSE(registry.getFilter(20)); // graph instances are not registered
    // 27 lies just past the last kind and -1 just before the first; below, "Blend" differs from
    // the known "blend" only in case, so identifiers are matched exactly.
    EXPECT_FALSE(registry.getFilter(27));
    EXPECT_FALSE(registry.getFilter(-1));
    EXPECT_FALSE(registry.getFilter(std::string("Blend")));
    EXPECT_FALSE(registry.getFilter(std::string("")));
    EXPECT_FALSE(registry.getFilter(std::string("compinstance")));
    EXPECT_FALSE(registry.getFilter(std::string("dot")));
}

TEST(FilterRegistryContents, ListedTableOffersEveryKindButMotionBlur)
{
    Filters registry;
    const FilterTable& listed = registry.getTable(); // listed unless asked otherwise

    // Collecting the keys into a set makes the comparison independent of the order in which the
    // table iterates.
    std::set<std::string> identifiers;
    for (const auto& [identifier, filter] : listed.byIdentifier()) {
        EXPECT_EQ(identifier, filter->identifier);
        identifiers.insert(identifier);
    }
    const std::set<std::string> expectedIdentifiers = {
        "grayscaleconversion", "uniform", "levels", "hsl", "sharpen", "directionalwarp",
        "dirmotionblur", "blur", "transformation", "emboss", "warp", "shuffle", "blend", "bitmap",
        "gradient", "dyngradient", "text", "svg", "fxmaps", "normal", "pixelprocessor",
        "distance", "curve", "valueprocessor", "passthrough"};
    EXPECT_EQ(identifiers, expectedIdentifiers);

    std::set<int> kinds;
    for (const auto& [kind, filter] : listed.byKind()) {
        EXPECT_EQ(kind, filter->kind);
        kinds.insert(kind);
    }
    std::set<int> expectedKinds;
    // Of the 27 numbers, 10 (motionblur) and 20 (graph instances) drop out, which leaves 25 kinds,
    // as many as there are identifiers above.
    for (int kind = 0; kind <= 26; ++kind) {
        if (kind != 10 && kind != 20)
            expectedKinds.insert(kind);
    }
    EXPECT_EQ(kinds, expectedKinds);

    // Unlisted, yet found by identifier and by kind.
    EXPECT_FALSE(listed.find(std::string("motionblur")));
    EXPECT_FALSE(listed.find(10));
    const auto motionBlur = registry.getFilter(std::string("motionblur"));
    ASSERT_TRUE(motionBlur);
    EXPECT_EQ(registry.getFilter(10), motionBlur);

    // None of the atomic filters is hidden from the list.
    for (const auto& [identifier, filter] : listed.byIdentifier())
        EXPECT_EQ(filter->flags & 0x80000, 0) << identifier;

    // Switched only at the end, since the checks above need the default table. The filter found
    // now must be the very object that the direct lookups returned while it was unlisted.
    registry.setIncludeUnlisted(true);
    EXPECT_EQ(registry.getTable().find(std::string("motionblur")), motionBlur);
}

} // namespace
