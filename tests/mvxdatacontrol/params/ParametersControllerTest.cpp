#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../graph/CompositingNodesFixture.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompInstance.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdatacontrol/graph/CompInstanceNodeController.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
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

// ---- Descriptions of the controllers ---------------------------------------------------------

/// Which set each description of the controllers comes from, kept weakly:
/// a slot can tell whether a description it is handed is still alive before
/// it reads it.
class ControllerDescriptionOwners
{
public:
    void add(const std::shared_ptr<Ptv::MVXData::Desc::ParametersSet>& set)
    {
        for (const Ptv::MVXData::Desc::Parameter* description : set->parameters)
            m_owners.emplace_back(description, set);
    }

    /// The description's identifier when its set is alive; "(freed)" when
    /// it is gone, "(unknown)" for a description of no added set.
    std::string identifierOf(const Ptv::MVXData::Desc::Parameter* description) const
    {
        for (const auto& [known, set] : m_owners) {
            if (known == description)
                return set.expired() ? std::string("(freed)") : description->identifier;
        }
        return "(unknown)";
    }

    bool allReleased() const
    {
        for (const auto& owner : m_owners) {
            if (!owner.second.expired())
                return false;
        }
        return true;
    }

private:
    std::vector<std::pair<const Ptv::MVXData::Desc::Parameter*, std::weak_ptr<Ptv::MVXData::Desc::ParametersSet>>>
        m_owners;
};

// The owner of the sets replaces them before it rebuilds its controllers
// (an instance whose graph changed builds its new description first): the
// controllers it removes still hand out live descriptions while they are
// announced, and the old sets go with the last of them.
TEST(ParametersControllerRebuildTest, RemovedControllersKeepTheirDescriptionsUntilTheyGo)
{
    ControllerDescriptionOwners owners;
    ParametersController::Sets sets =
        makeChoiceSets({{0, {{"common"}}}, {1, {{"first"}, {"hidden", true}, {"second"}}}});
    for (const auto& set : sets)
        owners.add(set);
    ParametersController controller(ParametersController::ParameterListBox(), sets, false);
    ASSERT_EQ(controller.getParameterControllers().size(), 3);
    // The owner's new description replaces the old one.
    sets.clear();

    std::vector<std::string> removed;
    controller.parameterControllerAboutToBeRemoved.connect([&](unsigned int position) {
        ASSERT_LT(qsizetype(position), controller.getParameterControllers().size());
        const ParameterController* parameter = controller.getParameterControllers().at(qsizetype(position));
        removed.push_back(owners.identifierOf(parameter->getParameterDesc()));
        // Looking controllers up by identifier reads every description
        // (only tried while they are alive).
        if (removed.back() != "(freed)") {
            EXPECT_EQ(controller.getParameterController("second"), controller.getParameterControllers().back());
        }
    });
    ParametersController::Sets next = makeChoiceSets({{1, {{"third"}}}});
    controller.rebuildParameterControllers(next, false);

    EXPECT_EQ(removed, (std::vector<std::string>{"common", "first", "second"}));
    EXPECT_TRUE(owners.allReleased()) << "the replaced sets are released with their controllers";
    EXPECT_EQ(chosenDescriptions(controller), (std::vector<std::string>{"1:third"}));

    // The controllers of the new sets hold them in turn.
    ControllerDescriptionOwners nextOwners;
    nextOwners.add(next.front());
    const std::weak_ptr<Ptv::MVXData::Desc::ParametersSet> held = next.front();
    next.clear();
    EXPECT_FALSE(held.expired());
    EXPECT_EQ(nextOwners.identifierOf(controller.getParameterControllers().front()->getParameterDesc()), "third");
}

