/*
 * Checks by name which passes a module saver holds in lists 0 and 1, and in what order, for savers
 * built with the flag off and on.
 */
#include "iray/modules/saver/MDLModuleSaver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Ptv::IRay;
using Lines = std::vector<std::string>;

TEST(ModuleSaverPassLists, HoldThePassesInTheirOrder)
{
    const auto names = [](const MDLModuleSaver& saver, int list) {
        Lines out;
        for (const auto& pass : saver.passes()[static_cast<std::size_t>(list)])
            out.push_back(pass->name());
        return out;
    };
    const MDLModuleSaver plain(nullptr, false);
    EXPECT_EQ(names(plain, 0), (Lines{"NotExportableAnnotations", "CleanAnnotations", "MoveTextures"}));
    EXPECT_EQ(names(plain, 1), Lines{"RemoveEmptyAnnotationsBlock"});
    // With the flag set, EmbedImports runs after RemoveEmptyAnnotationsBlock in list 1.
    const MDLModuleSaver embedding(nullptr, true);
    EXPECT_EQ(names(embedding, 1), (Lines{"RemoveEmptyAnnotationsBlock", "EmbedImports"}));
}
