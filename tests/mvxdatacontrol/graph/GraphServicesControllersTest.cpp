// The graph controller listener, the options, input value list, usages and
// connector controllers, on the stack graph of the graph fixture.
#include <gtest/gtest.h>

#include <QMap>

#include "GraphControllerFixture.h"
#include "data/AttachedListener.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompInputValue.h"
#include "mvxdata/content/Connection.h"
#include "mvxdata/content/Option.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/content/Usage.h"
#include "mvxdatacontrol/graph/CompFilterNodeController.h"
#include "mvxdatacontrol/graph/GraphControllerListener.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/InputValueListController.h"
#include "mvxdatacontrol/graph/OptionsController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/graph/UsageController.h"
#include "mvxdatacontrol/graph/UsagesController.h"
#include "mvxdatacontrol/params/EntryInputController.h"
#include "mvxdatacontrol/params/InputsController.h"

using namespace GraphTest;
using namespace Ptv::MVXDataControl;
using Ptv::MVXData::Content::CompInputValue;
using Ptv::MVXData::Content::Connection;
using Ptv::MVXData::Content::Option;
using Ptv::MVXData::Content::Options;

namespace {

// Every test starts from a newly loaded graph, since SetUp runs load() before each body. The
// helpers below work on the raw data, beside the controllers, so a test can change the graph
// directly and then check that the controllers followed, or use a controller and check what
// reached the data.
class GraphServicesControllersTest : public GraphFixture
{
protected:
    void SetUp() override { load(); }

    // Returns the result of GraphEdits::run. The step name "Test Edit" differs from the names the
    // tests pass to commandCount, so preparing data this way does not disturb the counts they
    // check.
    bool edit(const GraphEdits::Edit& change) { return GraphEdits::run(change, QStringLiteral("Test Edit")); }
    // Counts from the start of the test, set-up calls through a controller included. An expected
    // number is therefore a running total and not the effect of the last call alone.
    int commandCount(const char* name) const { return int(services.commandsNamed(QString::fromLatin1(name)).size()); }

    /// Names of the options of the list, in order.
    static std::vector<std::string> optionNames(const Options& options)
    {
        std::vector<std::string> names;
        // The list hands out its children as BaseObject, and the cast is unchecked, so this holds
        // only while the list contains nothing but Option objects.
        for (Ptv::Data::BaseObject* child : options)
            names.push_back(static_cast<Option*>(child)->name.value());
        return names;
    }

    /// The identifiers of the node's connections ("gui" for its GUI ones).
    std::vector<std::string> connectionIdentifiers(std::uint32_t uid, bool gui = false) const
    {
        std::vector<std::string> result;
        CompNode* data = node(uid);
        // Both arms are cast to their common base list so that the conditional yields a single
        // reference type. The reference names the node's own list and not a copy, so the result
        // shows the data as it is at the time of the call.
        auto& list = gui ? static_cast<Ptv::Data::ContainerList<Connection>&>(data->guiConnections)
                         : static_cast<Ptv::Data::ContainerList<Connection>&>(data->connections);
        for (Ptv::Data::BaseObject* child : list)
            result.push_back(static_cast<Connection*>(child)->identifier.value());
        return result;
    }

    /// A GUI connection of the node plugging into the input.
    void addGuiConnection(std::uint32_t uid, const std::string& input)
    {
        // The values are set without history because the connection is not in the graph yet. Only
        // pushBack gets the context, so the insertion is the one recorded change, and undoing it
        // takes the whole connection out again.
        edit([&](Ptv::Data::ModificationContext& context) {
            auto* connection = new Connection;
            connection->identifier.setValueNoHistory(input);
            connection->connRef.setValueNoHistory(52);
            node(uid)->guiConnections.pushBack(context, connection);
            return true;
        });
    }
};

/// A controller class of its own, to ask a graph for a controller of
/// another class.
class OtherGraphController : public GraphController
{
public:
    // Left empty because no object of this class is created here; the class only serves as the
    // template argument of controllerOf.
    void removeNode(NodeController*, bool) override {}
};

} // namespace

