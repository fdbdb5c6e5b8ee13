// One MDL module: its tables, name keys, versioned definitions, types,
// overload queries and the removal of its element.
#include "../MDLFixtures.h"

#include "iray/types/MDLTypeCall.h"
#include "iray/types/MDLTypeFloat.h"
#include "iray/types/MDLTypeStruct.h"
#include "iray/types/MDLTypeInteger.h"
#include "iray/materials/TransactionGuard.h"
#include "iray/types/TypePrinting.h"

#include <sstream>

using namespace Ptv::IRay;

namespace {

// Source of the module mdl::ov that the overload tests import. f has three overloads that differ
// in parameter types and, for the third, in return type and a defaulted b. g has two versioned
// definitions with the same parameter list. The expected lists below follow this declaration
// order, so reordering or adding a function changes several tests.
const char* const OverloadsModule = R"(mdl 1.7;
export float f(float a) = a;
export float f(int a) = 0.0;
export int f(float a, float b = 1.0) = 0;
export float g$1.6(float a) = a;
export float g$1.7(float a) = a;
export material m(color c = color(1.0)) = material();
)";

class MDLModuleTest : public RendererTest::MDLFixture
{
protected:
    // Turns definitions into names so that whole lists, order included, compare in one
    // expectation. A null entry becomes "<empty>", so a failed look-up shows as a mismatch instead
    // of a crash.
    static std::vector<std::string> names(const std::vector<FunctionDefinition::SPtr>& definitions)
    {
        std::vector<std::string> list;
        for (const auto& definition : definitions)
            list.push_back(definition ? definition->getName() : "<empty>");
        return list;
    }
    // The result may be null when the import fails, so each caller asserts on it before use.
    MDLModule::SPtr overloads() { return importModule("ov.mdl", OverloadsModule); }
};

} // namespace

TEST_F(MDLModuleTest, BuiltinsHoldTheirTypesInOrder)
{
    const auto builtins = modules()->getBuiltinsModule();
    ASSERT_TRUE(builtins);
    EXPECT_TRUE(builtins->isBuiltins());
    std::vector<std::string> types;
    for (const auto& type : builtins->getTypes())
        types.push_back(type->getName().str());
    // This must be an assertion: with fewer types the resize below would pad the list with empty
    // strings instead of cutting it.
    ASSERT_GE(types.size(), 47u);
    types.resize(47); // converted types may have been added since
    // Five scalar types, 12 vectors, 18 matrices and 12 resource, distribution and reference types
    // make the 47 entries kept above. A type added here needs both numbers raised.
    const std::vector<std::string> expected = {
        "mdl::bool", "mdl::int", "mdl::float", "mdl::double", "mdl::string",
        "mdl::bool2", "mdl::bool3", "mdl::bool4", "mdl::int2", "mdl::int3", "mdl::int4",
        "mdl::float2", "mdl::float3", "mdl::float4", "mdl::double2", "mdl::double3", "mdl::double4",
        "mdl::float2x2", "mdl::float2x3", "mdl::float2x4", "mdl::float3x2", "mdl::float3x3", "mdl::float3x4",
        "mdl::float4x2", "mdl::float4x3", "mdl::float4x4",
        "mdl::double2x2", "mdl::double2x3", "mdl::double2x4", "mdl::double3x2", "mdl::double3x3",
        "mdl::double3x4", "mdl::double4x2", "mdl::double4x3", "mdl::double4x4",
        "mdl::light_profile", "mdl::bsdf_measurement",
        "mdl::texture_2d", "mdl::texture_3d", "mdl::texture_cube", "mdl::texture_ptex",
        "mdl::edf", "mdl::vdf", "mdl::bsdf", "mdl::hair_bsdf", "mdl::call", "mdl::paramref"};
    EXPECT_EQ(types, expected);
    // The same type under the name with and without "<builtins>::".
    EXPECT_EQ(builtins->getType("mdl::<builtins>::float"), builtins->getType("mdl::float"));
}

TEST_F(MDLModuleTest, BuiltinsAnswerForNamesWithAndWithoutTheirModule)
{
    const auto builtins = modules()->getBuiltinsModule();
    const auto texture = builtins->getFunctionDefinition("mdl::<builtins>::texture_2d(string,::tex::gamma_mode,string)");
    ASSERT_TRUE(texture);
    // The look-up accepted "<builtins>" in the key, but the definition reports its name without
    // it. The next look-up by that shorter name must give the same object.
    EXPECT_EQ(texture->getName(), "mdl::texture_2d(string,::tex::gamma_mode,string)");
    EXPECT_EQ(builtins->getFunctionDefinition("mdl::texture_2d(string,::tex::gamma_mode,string)"), texture);
    // The leading "mdl" is part of the key; the MDL spelling of the name alone finds nothing.
    EXPECT_FALSE(builtins->getFunctionDefinition("::texture_2d(string,::tex::gamma_mode,string)"));
    // A module answers for its own functions only: mdl::base does not pass on a name the built-ins
    // hold.
    EXPECT_FALSE(modules()->getModule("mdl::base")->getFunctionDefinition(texture->getName()));
}

