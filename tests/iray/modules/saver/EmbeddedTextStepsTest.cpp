/*
 * Checks the steps that tidy a module's text after others were embedded in it, and the package
 * test on module names.
 */
#include "iray/modules/saver/ImportedMDLModule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Ptv::IRay;
using Lines = std::vector<std::string>;

TEST(EmbeddedTextSteps, MergeVersionsAndGatherImports)
{
    EXPECT_EQ(mergeVersionStatements({"// c", "mdl 1.6;", "a", "mdl 1.7;", "mdl 1.7;", "b"}),
              (Lines{"// c", "mdl 1.7;", "a", "b"}));
    EXPECT_EQ(mergeVersionStatements({"a", "b"}), (Lines{"a", "b"}));
    // Imports gather at the first one's place, each once, in order of first appearance.
    EXPECT_EQ(gatherImports({"mdl 1.7;", "import ::a::*;", "x", "import ::b::*;", "import ::a::*;", "y"}),
              (Lines{"mdl 1.7;", "import ::a::*;", "import ::b::*;", "x", "y"}));
    EXPECT_TRUE(isInPackage("mdl::ptv", "mdl::ptv"));
    EXPECT_TRUE(isInPackage("mdl::ptv::a", "mdl::ptv"));
    // A shared beginning is not enough: "::" must follow the package name.
    EXPECT_FALSE(isInPackage("mdl::ptvx::a", "mdl::ptv"));
    EXPECT_FALSE(isInPackage("", "mdl::ptv"));
}
