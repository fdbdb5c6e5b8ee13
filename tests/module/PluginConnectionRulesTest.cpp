/*
 * Checks how a target description decides whether one of its inputs may be fed from an output of a
 * source description. The fixture gives the target inputs and the source outputs, and asks through
 * the target's connection rules. Inputs without a rule list fall to the type test; where a list is
 * set, its rules are asked first, and fixed answers with call counts show which of them were
 * reached.
 */
#include <gtest/gtest.h>

#include <vector>

#include "module/EnumDesc.h"
#include "module/PluginConnectionRule.h"
#include "module/PluginConnectionRules.h"
#include "module/PluginDesc.h"

using Ptv::Module::PluginConnectionRule;
using Ptv::Module::PluginDesc;
using Ptv::Module::PropertyDesc;
using Ptv::Module::Type;

namespace {

/// Answers a fixed result and counts its calls.
class FixedRule : public PluginConnectionRule
{
public:
    explicit FixedRule(int result)
        : m_result(result)
    {
    }
    int evaluate(const PluginDesc&, const std::string&, const PluginDesc&, const std::string&) const override
    {
        ++calls;
        return m_result;
    }
    mutable int calls = 0;

private:
    int m_result;
};

struct ConnectionRulesFixture : ::testing::Test
{
    ConnectionRulesFixture()
    {
        target.getInputs().add(std::make_shared<PropertyDesc>("in", Type(Type::KindFloat)));
        // Has the kind of the "float" output and differs only in the second argument, yet the pair
        // is refused: the kind alone does not pass the type test.
        target.getInputs().add(std::make_shared<PropertyDesc>("uniformIn", Type(Type::KindFloat, 1)));
        target.getInputs().add(std::make_shared<PropertyDesc>("list", Type::makeList(Type(Type::KindInt), 2)));
        source.getOutputs().add(std::make_shared<PropertyDesc>("float", Type(Type::KindFloat)));
        source.getOutputs().add(std::make_shared<PropertyDesc>("int", Type(Type::KindInt)));
        source.getOutputs().add(std::make_shared<PropertyDesc>("list", Type::makeList(Type(Type::KindInt), 2)));
    }
    bool accepts(const std::string& input, const std::string& output) const
    {
        return target.getConnectionRules().acceptsConnection(input, source, output);
    }

    PluginDesc target{"target", "compnode"};
    PluginDesc source{"source", "compnode"};
};

} // namespace

TEST_F(ConnectionRulesFixture, TypeTestWithoutRules)
{
    EXPECT_TRUE(accepts("in", "float"));
    EXPECT_FALSE(accepts("in", "int"));
    EXPECT_FALSE(accepts("uniformIn", "float"));
    EXPECT_TRUE(accepts("list", "list"));
    EXPECT_FALSE(accepts("missing", "float"));
    EXPECT_FALSE(accepts("in", "missing"));
}

TEST_F(ConnectionRulesFixture, RulesDecideBeforeTheTypeTest)
{
    auto& rules = target.getConnectionRules();
    rules.setRules("in", {});
    EXPECT_FALSE(accepts("in", "float")); // an empty list rejects everything

    auto reject = std::make_shared<FixedRule>(0);
    auto defer = std::make_shared<FixedRule>(2);
    auto accept = std::make_shared<FixedRule>(1);
    // A 0 does not end the walk: the next rule is still asked, and its 2 hands the decision to the
    // type test, which takes float and refuses int.
    rules.setRules("in", {reject, defer});
    EXPECT_TRUE(accepts("in", "float"));
    EXPECT_FALSE(accepts("in", "int"));

    rules.setRules("in", {defer, accept, reject});
    EXPECT_TRUE(accepts("in", "int")); // accepted without the type test
    EXPECT_EQ(reject->calls, 2);        // not called after the acceptance

    // Here the 0 stands, as no later rule defers or accepts, so even matching types are refused.
    rules.setRules("in", {reject});
    EXPECT_FALSE(accepts("in", "float"));

    rules.addRule("uniformIn", accept);
    EXPECT_TRUE(accepts("uniformIn", "int"));
}