// A slot of an addition or of a removal deletes the parameters controller
// (its owner goes) or rebuilds its controllers again with newer sets (an
// editor showing a changed description): the running build ends there and
// the newer sets give the controllers.
TEST(ParametersControllerRebuildTest, ASlotMayDeleteTheControllerOrRebuildItAgain)
{
    enum class During { Addition, Removal };
    enum class Then { Deletes, Rebuilds };
    struct Case
    {
        const char* name;
        During during;
        Then then;
    };
    const std::vector<Case> cases = {
        {"an addition deletes it", During::Addition, Then::Deletes},
        {"a removal deletes it", During::Removal, Then::Deletes},
        {"an addition rebuilds it", During::Addition, Then::Rebuilds},
        {"a removal rebuilds it", During::Removal, Then::Rebuilds},
    };
    const std::vector<ChoiceSet> oldRecords = {{0, {{"common"}}}, {1, {{"first"}, {"second"}}}};
    const std::vector<ChoiceSet> newRecords = {{1, {{"first"}, {"third"}}}};
    const std::vector<ChoiceSet> newerRecords = {{0, {{"other"}}}, {1, {{"fourth"}}}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const ParametersController::Sets oldSets = makeChoiceSets(oldRecords);
        const ParametersController::Sets newSets = makeChoiceSets(newRecords);
        const ParametersController::Sets newerSets = makeChoiceSets(newerRecords);
        auto controller =
            std::make_unique<ParametersController>(ParametersController::ParameterListBox(), oldSets, false);
        int added = 0;
        int removed = 0;
        // By description: each set lives through the case, so that no two
        // controllers share one.
        std::set<const Ptv::MVXData::Desc::Parameter*> announcedRemovals;
        bool reacted = false;
        const auto react = [&] {
            if (reacted)
                return;
            reacted = true;
            if (test.then == Then::Deletes)
                controller.reset();
            else
                controller->rebuildParameterControllers(newerSets, false);
        };
        controller->parameterControllerAdded.connect([&](unsigned int) {
            ++added;
            if (test.during == During::Addition)
                react();
        });
        controller->parameterControllerAboutToBeRemoved.connect([&](unsigned int position) {
            ++removed;
            announcedRemovals.insert(controller->getParameterControllers().at(qsizetype(position))->getParameterDesc());
            if (test.during == During::Removal)
                react();
        });

        controller->rebuildParameterControllers(newSets, false);
        ASSERT_TRUE(reacted);
        const int oldCount = int(expectedChoice({}, oldRecords).size());
        if (test.then == Then::Deletes) {
            EXPECT_EQ(controller, nullptr);
            EXPECT_EQ(removed, test.during == During::Removal ? 1 : oldCount);
            EXPECT_EQ(added, test.during == During::Addition ? 1 : 0);
            continue;
        }
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(chosenDescriptions(*controller), expectedChoice({}, newerRecords));
        // The rebuild run by the slot announces the removal of what stands,
        // each controller once: the old controllers (the first one announced
        // by the outer rebuild already), and the controller of the new sets
        // made before the slot of an addition.
        EXPECT_EQ(removed, test.during == During::Removal ? oldCount : oldCount + 1);
        EXPECT_EQ(int(announcedRemovals.size()), removed) << "no controller is announced twice";
        EXPECT_EQ(added, (test.during == During::Addition ? 1 : 0) + int(expectedChoice({}, newerRecords).size()));
    }
}

/// The compositing packages, with an instance of a graph of another package.
class ParametersControllerInstanceTest : public CompositingTest::CompositingFixture
{
};

} // namespace

