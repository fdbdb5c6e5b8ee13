/*
 * Applies a table of full definition names, and the simple-name table that toSimpleNames makes
 * from it, to the same lines and compares both results with fixed text. Each run starts from a
 * fresh copy of the line, since applyTranslations rewrites the list in place. The second test puts
 * empty names through both tables.
 */
#include "iray/modules/saver/NameTranslationTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Ptv::IRay;
using Lines = std::vector<std::string>;

TEST(NameTranslation, ReplacesStandaloneWordsFromTheFirstOccurrenceOn)
{
    NameTranslationTable table;
    table.append("::ptv::s::disk", "mdl_ptv_s_0_disk");
    table.append("ptv::s::disk", "mdl_ptv_s_0_disk");
    table.append("::ptv::s::ring", "mdl_ptv_s_0_ring");
    const auto simple = table.toSimpleNames();
    // Both spellings of disk shorten to the same name and both pairs stay, so the simple table
    // holds disk twice. The second pair must not touch what the first one wrote: in
    // mdl_ptv_s_0_disk the name is only part of a longer word.
    ASSERT_EQ(simple->pairs().size(), 3u);
    EXPECT_EQ(simple->pairs()[0].from, "disk");
    EXPECT_EQ(simple->pairs()[2].from, "ring");
    struct Case
    {
        std::string input;
        std::string full;
        std::string simple;
    };
    const std::vector<Case> cases = {
        {"disk(1) + disk(2)", "disk(1) + disk(2)", "mdl_ptv_s_0_disk(1) + mdl_ptv_s_0_disk(2)"},
        // A longer word holding the name does not end the search.
        {"xdisk disk", "xdisk disk", "xdisk mdl_ptv_s_0_disk"},
        {"float f = disk;", "float f = disk;", "float f = mdl_ptv_s_0_disk;"},
        {"::ptv::s::disk(ptv::s::disk)", "mdl_ptv_s_0_disk(mdl_ptv_s_0_disk)", "::ptv::s::mdl_ptv_s_0_disk(ptv::s::mdl_ptv_s_0_disk)"},
        {"// disk", "// disk", "// disk"},
        {"", "", ""},
        {"ring ::ptv::s::ring", "ring mdl_ptv_s_0_ring", "mdl_ptv_s_0_ring ::ptv::s::mdl_ptv_s_0_ring"},
    };
    for (const Case& c : cases) {
        Lines full = {c.input};
        applyTranslations(table, full);
        EXPECT_EQ(full.front(), c.full) << c.input;
        Lines flat = {c.input};
        applyTranslations(*simple, flat);
        EXPECT_EQ(flat.front(), c.simple) << c.input;
    }
}

TEST(NameTranslation, AnEmptyNameIsNotTranslated)
{
    // A module text may name a definition "f::" or "::": its simple name is
    // empty.
    NameTranslationTable table;
    table.append("::ptv::s::", "mdl_ptv_s_0_");
    table.append("", "mdl_ptv_s_0_unnamed");
    table.append("::ptv::s::disk", "mdl_ptv_s_0_disk");
    const auto simple = table.toSimpleNames();
    ASSERT_EQ(simple->pairs().size(), 3u);
    // Nothing follows the last "::" of "::ptv::s::", so its simple name is empty, yet the pair is
    // kept.
    EXPECT_EQ(simple->pairs()[0].from, "");
    for (const NameTranslationTable* applied : {&table, simple.get()}) {
        Lines lines = {"float f = disk;", "::ptv::s::disk()"};
        applyTranslations(*applied, lines);
        // Only the simple table rewrites the bare disk; the empty names insert nothing in either
        // run.
        EXPECT_EQ(lines[0], applied == &table ? "float f = disk;" : "float f = mdl_ptv_s_0_disk;");
        EXPECT_EQ(lines[1], applied == &table ? "mdl_ptv_s_0_disk()" : "::ptv::s::mdl_ptv_s_0_disk()");
    }
}
