// Graph-instance nodes whose instanced graph's inputs are renamed, added,
// removed or edited one edit each follow every change where it stands:
// after every step (renames in a shuffled order, a rename to a name another
// input had, inputs added and removed among the others, undo, redo, a
// listener renaming another input from inside the delivery of a rename, an
// edit cancelled after its delivery, slots of the parameters controller
// that edit the inputs or end the controllers while a controller comes or
// goes, names swapped in one edit, inputs added and removed at either end,
// two instance nodes) the node's parameters, their
// controllers and lookups are those a whole build from the data gives, and
// its connectors and links those of a controller built afresh.
#include <algorithm>
#include <functional>
#include <iterator>
#include <utility>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/AttachedListener.h"
#include "data/ContainerListBase.h"
#include "data/ListenerBridge.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompInstance.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/Connection.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/desc/DescFlags.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/CompInstanceNodeController.h"
#include "mvxdatacontrol/graph/GraphControllerListener.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/InstanceDescription.h"
#include "mvxdatacontrol/params/ParameterController.h"
#include "mvxdatacontrol/params/ParametersController.h"

#include "../graph/ControllerTreeText.h"
#include "BehaviorFixture.h"

namespace InstanceInputEditTest {

using namespace Ptv::MVXData::Content;
using namespace Ptv::MVXDataControl;
using Ptv::Data::ModificationContext;
using Ptv::MVXData::Desc::Parameter;
using Ptv::MVXData::Desc::ParametersSet;

namespace {

/// Package B holds "gb" with the value inputs v1..v8 (uids 100..107) and
/// the image inputs i1, i2 and i3 (uids 200..202); package A holds "ga"
/// with an instance node of gb whose input i3 reads the filter node 900 (a
/// link the data names by the input's identifier: i3 is never renamed).
struct InputFixture : ::testing::Test
{
    InputFixture()
    {
        b = BehaviorTest::newPackage("b");
        std::vector<BehaviorTest::Port> inputs;
        for (std::uint32_t i = 1; i <= 8; ++i)
            inputs.push_back({"v" + std::to_string(i), 99 + i, 256, false});
        inputs.push_back({"i1", 200, 1, true});
        inputs.push_back({"i2", 201, 2, true});
        inputs.push_back({"i3", 202, 1, true});
        gb = BehaviorTest::addGraph(*b, "gb", 1, {{"o1", 10, 1}}, inputs);
        services.addPackage(b, 22, QStringLiteral("/tmp/instance-inputs/b.mvx"));
        a = BehaviorTest::newPackage("a");
        ga = BehaviorTest::addGraph(*a, "ga", 3, {});
        services.addPackage(a, 11, QStringLiteral("/tmp/instance-inputs/a.mvx"));
        node = BehaviorTest::addInstanceNode(services, *ga, *gb);
        BehaviorTest::addFilterNode(*ga, 900, "blend", {});
        BehaviorTest::addLink(*node, "i3", 900, 901);
        links = linkCount();
    }

    ParamInput* input(const std::string& identifier) const
    {
        for (ParamInput* candidate : gb->paramInputs.items()) {
            if (candidate->identifier.value() == identifier)
                return candidate;
        }
        return nullptr;
    }
    void rename(const std::string& from, const std::string& to)
    {
        services.edit([&](ModificationContext& context) {
            ParamInput* renamed = input(from);
            ASSERT_NE(renamed, nullptr) << from;
            renamed->identifier.setValue(context, to);
        });
    }
    static ParamInput* newInput(const std::string& identifier, std::uint32_t uid, std::uint32_t type = 256)
    {
        auto* made = new ParamInput();
        made->identifier.setValueNoHistory(identifier);
        made->uid.setValueNoHistory(uid);
        made->type.setValueNoHistory(type);
        made->isConnectable.setValueNoHistory(type == 1 || type == 2);
        return made;
    }
    std::size_t linkCount() const
    {
        std::size_t count = 0;
        for (const CompNode* candidate : ga->compNodes.items())
            count += candidate->connections.size();
        return count;
    }
    CompGraphController* graphController() const
    {
        return CompGraphController::fromGraphBox(CompGraphController::GraphBox(ga));
    }
    CompInstanceNodeController* controller() const
    {
        return dynamic_cast<CompInstanceNodeController*>(graphController()->findNodeController(node->uid.value()));
    }

