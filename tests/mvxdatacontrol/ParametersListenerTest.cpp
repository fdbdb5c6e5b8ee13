/*
 * Exercises ParametersListener, which hangs on one parameter list, announces the parameters that
 * enter it and finds them by name. The fixture builds a package holding one filter; tests change
 * that filter's list either without history or through edit(), which makes one modification that
 * undoLast can revert. Announcements are heard on two roads: InsertionRecorder takes the
 * parameterInserted signal for the whole list, while Receiving registers for a single identifier.
 * Results are compared as sequences of names or as object addresses, because order and identity
 * matter as much as the count.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/bind/bind.hpp>
#include <boost/signals2/trackable.hpp>

#include "data/AttachedListener.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompFilter.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdatacontrol/params/ParametersListener.h"

#include "PackagesListFixture.h"

using namespace Ptv::MVXData::Content;
using Ptv::Data::ModificationContext;
using Ptv::MVXDataControl::ParametersListener;

namespace {

/// What a parameter modifier does with the announcements: records them,
/// and dies with its slots (a trackable receiver).
class InsertionRecorder : public boost::signals2::trackable
{
public:
    explicit InsertionRecorder(ParametersListener* listener)
    {
        // boost::bind keeps the receiver visible to signals2, which finds the trackable base in
        // the bound pointer and disconnects the slot when the recorder dies. A lambda capturing
        // this would hide it, and the slot would outlive the recorder.
        listener->parameterInserted.connect(
            boost::bind(&InsertionRecorder::onInserted, this, boost::placeholders::_1, boost::placeholders::_2));
    }
    void onInserted(ParametersListener::ParameterBox& box, const std::string& identifier)
    {
        identifiers.push_back(identifier);
        objects.push_back(box.get());
        // The name must already be readable through the box when the announcement arrives, and
        // agree with the identifier passed beside it.
        EXPECT_EQ(box->name.value(), identifier);
    }

    std::vector<std::string> identifiers;
    // Addresses kept for comparison; the recorder neither owns nor deletes them.
    std::vector<Parameter*> objects;
};

class ParametersListenerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Package* package = s.addPackage("pkg", s.folder.filePath("pkg.mvx"));
        // Graph, node and filter are attached without history, so the step that undoLast reverts
        // in a test is the test's own edit.
        auto* graph = new Graph();
        graph->identifier.setValueNoHistory("G");
        auto* node = new CompNode();
        filter = new CompFilter();
        node->compImplementation.setNoHistory(filter);
        graph->compNodes.pushBackNoHistory(node);
        package->content.pushBackNoHistory(graph);
    }

    static Parameter* parameterNamed(const std::string& name)
    {
        auto* parameter = new Parameter();
        parameter->name.setValueNoHistory(name);
        return parameter;
    }

    ParametersListener::ParameterList& list() { return filter->parameters; }

    template <typename F>
    void edit(F&& function)
    {
        // Returning true commits the modification. A test that needs a rollback calls
        // executeModification itself and returns false.
        s.modifier->executeModification(
            [&](ModificationContext& context) {
                function(context);
                return true;
            },
            QString());
    }

    PackagesListFixture::Services s;
    CompFilter* filter = nullptr;
};

TEST_F(ParametersListenerTest, OneListenerPerList)
{
    ParametersListener* listener = ParametersListener::getOrCreate(&list());
    ASSERT_TRUE(listener);
    EXPECT_EQ(ParametersListener::getOrCreate(&list()), listener);
    EXPECT_EQ(ParametersListener::find(&list()), listener);
    // Other kinds of listener may hang on the same list, so the cast picks out the kind under test
    // before counting.
    std::size_t count = 0;
    for (std::size_t i = 0; i < list().listenerCount(); ++i)
        count += dynamic_cast<ParametersListener*>(list().listenerAt(i)) ? 1 : 0;
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(ParametersListener::getOrCreate(nullptr), nullptr);
}

TEST_F(ParametersListenerTest, AnnouncesOnlyTheInsertedParameters)
{
    // These go in before the recorder connects, so none of them can show up among its identifiers.
    for (const char* name : {"a", "b", "d", "e", "f"})
        list().pushBackNoHistory(parameterNamed(name));
    InsertionRecorder recorder(ParametersListener::getOrCreate(&list()));
    // Kept 2, inserted 1, kept 3.
    Parameter* inserted = parameterNamed("c");
    edit([&](ModificationContext& context) { list().insert(context, 2, inserted); });
    EXPECT_EQ(recorder.identifiers, (std::vector<std::string>{"c"}));
    EXPECT_EQ(recorder.objects, (std::vector<Parameter*>{inserted}));

    // Removals announce nothing; undoing one inserts the object again.
    recorder.identifiers.clear();
    recorder.objects.clear();
    // Takes "a" off the front. Undo puts the same object back and announces it; redo repeats the
    // removal, so the record stays at that one "a".
    edit([&](ModificationContext& context) { list().eraseObject(context, list().itemAt(0)); });
    EXPECT_TRUE(recorder.identifiers.empty());
    ASSERT_TRUE(s.undoLast());
    EXPECT_EQ(recorder.identifiers, (std::vector<std::string>{"a"}));
    ASSERT_TRUE(s.redoLast());
    EXPECT_EQ(recorder.identifiers, (std::vector<std::string>{"a"}));
}

TEST_F(ParametersListenerTest, MovesAndInsertionsInOneEdit)
{
    // With the last argument of move as an offset, the edit runs: a b c d, then b c d a, b x c d
    // a, b d x c a, b d x c a y, and finally b d x c y. Moved parameters were there before and
    // must not be announced.
    for (const char* name : {"a", "b", "c", "d"})
        list().pushBackNoHistory(parameterNamed(name));
    InsertionRecorder recorder(ParametersListener::getOrCreate(&list()));
    Parameter* x = parameterNamed("x");
    Parameter* y = parameterNamed("y");
    edit([&](ModificationContext& context) {
        list().move(context, 0, 3);
        list().insert(context, 1, x);
        list().move(context, 3, -2);
        list().pushBack(context, y);
        // Index 4 holds "a" by now, a parameter from before the edit, so both x and y survive to
        // be announced.
        list().eraseObject(context, list().itemAt(4));
    });
    ASSERT_EQ(list().size(), 5u);
    // Every inserted object once, in list order, with its own identifier.
    std::vector<Parameter*> expected;
    // The expected order is read from the final list, not from the order of the calls, because
    // announcements follow list positions.
    for (Parameter* parameter : list().items()) {
        if (parameter == x || parameter == y)
            expected.push_back(parameter);
    }
    EXPECT_EQ(recorder.objects, expected);
    ASSERT_EQ(recorder.identifiers.size(), 2u);
}

TEST_F(ParametersListenerTest, FindParameterTakesTheFirstExactMatch)
{
    ParametersListener* listener = ParametersListener::getOrCreate(&list());
    EXPECT_FALSE(listener->findParameter("a")) << "empty list";
    Parameter* first = parameterNamed("a");
    // "ab" stands in front so that a match on the beginning of a name would return the wrong
    // object. The second "a" behind first checks that the earlier of two namesakes wins.
    list().pushBackNoHistory(parameterNamed("ab"));
    list().pushBackNoHistory(first);
    list().pushBackNoHistory(parameterNamed("a"));
    EXPECT_EQ(listener->findParameter("a").get(), first);
    EXPECT_FALSE(listener->findParameter("A"));
    EXPECT_FALSE(listener->findParameter(""));
}

TEST_F(ParametersListenerTest, ADeadReceiverIsNotCalled)
{
    ParametersListener* listener = ParametersListener::getOrCreate(&list());
    InsertionRecorder staying(listener);
    {
        // Connected and destroyed before the edit. The single slot counted at the end is the one
        // of staying.
        InsertionRecorder leaving(listener);
    }
    edit([&](ModificationContext& context) { list().pushBack(context, parameterNamed("a")); });
    EXPECT_EQ(staying.identifiers, (std::vector<std::string>{"a"}));
    EXPECT_EQ(listener->parameterInserted.num_slots(), 1u);
}

TEST_F(ParametersListenerTest, InsertionMadeWhileAnnouncingIsAnnouncedToo)
{
    ParametersListener* listener = ParametersListener::getOrCreate(&list());
    // Connected before the reacting lambda, so for "a" the recorder is called first; signals2
    // calls ungrouped slots in the order of connection.
    InsertionRecorder recorder(listener);
    // A receiver that reacts to "a" by adding "b" in the committing edit.
    boost::signals2::scoped_connection nested = listener->parameterInserted.connect(
        [this](ParametersListener::ParameterBox&, const std::string& identifier) {
            // Without this test the announcement of "b" would add another "b", which would be
            // announced in turn, without end.
            if (identifier != "a")
                return;
            // Announcements are made while the modification is still open, so a current context
            // exists and the nested insertion can join it.
            ModificationContext* context = ModificationContext::current();
            ASSERT_TRUE(context);
            list().pushBack(*context, parameterNamed("b"));
        });
    edit([&](ModificationContext& context) { list().pushBack(context, parameterNamed("a")); });
    EXPECT_EQ(recorder.identifiers, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(list().size(), 2u);
    // One undo has to empty the list, taking out "a" and "b" together.
    ASSERT_TRUE(s.undoLast());
    EXPECT_TRUE(list().empty()) << "the nested insertion is part of the edit";
}

TEST(ParametersListenerLifetime, GoesWithItsList)
{
    auto list = std::make_unique<FilterParamsList>();
    // The box turns empty when its object is destroyed, which a raw pointer could not tell. That
    // makes the listener's end observable after the list is gone.
    Ptv::Data::DataPointerBox<ParametersListener> listener(ParametersListener::getOrCreate(list.get()));
    ASSERT_TRUE(listener);
    list.reset();
    EXPECT_FALSE(listener);
}

} // namespace

namespace {

/// A receiver of one identifier that records what it hears and may run
/// something on each call.
class Receiving : public ParametersListener::Receiver
{
public:
    void onParameterInserted(const ParametersListener::ParameterBox& parameter, const std::string& identifier) override
    {
        // Recorded before the action runs, so a call counts as heard even if the action changes
        // registrations.
        heard.push_back(identifier);
        EXPECT_EQ(parameter->name.value(), identifier);
        // An empty std::function throws when called, and most receivers here have no action.
        if (action)
            action();
    }
    std::vector<std::string> heard;
    std::function<void()> action;
};

} // namespace

TEST_F(ParametersListenerTest, ReceiversHearOnlyTheirIdentifier)
{
    ParametersListener* listener = ParametersListener::getOrCreate(&list());
    Receiving a, b, late;
    listener->addReceiver("a", &a);
    listener->addReceiver("a", &a); // once only
    listener->addReceiver("b", &b);
    EXPECT_EQ(listener->receiverCount("a"), 1u);
    // b ends late's registration before late's turn.
    listener->addReceiver("b", &late);
    // Both are registered for "b", with b first. Ending a registration in the middle of a round
    // must already count for the receivers whose turn is still to come.
    b.action = [&] { listener->removeReceiver("b", &late); };
    edit([&](ModificationContext& context) {
        list().pushBack(context, parameterNamed("a"));
        list().pushBack(context, parameterNamed("b"));
        // Nobody is registered for "c"; its insertion must reach neither a nor b.
        list().pushBack(context, parameterNamed("c"));
    });
    EXPECT_EQ(a.heard, std::vector<std::string>{"a"});
    EXPECT_EQ(b.heard, std::vector<std::string>{"b"});
    EXPECT_TRUE(late.heard.empty());
    listener->removeReceiver("a", &a);
    EXPECT_EQ(listener->receiverCount("a"), 0u);
    edit([&](ModificationContext& context) { list().pushBack(context, parameterNamed("a")); });
    EXPECT_EQ(a.heard.size(), 1u);
}

TEST_F(ParametersListenerTest, AppendsToALongListAreAnnouncedInOrder)
{
    for (int i = 0; i < 100; ++i)
        list().pushBackNoHistory(parameterNamed("p" + std::to_string(i)));
    InsertionRecorder recorder(ParametersListener::getOrCreate(&list()));
    // From p0 to p99, x lands at 100 and y at 101. Inserting w at 98 pushes them to 101 and 102,
    // and v at 1 shifts all three once more: v 1, w 99, x 102, y 103. The announcements follow
    // these positions, though the calls came in the order x, y, w, v.
    edit([&](ModificationContext& context) {
        list().pushBack(context, parameterNamed("x"));
        list().pushBack(context, parameterNamed("y"));
        list().insert(context, 98, parameterNamed("w"));
        list().insert(context, 1, parameterNamed("v"));
    });
    EXPECT_EQ(recorder.identifiers, (std::vector<std::string>{"v", "w", "x", "y"}));
}

TEST_F(ParametersListenerTest, FindParameterFollowsCommittedAndRunningChanges)
{
    ParametersListener* listener = ParametersListener::getOrCreate(&list());
    Parameter* first = parameterNamed("a");
    Parameter* second = parameterNamed("a");
    Parameter* b = parameterNamed("b");
    // The list goes through these states: b first; second b first; b first second after the move
    // by 2; b second after the removal; b first second again after undo. The expected "a" is each
    // time the leftmost of the two namesakes.
    edit([&](ModificationContext& context) {
        list().pushBack(context, b);
        list().pushBack(context, first);
    });
    EXPECT_EQ(listener->findParameter("a").get(), first);
    EXPECT_EQ(listener->findParameter("b").get(), b);

    // A namesake inserted before it comes first.
    edit([&](ModificationContext& context) { list().insert(context, 0, second); });
    EXPECT_EQ(listener->findParameter("a").get(), second);
    // Moved behind the other one, it does not.
    edit([&](ModificationContext& context) { list().move(context, 0, 2); });
    EXPECT_EQ(listener->findParameter("a").get(), first);
    // Removed, then back through undo.
    edit([&](ModificationContext& context) { list().eraseObject(context, first); });
    EXPECT_EQ(listener->findParameter("a").get(), second);
    ASSERT_TRUE(s.undoLast());
    EXPECT_EQ(listener->findParameter("a").get(), first);

    // A renamed parameter is found by its new identifier.
    edit([&](ModificationContext& context) { b->name.setValue(context, "c"); });
    // A rename leaves the list itself untouched, so the look-up has to follow name changes as well
    // as insertions and removals.
    EXPECT_FALSE(listener->findParameter("b"));
    EXPECT_EQ(listener->findParameter("c").get(), b);

    // Inside a modification that has not committed yet.
    Parameter* pending = parameterNamed("d");
    edit([&](ModificationContext& context) {
        list().eraseObject(context, b);
        list().pushBack(context, pending);
        // Look-ups made inside the running modification see its changes at once: "d" is there, and
        // "c", the present name of b, is gone.
        EXPECT_EQ(listener->findParameter("d").get(), pending);
        EXPECT_FALSE(listener->findParameter("c"));
    });
    EXPECT_EQ(listener->findParameter("d").get(), pending);

    // A modification that rolls back leaves nothing behind.
    s.modifier->executeModification(
        [&](ModificationContext& context) {
            list().pushBack(context, parameterNamed("e"));
            list().eraseObject(context, pending);
            // Visible while the modification runs, but returning false takes back both changes:
            // "e" vanishes and pending is found again.
            EXPECT_TRUE(listener->findParameter("e"));
            return false;
        },
        QString());
    EXPECT_FALSE(listener->findParameter("e"));
    EXPECT_EQ(listener->findParameter("d").get(), pending);

    // Changes made without history.
    Parameter* loose = parameterNamed("f");
    list().pushBackNoHistory(loose);
    EXPECT_EQ(listener->findParameter("f").get(), loose);
}

TEST_F(ParametersListenerTest, ReceiversAndLookUpsOfOneIdentifierStayApart)
{
    // Registrations and found objects of an identifier share one record:
    // ending the one keeps the other, and a rebuilt index keeps both.
    ParametersListener* listener = ParametersListener::getOrCreate(&list());
    Receiving a;
    listener->addReceiver("a", &a);
    Parameter* object = parameterNamed("a");
    edit([&](ModificationContext& context) { list().pushBack(context, object); });
    // Fills the index for "a" while a receiver is registered under the same identifier, which sets
    // up the shared record.
    ASSERT_EQ(listener->findParameter("a").get(), object);
    listener->removeReceiver("a", &a);
    EXPECT_EQ(listener->receiverCount("a"), 0u);
    EXPECT_EQ(listener->findParameter("a").get(), object);

    listener->addReceiver("a", &a);
    // A change without history makes the next look-up rebuild the index.
    list().pushBackNoHistory(parameterNamed("b"));
    EXPECT_TRUE(listener->findParameter("b"));
    EXPECT_EQ(listener->receiverCount("a"), 1u);
    // The object gone, the registration still hears a new one.
    edit([&](ModificationContext& context) { list().eraseObject(context, object); });
    EXPECT_FALSE(listener->findParameter("a"));
    EXPECT_EQ(listener->receiverCount("a"), 1u);
    edit([&](ModificationContext& context) { list().pushBack(context, parameterNamed("a")); });
    // One "a" comes from the first insertion, the other from the last. Registering again while the
    // object was already in the list brings no announcement for it.
    EXPECT_EQ(a.heard, (std::vector<std::string>{"a", "a"}));
    EXPECT_TRUE(listener->findParameter("a"));
}

TEST_F(ParametersListenerTest, ManyIdentifiersComeAndGoIndependently)
{
    // Registrations of many identifiers made and ended in a mixed order,
    // some identifiers sharing their record with a parameter object, some
    // objects removed and inserted again: each identifier keeps exactly its
    // own receivers and objects.
    std::vector<Parameter*> objects;
    // Makes 100 objects, id0, id3 and so on up to id297, so the object of a given id sits at index
    // id / 3.
    for (int i = 0; i < 300; i += 3) {
        objects.push_back(parameterNamed("id" + std::to_string(i)));
        list().pushBackNoHistory(objects.back());
    }
    ParametersListener* listener = ParametersListener::getOrCreate(&list());
    ASSERT_EQ(listener->findParameter("id0").get(), objects.front());
    Receiving receivers[4];
    std::map<std::string, std::set<const Receiving*>> expected;
    // A fixed seed repeats the same sequence on each run, so a failure can be reproduced. The
    // unsigned arithmetic wraps around by definition.
    unsigned int seed = 11;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after a few steps, and the remainder by 4 would
        // use just those; the shift drops them.
        return seed >> 8;
    };
    for (int round = 0; round < 6000; ++round) {
        const std::string identifier = "id" + std::to_string(next() % 600u);
        Receiving* receiver = &receivers[next() % 4u];
        // About one round in three removes. With 6000 rounds over 2400 pairs of identifier and
        // receiver, repeated additions and removals of absent receivers occur too; both must
        // change nothing, just as they do in the expected sets.
        if (next() % 3u == 0) {
            listener->removeReceiver(identifier, receiver);
            expected[identifier].erase(receiver);
        } else {
            listener->addReceiver(identifier, receiver);
            expected[identifier].insert(receiver);
        }
    }
    // Every other object leaves the list, then comes back with its
    // announcement.
    edit([&](ModificationContext& context) {
        // Takes the objects at even indices, id0, id6 up to id294, in one modification, so a
        // single undo brings all 50 back.
        for (std::size_t i = 0; i < objects.size(); i += 2)
            list().eraseObject(context, objects[i]);
    });
    ASSERT_TRUE(s.undoLast());
    for (int id = 0; id < 600; ++id) {
        const std::string identifier = "id" + std::to_string(id);
        EXPECT_EQ(listener->receiverCount(identifier), expected[identifier].size()) << identifier;
        // Example: id 6 gives objects[2], id 7 gives null as no multiple of 3, and id 300 gives
        // null because the objects end at id297.
        Parameter* object = id % 3 == 0 && id < 300 ? objects[std::size_t(id / 3)] : nullptr;
        EXPECT_EQ(listener->findParameter(identifier).get(), object) << identifier;
    }
    for (const Receiving& receiver : receivers) {
        std::size_t heard = 0;
        // The objects first entered the list before any registration, so what a receiver heard
        // comes from the undo alone: one call for each returned object whose identifier it is
        // registered for.
        for (std::size_t i = 0; i < objects.size(); i += 2)
            heard += expected[objects[i]->name.value()].count(&receiver);
        EXPECT_EQ(receiver.heard.size(), heard);
    }
}