// ---- Graph controller listener ------------------------------------------------------

TEST_F(GraphServicesControllersTest, AGraphCarriesOneListenerOwningItsOneController)
{
    // Each call wraps the graph in a new GraphBox, yet both must return the same pointer. The
    // controller belongs to the graph and not to the box that was used to ask for it.
    CompGraphController* first = CompGraphController::fromGraphBox(CompGraphController::GraphBox(graph));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CompGraphController::fromGraphBox(CompGraphController::GraphBox(graph)), first);

    // Walks all listeners rather than asking for the first match, because a duplicate would go
    // unnoticed otherwise. The dynamic_cast skips listeners of other classes that the graph may
    // carry.
    int listeners = 0;
    GraphControllerListener* found = nullptr;
    for (std::size_t i = 0; i < graph->listenerCount(); ++i) {
        if (auto* listener = dynamic_cast<GraphControllerListener*>(graph->listenerAt(i))) {
            ++listeners;
            found = listener;
        }
    }
    ASSERT_EQ(listeners, 1);
    EXPECT_EQ(found->priority(), 7);
    EXPECT_EQ(found->interest(), 4);
    EXPECT_TRUE(found->isOwnedByObject());
    EXPECT_EQ(found->getController(), first);
    // With a listener already attached, getOrCreate has to return that one instead of adding
    // another.
    EXPECT_EQ(GraphControllerListener::getOrCreate(GraphControllerListener::ObjectBox(graph)), found);
    // The lookup of another controller class gives null, and no second
    // listener.
    EXPECT_EQ(GraphControllerListener::controllerOf<OtherGraphController>(GraphControllerListener::ObjectBox(graph)),
              nullptr);
    EXPECT_EQ(Ptv::Data::findAttachedListener<GraphControllerListener>(graph), found);
}

TEST_F(GraphServicesControllersTest, DetachedGraphsGetAListenerOnlyThroughTheLookups)
{
    // This graph stands alone, outside any package. Here getOrCreate refuses with null and
    // attaches nothing, whereas fromGraphBox below does attach a listener to a graph that is just
    // as detached.
    Graph detached;
    EXPECT_EQ(GraphControllerListener::getOrCreate(GraphControllerListener::ObjectBox(&detached)), nullptr);
    EXPECT_EQ(detached.listenerCount(), 0u);

    {
        Graph owner;
        CompGraphController* controller = CompGraphController::fromGraphBox(CompGraphController::GraphBox(&owner));
        ASSERT_NE(controller, nullptr);
        auto* listener = Ptv::Data::findAttachedListener<GraphControllerListener>(&owner);
        ASSERT_NE(listener, nullptr);
        // The box follows the listener's lifetime and turns false once the listener is destroyed.
        // The raw pointer above would merely dangle and could not be tested.
        const Ptv::Data::DataPointerBox<GraphControllerListener> tracked(listener);
        const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Graph> graphBox = controller->getGraph();
        EXPECT_TRUE(tracked);
        // An object of another class carries a listener without controller.
        Ptv::MVXData::Content::ParamInput other;
        EXPECT_EQ(GraphControllerListener::controllerOf<GraphController>(GraphControllerListener::ObjectBox(&other)),
                  nullptr);
        // A null controller does not mean that nothing happened: the lookup has still attached its
        // listener to the object.
        EXPECT_EQ(other.listenerCount(), 1u);
        (void)graphBox;
        // Destroying the graph (end of scope) destroys the listener and its
        // controller.
        owner.clearListeners();
        // The box is still in scope at this point, so it can report that clearListeners alone was
        // enough to destroy the listener, before owner itself goes away.
        EXPECT_FALSE(tracked);
    }
}

// ---- Options controller -----------------------------------------------------------