    static std::string describe(const ParametersSet& set)
    {
        std::ostringstream text;
        for (const Parameter* parameter : set.parameters)
            text << parameter->identifier << ' ' << parameter->type << ' ' << parameter->isConnectable << ' '
                 << parameter->flags << " [" << parameter->label << "] (" << parameter->description << ") "
                 << parameter->enumItems.size() << '\n';
        return text.str();
    }
    /// The controllers a build of the description makes: kind and
    /// identifier of each offered parameter, in order.
    static std::string describeControllers(const Ptv::MVXData::Desc::Filter& description)
    {
        std::ostringstream text;
        for (const auto& set : {description.getParametersSet("__common__"), description.getMainParametersSet()}) {
            if (!set)
                continue;
            for (const Parameter* parameter : set->parameters) {
                if ((parameter->flags & Ptv::MVXData::Desc::HIDDEN) && !parameter->properties.count("showInProperties"))
                    continue;
                text << set->kind << ' ' << parameter->identifier << '\n';
            }
        }
        return text.str();
    }

    /// The live node's parameters, their lookups and controllers against a
    /// whole build from the data.
    void expectAsBuiltWhole(const std::string& step) const
    {
        SCOPED_TRACE(step);
        EXPECT_EQ(linkCount(), links);
        CompInstanceNodeController* live = controller();
        ASSERT_NE(live, nullptr);
        const auto whole = buildInstanceDescription(gb, *node);
        const auto description = live->getFilterDesc();
        ASSERT_NE(description, nullptr);
        const auto main = description->getMainParametersSet();
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(describe(*main), describe(*whole->getMainParametersSet()));
        EXPECT_EQ(main->byIdentifier.size(), main->parameters.size());
        EXPECT_EQ(main->mainInput, whole->getMainParametersSet()->mainInput
                                       ? main->getParameter(whole->getMainParametersSet()->mainInput->identifier)
                                       : nullptr);
        std::set<const Parameter*> held(main->parameters.begin(), main->parameters.end());
        if (const auto common = description->getParametersSet("__common__"))
            held.insert(common->parameters.begin(), common->parameters.end());
        for (const Parameter* parameter : main->parameters) {
            EXPECT_EQ(live->getParameterDesc(parameter->identifier), parameter) << parameter->identifier;
            EXPECT_EQ(main->getParameter(parameter->identifier), parameter) << parameter->identifier;
            EXPECT_EQ(live->isPrimaryInputConnector(parameter->identifier),
                      (parameter->flags & InstancePrimaryInput) != 0)
                << parameter->identifier;
        }
        ParametersController* parameters = live->getParametersController();
        ASSERT_NE(parameters, nullptr);
        std::ostringstream controllers;
        for (const ParameterController* made : parameters->getParameterControllers()) {
            // Every controller reads a description of the node's own.
            ASSERT_EQ(held.count(made->getParameterDesc()), 1u);
            controllers << made->getParametersSetKind() << ' ' << made->getParameterDesc()->identifier << '\n';
        }
        EXPECT_EQ(controllers.str(), describeControllers(*whole));
        for (const Parameter* parameter : main->parameters) {
            const ParameterController* found = parameters->getParameterController(parameter->identifier);
            ASSERT_NE(found, nullptr) << parameter->identifier;
            EXPECT_EQ(found->getParameterDesc(), parameter) << parameter->identifier;
        }
    }
    /// The same, and the controller of the graph against one built afresh
    /// (which then stays).
    void expectAll(const std::string& step)
    {
        expectAsBuiltWhole(step);
        SCOPED_TRACE(step);
        const std::string live = GraphTest::describeTree(*graphController());
        std::ostringstream inputs;
        for (const InputConnectorController* connector : controller()->getInputConnectorControllers())
            inputs << connector->getIdentifier() << ' ' << connector->getProperty(QStringLiteral("isPrimaryInput")).toUInt()
                   << '\n';
        if (auto* listener = Ptv::Data::findAttachedListener<GraphControllerListener>(ga)) {
            ga->removeListener(listener);
            delete listener;
        }
        EXPECT_EQ(live, GraphTest::describeTree(*graphController()));
        std::ostringstream fresh;
        for (const InputConnectorController* connector : controller()->getInputConnectorControllers())
            fresh << connector->getIdentifier() << ' ' << connector->getProperty(QStringLiteral("isPrimaryInput")).toUInt()
                  << '\n';
        EXPECT_EQ(inputs.str(), fresh.str());
        expectAsBuiltWhole(step + ", afresh");
    }

