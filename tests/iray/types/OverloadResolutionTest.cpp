// Overload resolution: the special operators, matching, deduction of open
// types and the return record.
#include "../MDLFixtures.h"

#include "iray/materials/FunctionDefinitionMgr.h"
#include "iray/types/MDLTypeArray.h"
#include "iray/types/MDLTypeFloat.h"
#include "iray/types/MDLTypeInteger.h"
#include "iray/types/MDLTypeString.h"
#include "iray/types/MDLTypeVector.h"
#include "iray/types/OverloadResolution.h"
#include "iray/types/TypePrinting.h"

#include <sstream>

using namespace Ptv::IRay;

namespace {

// Each declaration sets up one case. The two h overloads take different types but both return
// float, while the two k overloads differ in parameter and in return type. u demands a uniform
// argument, none has no parameter to fill, and secret lacks the export keyword, so the overload
// search does not list it.
const char* const ResolutionModule = R"(mdl 1.7;
export float h(float a) = a;
export float h(int a) = 0.0;
export int k(float a) = 0;
export float k(int a) = 0.0;
export float u(uniform float a) = a;
export float none() = 0.0;
float secret(float a) = a;
)";

class OverloadResolutionTest : public RendererTest::MDLFixture
{
protected:
    void SetUp() override
    {
        MDLFixture::SetUp();
        // A fatal failure here keeps the test body from running, so the tests can dereference the
        // definitions of this module without checking them first.
        ASSERT_TRUE(importModule("ov.mdl", ResolutionModule));
    }
    // The name has to carry its parameter list, as in "mdl::ov::h(float)".
    FunctionDefinition::SPtr definition(const std::string& name) const
    {
        return context().getFunctionDefinitionMgr().lock()->getFunctionDefinition(name);
    }
    // Turns the slots into text so that one comparison covers their number, their order, the types
    // and their modifiers.
    static std::vector<std::string> printed(const std::vector<Type::SPtr>& types)
    {
        std::vector<std::string> texts;
        for (const auto& type : types)
            texts.push_back(printedType(type));
        return texts;
    }
    static std::string printedType(const Type::SPtr& type)
    {
        // An open slot is a null pointer. It gets a word of its own because the streaming below
        // dereferences the pointer.
        if (!type)
            return "empty";
        std::ostringstream stream;
        stream << *type;
        return stream.str();
    }
    static std::vector<std::string> names(const std::vector<FunctionDefinition::SPtr>& definitions)
    {
        std::vector<std::string> list;
        for (const auto& d : definitions)
            list.push_back(d->getName());
        return list;
    }
};

} // namespace

TEST_F(OverloadResolutionTest, Ternary)
{
    const auto ternary = context().getFunctionDefinitionMgr().lock()->getTernaryOperatorDefinition();
    ASSERT_TRUE(ternary);
    std::vector<FunctionDefinition::SPtr> matching;
    // A null slot is open: the call has to deduce it. The condition is left open here and both
    // values are float, so the operator's own signature must supply bool.
    std::vector<Type::SPtr> arguments = {nullptr, MDLTypeFloat::create(), MDLTypeFloat::create()};
    ReturnValue record;
    resolveOverloads(context(), matching, ternary, arguments, record, false);
    EXPECT_EQ(printed(arguments), (std::vector<std::string>{"[auto] bool", "[auto] float", "[auto] float"}));
    EXPECT_EQ(arguments[0]->getName().str(), "mdl::bool");
    EXPECT_EQ(printedType(record.type), "[auto] float");
    // The operator leaves the annotations empty even though it is the one match, unlike the single
    // module function h(int) further down.
    EXPECT_FALSE(record.annotations);
    // Both values share the placeholder <0>, so they have to agree on one type, and that type is
    // also the result.
    EXPECT_EQ(names(matching), std::vector<std::string>{"mdl::operator?(bool,<0>,<0>)"});

    struct Case
    {
        const char* title;
        std::vector<Type::SPtr> arguments;
    };
    // Each row breaks one rule: int does not fit the bool condition, float and string cannot both
    // be <0>, and two slots are too few for three parameters.
    const Case failing[] = {
        {"an int condition", {MDLTypeInteger::create(), MDLTypeFloat::create(), nullptr}},
        {"values that do not fit each other", {nullptr, MDLTypeFloat::create(), MDLTypeString::create()}},
        {"too few slots", {nullptr, MDLTypeFloat::create()}},
    };
    for (const Case& c : failing) {
        // The call overwrites its slots, so it works on a copy and the row keeps its original
        // argument count for the comparison.
        std::vector<Type::SPtr> slots = c.arguments;
        // Presetting a string type makes a record that was left alone distinguishable from one
        // that was cleared.
        ReturnValue untouched{MDLTypeString::create(), nullptr};
        resolveOverloads(context(), matching, ternary, slots, untouched, false);
        // A failed match empties the slots that came in with a type as well, but keeps their
        // number: the row with two slots ends as two empty ones.
        EXPECT_EQ(printed(slots), std::vector<std::string>(c.arguments.size(), "empty")) << c.title;
        // The list still holds the operator from the successful call when the loop starts, so this
        // also shows that a failure clears earlier matches.
        EXPECT_TRUE(matching.empty()) << c.title;
        EXPECT_EQ(printedType(untouched.type), "[auto] string") << c.title;
    }
    // Each <0> is replaced by the given text, the concrete bool stays, and the "mdl::" prefix is
    // dropped.
    EXPECT_EQ(getResolvedSignature(context(), ternary, "T"), "operator?(bool,T,T)");
}