TEST_F(GraphServicesControllersTest, OptionsAreSetReadAndAnnouncedByName)
{
    OptionsController* options = controller()->getOptionsController();
    ASSERT_NE(options, nullptr);
    std::vector<std::pair<QString, QVariant>> heard;
    // The name is recorded together with the value, because a removal is told from a change only
    // by the value being invalid.
    options->optionChanged.connect([&](const QString& name, const QVariant& value) { heard.push_back({name, value}); });

    // Options are stored as text. The bool true becomes the string "true", and both the signal and
    // getOption give back that QString, so a caller that needs a bool has to convert it.
    options->setOption(QStringLiteral("isEditable"), QVariant(true));
    EXPECT_EQ(commandCount("Set Option"), 1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].first, QStringLiteral("isEditable"));
    EXPECT_EQ(heard[0].second, QVariant(QStringLiteral("true")));
    EXPECT_EQ(options->getOption(QStringLiteral("isEditable")).typeId(), QMetaType::QString);

    // The same text again: nothing at all.
    options->setOption(QStringLiteral("isEditable"), QStringLiteral("true"));
    EXPECT_EQ(commandCount("Set Option"), 1);
    EXPECT_EQ(heard.size(), 1u);

    // An empty text (or an invalid value) removes it, announced with an
    // invalid value.
    options->setOption(QStringLiteral("isEditable"), QVariant());
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_FALSE(heard[1].second.isValid());
    EXPECT_FALSE(options->getOption(QStringLiteral("isEditable")).isValid());
    // findOption is checked as well as getOption, to show that the option object has left the list
    // and not merely lost its value.
    EXPECT_FALSE(options->findOption(QStringLiteral("isEditable")));

    // Removing an absent option still runs an edit, which changes nothing.
    options->setOption(QStringLiteral("absent"), QString());
    // The three steps are the first set, the removal and this empty removal; setting the same text
    // again added none. The signal count stays at 2 because the last step changed no data.
    EXPECT_EQ(commandCount("Set Option"), 3);
    EXPECT_EQ(heard.size(), 2u);

    // Undo brings the option back and announces it again.
    ASSERT_TRUE(services.undoLast()); // the empty edit
    // undoLast leaves its entry in the executed list, so the entry is dropped by hand. The next
    // undo() then reaches the removal of "isEditable" instead of the empty edit again.
    services.executed.removeLast();
    ASSERT_TRUE(undo());
    EXPECT_EQ(options->getOption(QStringLiteral("isEditable")), QVariant(QStringLiteral("true")));
    EXPECT_EQ(heard.back().first, QStringLiteral("isEditable"));
    EXPECT_EQ(heard.back().second, QVariant(QStringLiteral("true")));
}

TEST_F(GraphServicesControllersTest, OptionGroupsReplaceEverythingUnderTheirPrefix)
{
    // Two of the four names lie under "export/". "exported" shares only its first letters with the
    // group and "export" is the bare prefix without a slash, so both have to survive the
    // replacement.
    OptionsController* options = controller()->getOptionsController();
    for (const char* name : {"export/x", "exported", "export", "export/y"})
        options->setOption(QString::fromLatin1(name), QStringLiteral("v"));
    std::vector<std::pair<QString, bool>> heard;
    options->optionChanged.connect(
        [&](const QString& name, const QVariant& value) { heard.push_back({name, value.isValid()}); });

    // Three conversions meet in this call: the number 2 is stored as "2", the entries are added in
    // key order, a before b, although b is given first, and c is dropped because its text is
    // empty.
    options->setOptions({{QStringLiteral("b"), 2}, {QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("c"), QString()}},
                        QStringLiteral("export"));
    EXPECT_EQ(optionNames(graph->options), (std::vector<std::string>{"exported", "export", "export/a", "export/b"}));
    EXPECT_EQ(commandCount("Set Options"), 1);
    // The old members are announced first, in list order and with an invalid value, and the new
    // ones follow. A listener therefore sees the group emptied before it is filled, although a
    // single step covers it all.
    const std::vector<std::pair<QString, bool>> expected{{QStringLiteral("export/x"), false},
                                                         {QStringLiteral("export/y"), false},
                                                         {QStringLiteral("export/a"), true},
                                                         {QStringLiteral("export/b"), true}};
    EXPECT_EQ(heard, expected);
    // Reading a group strips the prefix and the slash, so "export/a" comes back under the key "a".
    // The same map could be passed to setOptions with the same prefix.
    EXPECT_EQ(options->getOptions(QStringLiteral("export")),
              (QMap<QString, QVariant>{{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("b"), QStringLiteral("2")}}));

    // Empty values are kept on request; an empty prefix takes every option.
    options->setOptions({{QStringLiteral("e"), QString()}}, QString(), true, QStringLiteral("Reset"));
    // Even "exported" and "export", which the group call spared, are gone, and "e" remains
    // although its value is empty.
    EXPECT_EQ(optionNames(graph->options), (std::vector<std::string>{"e"}));
    // The last argument names the step, in place of the "Set Options" used when it is left out.
    EXPECT_EQ(commandCount("Reset"), 1);
    EXPECT_EQ(options->getOptions(QString()).size(), 1);
}

