// The module layer's shared objects read on four threads at once as the
// first thing done with them once made: every thread must find what one
// thread finds alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "module/PluginDesc.h"
#include "module/PluginDescMgr.h"
#include "support/FirstUseReads.h"
#include "support/TestSupport.h"

namespace {

using namespace Ptv::Module;

/// A registry of three descriptions, made afresh for each round.
std::shared_ptr<PluginDescMgr> freshRegistry()
{
    auto registry = std::make_shared<PluginDescMgr>();
    for (const char* identifier : {"::m::a", "::m::b", "::m::c"})
        registry->addPluginDesc(std::make_shared<PluginDesc>(identifier, "compnode"));
    return registry;
}

std::vector<TestSupport::FirstUseRead> rows()
{
    return {
        // A walk counts itself in the registry, so that a listener's change
        // during it is refused.
        {"PluginDescMgr::forAllPluginDescs",
         [] {
             const auto registry = freshRegistry();
             return std::function<std::string()>([registry] {
                 std::vector<std::string> found;
                 for (int walk = 0; walk < 20; ++walk) {
                     found.clear();
                     registry->forAllPluginDescs([&found](const std::shared_ptr<PluginDesc>& desc) {
                         found.push_back(desc->getIdentifier());
                         return true;
                     });
                 }
                 std::sort(found.begin(), found.end());
                 std::string text;
                 for (const std::string& identifier : found)
                     text += identifier + ";";
                 return text;
             });
         }},
        {"PluginDescMgr::getPluginDesc",
         [] {
             const auto registry = freshRegistry();
             return std::function<std::string()>([registry] {
                 const auto found = registry->getPluginDesc("::m::b");
                 return (found ? found->getIdentifier() : std::string("-")) + " of "
                        + std::to_string(registry->size());
             });
         }},
    };
}

class ModuleFirstUseReads : public ::testing::TestWithParam<TestSupport::FirstUseRead>
{
};

} // namespace

TEST_P(ModuleFirstUseReads, FourThreadsReadingFirstFindWhatOneFindsAlone)
{
    TestSupport::expectFirstReadsAgree(GetParam());
}

TEST(ModuleFirstUseReadsAfterwards, AWalkOnSeveralThreadsLeavesTheRegistryOpenToChanges)
{
    // The count of walks under way is back at zero once they end, whichever
    // threads ran them: a description can be added again.
    for (int round = 0; round < 8; ++round) {
        const auto registry = freshRegistry();
        TestSupport::readAtOnce([&registry] {
            for (int walk = 0; walk < 200; ++walk)
                registry->forAllPluginDescs([](const std::shared_ptr<PluginDesc>&) { return true; });
            return std::string();
        });
        ASSERT_TRUE(registry->addPluginDesc(std::make_shared<PluginDesc>("::m::d", "compnode"))) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(ModuleLayer, ModuleFirstUseReads, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<TestSupport::FirstUseRead>& info) {
                             return TestSupport::tableCaseName(info.param.operation);
                         });