    BehaviorTest::Services services;
    Package* a = nullptr;
    Package* b = nullptr;
    Graph* ga = nullptr;
    Graph* gb = nullptr;
    CompNode* node = nullptr;
    std::size_t links = 0;
};

} // namespace

// Every input renamed in a shuffled order, each to the name the one renamed
// before it had, with an undo, a redo and an undo of the first; then every
// input renamed back, four undone and redone.
TEST_F(InputFixture, InputsRenamedOneEditEachAreFollowedWhereTheyStand)
{
    ASSERT_NE(controller(), nullptr);
    expectAll("at the start");
    std::vector<std::string> order = {"v1", "v2", "v3", "v4", "v5", "v6", "v7", "v8", "i1", "i2"};
    std::mt19937 random(13);
    std::shuffle(order.begin(), order.end(), random);
    std::vector<std::string> taken;
    for (std::size_t step = 0; step < order.size(); ++step) {
        const std::string to = step == 0 ? std::string("w0") : order[step - 1];
        rename(order[step], to);
        expectAsBuiltWhole("renamed " + order[step] + " to " + to);
        if (step == 0) {
            ASSERT_TRUE(services.undoLast());
            expectAsBuiltWhole("undone");
            ASSERT_TRUE(services.redoLast());
            expectAsBuiltWhole("redone");
            ASSERT_TRUE(services.undoLast());
            expectAsBuiltWhole("undone again");
            rename(order[step], to);
            expectAsBuiltWhole("renamed again");
        }
        taken.push_back(to);
    }
    expectAll("all renamed");
    for (std::size_t step = order.size(); step-- > 0;) {
        rename(taken[step], order[step]);
        expectAsBuiltWhole("renamed back " + order[step]);
    }
    for (int undo = 0; undo < 4; ++undo)
        ASSERT_TRUE(services.undoLast());
    expectAsBuiltWhole("four undone");
    for (int redo = 0; redo < 4; ++redo)
        ASSERT_TRUE(services.redoLast());
    expectAll("four redone");
}

// Inputs added, removed and edited inside among the others, alone and
// mixed in one edit (an input added and removed in the same edit, and an
// image input coming or going, which take the whole road), with undo and
// redo.
TEST_F(InputFixture, InputsAddedRemovedAndEditedAmongOthersAreFollowed)
{
    ASSERT_NE(controller(), nullptr);
    services.edit([&](ModificationContext& context) { gb->paramInputs.insert(context, 3, newInput("n1", 300)); });
    expectAsBuiltWhole("n1 added in the middle");
    services.edit([&](ModificationContext& context) { gb->paramInputs.insert(context, 0, newInput("n2", 301)); });
    expectAsBuiltWhole("n2 added in front");
    services.edit([&](ModificationContext& context) { gb->paramInputs.eraseObject(context, input("v5")); });
    expectAsBuiltWhole("v5 removed");
    services.edit([&](ModificationContext& context) {
        gb->paramInputs.eraseObject(context, input("v2"));
        gb->paramInputs.insert(context, 5, newInput("n3", 302));
        input("v7")->identifier.setValue(context, std::string("v2"));
        input("v8")->attributes.label.setValue(context, std::string("Eighth"));
    });
    expectAsBuiltWhole("v2 removed, n3 added, v7 renamed v2, v8 labelled");
    services.edit([&](ModificationContext& context) {
        input("v3")->attributes.description.setValue(context, std::string("Third"));
        gb->paramInputs.pushBack(context, newInput("n4", 303));
        gb->paramInputs.pushBack(context, newInput("n5", 304));
        gb->paramInputs.eraseObject(context, input("n1"));
        gb->paramInputs.eraseObject(context, input("n2"));
    });
    expectAll("two added, two removed, v3 described");
    services.edit([&](ModificationContext& context) {
        ParamInput* made = newInput("n6", 305);
        gb->paramInputs.insert(context, 2, made);
        gb->paramInputs.eraseObject(context, made);
    });
    expectAsBuiltWhole("n6 added and removed");
    services.edit([&](ModificationContext& context) { gb->paramInputs.insert(context, 0, newInput("n7", 306, 1)); });
    expectAll("image input n7 added in front (the primary one now)");
    services.edit([&](ModificationContext& context) { gb->paramInputs.eraseObject(context, input("n7")); });
    expectAsBuiltWhole("n7 removed");
    services.edit([&](ModificationContext& context) { input("i1")->identifier.setValue(context, std::string("i1x")); });
    expectAsBuiltWhole("i1 renamed");
    for (int undo = 0; undo < 9; ++undo) {
        ASSERT_TRUE(services.undoLast());
        expectAsBuiltWhole("undo " + std::to_string(undo));
    }
    for (int redo = 0; redo < 9; ++redo) {
        ASSERT_TRUE(services.redoLast());
        expectAsBuiltWhole("redo " + std::to_string(redo));
    }
    for (int undo = 0; undo < 5; ++undo)
        ASSERT_TRUE(services.undoLast());
    expectAll("five undone");
}

// Two inputs of one identifier (an old or hostile package): each lookup of
// the node's description answers the parameter a whole build files, also
// after the first of them is removed (the other answers), another put
// before them, or the removal undone and redone.
TEST_F(InputFixture, InputsSharingAnIdentifierAreLookedUpAsAWholeBuildFilesThem)
{
    ASSERT_NE(controller(), nullptr);
    const auto expectFiledAsWhole = [&](const std::string& step) {
        SCOPED_TRACE(step);
        const auto whole = buildInstanceDescription(gb, *node)->getMainParametersSet();
        const auto main = controller()->getFilterDesc()->getMainParametersSet();
        ASSERT_EQ(describe(*main), describe(*whole));
        const auto positionOf = [](const ParametersSet& set, const Parameter* parameter) {
            return std::find(set.parameters.begin(), set.parameters.end(), parameter) - set.parameters.begin();
        };
        for (const Parameter* parameter : whole->parameters) {
            const Parameter* filed = main->getParameter(parameter->identifier);
            ASSERT_NE(filed, nullptr) << parameter->identifier;
            EXPECT_EQ(positionOf(*main, filed), positionOf(*whole, whole->getParameter(parameter->identifier)))
                << parameter->identifier;
            EXPECT_EQ(controller()->getParameterDesc(parameter->identifier), filed) << parameter->identifier;
        }
    };
    rename("v2", "v1");
    expectFiledAsWhole("v2 renamed v1");
    services.edit([&](ModificationContext& context) { gb->paramInputs.eraseObject(context, input("v1")); });
    expectFiledAsWhole("the first v1 removed");
    services.edit([&](ModificationContext& context) { gb->paramInputs.insert(context, 0, newInput("v1", 300)); });
    expectFiledAsWhole("another v1 put in front");
    for (int undo = 0; undo < 2; ++undo) {
        ASSERT_TRUE(services.undoLast());
        expectFiledAsWhole("undo " + std::to_string(undo));
    }
    ASSERT_TRUE(services.redoLast());
    expectFiledAsWhole("the removal redone");
}

// Image inputs coming or going that leave the primary input as it was (one
// added after it, one that is not it removed) are followed where they
// stand, in the description the node had; one that becomes or was the
// primary takes the whole road. With undo and redo.
TEST_F(InputFixture, ImageInputsBesideThePrimaryAreFollowedWhereTheyStand)
{
    ASSERT_NE(controller(), nullptr);
    // (Read before each comparison with a fresh build, which stays, and
    // after a first edit, which the node takes through the whole road.)
    services.edit([&](ModificationContext& context) {
        input("v1")->attributes.label.setValue(context, std::string("First"));
    });
    services.edit([&](ModificationContext& context) { gb->paramInputs.pushBack(context, newInput("n1", 300, 2)); });
    expectAll("image input n1 added at the back");
    // Held without a share of it, which would leave it to the whole road.
    const std::weak_ptr<const Ptv::MVXData::Desc::Filter> kept = controller()->getFilterDesc();
    const auto stillKept = [&] { return !kept.expired() && kept.lock() == controller()->getFilterDesc(); };
    services.edit([&](ModificationContext& context) { gb->paramInputs.insert(context, 9, newInput("n2", 301, 1)); });
    EXPECT_TRUE(stillKept());
    expectAsBuiltWhole("image input n2 added after the primary");
    services.edit([&](ModificationContext& context) { gb->paramInputs.eraseObject(context, input("i2")); });
    EXPECT_TRUE(stillKept());
    expectAll("image input i2 removed");
    services.edit([&](ModificationContext& context) { gb->paramInputs.insert(context, 2, newInput("n3", 302, 1)); });
    expectAll("image input n3 added before the primary (the primary one now)");
    services.edit([&](ModificationContext& context) { gb->paramInputs.eraseObject(context, input("n3")); });
    expectAll("the primary n3 removed");
    for (int undo = 0; undo < 6; ++undo) {
        ASSERT_TRUE(services.undoLast());
        expectAsBuiltWhole("undo " + std::to_string(undo));
    }
    for (int redo = 0; redo < 6; ++redo) {
        ASSERT_TRUE(services.redoLast());
        expectAsBuiltWhole("redo " + std::to_string(redo));
    }
    expectAll("redone");
}

// Inputs moved inside the list or to and from another graph's, and the
// primary input changing with them (an image input moved before it, the
// primary moved after another, the graph naming another, the named one
// removed, the first image input coming into a graph of none), are
// followed where they stand, in the description the node had; each against
// a whole and a fresh build, then undone and redone.
TEST_F(InputFixture, InputsMovedAndThePrimaryChangingAreFollowedWhereTheyStand)
{
    ASSERT_NE(controller(), nullptr);
    Graph* gc = BehaviorTest::addGraph(*b, "gc", 2, {}, {{"w1", 400, 1, true}, {"w2", 401, 256, false}});
    // A first edit takes the whole road (see above); the link to i3 goes,
    // which its removal would take.
    services.edit([&](ModificationContext& context) {
        input("v1")->attributes.label.setValue(context, std::string("First"));
        node->connections.clear(context);
    });
    links = linkCount();
    const std::weak_ptr<const Ptv::MVXData::Desc::Filter> kept = controller()->getFilterDesc();
    const auto stillKept = [&] { return !kept.expired() && kept.lock() == controller()->getFilterDesc(); };
    const std::pair<const char*, std::function<void(ModificationContext&)>> edits[] = {
        {"a value input moved back", [&](ModificationContext& c) { gb->paramInputs.move(c, 1, 5); }},
        {"a value input moved to the front", [&](ModificationContext& c) { gb->paramInputs.move(c, 7, -7); }},
        {"an image input moved before the primary",
         [&](ModificationContext& c) { gb->paramInputs.move(c, gb->paramInputs.indexOf(input("i3")), -3); }},
        {"the primary moved after the others",
         [&](ModificationContext& c) {
             const auto from = gb->paramInputs.indexOf(input("i3"));
             gb->paramInputs.move(c, std::size_t(from), std::int32_t(gb->paramInputs.size()) - 1 - std::int32_t(from));
         }},
        {"two moved in one edit",
         [&](ModificationContext& c) {
             gb->paramInputs.move(c, 0, 9);
             gb->paramInputs.move(c, 10, -8);
         }},
        {"the graph naming another primary", [&](ModificationContext& c) { gb->primaryInput.setValue(c, 201u); }},
        {"the named primary moved to the front",
         [&](ModificationContext& c) { gb->paramInputs.move(c, gb->paramInputs.indexOf(input("i2")), -5); }},
        {"the named primary removed", [&](ModificationContext& c) { gb->paramInputs.eraseObject(c, input("i2")); }},
        {"an image input moved in from another graph",
         [&](ModificationContext& c) { Ptv::Data::ContainerListBase::moveToList(c, gc->paramInputs, 0, gb->paramInputs, 2); }},
        {"a value input moved out to another graph",
         [&](ModificationContext& c) {
             Ptv::Data::ContainerListBase::moveToList(c, gb->paramInputs, gb->paramInputs.indexOf(input("v4")),
                                                      gc->paramInputs, 1);
         }},
        {"the image inputs removed",
         [&](ModificationContext& c) {
             for (const char* name : {"i1", "i3", "w1"})
                 gb->paramInputs.eraseObject(c, input(name));
         }},
        {"the first image input put in", [&](ModificationContext& c) { gb->paramInputs.insert(c, 4, newInput("n1", 300, 2)); }},
    };
    for (const auto& [step, edit] : edits) {
        services.edit(edit);
        EXPECT_TRUE(stillKept()) << step;
        expectAsBuiltWhole(step);
    }
    expectAll("all made");
    for (std::size_t undo = 0; undo < std::size(edits); ++undo) {
        ASSERT_TRUE(services.undoLast());
        expectAsBuiltWhole("undo " + std::to_string(undo));
    }
    for (std::size_t redo = 0; redo < std::size(edits); ++redo) {
        ASSERT_TRUE(services.redoLast());
        expectAsBuiltWhole("redo " + std::to_string(redo));
    }
    expectAll("redone");
}

// A listener of an input renames another input from inside the delivery of
// its rename, in the same edit: to a fresh name, and to the name the first
// one left.
TEST_F(InputFixture, InputRenamedFromInsideARenameIsFollowed)
{
    ASSERT_NE(controller(), nullptr);
    Ptv::Data::ListenerBridge<5, 2> follower;
    std::string nestedFrom = "v6";
    std::string nestedTo = "v6x";
    int nested = 0;
    follower.connect([&](const Ptv::Data::DataMessage& message) {
        ModificationContext* context = ModificationContext::ofCommand(message.context);
        ParamInput* other = input(nestedFrom);
        if (!context || nested > 0 || !other)
            return;
        ++nested;
        other->identifier.setValue(*context, nestedTo);
        --nested;
    });
    ParamInput* watched = input("v2");
    watched->identifier.addListener(follower);
    rename("v2", "v2x");
    EXPECT_EQ(input("v6"), nullptr);
    EXPECT_NE(input("v6x"), nullptr);
    expectAsBuiltWhole("v2 renamed, v6 with it");
    ASSERT_TRUE(services.undoLast());
    EXPECT_NE(input("v6"), nullptr);
    expectAsBuiltWhole("both undone");
    ASSERT_TRUE(services.redoLast());
    expectAsBuiltWhole("both redone");
    nestedFrom = "v7";
    nestedTo = "v2x";
    rename("v2x", "v2");
    expectAsBuiltWhole("v2 renamed back, v7 takes the name it left");
    watched->identifier.removeListener(&follower);
    expectAll("at the end");
}

// An edit whose renames were delivered before it was cancelled: the next
// edit leaves the node as a whole build makes it.
TEST_F(InputFixture, RenamesRolledBackAfterTheirDeliveryAreNotFollowedFurther)
{
    ASSERT_NE(controller(), nullptr);
    services.edit([&](ModificationContext& context) {
        input("v2")->identifier.setValue(context, std::string("v2z"));
        gb->paramInputs.insert(context, 1, newInput("n1", 300));
        context.deliverDataMessages();
        context.cancel();
    });
    ASSERT_NE(input("v2"), nullptr);
    ASSERT_EQ(input("n1"), nullptr);
    rename("v3", "v3y");
    expectAll("v3 renamed after the cancelled edit");
}

// The same for an edit that only renamed, so that the count of inputs
// stays: the rename taken back unheard is not followed further.
TEST_F(InputFixture, RenameRolledBackAfterItsDeliveryIsNotFollowedFurther)
{
    ASSERT_NE(controller(), nullptr);
    services.edit([&](ModificationContext& context) {
        input("v2")->identifier.setValue(context, std::string("v2z"));
        context.deliverDataMessages();
        context.cancel();
    });
    ASSERT_NE(input("v2"), nullptr);
    rename("v3", "v3y");
    expectAll("v3 renamed after the cancelled edit");
}

// Random edits of the inputs (renames to fresh or freed names, value inputs
// added and removed anywhere, labels changed, several in one edit), undos
// and redos, against a whole build after every step and against a
// controller built afresh now and then.
TEST_F(InputFixture, RandomInputEditsAreFollowed)
{
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        std::uint32_t made = 0;
        int undoable = 0;
        int redoable = 0;
        for (int step = 0; step < 40; ++step) {
            const int kind = int(random() % 10);
            if (kind == 0 && undoable > 0) {
                ASSERT_TRUE(services.undoLast());
                --undoable;
                ++redoable;
            } else if (kind == 1 && redoable > 0) {
                ASSERT_TRUE(services.redoLast());
                --redoable;
                ++undoable;
            } else {
                services.edit([&](ModificationContext& context) {
                    const int edits = 1 + int(random() % 3);
                    for (int k = 0; k < edits; ++k) {
                        auto& inputs = gb->paramInputs;
                        const std::size_t count = inputs.size();
                        const int what = int(random() % 4);
                        if (what == 0 || count < 3) {
                            const std::uint32_t uid = 1000 + seed * 100 + made++;
                            inputs.insert(context, random() % (count + 1), newInput("n" + std::to_string(uid), uid));
                        } else if (what == 1) {
                            ParamInput* gone = inputs.itemAt(random() % count);
                            if (gone->type.value() == 256)
                                inputs.eraseObject(context, gone);
                        } else if (what == 2) {
                            // To a fresh name, or to one an input left.
                            ParamInput* renamed = inputs.itemAt(random() % count);
                            const std::string name = "r" + std::to_string(random() % 12);
                            if (!input(name) && renamed->identifier.value() != "i3")
                                renamed->identifier.setValue(context, name);
                        } else {
                            inputs.itemAt(random() % count)
                                ->attributes.label.setValue(context, "L" + std::to_string(random() % 5));
                        }
                    }
                });
                ++undoable;
                redoable = 0;
            }
            if (step % 10 == 9)
                expectAll("step " + std::to_string(step));
            else
                expectAsBuiltWhole("step " + std::to_string(step));
            if (HasFatalFailure())
                return;
        }
    }
}

