// The kept class test: for every object it answers as dynamic_cast does,
// the first time and once the answer is kept, for subclasses, for classes
// that share slots of the answer table and for an object reached through
// another object base.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/Attribute.h"
#include "data/Vec.h"
#include "mvxdata/content/CompFilter.h"
#include "mvxdata/content/CompInstance.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/FuncGraph.h"
#include "mvxdata/content/Function.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdatacontrol/io/ClassTest.h"

// A namespace of its own: the names it takes in stay out of the other tests
// compiled with it.
namespace ClassTestTest {

using namespace Ptv::MVXData::Content;
using Ptv::Data::Attribute;
using Ptv::Data::BaseObject;
using Ptv::Data::Vec;
using Ptv::MVXDataControl::ClassTest;

/// A class derived from a tested one, unknown to the program.
class DerivedGraph : public Graph
{
};

class DerivedCompInstance : public CompInstance
{
};

/// A graph that also carries an attribute of its own as a base: the object
/// reached through the attribute's base is not where the graph starts.
class GraphWithAttributeBase : public ConstantValueInt32, public Graph
{
};

/// The test of one class: the kept answer and dynamic_cast's.
struct Tester
{
    const char* name;
    std::function<const void*(const BaseObject*)> kept;
    std::function<const void*(const BaseObject*)> cast;
};

template <typename T>
Tester testerOf(const char* name)
{
    return {name, [](const BaseObject* object) -> const void* { return ClassTest<T>::cast(object); },
            [](const BaseObject* object) -> const void* { return dynamic_cast<const T*>(object); }};
}

std::vector<Tester> allTesters()
{
    return {testerOf<Graph>("Graph"),
            testerOf<DerivedGraph>("DerivedGraph"),
            testerOf<CompInstance>("CompInstance"),
            testerOf<CompFilter>("CompFilter"),
            testerOf<CompNode>("CompNode"),
            testerOf<Function>("Function"),
            testerOf<FuncGraph>("FuncGraph"),
            testerOf<ConstantValueInt32>("ConstantValueInt32"),
            testerOf<Attribute<Vec<float, 4>>>("Attribute<Vec<float, 4>>"),
            testerOf<Attribute<unsigned int>>("Attribute<unsigned int>"),
            testerOf<Attribute<std::string>>("Attribute<std::string>")};
}

TEST(ClassTest, AnswersAsDynamicCastForEveryClassAndSubclass)
{
    auto withAttributeBase = std::make_unique<GraphWithAttributeBase>();
    std::vector<std::unique_ptr<BaseObject>> owned;
    owned.emplace_back(new Graph());
    owned.emplace_back(new DerivedGraph());
    owned.emplace_back(new CompInstance());
    owned.emplace_back(new DerivedCompInstance());
    owned.emplace_back(new CompFilter());
    owned.emplace_back(new CompNode());
    owned.emplace_back(new Function());
    owned.emplace_back(new FuncGraph());
    owned.emplace_back(new ParamInput());
    owned.emplace_back(new ConstantValueFloat4());
    owned.emplace_back(new ConstantValueInt32());
    owned.emplace_back(new ConstantValueString());
    std::vector<std::pair<std::string, const BaseObject*>> objects;
    for (std::size_t i = 0; i < owned.size(); ++i)
        objects.emplace_back("object " + std::to_string(i), owned[i].get());
    // The same object seen through each of its two object bases.
    objects.emplace_back("graph through its attribute base",
                         static_cast<const BaseObject*>(static_cast<const ConstantValueInt32*>(withAttributeBase.get())));
    objects.emplace_back("graph through its graph base",
                         static_cast<const BaseObject*>(static_cast<const Graph*>(withAttributeBase.get())));

    const std::vector<Tester> testers = allTesters();
    // The first round learns the answers, the next ones use them.
    for (int round = 0; round < 3; ++round) {
        for (const auto& [label, object] : objects) {
            for (const Tester& tester : testers) {
                SCOPED_TRACE(label + " as " + tester.name + ", round " + std::to_string(round));
                EXPECT_EQ(tester.kept(object), tester.cast(object));
            }
        }
    }
    for (const Tester& tester : testers)
        EXPECT_EQ(tester.kept(nullptr), nullptr) << tester.name;
}

TEST(ClassTest, SubclassesAndClassesOfOtherBranchesAreToldApart)
{
    DerivedGraph derived;
    CompFilter filter;
    ConstantValueFloat4 colour;
    struct Row
    {
        const char* label;
        bool actual;
        bool expected;
    };
    const std::vector<Row> rows = {
        {"derived graph is a graph", ClassTest<Graph>::test(&derived), true},
        {"derived graph is a derived graph", ClassTest<DerivedGraph>::test(&derived), true},
        {"derived graph is no function", ClassTest<Function>::test(&derived), false},
        {"filter is no instance", ClassTest<CompInstance>::test(&filter), false},
        {"filter is a filter", ClassTest<CompFilter>::test(&filter), true},
        {"colour constant is a float4 attribute", ClassTest<Attribute<Vec<float, 4>>>::test(&colour), true},
        {"colour constant is no float3 attribute", ClassTest<Attribute<Vec<float, 3>>>::test(&colour), false},
        {"colour constant is no graph", ClassTest<Graph>::test(&colour), false},
    };
    for (int round = 0; round < 2; ++round) {
        for (const Row& row : rows)
            EXPECT_EQ(row.actual, row.expected) << row.label;
    }
    // A kept answer gives the object's own address back.
    EXPECT_EQ(ClassTest<Graph>::cast(static_cast<BaseObject*>(&derived)), static_cast<Graph*>(&derived));
}

/// Classes enough to fill the answer table of a test many times over.
template <int N>
class NumberedGraph : public Graph
{
};

template <int N>
class NumberedFilter : public CompFilter
{
};

template <int... N>
void makeNumbered(std::vector<std::unique_ptr<BaseObject>>& objects, std::integer_sequence<int, N...>)
{
    (objects.emplace_back(new NumberedGraph<N>()), ...);
    (objects.emplace_back(new NumberedFilter<N>()), ...);
}

TEST(ClassTest, ClassesBeyondTheTableKeepTheirAnswers)
{
    std::vector<std::unique_ptr<BaseObject>> objects;
    makeNumbered(objects, std::make_integer_sequence<int, 96>());
    // Several rounds, in both orders: answers pushed out of the table by
    // others are learnt again, never mixed up.
    for (int round = 0; round < 4; ++round) {
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const BaseObject* object = objects[round % 2 ? objects.size() - 1 - i : i].get();
            const bool graph = dynamic_cast<const Graph*>(object) != nullptr;
            ASSERT_EQ(ClassTest<Graph>::test(object), graph) << "object " << i << ", round " << round;
            ASSERT_EQ(ClassTest<CompFilter>::test(object), !graph) << "object " << i << ", round " << round;
            ASSERT_EQ(ClassTest<Graph>::cast(object), dynamic_cast<const Graph*>(object));
        }
    }
}

} // namespace ClassTestTest