TEST_F(OverloadResolutionTest, ArrayIndexAndLength)
{
    const auto functions = context().getFunctionDefinitionMgr().lock();
    const auto index = functions->getArrayIndexDefinition();
    std::vector<FunctionDefinition::SPtr> matching;
    std::vector<Type::SPtr> arguments = {MDLTypeArray::create(MDLTypeFloat::create(), 4), nullptr};
    ReturnValue record;
    resolveOverloads(context(), matching, index, arguments, record, false);
    // The array comes back without its size of 4, and the open index is deduced as int. The result
    // is the element type.
    EXPECT_EQ(printed(arguments), (std::vector<std::string>{"[auto] array[] of [auto] float", "[auto] int"}));
    EXPECT_EQ(printedType(record.type), "[auto] float");

    // The slots are filled again before each call because the previous one replaced their
    // contents.
    arguments = {MDLTypeArray::create(MDLTypeFloat::create(), 4), nullptr};
    // Indexing an array of float gives float, so asking for an int result rules the operator out
    // and empties both slots.
    resolveOverloadsForReturnType(context(), matching, index, arguments, MDLTypeInteger::create(), false);
    EXPECT_EQ(printed(arguments), (std::vector<std::string>{"empty", "empty"}));
    EXPECT_TRUE(matching.empty());

    // The index operator takes vectors too. Unlike the array above, the vector keeps its size of 3
    // in the deduced slot.
    arguments = {MDLTypeVector::createFloat3(), nullptr};
    resolveOverloads(context(), matching, index, arguments, record, false);
    EXPECT_EQ(printedType(arguments[0]), "[auto] vector[3] of [auto] float");
    EXPECT_EQ(printedType(record.type), "[auto] float");

    const auto length = functions->getArrayLengthDefinition();
    arguments = {MDLTypeArray::create(MDLTypeFloat::create(), 3)};
    // The operator matches, yet the slot ends empty: this call does not hand back the array type
    // that was passed in. The plain call below does, without the size.
    resolveOverloadsForReturnType(context(), matching, length, arguments, MDLTypeInteger::create(), false);
    EXPECT_EQ(printed(arguments), std::vector<std::string>{"empty"});
    EXPECT_EQ(names(matching), std::vector<std::string>{"mdl::operator_len(<0>[])"});
    arguments = {MDLTypeArray::create(MDLTypeFloat::create(), 3)};
    resolveOverloads(context(), matching, length, arguments, record, false);
    EXPECT_EQ(printed(arguments), std::vector<std::string>{"[auto] array[] of [auto] float"});
    EXPECT_EQ(printedType(record.type), "[auto] int");
    // With no slot for the operator's one parameter nothing matches, and the match left by the
    // previous call is removed.
    std::vector<Type::SPtr> noSlot;
    resolveOverloads(context(), matching, length, noSlot, record, false);
    EXPECT_TRUE(matching.empty());
}