// A slot of the parameters controller renames another input (an edit of
// its own) when a controller is announced.
TEST_F(InputFixture, ASlotRenamingAnInputWhenAControllerComesIsFollowed)
{
    ASSERT_NE(controller(), nullptr);
    ParametersController* parameters = controller()->getParametersController();
    ASSERT_NE(parameters, nullptr);
    int nested = 0;
    std::string from = "v6", to = "v6x";
    auto connection = parameters->parameterControllerAdded.connect([&](unsigned) {
        if (nested > 0 || !input(from))
            return;
        ++nested;
        rename(from, to);
        --nested;
    });
    rename("v2", "v2x");
    EXPECT_NE(input("v6x"), nullptr);
    expectAsBuiltWhole("v2 renamed, v6 from the slot");
    from = "v7"; to = "v2";
    rename("v2x", "v9");
    expectAsBuiltWhole("v2x renamed, v7 to v2 from the slot");
    from = "v1"; to = "v1x";
    services.edit([&](ModificationContext& context) { gb->paramInputs.insert(context, 2, newInput("n1", 300)); });
    expectAsBuiltWhole("n1 added, v1 renamed from the slot");
    connection.disconnect();
    ASSERT_TRUE(services.undoLast());
    expectAsBuiltWhole("undone");
    expectAll("at the end");
}

