// The MDL annotation names in their three forms, and the translation between
// short keys and stored names.
#include "mdldata/MDLAnnotationNames.h"

#include <gtest/gtest.h>

#include <string>

using Zel::MDLData::MDLAnnotationNames;

// Stored names begin with `mdl::` and carry the parameter types without blanks. The two range
// annotations end before the bracket because they exist for many types, and one name has to stand
// for all the overloads.
TEST(MDLAnnotationNames, DatabaseNamesAreTheNormalisedNames)
{
    const auto& d = MDLAnnotationNames::database();
    // The first member is a reference, so each row looks at the string inside the shared table
    // itself. That table outlives the test, and nothing is copied.
    const struct
    {
        const std::string& name;
        const char* expected;
    } cases[] = {
        {d.author, "mdl::anno::author(string)"},
        {d.contributor, "mdl::anno::contributor(string)"},
        {d.copyrightNotice, "mdl::anno::copyright_notice(string)"},
        {d.description, "mdl::anno::description(string)"},
        {d.displayName, "mdl::anno::display_name(string)"},
        {d.hardRange, "mdl::anno::hard_range"},
        {d.hidden, "mdl::anno::hidden()"},
        {d.inGroup, "mdl::anno::in_group(string,string,string)"},
        {d.keyWords, "mdl::anno::key_words(string[])"},
        {d.softRange, "mdl::anno::soft_range"},
        {d.usage, "mdl::anno::usage(string)"},
        {d.samplerUsage, "mdl::ptv::base::annotations::sampler_usage(string,string)"},
        {d.gammaType, "mdl::ptv::base::annotations::gamma_type(mdl::tex::gamma_mode)"},
        {d.visibleByDefault, "mdl::ptv::base::annotations::visible_by_default(bool)"},
        {d.material,
         "mdl::material(bool,material_surface,material_surface,color,material_volume,material_geometry,hair_bsdf)"},
    };
    // Comparing a string with a character pointer compares the text, so the rows can hold plain
    // literals.
    for (const auto& entry : cases)
        EXPECT_EQ(entry.name, entry.expected);
}

