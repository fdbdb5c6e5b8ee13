#include <gtest/gtest.h>

#include <memory>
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
        listener->parameterInserted.connect(
            boost::bind(&InsertionRecorder::onInserted, this, boost::placeholders::_1, boost::placeholders::_2));
    }
    void onInserted(ParametersListener::ParameterBox& box, const std::string& identifier)
    {
        identifiers.push_back(identifier);
        objects.push_back(box.get());
        EXPECT_EQ(box->name.value(), identifier);
    }

    std::vector<std::string> identifiers;
    std::vector<Parameter*> objects;
};

class ParametersListenerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Package* package = s.addPackage("pkg", s.folder.filePath("pkg.mvx"));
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
    std::size_t count = 0;
    for (std::size_t i = 0; i < list().listenerCount(); ++i)
        count += dynamic_cast<ParametersListener*>(list().listenerAt(i)) ? 1 : 0;
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(ParametersListener::getOrCreate(nullptr), nullptr);
}

TEST_F(ParametersListenerTest, AnnouncesOnlyTheInsertedParameters)
{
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
    edit([&](ModificationContext& context) { list().eraseObject(context, list().itemAt(0)); });
    EXPECT_TRUE(recorder.identifiers.empty());
    ASSERT_TRUE(s.undoLast());
    EXPECT_EQ(recorder.identifiers, (std::vector<std::string>{"a"}));
    ASSERT_TRUE(s.redoLast());
    EXPECT_EQ(recorder.identifiers, (std::vector<std::string>{"a"}));
}

TEST_F(ParametersListenerTest, MovesAndInsertionsInOneEdit)
{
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
        list().eraseObject(context, list().itemAt(4));
    });
    ASSERT_EQ(list().size(), 5u);
    // Every inserted object once, in list order, with its own identifier.
    std::vector<Parameter*> expected;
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
        InsertionRecorder leaving(listener);
    }
    edit([&](ModificationContext& context) { list().pushBack(context, parameterNamed("a")); });
    EXPECT_EQ(staying.identifiers, (std::vector<std::string>{"a"}));
    EXPECT_EQ(listener->parameterInserted.num_slots(), 1u);
}

TEST_F(ParametersListenerTest, InsertionMadeWhileAnnouncingIsAnnouncedToo)
{
    ParametersListener* listener = ParametersListener::getOrCreate(&list());
    InsertionRecorder recorder(listener);
    // A receiver that reacts to "a" by adding "b" in the committing edit.
    boost::signals2::scoped_connection nested = listener->parameterInserted.connect(
        [this](ParametersListener::ParameterBox&, const std::string& identifier) {
            if (identifier != "a")
                return;
            ModificationContext* context = ModificationContext::current();
            ASSERT_TRUE(context);
            list().pushBack(*context, parameterNamed("b"));
        });
    edit([&](ModificationContext& context) { list().pushBack(context, parameterNamed("a")); });
    EXPECT_EQ(recorder.identifiers, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(list().size(), 2u);
    ASSERT_TRUE(s.undoLast());
    EXPECT_TRUE(list().empty()) << "the nested insertion is part of the edit";
}

TEST(ParametersListenerLifetime, GoesWithItsList)
{
    auto list = std::make_unique<FilterParamsList>();
    Ptv::Data::DataPointerBox<ParametersListener> listener(ParametersListener::getOrCreate(list.get()));
    ASSERT_TRUE(listener);
    list.reset();
    EXPECT_FALSE(listener);
}

} // namespace