// An option's name or value that a package cannot store (U+0001) is refused
// on both roads, one option or a group, with nothing changed and no step.
TEST_F(GraphServicesControllersTest, OptionTextsThatCannotBeStoredAreRefused)
{
    OptionsController* options = controller()->getOptionsController();
    options->setOption(QStringLiteral("kept"), QStringLiteral("v"));
    const std::vector<std::string> before = optionNames(graph->options);
    // The total is taken rather than the count of one name, so that a step from either setOption
    // or setOptions would show.
    const qsizetype commands = services.executed.size();
    // The literal is split in two because a \x escape takes in every hex digit that follows.
    // Written as one piece, "\x01b" would give the single character 0x1b instead of 0x01 followed
    // by b.
    const QString bad = QString::fromUtf8("a\x01" "b");
    options->setOption(bad, QStringLiteral("v"));
    options->setOption(QStringLiteral("kept"), bad);
    // The unstorable text is tried in each place it can enter a group: as a key, as a value and as
    // the prefix, which becomes part of every stored name.
    options->setOptions({{bad, QStringLiteral("1")}}, QStringLiteral("export"));
    options->setOptions({{QStringLiteral("a"), bad}}, QStringLiteral("export"));
    options->setOptions({{QStringLiteral("a"), QStringLiteral("1")}}, bad);
    EXPECT_EQ(services.executed.size(), commands);
    EXPECT_EQ(optionNames(graph->options), before);
    EXPECT_EQ(options->getOption(QStringLiteral("kept")), QVariant(QStringLiteral("v")));
}

TEST_F(GraphServicesControllersTest, SameNamedOptionsAreReadAndWrittenAtTheFirst)
{
    // The two options are pushed straight into the list because setOption cannot produce this
    // state: it rewrites the first option of that name instead of adding a second.
    edit([&](Ptv::Data::ModificationContext& context) {
        for (const char* value : {"1", "2"}) {
            auto* option = new Option;
            option->name.setValueNoHistory("twice");
            option->value.setValueNoHistory(value);
            graph->options.pushBack(context, option);
        }
        return true;
    });
    OptionsController* options = controller()->getOptionsController();
    EXPECT_EQ(options->getOption(QStringLiteral("twice")).toString(), QStringLiteral("1"));
    // Only the first match is rewritten. The list goes from "1", "2" to "3", "2", so the group
    // read below still yields "2" while getOption would now yield "3".
    options->setOption(QStringLiteral("twice"), QStringLiteral("3"));
    EXPECT_EQ(static_cast<Option*>(graph->options.at(0))->value.value(), "3");
    EXPECT_EQ(static_cast<Option*>(graph->options.at(1))->value.value(), "2");
    // The later one wins in a group read.
    EXPECT_EQ(options->getOptions(QString()).value(QStringLiteral("twice")).toString(), QStringLiteral("2"));
    EXPECT_EQ(options->findOption(QStringLiteral("twice")).get(), graph->options.at(0));
    EXPECT_FALSE(options->getOption(QStringLiteral("none"), QVariant()).isValid());
}