// An instance whose graph is renamed builds a new description and then
// rebuilds its parameter controllers: the controllers announced as removed
// still read the descriptions they were made from.
TEST_F(ParametersControllerInstanceTest, RebuildAnnouncesControllersWithLiveDescriptions)
{
    auto* instance = dynamic_cast<Ptv::MVXDataControl::CompInstanceNodeController*>(node(4));
    ASSERT_NE(instance, nullptr);
    ParametersController* parameters = instance->getParametersController();
    ASSERT_NE(parameters, nullptr);
    ControllerDescriptionOwners owners;
    {
        const std::shared_ptr<Ptv::MVXData::Desc::Filter> description = instance->getFilterDesc();
        ASSERT_TRUE(description);
        for (const auto& set : description->parametersSets)
            owners.add(set);
    }
    std::vector<std::string> expected;
    for (const ParameterController* parameter : parameters->getParameterControllers())
        expected.push_back(owners.identifierOf(parameter->getParameterDesc()));
    ASSERT_FALSE(expected.empty());
    ASSERT_TRUE(std::find(expected.begin(), expected.end(), "mode") != expected.end());

    std::vector<std::string> removed;
    const boost::signals2::scoped_connection removing =
        parameters->parameterControllerAboutToBeRemoved.connect([&](unsigned int position) {
            const ParameterController* parameter = parameters->getParameterControllers().at(qsizetype(position));
            removed.push_back(owners.identifierOf(parameter->getParameterDesc()));
        });
    ASSERT_TRUE(Ptv::MVXDataControl::GraphEdits::run(
        [this](Ptv::Data::ModificationContext& context) {
            source->identifier.setValue(context, "Renamed");
            nodeData(4)->compImplementation.childAs<Ptv::MVXData::Content::CompInstance>()->path.setValue(
                context, "pkg:///Renamed?dependency=500");
            return true;
        },
        QStringLiteral("rename")));

    ASSERT_EQ(instance->getFilterDesc()->label, "Renamed");
    EXPECT_EQ(removed, expected);
    EXPECT_TRUE(owners.allReleased()) << "the old description goes with its controllers";
    EXPECT_NE(parameters->getParameterController("mode"), nullptr);
}

// An editor that shows the parameters again whenever one changes: its slot
// of the owner's `parameterChanged` rebuilds the owner's controllers, the
// announcing one and its modifier among them. The announcement ends with
// the slots of the owner's signal (they all read the identifier); the new
// controller hears the next change.
TEST_F(ParametersControllerInstanceTest, AChangeSlotMayRebuildTheControllerThatAnnouncesIt)
{
    auto* instance = dynamic_cast<Ptv::MVXDataControl::CompInstanceNodeController*>(node(4));
    ASSERT_NE(instance, nullptr);
    ParametersController* parameters = instance->getParametersController();
    ASSERT_NE(parameters, nullptr);
    const std::shared_ptr<Ptv::MVXData::Desc::Filter> description = instance->getFilterDesc();
    ASSERT_TRUE(description);
    const ParametersController::Sets sets{description->getParametersSet("__common__"),
                                          description->getMainParametersSet()};

    std::vector<std::string> heard;
    bool rebuild = true;
    const boost::signals2::scoped_connection rebuilding =
        parameters->parameterChanged.connect([&](const std::string& identifier) {
            heard.push_back("first " + identifier);
            if (rebuild)
                parameters->rebuildParameterControllers(sets, description->hasMainInput());
        });
    const boost::signals2::scoped_connection after = parameters->parameterChanged.connect(
        [&heard](const std::string& identifier) { heard.push_back("then " + identifier); });

    ParameterController* mode = parameters->getParameterController("mode");
    ASSERT_NE(mode, nullptr);
    int oldValueChanges = 0;
    mode->valueChanged.connect([&oldValueChanges] { ++oldValueChanges; });
    ASSERT_TRUE(mode->switchToConstantValue(0u));
    EXPECT_EQ(heard, (std::vector<std::string>{"first mode", "then mode"}));
    EXPECT_EQ(oldValueChanges, 0) << "the rebuilt controller's own signal went with it";

    ParameterController* rebuilt = parameters->getParameterController("mode");
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(boost::any_cast<unsigned int>(rebuilt->getValue()), 0u);
    heard.clear();
    rebuild = false;
    int valueChanges = 0;
    rebuilt->valueChanged.connect([&valueChanges] { ++valueChanges; });
    ASSERT_TRUE(rebuilt->switchToConstantValue(1u));
    EXPECT_EQ(heard, (std::vector<std::string>{"first mode", "then mode"}));
    EXPECT_EQ(valueChanges, 1);
}