// A slot removes an input when a controller is about to go.
TEST_F(InputFixture, ASlotRemovingAnInputWhenAControllerGoesIsFollowed)
{
    ASSERT_NE(controller(), nullptr);
    ParametersController* parameters = controller()->getParametersController();
    int nested = 0;
    std::string gone = "v6";
    auto connection = parameters->parameterControllerAboutToBeRemoved.connect([&](unsigned) {
        if (nested > 0 || !input(gone))
            return;
        ++nested;
        services.edit([&](ModificationContext& context) { gb->paramInputs.eraseObject(context, input(gone)); });
        --nested;
    });
    rename("v2", "v2x");
    EXPECT_EQ(input("v6"), nullptr);
    expectAsBuiltWhole("v2 renamed, v6 removed from the slot");
    gone = "v1";
    services.edit([&](ModificationContext& context) { gb->paramInputs.eraseObject(context, input("v4")); });
    expectAsBuiltWhole("v4 removed, v1 from the slot");
    connection.disconnect();
    expectAll("at the end");
}

// A slot ends the graph's controllers when a controller comes.
TEST_F(InputFixture, ASlotEndingTheControllersWhenAControllerComesLeavesAFreshBuild)
{
    ASSERT_NE(controller(), nullptr);
    ParametersController* parameters = controller()->getParametersController();
    bool fire = true;
    parameters->parameterControllerAdded.connect([&](unsigned) {
        if (!fire)
            return;
        fire = false;
        if (auto* listener = Ptv::Data::findAttachedListener<GraphControllerListener>(ga)) {
            ga->removeListener(listener);
            delete listener;
        }
    });
    rename("v2", "v2x");
    expectAll("after the controller went");
    rename("v3", "v3x");
    expectAll("renamed again");
}