// ---- Input value list controller -------------------------------------------------

TEST_F(GraphServicesControllersTest, InputValuesGetUniqueIdentifiersAndConnectors)
{
    // nodeController returns the general node type, and the input value list is reached through
    // CompNodeController. The cast gives null for a node of another kind.
    auto* blend = dynamic_cast<CompNodeController*>(nodeController(50));
    ASSERT_NE(blend, nullptr);
    InputValueListController* values = blend->getInputValueListController();
    ASSERT_NE(values, nullptr);
    std::vector<std::string> heard;
    values->inputValueInserted.connect([&](std::uint64_t index) { heard.push_back("+" + std::to_string(index)); });
    values->inputValuesChanged.connect([&] { heard.push_back("changed"); });

    const int before = blend->getInputConnectorCount();
    // An empty request becomes "#input", and a missing "#" is put in front. A taken identifier
    // gets a number appended to its whole text: the second "" gives "#input_1", "#color" gives
    // "#color_1", and "#input_1" gives "#input_1_1" rather than counting on to "#input_3".
    for (const char* requested : {"", "", "", "color", "#color", "#input_1"})
        EXPECT_TRUE(values->addInputValue(256, requested));
    std::vector<std::string> identifiers;
    for (std::uint64_t i = 0; i < values->getInputValueCount(); ++i)
        identifiers.push_back(values->getInputValueIdentifier(values->getInputValue(i)));
    EXPECT_EQ(identifiers,
              (std::vector<std::string>{"#input", "#input_1", "#input_2", "#color", "#color_1", "#input_1_1"}));
    // Each addition emits the insertion with its index first and the general change after it, so a
    // listener to inputValuesChanged finds the insertion already reported.
    EXPECT_EQ(heard.at(0), "+0");
    EXPECT_EQ(heard.at(1), "changed");
    EXPECT_EQ(heard.at(2), "+1");
    EXPECT_EQ(commandCount("Add Input Value"), 6);
    // One connector appears per value, and new ones go to the back of the connector list, behind
    // those the node already had.
    EXPECT_EQ(blend->getInputConnectorCount(), before + 6);
    EXPECT_EQ(blend->getInputConnectorControllers().back()->getIdentifier(), "#input_1_1");
    EXPECT_EQ(blend->getInputType("#color").typeFlags, 256);
    EXPECT_EQ(values->getInputValueType(values->findInputValueByIdentifier("#color")), 256u);
    // An index past the end gives an empty result, so callers can test it instead of checking the
    // count first.
    EXPECT_FALSE(values->getInputValue(99));
    expectInStepWithData();
}

TEST_F(GraphServicesControllersTest, MovingAnInputValueMovesItsConnector)
{
    auto* blend = dynamic_cast<CompNodeController*>(nodeController(50));
    InputValueListController* values = blend->getInputValueListController();
    for (const char* requested : {"a", "b", "c"})
        values->addInputValue(256, requested);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> moves;
    values->inputValueMoved.connect([&](std::uint64_t from, std::uint64_t to) { moves.push_back({from, to}); });
    // The second index is the final position of the value: a, b, c becomes b, c, a. The signal
    // passes on the same pair, 0 and 2.
    values->moveInputValue(0, 2);
    EXPECT_EQ(commandCount("Move an input value"), 1);
    EXPECT_EQ(moves, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 2}}));
    // The controller keeps its own copy of the identifiers beside the data. Both are read at the
    // same index, since a move that reordered only one of them would leave names attached to the
    // wrong values.
    EXPECT_EQ(values->getMirroredIdentifier(2), "#a");
    EXPECT_EQ(values->getInputValueIdentifier(values->getInputValue(2)), "#a");
    EXPECT_EQ(blend->getInputConnectorControllers().back()->getIdentifier(), "#a");
    // Out of range or equal indexes: nothing.
    values->moveInputValue(1, 1);
    // With three values the valid indexes are 0 to 2, so 7 is refused rather than cut down to the
    // last place.
    values->moveInputValue(0, 7);
    EXPECT_EQ(commandCount("Move an input value"), 1);
    expectInStepWithData();
}

