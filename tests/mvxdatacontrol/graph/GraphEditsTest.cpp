// The one way the controllers run an edit, with no data modifier
// registered: inside a running modification the edit joins it, and one that
// answers false is taken back as a failing nested command is, unheard.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/ComponentsTable.h"
#include "data/CommandDataModification.h"
#include "data/DataModifierAsync.h"
#include "data/ListenerBridge.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Graph.h"
#include "mvxdatacontrol/content/TreeEdits.h"
#include "mvxdatacontrol/graph/GraphEdits.h"

namespace {

using Ptv::Data::ModificationContext;

TEST(GraphEditsTest, AnEditAnsweringFalseInsideARunningModificationIsTakenBackUnheard)
{
    // The edits below must run through the modification that is already open, so the test stops
    // here if an earlier test left a modifier registered.
    ASSERT_FALSE(Ptv::Core::ComponentsTable::getComponent<Ptv::Data::DataModifierAsync>());
    using Run = std::function<bool(const std::function<bool(ModificationContext&)>&)>;
    const std::pair<const char*, Run> roads[] = {
        {"graph edits", [](const auto& edit) { return Ptv::MVXDataControl::GraphEdits::run(edit, QStringLiteral("Edit")); }},
        {"tree edits",
         [](const auto& edit) {
             // TreeEdits::run is used here without a result, so the edit's answer is carried out
             // through `done`, which stays false if the edit is not called.
             bool done = false;
             Ptv::MVXDataControl::TreeEdits::run(
                 [&](ModificationContext& context) { return done = edit(context); }, QStringLiteral("Edit"));
             return done;
         }},
    };
    for (const auto& road : roads) {
        const Run& run = road.second;
        for (const bool answer : {false, true}) {
            SCOPED_TRACE(std::string(road.first) + (answer ? ", answering true" : ", answering false"));
            Ptv::MVXData::Content::Graph graph;
            int heard = 0;
            Ptv::Data::ListenerBridge<5, 2> listener;
            listener.connect([&](const Ptv::Data::DataMessage&) { ++heard; });
            graph.attributes.description.addListener(listener);
            bool ran = false;
            Ptv::Data::CommandDataModification outer(
                [&](ModificationContext& context) {
                    // This change is made before the nested edit and must outlive it: a false
                    // answer takes back the inner write, not what the outer modification did.
                    graph.identifier.setValue(context, std::string("outer"));
                    ran = run([&](ModificationContext& inner) {
                        graph.attributes.description.setValue(inner, std::string("inner"));
                        return answer;
                    });
                    // The outer change answers true in both rounds, so a nested false cannot reach
                    // execute() as a failure of the whole command.
                    return true;
                },
                QStringLiteral("Outer"));
            EXPECT_TRUE(outer.execute());
            EXPECT_EQ(ran, answer);
            EXPECT_EQ(graph.identifier.value(), "outer");
            EXPECT_EQ(graph.attributes.description.value(), answer ? "inner" : "");
            // A kept edit is heard once for its one write. A refused one gives 0: neither the
            // write nor its taking back reaches the listener.
            EXPECT_EQ(heard, answer ? 1 : 0);
            // The listener is declared after the graph and so is destroyed before it; it is
            // detached here while both still exist.
            graph.attributes.description.removeListener(&listener);
        }
    }
}

} // namespace