// A slot ends the graph's controllers when a controller goes.
TEST_F(InputFixture, ASlotEndingTheControllersWhenAControllerGoesLeavesAFreshBuild)
{
    ASSERT_NE(controller(), nullptr);
    ParametersController* parameters = controller()->getParametersController();
    bool fire = true;
    parameters->parameterControllerAboutToBeRemoved.connect([&](unsigned) {
        if (!fire)
            return;
        fire = false;
        if (auto* listener = Ptv::Data::findAttachedListener<GraphControllerListener>(ga)) {
            ga->removeListener(listener);
            delete listener;
        }
    });
    services.edit([&](ModificationContext& context) {
        gb->paramInputs.eraseObject(context, input("v4"));
        input("v5")->identifier.setValue(context, std::string("v5x"));
    });
    expectAll("after the controller went");
}

// Two names swapped in one edit, and a rename through a name the other had.
TEST_F(InputFixture, NamesSwappedInOneEditAreFollowed)
{
    ASSERT_NE(controller(), nullptr);
    services.edit([&](ModificationContext& context) {
        ParamInput* one = input("v1");
        ParamInput* two = input("v2");
        one->identifier.setValue(context, std::string("tmp"));
        two->identifier.setValue(context, std::string("v1"));
        one->identifier.setValue(context, std::string("v2"));
    });
    expectAll("swapped");
    services.edit([&](ModificationContext& context) {
        input("v3")->identifier.setValue(context, std::string("v4"));
        input("v4")->identifier.setValue(context, std::string("v3"));
    });
    expectAll("v3 and v4 share then swap");
    ASSERT_TRUE(services.undoLast());
    expectAll("undone");
    ASSERT_TRUE(services.redoLast());
    expectAll("redone");
    ASSERT_TRUE(services.undoLast());
    expectAll("undone again");
}