TEST_F(GraphServicesControllersTest, RenamingAnInputValueCarriesTheNodesConnectionsInOneStep)
{
    auto* blend = dynamic_cast<CompNodeController*>(nodeController(50));
    InputValueListController* values = blend->getInputValueListController();
    values->addInputValue(256, "a");
    // Creates a real connection into "#a" beside the GUI one added next, since the node keeps the
    // two kinds in separate lists and a rename has to reach both.
    edit([&](Ptv::Data::ModificationContext& context) {
        auto* connection = new Connection;
        connection->identifier.setValueNoHistory("#a");
        connection->connRef.setValueNoHistory(52);
        connection->connRefOutput.setValueNoHistory(62);
        node(50)->connections.pushBack(context, connection);
        return true;
    });
    addGuiConnection(50, "#a");

    // The identifier is changed in the data and not through the controller, so the connections can
    // only follow because the controller side reacts to the change. A connection left at "#a"
    // would point to an input that no longer exists.
    edit([&](Ptv::Data::ModificationContext& context) {
        static_cast<CompInputValue*>(node(50)->inputValues.at(0))->identifier.setValue(context, "#b");
        return true;
    });
    // "destination" was loaded with the graph and names another input, so the rename must leave it
    // alone.
    EXPECT_EQ(connectionIdentifiers(50), (std::vector<std::string>{"destination", "#b"}));
    EXPECT_EQ(connectionIdentifiers(50, true), (std::vector<std::string>{"#b"}));
    EXPECT_NE(blend->getInputConnectorController("#b"), nullptr);
    EXPECT_EQ(blend->getInputConnectorController("#a"), nullptr);

    // A single undo has to restore the value and both connections. Had the connections been
    // updated in a step of their own, some of these names would still read "#b".
    ASSERT_TRUE(undo());
    EXPECT_EQ(connectionIdentifiers(50), (std::vector<std::string>{"destination", "#a"}));
    EXPECT_EQ(connectionIdentifiers(50, true), (std::vector<std::string>{"#a"}));
    EXPECT_NE(blend->getInputConnectorController("#a"), nullptr);
    expectInStepWithData();
}

TEST_F(GraphServicesControllersTest, RemovingAnInputValueTakesEveryConnectionIntoIt)
{
    auto* blend = dynamic_cast<CompNodeController*>(nodeController(50));
    InputValueListController* values = blend->getInputValueListController();
    values->addInputValue(256, "a");
    values->addInputValue(256, "b");
    // Both values get a GUI connection, so that a removal that cleared the whole list would be
    // caught as well as one that cleared nothing.
    addGuiConnection(50, "#a");
    addGuiConnection(50, "#b");
    std::vector<std::uint64_t> removed;
    values->inputValueRemoved.connect([&](std::uint64_t index) { removed.push_back(index); });

    // Kept in a variable because the same handle is passed again after the removal, when a new
    // search by identifier would no longer find the value.
    const auto first = values->findInputValueByIdentifier("#a");
    EXPECT_TRUE(values->removeInputValue(first));
    EXPECT_EQ(removed, std::vector<std::uint64_t>{0});
    EXPECT_EQ(commandCount("Remove Input Value"), 1);
    // The GUI connection into the removed value goes too; the other stays.
    EXPECT_EQ(connectionIdentifiers(50, true), (std::vector<std::string>{"#b"}));
    EXPECT_EQ(blend->getInputConnectorController("#a"), nullptr);
    // Gone already: false, no edit.
    EXPECT_FALSE(values->removeInputValue(first));
    EXPECT_EQ(commandCount("Remove Input Value"), 1);

    ASSERT_TRUE(undo());
    // The connection returns to its old place in front of "#b" and is not appended at the end, so
    // undo restores the order as well.
    EXPECT_EQ(connectionIdentifiers(50, true), (std::vector<std::string>{"#a", "#b"}));
    EXPECT_NE(blend->getInputConnectorController("#a"), nullptr);
    expectInStepWithData();
}

