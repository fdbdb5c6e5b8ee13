#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdatacontrol/params/ParameterController.h"
#include "mvxdatacontrol/params/ParametersController.h"

namespace {

using Ptv::MVXDataControl::ParameterController;
using Ptv::MVXDataControl::ParametersController;

/// One description of a set: its identifier, and whether it is hidden (and
/// then whether "showInProperties" shows it anyway).
struct ChoiceDescription
{
    std::string identifier;
    bool hidden = false;
    bool shown = false;
};

struct ChoiceSet
{
    int kind = 1;
    std::vector<ChoiceDescription> descriptions;
};

std::shared_ptr<Ptv::MVXData::Desc::ParametersSet> makeChoiceSet(const ChoiceSet& record)
{
    auto set = std::make_shared<Ptv::MVXData::Desc::ParametersSet>(record.kind, "s" + std::to_string(record.kind),
                                                                   "S", "S");
    for (const ChoiceDescription& description : record.descriptions) {
        auto* parameter = new Ptv::MVXData::Desc::Parameter(description.identifier, 256,
                                                            description.hidden ? 0x80000 : 0, "L", "D");
        if (description.shown)
            parameter->properties["showInProperties"] = QString();
        // Appended directly: a set may list an identifier twice.
        set->parameters.push_back(parameter);
    }
    return set;
}

ParametersController::Sets makeChoiceSets(const std::vector<ChoiceSet>& records)
{
    ParametersController::Sets sets;
    for (const ChoiceSet& record : records)
        sets.push_back(makeChoiceSet(record));
    return sets;
}

/// "kind:identifier" of each controller, in order.
std::vector<std::string> chosenDescriptions(const ParametersController& controller)
{
    std::vector<std::string> chosen;
    for (const ParameterController* parameter : controller.getParameterControllers())
        chosen.push_back(std::to_string(parameter->getParametersSetKind()) + ":" +
                         parameter->getParameterDesc()->identifier);
    return chosen;
}

/// The choice made the plain way: every offered description, except those
/// whose identifier an earlier offered description of a "__main__" set (or
/// an earlier controller of one) already has.
std::vector<std::string> expectedChoice(const std::vector<std::string>& before,
                                        const std::vector<ChoiceSet>& records)
{
    std::vector<std::string> chosen = before;
    std::set<std::string> main;
    for (const std::string& entry : before) {
        if (entry.rfind("1:", 0) == 0)
            main.insert(entry.substr(2));
    }
    for (const ChoiceSet& record : records) {
        for (const ChoiceDescription& description : record.descriptions) {
            if (description.hidden && !description.shown)
                continue;
            if (main.count(description.identifier))
                continue;
            if (record.kind == 1)
                main.insert(description.identifier);
            chosen.push_back(std::to_string(record.kind) + ":" + description.identifier);
        }
    }
    return chosen;
}

struct ChoiceCase
{
    const char* name;
    std::vector<ChoiceSet> first;
    /// Sets of a second `createParameterControllers` call (appended to the
    /// controllers of the first).
    std::vector<ChoiceSet> appended;
    std::vector<std::string> expectedFirst;
    std::vector<std::string> expectedAfterAppend;
};

const std::vector<ChoiceCase>& choiceCases()
{
    static const std::vector<ChoiceCase> cases = {
        {"a repeated identifier of the main set keeps its first description",
         {{1, {{"a"}, {"b"}, {"a"}, {"c"}, {"b"}}}},
         {},
         {"1:a", "1:b", "1:c"},
         {"1:a", "1:b", "1:c"}},
        {"a hidden first description leaves the place to a later namesake",
         {{1, {{"a", true}, {"a"}, {"b", true, true}, {"b"}}}},
         {},
         {"1:a", "1:b"},
         {"1:a", "1:b"}},
        {"two main sets share one identifier space",
         {{1, {{"a"}, {"b"}}}, {1, {{"b"}, {"c"}, {"a"}}}},
         {},
         {"1:a", "1:b", "1:c"},
         {"1:a", "1:b", "1:c"}},
        {"other sets repeat freely but not after the main set",
         {{0, {{"a"}, {"a"}}}, {1, {{"a"}, {"b"}}}, {0, {{"b"}, {"c"}, {"c"}}}, {3, {{"a"}, {"d"}}}},
         {},
         {"0:a", "0:a", "1:a", "1:b", "0:c", "0:c", "3:d"},
         {"0:a", "0:a", "1:a", "1:b", "0:c", "0:c", "3:d"}},
        {"an append skips the identifiers of the main controllers already made",
         {{1, {{"a"}, {"b"}}}, {0, {{"z"}}}},
         {{0, {{"a"}, {"z"}}}, {1, {{"b"}, {"c"}, {"c"}, {"z"}}}},
         {"1:a", "1:b", "0:z"},
         {"1:a", "1:b", "0:z", "0:z", "1:c", "1:z"}},
        {"no main set: nothing is skipped",
         {{0, {{"a"}, {"a"}}}, {2, {{"a"}}}},
         {{3, {{"a"}}}},
         {"0:a", "0:a", "2:a"},
         {"0:a", "0:a", "2:a", "3:a"}},
    };
    return cases;
}

class ParametersControllerChoiceTest : public ::testing::TestWithParam<std::size_t>
{
};

TEST_P(ParametersControllerChoiceTest, OneControllerPerOfferedDescriptionAndMainIdentifier)
{
    const ChoiceCase& test = choiceCases()[GetParam()];
    SCOPED_TRACE(test.name);
    // No parameter list: the controllers have no modifier, the choice is
    // the same.
    const ParametersController::Sets first = makeChoiceSets(test.first);
    ParametersController controller(ParametersController::ParameterListBox(), first, false);
    EXPECT_EQ(chosenDescriptions(controller), test.expectedFirst);
    EXPECT_EQ(test.expectedFirst, expectedChoice({}, test.first));

    const ParametersController::Sets appended = makeChoiceSets(test.appended);
    unsigned int announced = 0;
    controller.parameterControllerAdded.connect([&announced](unsigned int index) { EXPECT_EQ(index, announced++); });
    controller.createParameterControllers(appended, false);
    EXPECT_EQ(chosenDescriptions(controller), test.expectedAfterAppend);
    EXPECT_EQ(test.expectedAfterAppend, expectedChoice(test.expectedFirst, test.appended));
    EXPECT_EQ(std::size_t(announced), test.expectedAfterAppend.size() - test.expectedFirst.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, ParametersControllerChoiceTest, ::testing::Range(std::size_t(0), choiceCases().size()));

// Many identifiers, many of them repeated within and across main sets and
// in the sets appended later: the same choice as the plain way.
TEST(ParametersControllerChoiceScaleTest, ManyRepeatedIdentifiersAreChosenThePlainWay)
{
    std::vector<ChoiceSet> first;
    std::vector<ChoiceSet> appended;
    unsigned int seed = 7;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % 1000u;
    };
    for (int s = 0; s < 4; ++s) {
        ChoiceSet set;
        set.kind = s % 2 == 0 ? 1 : 0;
        for (int i = 0; i < 900; ++i) {
            const unsigned int draw = next();
            set.descriptions.push_back({"p" + std::to_string(draw), draw % 7 == 0, draw % 14 == 0});
        }
        (s < 3 ? first : appended).push_back(set);
    }
    const ParametersController::Sets sets = makeChoiceSets(first);
    ParametersController controller(ParametersController::ParameterListBox(), sets, true);
    const std::vector<std::string> chosenFirst = chosenDescriptions(controller);
    EXPECT_EQ(chosenFirst, expectedChoice({}, first));
    const ParametersController::Sets more = makeChoiceSets(appended);
    controller.createParameterControllers(more, true);
    EXPECT_EQ(chosenDescriptions(controller), expectedChoice(chosenFirst, appended));
}

} // namespace
