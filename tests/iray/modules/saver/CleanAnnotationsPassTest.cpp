/*
 * Feeds small line lists to the pass that removes annotations without content and compares the
 * lines that come back. Cases cover trailing empty arguments, blocks that become empty and input
 * to be left alone.
 */
#include "iray/modules/saver/PostProcessPasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Ptv::IRay;
using Lines = std::vector<std::string>;

TEST(CleanAnnotationsPass, DropsEmptyAnnotationsAndTheBlocksTheyEmpty)
{
    const auto pass = SaverPasses::makeCleanAnnotations();
    EXPECT_EQ(pass->name(), "CleanAnnotations");
    struct Case
    {
        Lines input;
        Lines expected;
    };
    // In_group("A","","") keeps "A" and its comma after the parenthesis. Text around an emptied
    // block survives on its own lines: "float f() [[" and "]] = 0.0;" become "float f() " and " =
    // 0.0;". A lone "[[" has no closing line and stays.
    const std::vector<Case> cases = {
        {{"a", "\t::anno::description(\"\"),", "\t::anno::description(\"x\")"}, {"a", "\t::anno::description(\"x\")"}},
        {{"\t::anno::in_group(\"A\",\"\",\"\"),", "\t::anno::in_group(\"A\",\"B\",\"\")", "::anno::in_group(\"\",\"\")"},
         {"\t::anno::in_group(\"A\"),", "\t::anno::in_group(\"A\",\"B\")"}},
        {{"export material m()", "\t[[", "\t\t::anno::author(\"\"),", "\t\t::anno::key_words(string[]())", "\t]]",
          "= material();"},
         {"export material m()", "= material();"}},
        {{"float f() [[", "]] = 0.0;"}, {"float f() ", " = 0.0;"}},
        {{"x [[ y ]] z [[", "]]"}, {"x [[ y ]] z [[", "]]"}},
        {{}, {}},
        {{"[["}, {"[["}},
        // The line that comes to stand at the index after a removal is
        // passed over.
        {{"[[", "]]", "[[", "]]"}, {"[[", "]]"}},
        {{"x [[", "]]", "[[", "]]"}, {"x "}},
        {{"[[", "]] y", "[[", "]]"}, {" y"}},
        {{"\t::anno::copyright_notice(\"\")", "\t::anno::display_name(\"\")", "\t::anno::in_group(\"\")"}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pass->run("m.mdl", c.input), c.expected);
}