// ---- Usages controller -----------------------------------------------------------

TEST_F(GraphServicesControllersTest, UsagesAreReplacedAsOneStepAndFollowedByControllers)
{
    EntryInputController* entry = controller()->getInputsController()->findEntryInputByUid(30);
    ASSERT_NE(entry, nullptr);
    UsagesController* usages = entry->getUsagesController();
    ASSERT_NE(usages, nullptr);
    // This first call counts as one "Set usages" step, which is why 2 are expected after the next
    // one. No signal is connected yet, so heard starts with the second call.
    usages->set({{"baseColor", "RGB", "sRGB"}, {"height", "R", "Raw"}});
    ASSERT_EQ(usages->get().size(), 2);

    std::vector<std::string> heard;
    // The handler reads the name from the removed controller, so the controller must still be
    // alive while usageRemoved is emitted.
    usages->usageRemoved.connect([&](UsageController* usage, std::uint64_t index) {
        heard.push_back("-" + std::to_string(index) + usage->getName());
    });
    usages->usageInserted.connect([&](UsageController* usage, std::uint64_t index) {
        // By the time an insertion is announced, the controller list already holds the new usage
        // at the given index, so a handler may look it up there.
        EXPECT_EQ(usages->getUsageControllers().at(index), usage);
        heard.push_back("+" + std::to_string(index) + usage->getName());
    });
    usages->usagesChanged.connect([&] { heard.push_back("changed"); });

    usages->set({{"a", "R", ""}, {"b", "G", ""}, {"c", "B", ""}});
    EXPECT_EQ(commandCount("Set usages"), 2);
    // Both removals report index 0: once "baseColor" is gone, "height" has moved from 1 to 0.
    // Indexes refer to the list at the moment of the signal, and usagesChanged comes once, after
    // the whole replacement.
    EXPECT_EQ(heard, (std::vector<std::string>{"-0baseColor", "-0height", "+0a", "+1b", "+2c", "changed"}));
    const auto records = usages->get();
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[2].name, "c");
    EXPECT_EQ(records[2].components, "B");

    heard.clear();
    ASSERT_TRUE(undo());
    EXPECT_EQ(usages->get().size(), 2);
    EXPECT_EQ(usages->get()[0].name, "baseColor");

    // Moving a usage keeps its controller; a name change alone is not heard.
    UsageController* height = usages->getUsageControllers().at(1);
    UsageController* moved = nullptr;
    usages->usageMoved.connect([&](UsageController* usage, std::uint64_t, std::uint64_t) { moved = usage; });
    heard.clear();
    edit([&](Ptv::Data::ModificationContext& context) {
        // The last argument is an offset and not a target index: the usage at 1 moves by -1 and
        // ends at 0.
        entry->getInput()->usages.move(context, 1, -1);
        return true;
    });
    EXPECT_EQ(moved, height);
    EXPECT_EQ(usages->getUsageControllers().at(0), height);
    heard.clear();
    height->setName("renamed");
    EXPECT_TRUE(heard.empty());

    // An empty list is a valid argument and removes every usage.
    usages->set({});
    EXPECT_TRUE(usages->get().isEmpty());
}

// ---- Connector controllers ----------------------------------------------------------

