// The input value list controller of a compositing node under slots that
// act while it announces a change: a slot edits the list during the
// command, its undo and its redo, destroys the controller, or closes the
// graph while the node announces the value's connector; and the identifier
// of a new value through edits of the list.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GraphControllerFixture.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompInputValue.h"
#include "mvxdatacontrol/graph/CompNodeController.h"
#include "mvxdatacontrol/graph/InputValueListController.h"
#include "support/MirrorSlotEdits.h"
#include "support/TestSupport.h"

using namespace GraphTest;
using namespace Ptv::MVXDataControl;
using Ptv::MVXData::Content::CompInputValue;

namespace {

class InputValueListControllerTest : public GraphFixture, public testing::WithParamInterface<std::size_t>
{
public:
    using ListBox = Ptv::Data::DataPointerBox<InputValueListController::InputValueList>;

    void SetUp() override
    {
        load();
        values = &node(50)->inputValues;
        edit([this](Ptv::Data::ModificationContext& context) {
            for (const char* identifier : {"#a", "#b"})
                values->pushBack(context, make(identifier));
        });
    }

    static CompInputValue* make(const std::string& identifier)
    {
        auto* value = new CompInputValue;
        value->identifier.setValueNoHistory(identifier);
        value->type.setValueNoHistory(256);
        return value;
    }

    CompInputValue* valueWith(const std::string& identifier) const
    {
        for (Ptv::Data::BaseObject* child : *values) {
            if (static_cast<CompInputValue*>(child)->identifier.value() == identifier)
                return static_cast<CompInputValue*>(child);
        }
        return nullptr;
    }

    std::vector<std::string> listIdentifiers() const
    {
        std::vector<std::string> identifiers;
        for (Ptv::Data::BaseObject* child : *values)
            identifiers.push_back(static_cast<CompInputValue*>(child)->identifier.value());
        return identifiers;
    }

    static std::vector<std::string> mirrored(const InputValueListController& mirror)
    {
        std::vector<std::string> identifiers;
        for (std::uint64_t i = 0; i < mirror.getInputValueCount(); ++i)
            identifiers.push_back(mirror.getMirroredIdentifier(i));
        return identifiers;
    }

    /// A view kept from the mirror's announcements alone.
    void follow(InputValueListController& mirror)
    {
        announced = mirrored(mirror);
        mirror.inputValueInserted.connect([this, &mirror](std::uint64_t at) {
            announced.insert(announced.begin() + std::ptrdiff_t(at), mirror.getMirroredIdentifier(at));
        });
        mirror.inputValueRemoved.connect(
            [this](std::uint64_t at) { announced.erase(announced.begin() + std::ptrdiff_t(at)); });
        mirror.inputValueMoved.connect([this](std::uint64_t from, std::uint64_t to) {
            std::string moved = announced.at(from);
            announced.erase(announced.begin() + std::ptrdiff_t(from));
            announced.insert(announced.begin() + std::ptrdiff_t(to), moved);
        });
    }

    /// The mirror follows the list, as one built from the list does, and so
    /// do the view of its announcements and the node's controller tree.
    void expectInStep(const InputValueListController& mirror, const char* step)
    {
        SCOPED_TRACE(step);
        EXPECT_EQ(announced, listIdentifiers());
        EXPECT_EQ(mirrored(mirror), listIdentifiers());
        const InputValueListController rebuilt{ListBox(values)};
        EXPECT_EQ(mirrored(mirror), mirrored(rebuilt));
        expectInStepWithData();
    }

    InputValueListController::InputValueList* values = nullptr;
    std::vector<std::string> announced;
};

} // namespace

// Two values come in with one command; a slot of the first announcement
// edits the list, during the command, its undo and its redo.
TEST_P(InputValueListControllerTest, TheMirrorFollowsEditsOfSlotsDuringTheReplay)
{
    const TestSupport::MirrorSlotEdit& test = TestSupport::mirrorListenerActions().at(GetParam());
    SCOPED_TRACE(test.name);
    // The node's controller is built before the mirror, and so hears the
    // list first.
    ASSERT_NE(nodeController(50), nullptr);
    InputValueListController mirror{ListBox(values)};
    follow(mirror);
    bool fired = false;
    int made = 0;
    const auto act = [&](std::uint64_t at) {
        const std::string identifier = mirror.getMirroredIdentifier(at);
        if (fired || identifier.rfind("#n", 0) != 0)
            return;
        fired = true;
        const auto again = [&] {
            edit([this](Ptv::Data::ModificationContext& context) { values->insert(context, 1, make("#n3")); });
        };
        TestSupport::mirrorSlotAct(test, again, [&] {
            edit([&](Ptv::Data::ModificationContext& context) {
                test.edit(*values, context, valueWith(identifier),
                          [&made] { return make("#x" + std::to_string(++made)); });
            });
        });
    };
    if (test.onRemoval)
        mirror.inputValueRemoved.connect(act);
    else
        mirror.inputValueInserted.connect(act);

    TestSupport::runMirrorStep(test, [&] {
        edit(
            [this](Ptv::Data::ModificationContext& context) {
                values->insert(context, 1, make("#n1"));
                values->insert(context, 2, make("#n2"));
            },
            QStringLiteral("Step"));
    });
    TestSupport::expectInStepThroughUndoAndRedo(services.commandsNamed(QStringLiteral("Step")), test, fired,
                                                [&](const char* step) { expectInStep(mirror, step); });
}

