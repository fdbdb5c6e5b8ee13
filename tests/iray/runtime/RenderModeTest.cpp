/*
 * Checks the render mode lookups, from number to name and between cloud modes and their local
 * counterparts, and the scheduler mode names in both directions.
 */
#include "iray/runtime/RenderMode.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

using namespace Ptv::IRay;

TEST(RenderModeTest, NamesAndCounterparts)
{
    const std::vector<std::pair<std::int32_t, std::string>> names = {
        {0, "ogl"}, {1, "irt"}, {2, "iray"}, {3, "blend"}, {4, "irt_cloud"}, {5, "iray_cloud"},
        {6, "nitro_cloud"}, {9, "ogl"}, {-1, "ogl"}};
    for (const auto& [mode, name] : names)
        EXPECT_EQ(getRenderModeName(mode), name) << mode;
    EXPECT_EQ((std::vector<bool>{isCloudRenderMode(3), isCloudRenderMode(4), isCloudRenderMode(6),
                                 isCloudRenderMode(7)}),
              (std::vector<bool>{false, true, true, false}));
    // Modes 5 and 6 share the local mode 2, which is why the reverse lookup below returns a list.
    // Numbers that are no cloud mode, such as 3 and 11, come back unchanged.
    EXPECT_EQ((std::vector<std::int32_t>{getLocalRenderMode(4), getLocalRenderMode(5), getLocalRenderMode(6),
                                         getLocalRenderMode(3), getLocalRenderMode(11)}),
              (std::vector<std::int32_t>{1, 2, 2, 3, 11}));
    EXPECT_EQ(getCloudRenderModes(1), (std::list<std::int32_t>{4}));
    EXPECT_EQ(getCloudRenderModes(2), (std::list<std::int32_t>{5, 6}));
    EXPECT_TRUE(getCloudRenderModes(3).empty());
    EXPECT_EQ(std::string(getSchedulerModeName(1)), "interactive");
    EXPECT_EQ(std::string(getSchedulerModeName(7)), "batch");
    EXPECT_EQ(getSchedulerModeFromName("batch"), 0);
    EXPECT_EQ(getSchedulerModeFromName("interactive"), 1);
    // Parsing respects case, and an unmatched name gives 2, which is neither of the two modes.
    EXPECT_EQ(getSchedulerModeFromName("Batch"), 2);
}