TEST_F(MDLModuleTest, TablesKeysAndVersionedDefinitions)
{
    const auto module = overloads();
    ASSERT_TRUE(module);
    // Three f and two g; the material m is kept apart and does not count here.
    EXPECT_EQ(module->getFunctionDefinitions().size(), 5u);
    ASSERT_TRUE(module->getMaterialDefinition("mdl::ov::m(color)"));
    // The key of a material includes its parameter list, so the bare name misses.
    EXPECT_FALSE(module->getMaterialDefinition("mdl::ov::m"));
    std::string file;
    EXPECT_TRUE(module->getModuleFileName(file));
    EXPECT_EQ(file, m_folder.filePath("ov.mdl"));
    EXPECT_FALSE(module->isStandardModule());

    // Exact key, the renderer's overloads of a name, versioned definitions.
    EXPECT_EQ(names(module->getFunctionDefinitions("mdl::ov::f(int)")), std::vector<std::string>{"mdl::ov::f(int)"});
    EXPECT_EQ(names(module->getFunctionDefinitions("mdl::ov::f")),
              (std::vector<std::string>{"mdl::ov::f(float)", "mdl::ov::f(int)", "mdl::ov::f(float,float)"}));
    // No definition is called exactly g(float). The answer is the definitions whose names match
    // once the version suffix is left out, here $1.6 and $1.7.
    EXPECT_EQ(names(module->getFunctionDefinitions("mdl::ov::g(float)")),
              (std::vector<std::string>{"mdl::ov::g$1.6(float)", "mdl::ov::g$1.7(float)"}));
    // The null entry already in the vector shows that a failed append leaves the caller's contents
    // alone: the size stays 1.
    std::vector<FunctionDefinition::SPtr> kept = {nullptr};
    EXPECT_FALSE(module->appendFunctionDefinitions(kept, "mdl::base::file_texture"));
    EXPECT_EQ(kept.size(), 1u);
    // A module without functions answers the renderer step with nothing.
    EXPECT_TRUE(modules()->getModule("mdl::std")->getFunctionDefinitions("mdl::std::f").empty());

    // Types of other modules arrive through addType; the first stays.
    EXPECT_FALSE(module->getType("mdl::ov::t"));
    // Both structs carry the same name and differ in their last argument, so comparing pointers
    // afterwards tells which one the module kept.
    const auto first = std::make_shared<MDLTypeStruct>(DataFactory(), "mdl::ov::t",
                                                       std::vector<MDLTypeStruct::Member>{}, 0, Type::None);
    const auto second = std::make_shared<MDLTypeStruct>(DataFactory(), "mdl::ov::t",
                                                        std::vector<MDLTypeStruct::Member>{}, 0, Type::Uniform);
    EXPECT_TRUE(module->addType(first));
    // True here does not mean that the object passed in was stored: the duplicate name is accepted
    // and the earlier type stays.
    EXPECT_TRUE(module->addType(second));
    EXPECT_EQ(module->getType("mdl::ov::t"), first);
}