INSTANTIATE_TEST_SUITE_P(Slots, InputValueListControllerTest,
                         testing::Range<std::size_t>(0, TestSupport::mirrorListenerActions().size()),
                         TestSupport::mirrorSlotEditName);

// A slot that destroys the controller while it announces a value ends the
// replay; the list keeps the edit whole.
TEST_F(InputValueListControllerTest, ASlotMayDestroyTheControllerWhileItAnnounces)
{
    for (const bool removal : {false, true}) {
        SCOPED_TRACE(removal ? "removal" : "insertion");
        auto mirror = std::make_unique<InputValueListController>(ListBox(values));
        int heard = 0;
        const auto destroy = [&](std::uint64_t) {
            ++heard;
            mirror.reset();
        };
        if (removal)
            mirror->inputValueRemoved.connect(destroy);
        else
            mirror->inputValueInserted.connect(destroy);
        const std::size_t before = values->size();
        edit([&](Ptv::Data::ModificationContext& context) {
            if (removal) {
                values->eraseRange(context, 0, 2);
            } else {
                values->pushBack(context, make("#c"));
                values->pushBack(context, make("#d"));
            }
        });
        EXPECT_EQ(mirror, nullptr);
        EXPECT_EQ(heard, 1);
        EXPECT_EQ(values->size(), removal ? before - 2 : before + 2);
    }
}

// A view that closes the graph when the node announces the connector of a
// new value: the node stops at once, and a controller built afterwards has
// a connector per value.
TEST_F(InputValueListControllerTest, ClosingTheGraphWhenTheValuesConnectorIsAnnounced)
{
    NodeController* blend = nodeController(50);
    ASSERT_NE(blend, nullptr);
    int closed = 0;
    blend->inputConnectorInserted.connect([&](NodeController::Index) {
        if (closed++ == 0)
            closeView();
    });
    edit([this](Ptv::Data::ModificationContext& context) {
        values->pushBack(context, make("#c"));
        values->pushBack(context, make("#d"));
    });
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(listIdentifiers(), (std::vector<std::string>{"#a", "#b", "#c", "#d"}));
    auto* rebuilt = dynamic_cast<CompNodeController*>(nodeController(50));
    ASSERT_NE(rebuilt, nullptr);
    for (const std::string& identifier : listIdentifiers())
        EXPECT_NE(rebuilt->getInputConnectorController(identifier), nullptr) << identifier;
}

// A view that closes the graph when the node announces that the connector
// of a value leaves, before or after it left: the node stops at once, the
// connector is deleted once, and a controller built afterwards has a
// connector per value left, through undo and redo too.
TEST_F(InputValueListControllerTest, ClosingTheGraphWhenTheValuesConnectorLeaves)
{
    using Listen = std::function<void(NodeController&, const std::function<void()>&)>;
    const std::vector<std::pair<const char*, Listen>> announcements = {
        {"about to be removed",
         [](NodeController& node, const std::function<void()>& close) {
             node.inputConnectorAboutToBeRemoved.connect([close](NodeController::Index) { close(); });
         }},
        {"removed",
         [](NodeController& node, const std::function<void()>& close) {
             node.inputConnectorRemoved.connect([close](NodeController::Index) { close(); });
         }},
    };
    for (const auto& [name, listen] : announcements) {
        SCOPED_TRACE(name);
        NodeController* blend = nodeController(50);
        ASSERT_NE(blend, nullptr);
        ASSERT_NE(blend->getInputConnectorController("#a"), nullptr);
        // The blend's own inputs, before the connectors of its values.
        const std::size_t own = std::size_t(blend->getInputConnectorControllers().size()) - listIdentifiers().size();
        int closed = 0;
        listen(*blend, [&] {
            if (closed++ == 0)
                closeView();
        });
        CompInputValue* gone = valueWith("#a");
        ASSERT_NE(gone, nullptr);
        edit([this, gone](Ptv::Data::ModificationContext& context) { values->remove(context, gone); });
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(listIdentifiers(), (std::vector<std::string>{"#b"}));
        const auto expectConnectors = [this, own](const std::vector<std::string>& identifiers) {
            auto* rebuilt = dynamic_cast<CompNodeController*>(nodeController(50));
            ASSERT_NE(rebuilt, nullptr);
            EXPECT_EQ(listIdentifiers(), identifiers);
            for (const std::string& identifier : identifiers)
                EXPECT_NE(rebuilt->getInputConnectorController(identifier), nullptr) << identifier;
            EXPECT_EQ(std::size_t(rebuilt->getInputConnectorControllers().size()), own + identifiers.size());
        };
        expectConnectors({"#b"});
        ASSERT_TRUE(undo());
        expectConnectors({"#a", "#b"});
        ASSERT_TRUE(redo());
        expectConnectors({"#b"});
        ASSERT_TRUE(undo());
    }
}