TEST_F(GraphServicesControllersTest, ConnectorTextsAndPeersAreKeptAndAnnounced)
{
    NodeController* blend = nodeController(50);
    OutputConnectorController* output = blend->getOutputConnectorControllers().front();
    int labels = 0;
    int descriptions = 0;
    int identifiers = 0;
    output->labelChanged.connect([&](const QString&) { ++labels; });
    output->descriptionChanged.connect([&](const QString&) { ++descriptions; });
    output->identifierChanged.connect([&](const std::string&) { ++identifiers; });
    // Writing back the current text must not emit a signal; otherwise two sides that set each
    // other's text could go on calling each other.
    output->setLabel(output->getLabel());
    output->setDescription(output->getDescription());
    output->setIdentifier(output->getIdentifier());
    EXPECT_EQ(labels + descriptions + identifiers, 0);
    output->setLabel(QStringLiteral("Out"));
    output->setDescription(QStringLiteral("D"));
    output->setIdentifier("renamed");
    EXPECT_EQ(labels, 1);
    EXPECT_EQ(descriptions, 1);
    EXPECT_EQ(identifiers, 1);

    // Peers may stand twice; one removal takes one entry.
    InputConnectorController* source = blend->getInputConnectorController("source");
    int added = 0;
    int removed = 0;
    source->connectionAdded.connect([&] { ++added; });
    source->connectionRemoved.connect([&] { ++removed; });
    // The peer here is the node's own output, a link that connectTo refuses. addConnectedNode only
    // keeps the peer list and checks no such rule, so any peer serves for the counting.
    source->addConnectedNode(output);
    source->addConnectedNode(output);
    EXPECT_EQ(source->getConnections().count(output), 2);
    source->removeConnectedNode(output);
    source->removeConnectedNode(output);
    source->removeConnectedNode(output); // not there: announced all the same
    EXPECT_EQ(added, 2);
    // The signal does not prove that a peer was dropped: three are heard for two entries. A
    // handler that needs the truth has to read getConnections.
    EXPECT_EQ(removed, 3);
    EXPECT_TRUE(source->getConnections().isEmpty());
    QList<ConnectorController*> collected;
    // Gathers the peers of the given connectors into the list passed in. "destination" has one,
    // from the connection that was loaded with the graph.
    ConnectorController::collectConnections({blend->getInputConnectorController("destination")}, collected);
    EXPECT_EQ(collected.size(), 1);

    // A property without a value reads as an invalid QVariant and not as false, so a caller can
    // tell the two apart.
    EXPECT_FALSE(source->getProperty(QStringLiteral("isPrimaryInput")).isValid());
}

TEST_F(GraphServicesControllersTest, ConnectingAndDisconnectingGoThroughTheLinkCommands)
{
    NodeController* blend = nodeController(50);
    NodeController* image = nodeController(52);
    OutputConnectorController* imageOut = image->getOutputConnectorControllers().front();
    OutputConnectorController* blendOut = blend->getOutputConnectorControllers().front();
    // Output to output, and a link of a node to itself: refused, no edit.
    EXPECT_FALSE(imageOut->connectTo(blendOut));
    EXPECT_FALSE(blendOut->connectTo(blend->getInputConnectorController("source")));
    EXPECT_FALSE(imageOut->connectTo(nullptr));
    // All three refusals come before any command is issued, so a rejected link leaves no step to
    // undo.
    EXPECT_EQ(commandCount("Connect Nodes"), 0);

    EXPECT_TRUE(imageOut->connectTo(blend->getInputConnectorController("source")));
    EXPECT_EQ(commandCount("Connect Nodes"), 1);
    EXPECT_EQ(imageOut->getType().typeFlags, 1);
    EXPECT_EQ(imageOut->getTypeFlags(), 1);

    // Without a peer every link goes; without links it is true and no edit.
    EXPECT_TRUE(imageOut->disconnect());
    EXPECT_TRUE(imageOut->getConnections().isEmpty());
    // The count is stored once the links are gone and serves as the baseline: a further disconnect
    // on the bare connector returns true and must leave it unchanged.
    const int disconnects = commandCount("Disconnect Nodes");
    EXPECT_EQ(disconnects, 2);
    EXPECT_TRUE(imageOut->disconnect());
    EXPECT_EQ(commandCount("Disconnect Nodes"), disconnects);
}