// This form begins with `::` and has no `mdl` in front. Some annotations appear twice: with a
// bracket at the end for matching by prefix, as in `hard_range(`, and without it as the bare name.
TEST(MDLAnnotationNames, SignaturesAreStoredAsWritten)
{
    const auto& s = MDLAnnotationNames::signatures();
    // `unused()` and `unused(string)` are separate overloads with separate entries, so code that
    // looks for the annotation has to consider both.
    const struct
    {
        const std::string& name;
        const char* expected;
    } cases[] = {
        {s.samplerUsage, "::ptv::base::annotations::sampler_usage(string,string)"},
        {s.author, "::anno::author(string)"},
        {s.contributor, "::anno::contributor(string)"},
        {s.copyrightNotice, "::anno::copyright_notice(string)"},
        {s.created, "::anno::created(int,int,int,string)"},
        {s.description, "::anno::description(string)"},
        {s.displayName, "::anno::display_name(string)"},
        {s.enableIf, "::anno::enable_if(string)"},
        {s.hardRange, "::anno::hard_range"},
        {s.hardRangePrefix, "::anno::hard_range("},
        {s.hidden, "::anno::hidden()"},
        {s.inGroup, "::anno::in_group"},
        {s.inGroupPrefix, "::anno::in_group("},
        {s.keyWords, "::anno::key_words(string[])"},
        {s.modified, "::anno::modified(int,int,int,string)"},
        {s.softRange, "::anno::soft_range"},
        {s.softRangePrefix, "::anno::soft_range("},
        {s.thumbnail, "::anno::thumbnail(string)"},
        {s.uiOrder, "::anno::ui_order(int)"},
        {s.unused, "::anno::unused()"},
        {s.unusedWithReason, "::anno::unused(string)"},
        {s.usage, "::anno::usage(string)"},
        {s.version, "::anno::version(int,int,int,string)"},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(entry.name, entry.expected);
}

// The two tables are filled independently, so this ties them together: putting `mdl` in front of
// the signature must give the stored name. A change to one table alone breaks this test.
TEST(MDLAnnotationNames, StandardAnnotationsAreMdlBeforeTheirSignature)
{
    const auto& d = MDLAnnotationNames::database();
    const auto& s = MDLAnnotationNames::signatures();
    // `inGroup` is left out on purpose of the comparison: its signature is the bare
    // `::anno::in_group`, while the stored name lists three strings, so the rule does not hold for
    // it. The pairs hold pointers, which gives all of them one type for the braced list and avoids
    // copying the strings.
    for (const auto& [database, signature] : {std::pair{&d.author, &s.author}, std::pair{&d.contributor, &s.contributor},
                                              std::pair{&d.copyrightNotice, &s.copyrightNotice},
                                              std::pair{&d.description, &s.description},
                                              std::pair{&d.displayName, &s.displayName},
                                              std::pair{&d.hardRange, &s.hardRange}, std::pair{&d.hidden, &s.hidden},
                                              std::pair{&d.keyWords, &s.keyWords},
                                              std::pair{&d.softRange, &s.softRange}, std::pair{&d.usage, &s.usage}})
        EXPECT_EQ(*database, "mdl" + *signature);
    // The program's own module keeps its module path in both forms.
    EXPECT_EQ(d.samplerUsage, "mdl" + s.samplerUsage);
}

TEST(MDLAnnotationNames, TheRangePrefixesMatchEveryOverload)
{
    const auto& s = MDLAnnotationNames::signatures();
    // `rfind` with start position 0 can match at the very beginning or not at all, which makes it
    // a test for a prefix. It returns 0 on a match and `npos` otherwise, without searching the
    // rest of the text.
    for (const char* overload : {"::anno::hard_range(float,float)", "::anno::hard_range(int,int)",
                                 "::anno::hard_range(float3,float3)", "::anno::hard_range(color,color)"})
        EXPECT_EQ(std::string(overload).rfind(s.hardRangePrefix, 0), 0u) << overload;
    // The prefix ends at "(": a longer annotation name does not match.
    EXPECT_NE(std::string("::anno::hard_range_extra(float)").rfind(s.hardRangePrefix, 0), 0u);
}

// Each row is checked in both directions, so no two of these keys may share a stored name.
// `visible_if` maps to itself: it has no MDL annotation name behind it, yet it must pass through
// the same functions as the others.
TEST(MDLAnnotationNames, KeysAndStoredNamesTranslateBothWays)
{
    const struct
    {
        const char* key;
        const char* stored;
    } cases[] = {
        {"author", "mdl::anno::author(string)"},
        {"contributor", "mdl::anno::contributor(string)"},
        {"copyright_notice", "mdl::anno::copyright_notice(string)"},
        {"description", "mdl::anno::description(string)"},
        {"display_name", "mdl::anno::display_name(string)"},
        {"gamma_type", "mdl::ptv::base::annotations::gamma_type(mdl::tex::gamma_mode)"},
        {"hard_range", "mdl::anno::hard_range"},
        {"hidden", "mdl::anno::hidden()"},
        {"in_group", "mdl::anno::in_group(string,string,string)"},
        {"key_words", "mdl::anno::key_words(string[])"},
        {"soft_range", "mdl::anno::soft_range"},
        {"sampler_usage", "mdl::ptv::base::annotations::sampler_usage(string,string)"},
        {"visible_by_default", "mdl::ptv::base::annotations::visible_by_default(bool)"},
        {"visible_if", "visible_if"},
    };
    for (const auto& entry : cases) {
        // From key to stored name, for example `hidden` to `mdl::anno::hidden()`. The next check
        // goes back from that text to the key.
        EXPECT_EQ(MDLAnnotationNames::databaseName(entry.key), entry.stored) << entry.key;
        EXPECT_EQ(MDLAnnotationNames::keyOf(entry.stored), entry.key) << entry.key;
    }
    const auto& k = MDLAnnotationNames::keys();
    // The loop above uses literals, this one uses the key constants. A constant whose spelling
    // differs from the translation table would give an empty name here.
    for (const std::string* key : {&k.author, &k.contributor, &k.copyrightNotice, &k.description, &k.displayName,
                                   &k.gammaType, &k.hardRange, &k.hidden, &k.inGroup, &k.keyWords, &k.softRange,
                                   &k.samplerUsage, &k.visibleByDefault, &k.visibleIf})
        EXPECT_FALSE(MDLAnnotationNames::databaseName(*key).empty()) << *key;
}

// Names are brought to the database form before they are compared, so
// `::anno::description(string)` and `anno::author(string)` are found although both lack the `mdl`
// prefix. Apart from the ranges, the parameter list is part of the name: `mdl::anno::description`
// without it has no key.
TEST(MDLAnnotationNames, StoredNamesAreReadInDatabaseForm)
{
    const struct
    {
        const char* stored;
        const char* key;
        int range; // -1 none, 0 hard, 1 soft
    } cases[] = {
        {"::anno::description(string)", "description", -1},
        {"anno::author(string)", "author", -1},
        {"mdl::anno::soft_range(float,float)", "soft_range", 1},
        {"::anno::hard_range(int,int)", "hard_range", 0},
        {"mdl::anno::hard_range", "hard_range", 0},
        {"mdl::anno::soft_range_x(float,float)", "", -1},
        {"mdl::anno::description", "", -1},
        {"mdl::anno::usage(string)", "", -1},
        {"description", "", -1},
        {"", "", -1},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(MDLAnnotationNames::keyOf(entry.stored), entry.key) << entry.stored;
        // Set anew for each row, so that a `true` from the previous row cannot pass for an answer.
        bool soft = false;
        const bool range = MDLAnnotationNames::isRange(entry.stored, &soft);
        EXPECT_EQ(range, entry.range >= 0) << entry.stored;
        // The flag has a meaning only when the name is a range, so it is not looked at for the
        // other rows.
        if (range) {
            EXPECT_EQ(soft, entry.range == 1) << entry.stored;
        }
    }
    // `usage` has a stored name among the database names but no short key, so both directions come
    // back empty. The empty string is treated like any unknown key.
    EXPECT_TRUE(MDLAnnotationNames::databaseName("usage").empty());
    EXPECT_TRUE(MDLAnnotationNames::databaseName("").empty());
}

TEST(MDLAnnotationNames, OtherNameConstants)
{
    // These strings are compared as literals because log filters, name checks and provider lookups
    // depend on the exact spelling, down to the colon that ends the prefix.
    EXPECT_EQ(MDLAnnotationNames::logCategoryMDL(), "MDL");
    EXPECT_EQ(MDLAnnotationNames::logCategoryMDLData(), "MDLData");
    EXPECT_EQ(MDLAnnotationNames::internalPrefix(), "$intern:");
    EXPECT_EQ(MDLAnnotationNames::rangeErrorProviderName(), "ModuleNodeErrorProviderCheckRanges");
}