// Value inputs made connectable, and an image input renamed and edited.
TEST_F(InputFixture, ConnectabilityAndImageInputEditsAreFollowed)
{
    ASSERT_NE(controller(), nullptr);
    services.edit([&](ModificationContext& context) { input("v3")->isConnectable.setValue(context, true); });
    expectAll("v3 connectable");
    services.edit([&](ModificationContext& context) { input("i1")->attributes.label.setValue(context, std::string("First")); });
    expectAll("i1 labelled");
    rename("i2", "i2x");
    expectAll("i2 renamed");
    services.edit([&](ModificationContext& context) { gb->primaryInput.setValue(context, 201u); });
    expectAll("i2 primary");
    rename("i2x", "i2y");
    expectAll("i2 renamed again");
    ASSERT_TRUE(services.undoLast());
    ASSERT_TRUE(services.undoLast());
    expectAll("undone");
}

// Inputs added at the front, removed from the front and the back, one
// edit each, with undo, redo, undo.
TEST_F(InputFixture, InputsAddedAndRemovedAtEitherEndAreFollowed)
{
    ASSERT_NE(controller(), nullptr);
    for (std::uint32_t i = 0; i < 5; ++i) {
        services.edit([&](ModificationContext& context) { gb->paramInputs.insert(context, 0, newInput("f" + std::to_string(i), 400 + i)); });
        expectAsBuiltWhole("added in front " + std::to_string(i));
    }
    for (int i = 0; i < 3; ++i) {
        services.edit([&](ModificationContext& context) { gb->paramInputs.eraseObject(context, gb->paramInputs.itemAt(0)); });
        expectAsBuiltWhole("removed the front");
    }
    services.edit([&](ModificationContext& context) { gb->paramInputs.pushBack(context, newInput("b0", 500)); });
    expectAsBuiltWhole("added at the back");
    services.edit([&](ModificationContext& context) { gb->paramInputs.eraseObject(context, gb->paramInputs.back()); });
    expectAsBuiltWhole("removed the back");
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(services.undoLast());
        expectAsBuiltWhole("undo");
        ASSERT_TRUE(services.redoLast());
        expectAsBuiltWhole("redo");
        ASSERT_TRUE(services.undoLast());
        expectAsBuiltWhole("undo again");
    }
    expectAll("at the end");
}