TEST_F(OverloadResolutionTest, OverloadsDeduceWhatTheyShare)
{
    std::vector<FunctionDefinition::SPtr> matching;
    std::vector<Type::SPtr> arguments = {nullptr};
    ReturnValue record;
    // One overload stands for the whole set: passing h(float) also brings in h(int).
    resolveOverloads(context(), matching, definition("mdl::ov::h(float)"), arguments, record, false);
    EXPECT_EQ(names(matching), (std::vector<std::string>{"mdl::ov::h(float)", "mdl::ov::h(int)"}));
    EXPECT_EQ(printed(arguments), std::vector<std::string>{"empty"}); // float and int differ
    EXPECT_EQ(printedType(record.type), "[auto] float");              // both return float

    arguments = {nullptr};
    resolveOverloads(context(), matching, definition("mdl::ov::k(float)"), arguments, record, false);
    // k(float) returns int and k(int) returns float, so there is no common return type. The record
    // held float from the call before, which means it is cleared and not merely left unset.
    EXPECT_EQ(printedType(record.type), "empty");

    // An int argument leaves only h(int), although the search was started from h(float); matching
    // does not convert int to float.
    arguments = {MDLTypeInteger::create()};
    resolveOverloads(context(), matching, definition("mdl::ov::h(float)"), arguments, record, false);
    EXPECT_EQ(names(matching), std::vector<std::string>{"mdl::ov::h(int)"});
    EXPECT_EQ(printed(arguments), std::vector<std::string>{"[auto] int"});
    EXPECT_EQ(record.type->getName().str(), "mdl::float");
    EXPECT_TRUE(record.annotations); // the one candidate's own record

    // A varying argument never binds a uniform parameter.
    arguments = {MDLTypeFloat::create(Type::Varying)};
    resolveOverloads(context(), matching, definition("mdl::ov::u(float)"), arguments, record, false);
    EXPECT_TRUE(matching.empty());
    EXPECT_EQ(printed(arguments), std::vector<std::string>{"[uniform] float"}); // deduced from the candidate
    arguments = {MDLTypeFloat::create(Type::Uniform)};
    resolveOverloads(context(), matching, definition("mdl::ov::u(float)"), arguments, record, false);
    EXPECT_EQ(matching.size(), 1u);

    EXPECT_EQ(getResolvedSignature(context(), definition("mdl::ov::none()"), "T"), "none()");
    // The float of h is replaced by the text as well, whereas bool kept its name in the ternary's
    // signature. h has a second overload that takes int in the same place.
    EXPECT_EQ(getResolvedSignature(context(), definition("mdl::ov::h(float)"), "T"), "h(T)");
    // The first overload is the one the module declares first, whichever member of the set is
    // passed in.
    EXPECT_EQ(getFirstOverload(definition("mdl::ov::h(int)"))->getName(), "mdl::ov::h(float)");
}

TEST_F(OverloadResolutionTest, ByName)
{
    EXPECT_EQ(findFunctionDefinition(context(), "mdl::ov::h(int)")->getName(), "mdl::ov::h(int)");
    // No h takes bool, so the lookup falls back to the first overload with one parameter. With two
    // parameters, as in the next line, there is none to fall back to.
    EXPECT_EQ(findFunctionDefinition(context(), "mdl::ov::h(bool)")->getName(), "mdl::ov::h(float)");
    EXPECT_FALSE(findFunctionDefinition(context(), "mdl::ov::h(bool,bool)"));
    EXPECT_FALSE(findFunctionDefinition(context(), "mdl::nowhere::h(int)"));

    // A definition its module holds but its overload search does not list
    // (it is not exported) is taken alone with its parameter types.
    std::vector<FunctionDefinition::SPtr> matching;
    std::vector<Type::SPtr> arguments = {nullptr};
    // The preset string survives the call: a definition taken alone fills the argument slots but
    // does not write its float return type here.
    ReturnValue record{MDLTypeString::create(), nullptr};
    resolveOverloadsByName(context(), matching, "mdl::ov::secret(float)", arguments, record);
    EXPECT_EQ(names(matching), std::vector<std::string>{"mdl::ov::secret(float)"});
    EXPECT_EQ(printed(arguments), std::vector<std::string>{"[auto] float"});
    EXPECT_EQ(printedType(record.type), "[auto] string");

    arguments = {MDLTypeInteger::create()};
    // The bare name without a parameter list is enough. Both overloads return the requested float,
    // so the int argument decides.
    resolveOverloadsByNameForReturnType(context(), matching, "mdl::ov::h", arguments, MDLTypeFloat::create());
    EXPECT_EQ(names(matching), std::vector<std::string>{"mdl::ov::h(int)"});
    // An unknown module gives an empty list, and h(int) from the call before does not linger.
    resolveOverloadsByName(context(), matching, "mdl::nowhere::h", arguments, record);
    EXPECT_TRUE(matching.empty());
}