// The identifier of a new value is the one a walk through the list gives,
// after values added alike, renamed out of and into their run, removed
// inside it, undone and redone.
TEST_F(InputValueListControllerTest, NewIdentifiersAreThoseOfTheWalkThroughEdits)
{
    InputValueListController mirror{ListBox(values)};
    const auto walked = [this](const std::string& requested) {
        std::string base = requested.empty() ? std::string("#input") : requested;
        if (base.front() != '#')
            base.insert(base.begin(), '#');
        const std::vector<std::string> held = listIdentifiers();
        const auto taken = [&held](const std::string& identifier) {
            return std::find(held.begin(), held.end(), identifier) != held.end();
        };
        if (!taken(base))
            return base;
        int number = 1;
        while (taken(base + "_" + std::to_string(number)))
            ++number;
        return base + "_" + std::to_string(number);
    };
    const auto expectWalked = [&](const char* step) {
        SCOPED_TRACE(step);
        for (int round = 0; round < 2; ++round) {
            for (const char* requested : {"v", "#v", "v_1", "", "#a", "w"})
                EXPECT_EQ(mirror.makeUniqueIdentifier(requested), walked(requested)) << requested;
        }
    };
    const auto rename = [this](const std::string& from, const std::string& to) {
        edit([&](Ptv::Data::ModificationContext& context) { valueWith(from)->identifier.setValue(context, to); });
    };
    expectWalked("two values");
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(mirror.addInputValue(256u, "v"));
    expectWalked("added alike");
    rename("#v_2", "#w");
    expectWalked("renamed out of the run");
    rename("#w", "#v_5");
    expectWalked("renamed into the run");
    ASSERT_TRUE(mirror.removeInputValue(InputValueListController::InputValueBox(valueWith("#v_1"))));
    expectWalked("removed inside the run");
    ASSERT_TRUE(undo());
    expectWalked("removal undone");
    ASSERT_TRUE(redo());
    expectWalked("removal redone");
    ASSERT_TRUE(mirror.addInputValue(256u, "v"));
    expectWalked("added into the gap");
}

// An identifier a package cannot store (a control character, bytes that are
// no UTF-8, a noncharacter, a lone surrogate's bytes) is refused with a
// warning: nothing is added and no undo step is made.
TEST_F(InputValueListControllerTest, AnIdentifierThePackageCannotStoreIsRefused)
{
    InputValueListController mirror{ListBox(values)};
    const std::string refused[] = {std::string("v\x01"), std::string("v\xff"), std::string("v\xef\xbf\xbe"),
                                   std::string("\xed\xa0\x80")};
    for (const std::string& identifier : refused) {
        SCOPED_TRACE(identifier);
        const QString before = graphXml();
        const qsizetype commands = services.executed.size();
        services.log->lines.clear();
        EXPECT_FALSE(mirror.addInputValue(256u, identifier));
        EXPECT_EQ(listIdentifiers(), (std::vector<std::string>{"#a", "#b"}));
        EXPECT_EQ(services.executed.size(), commands);
        EXPECT_EQ(graphXml(), before);
        EXPECT_EQ(services.log->texts(1, QStringLiteral("StorableText")).size(), 1);
    }
    // One that can be stored is taken.
    EXPECT_TRUE(mirror.addInputValue(256u, "v\t<&>\xc3\xa9"));
    EXPECT_EQ(listIdentifiers(), (std::vector<std::string>{"#a", "#b", "#v\t<&>\xc3\xa9"}));
}