TEST_F(MDLModuleTest, OverloadFiltersKeepTheRenderersOrder)
{
    const auto module = overloads();
    ASSERT_TRUE(module);
    EXPECT_EQ(names(module->getFunctionOverloads("mdl::ov::f")),
              (std::vector<std::string>{"mdl::ov::f(float)", "mdl::ov::f(int)", "mdl::ov::f(float,float)"}));
    EXPECT_TRUE(module->getFunctionOverloads("mdl::base::file_texture").empty()); // another module's name
    EXPECT_TRUE(module->getFunctionOverloads("mdl::ov::none").empty());

    struct Case
    {
        const char* title;
        OverloadFilter filter;
        std::vector<std::string> expected;
    };
    // A filter value counts only together with its check flag, so each filter below sets both.
    OverloadFilter count;
    count.checkParameterCount = true;
    // The count covers declared parameters, defaults included: f(float,float) has two and drops
    // out, although a call could leave out b.
    count.parameterCount = 1;
    OverloadFilter noCount = count;
    noCount.parameterCount = 3;
    OverloadFilter returns;
    returns.checkReturnType = true;
    returns.returnType = MDLTypeFloat::create();
    OverloadFilter parameters;
    parameters.checkParameterTypes = true;
    // Parameters the filter does not name are ignored: f(float,float) passes on its float a, while
    // f(int) fails on the type of a.
    parameters.parameterTypes = {{"a", MDLTypeFloat::create()}};
    OverloadFilter missingParameter;
    missingParameter.checkParameterTypes = true;
    // A candidate without the named parameter is dropped, which leaves the one overload that
    // declares b.
    missingParameter.parameterTypes = {{"b", MDLTypeFloat::create()}};
    const std::vector<Case> cases = {
        {"count", count, {"mdl::ov::f(float)", "mdl::ov::f(int)"}},
        {"no overload has the count", noCount, {}},
        {"return type", returns, {"mdl::ov::f(float)", "mdl::ov::f(int)"}},
        {"named parameter types", parameters, {"mdl::ov::f(float)", "mdl::ov::f(float,float)"}},
        {"a parameter only one candidate has", missingParameter, {"mdl::ov::f(float,float)"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(module->getFunctionOverloads("mdl::ov::f", c.filter)), c.expected) << c.title;
    // A material among the candidates empties the answer.
    EXPECT_TRUE(module->getFunctionOverloads("mdl::ov::m", returns).empty());
    EXPECT_TRUE(module->getFunctionOverloads("mdl::ov::m").empty());
    OverloadFilter materialCount;
    materialCount.checkParameterCount = true;
    materialCount.parameterCount = 7;
    EXPECT_TRUE(module->getFunctionOverloads("mdl::ov::m", materialCount).empty()); // skipped, not mapped

    // Overloads of a definition; a material definition gives none.
    const auto definition = module->getFunctionDefinition("mdl::ov::f(int)");
    // The definition asked is itself among the answers, and the filter applies to the whole set of
    // overloads of its name.
    EXPECT_EQ(names(definition->getOverloads(count)), (std::vector<std::string>{"mdl::ov::f(float)", "mdl::ov::f(int)"}));
    EXPECT_EQ(names(definition->getOverloads()), names(definition->getOverloads(OverloadFilter())));
    // Built directly on the material's database name, because the module's function table has no
    // such entry to hand out.
    const FunctionDefinition material(context(), "mdl::ov::m(color)");
    EXPECT_TRUE(module->getFunctionOverloads(material).empty());
}

TEST_F(MDLModuleTest, ResolvingAnOverloadForArgumentTypes)
{
    const auto module = overloads();
    ASSERT_TRUE(module);
    const auto definition = module->getFunctionDefinition("mdl::ov::f(float)");
    // The starting definition supplies the name, not the answer: from f(float), an int argument
    // leads to f(int). The braces wrap the single result in a vector for names().
    EXPECT_EQ(names({definition->findOverloadForArgumentTypes({{"a", MDLTypeInteger::create()}})}),
              std::vector<std::string>{"mdl::ov::f(int)"});
    // Both f(float) and f(float,float) take a float a, since b has a default; the expected answer
    // is the one without the extra parameter.
    EXPECT_EQ(names({module->resolveFunctionOverload(*definition, {{"a", MDLTypeFloat::create()}})}),
              std::vector<std::string>{"mdl::ov::f(float)"});
    EXPECT_FALSE(module->resolveFunctionOverload(*definition, {{"a", MDLTypeCall::create()}}));
    EXPECT_FALSE(module->resolveFunctionOverload(*definition, {}));    // every overload needs "a"
    const auto base = modules()->getModule("mdl::base");
    // The same arguments resolve in mdl::ov above, so the null comes from asking a module that
    // does not own the definition.
    EXPECT_FALSE(base->resolveFunctionOverload(*definition, {{"a", MDLTypeFloat::create()}}));
}

TEST_F(MDLModuleTest, ExtraWrappersLeaveTheDefinitionInTheDatabase)
{
    const auto module = overloads();
    ASSERT_TRUE(module);
    // Taken before the wrapper exists, so that a removal caused by its destruction at the end of
    // the inner block shows as a difference.
    const std::size_t removed = control()->elements_removed();
    {
        const auto extra = module->createFunctionDefinition("mdl::ov::f(int)");
        ASSERT_TRUE(extra);
        // The return type is float although the parameter is int, so this value cannot come from
        // the parameter by mistake.
        EXPECT_EQ(extra->getReturnValue().type->getName().str(), "mdl::float");
    }
    EXPECT_EQ(control()->elements_removed(), removed);
    EXPECT_TRUE(module->getFunctionDefinition("mdl::ov::f(int)")->isExported());
    // Asks the database itself, since the module's own definition object could still answer from
    // what it holds.
    const TransactionGuard guard = TransactionGuard::plain(context());
    EXPECT_TRUE(rsdk::Handle<const rsdk::IInterface>(guard->access("mdl::ov::f(int)")));
}
