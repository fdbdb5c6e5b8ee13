/*
 * Checks that the pass cuts "[[" and "]]" only when they stand on neighbouring lines, and that
 * both lines stay with their remaining text, so "  ]] = x;" becomes "   = x;".
 */
#include "iray/modules/saver/PostProcessPasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Ptv::IRay;
using Lines = std::vector<std::string>;

TEST(RemoveEmptyAnnotationsBlockPass, CutsAdjacentOpenAndClosePairs)
{
    const auto pass = SaverPasses::makeRemoveEmptyAnnotationsBlock();
    EXPECT_EQ(pass->name(), "RemoveEmptyAnnotationsBlock");
    EXPECT_EQ(pass->run("m.mdl", {"a", "  [[", "  ]] = x;", "b"}), (Lines{"a", "  ", "   = x;", "b"}));
    EXPECT_EQ(pass->run("m.mdl", {"[[", "y", "]]"}), (Lines{"[[", "y", "]]"}));
    EXPECT_EQ(pass->run("m.mdl", {}), Lines{});
    EXPECT_EQ(pass->run("m.mdl", {"[["}), Lines{"[["});
}