// Values kept on the instance for inputs: the controllers read the same
// values as those of a controller built afresh, through renames to names
// whose values are kept.
TEST_F(InputFixture, ControllersReadTheValuesOfAFreshBuildThroughRenames)
{
    ASSERT_NE(controller(), nullptr);
    auto* instance = node->compImplementation.childAs<CompInstance>();
    ASSERT_NE(instance, nullptr);
    services.edit([&](ModificationContext& context) {
        for (const char* name : {"v3", "w9"}) {
            auto* value = new Ptv::MVXData::Content::Parameter();
            value->name.setValueNoHistory(name);
            instance->parameters.pushBack(context, value);
        }
    });
    auto values = [&]() {
        std::ostringstream text;
        for (const ParameterController* made : controller()->getParametersController()->getParameterControllers())
            text << made->getParameterDesc()->identifier << ' ' << (made->getParameterValueBox().get() != nullptr) << '\n';
        return text.str();
    };
    rename("v3", "v3x");
    rename("v4", "w9");
    const std::string live = values();
    if (auto* listener = Ptv::Data::findAttachedListener<GraphControllerListener>(ga)) {
        ga->removeListener(listener);
        delete listener;
    }
    EXPECT_EQ(live, values());
    expectAll("at the end");
}

// Two instance nodes of the graph, a listener renaming from inside the
// delivery.
TEST_F(InputFixture, TwoInstanceNodesFollowTheSameEdits)
{
    CompNode* second = BehaviorTest::addInstanceNode(services, *ga, *gb);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(controller(), nullptr);
    std::mt19937 random(3);
    for (int step = 0; step < 30; ++step) {
        const auto& inputs = gb->paramInputs;
        ParamInput* renamed = inputs.itemAt(random() % 8);
        rename(renamed->identifier.value(), "q" + std::to_string(step));
        if (step % 7 == 3)
            services.edit([&](ModificationContext& context) { gb->paramInputs.insert(context, random() % 8, newInput("m" + std::to_string(step), 600 + step)); });
        if (step % 5 == 4) {
            ASSERT_TRUE(services.undoLast());
        }
        auto* other = dynamic_cast<CompInstanceNodeController*>(graphController()->findNodeController(second->uid.value()));
        ASSERT_NE(other, nullptr);
        const auto whole = buildInstanceDescription(gb, *second);
        EXPECT_EQ(describe(*other->getFilterDesc()->getMainParametersSet()), describe(*whole->getMainParametersSet()));
        expectAsBuiltWhole("step " + std::to_string(step));
    }
    expectAll("at the end");
}

} // namespace InstanceInputEditTest
