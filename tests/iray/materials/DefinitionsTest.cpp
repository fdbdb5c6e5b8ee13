// Function and material definitions and the definition managers.
#include "../MDLFixtures.h"

#include "iray/materials/AnnotationsController.h"
#include "iray/materials/FunctionDefinitionMgr.h"
#include "iray/materials/MaterialDefinitionMgr.h"
#include "iray/materials/ParametersController.h"
#include "iray/materials/TransactionGuard.h"
#include "iray/types/MDLTypeFloat.h"
#include "iray/types/MDLTypeInteger.h"

using namespace Ptv::IRay;

namespace {

// The overloads of f stand in the order the lookup test expects. g is left unexported and hidden_m
// is annotated as hidden so that both filters have something to act on.
const char* const DefinitionsModule = R"(mdl 1.7;
import ::anno::*;
export float f(float a) [[ ::anno::description("first") ]] = a;
export float f(int a) = 0.0;
export float f(double a) = 0.0;
float g() = 0.0;
export material m(color c = color(0.0)) = material();
export material hidden_m() [[ ::anno::hidden() ]] = material();
)";

class DefinitionsTest : public RendererTest::MDLFixture
{
protected:
    void SetUp() override
    {
        MDLFixture::SetUp();
        ASSERT_TRUE(importModule("defs.mdl", DefinitionsModule));
    }
    // Locks the weak pointer on each call, so the fixture itself never keeps a manager alive once
    // the renderer is shut down.
    std::shared_ptr<FunctionDefinitionMgr> functions() const { return context().getFunctionDefinitionMgr().lock(); }
    std::shared_ptr<MaterialDefinitionMgr> materials() const { return context().getMaterialDefinitionMgr().lock(); }
    bool elementExists(const std::string& name) const
    {
        // Looks in the database and not in the managers, so it can tell a removed element from one
        // that has merely lost its wrapper.
        const TransactionGuard guard = TransactionGuard::plain(context());
        return rsdk::Handle<const rsdk::IInterface>(guard->access(name.c_str())).isValid();
    }
    // Keeps order and duplicates, as the lookup test checks both.
    static std::vector<std::string> names(const std::vector<FunctionDefinition::SPtr>& definitions)
    {
        std::vector<std::string> list;
        for (const auto& definition : definitions)
            list.push_back(definition->getName());
        return list;
    }
};

} // namespace

TEST_F(DefinitionsTest, FunctionDefinitions)
{
    const auto f = functions()->getFunctionDefinition("mdl::defs::f(float)");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->getModuleName(), "mdl::defs");
    EXPECT_EQ(f->getReturnValue().type->getName().str(), "mdl::float");
    EXPECT_TRUE(f->getReturnValue().annotations);
    EXPECT_TRUE(f->isExported());
    EXPECT_FALSE(functions()->getFunctionDefinition("mdl::defs::g()")->isExported());
    EXPECT_FALSE(f->hasVersionSuffix());
    std::string description;
    EXPECT_TRUE(f->getAnnotationsController()->getDescription(description));
    EXPECT_EQ(description, "first");
    EXPECT_EQ(f->getParametersController()->getParameters()->size(), 1u);
    // Compares pointers: the definition must hand out the module object that the manager holds,
    // not a second wrapper for the same module.
    EXPECT_EQ(f->getModule(), modules()->getModule("mdl::defs"));

    // A function wrapper over a material definition.
    auto misnamed = std::make_shared<FunctionDefinition>(context(), "mdl::defs::m(color)");
    // The module name can still be told although the element is not a function definition. The
    // other questions get null or false.
    EXPECT_EQ(misnamed->getModuleName(), "mdl::defs");
    EXPECT_FALSE(misnamed->getReturnValue().type);
    EXPECT_FALSE(misnamed->isExported());
    EXPECT_FALSE(misnamed->needsArguments());
    EXPECT_FALSE(misnamed->isFieldAccess());
    misnamed.reset();
    // The wrapper is gone by now. As it never wrapped a function definition, its end must not take
    // the material's element along.
    EXPECT_TRUE(elementExists("mdl::defs::m(color)"));
}

TEST_F(DefinitionsTest, SpecialDefinitions)
{
    // Pairs a definition with its expected full name and with whether it needs arguments, which
    // holds for the templated operators but not for the ordinary functions.
    struct Case
    {
        FunctionDefinition::SPtr definition;
        const char* name;
        bool needsArguments;
    };
    // The order matters, because the checks after the loop pick entries 0, 4 and 5 by index. A row
    // inserted before them would shift those checks to other definitions.
    const Case cases[] = {
        {functions()->getArrayConstructorDefinition(), "mdl::T[](...)", true},
        {functions()->getArrayIndexDefinition(), "mdl::operator[](<0>[],int)", true},
        {functions()->getArrayLengthDefinition(), "mdl::operator_len(<0>[])", true},
        {functions()->getCastDefinition(), "mdl::operator_cast(<0>)", true},
        {functions()->getTernaryOperatorDefinition(), "mdl::operator?(bool,<0>,<0>)", true},
        {functions()->getFunctionDefinition("mdl::base::texture_return.tint(::base::texture_return)"),
         "mdl::base::texture_return.tint(::base::texture_return)", false},
        {functions()->getFunctionDefinition("mdl::defs::f(float)"), "mdl::defs::f(float)", false},
    };
    for (const Case& c : cases) {
        // Fatal, because the following lines use the pointer.
        ASSERT_TRUE(c.definition) << c.name;
        EXPECT_EQ(c.definition->getName(), c.name);
        EXPECT_EQ(c.definition->needsArguments(), c.needsArguments) << c.name;
    }
    EXPECT_TRUE(cases[0].definition->isArrayConstructor());
    EXPECT_TRUE(cases[4].definition->isTernary());
    EXPECT_TRUE(cases[5].definition->isFieldAccess());
    // Asking again must give the very same wrapper, as the comparison is by pointer.
    EXPECT_EQ(functions()->getTernaryOperatorDefinition(), cases[4].definition);

    modules()->clearModules();
    // The array above still holds the old wrapper, so the null shows that the manager goes by the
    // loaded modules and does not hand out what someone else keeps alive.
    EXPECT_FALSE(functions()->getTernaryOperatorDefinition());
}

TEST_F(DefinitionsTest, LookupsByName)
{
    // A name without a signature matches all three overloads, and the first one declared is
    // returned.
    EXPECT_EQ(functions()->getFunctionDefinitions("mdl::defs::f")->getName(), "mdl::defs::f(float)");
    EXPECT_EQ(names(functions()->getFunctionOverloads("mdl::defs::f")),
              (std::vector<std::string>{"mdl::defs::f(float)", "mdl::defs::f(int)", "mdl::defs::f(double)"}));
    std::vector<FunctionDefinition::SPtr> list = {functions()->getFunctionDefinition("mdl::defs::g()"),
                                                  functions()->getFunctionDefinition("mdl::defs::f(int)")};
    // Appending neither clears the list nor drops duplicates: two entries plus three overloads
    // give five, with f(int) in there twice.
    EXPECT_TRUE(functions()->appendFunctionDefinitions(list, "mdl::defs::f"));
    EXPECT_EQ(names(list), (std::vector<std::string>{"mdl::defs::g()", "mdl::defs::f(int)", "mdl::defs::f(float)",
                                                     "mdl::defs::f(int)", "mdl::defs::f(double)"}));
    // Cuts the list back to its first two entries, so the failed append below can be seen to add
    // nothing.
    list.resize(2);
    EXPECT_FALSE(functions()->appendFunctionDefinitions(list, "mdl::defs::none"));
    EXPECT_EQ(list.size(), 2u);
    // Nothing is loaded for a name whose module is not.
    const std::size_t count = modules()->getModules().size();
    EXPECT_FALSE(functions()->getFunctionDefinition("mdl::unloaded::f()"));
    EXPECT_EQ(modules()->getModules().size(), count);

    // Source type first, target second: from int to float the answer is the function named after
    // the target that takes the source, mdl::float(int).
    const auto conversion =
        functions()->getConversionFunctionDefinition(MDLTypeInteger::create(), MDLTypeFloat::create());
    ASSERT_TRUE(conversion);
    EXPECT_EQ(conversion->getName(), "mdl::float(int)");
}

TEST_F(DefinitionsTest, MaterialDefinitions)
{
    EXPECT_FALSE(materials()->getMaterialDefinition(""));
    const auto m = materials()->getMaterialDefinition("mdl::defs::m(color)");
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->isExported());
    EXPECT_EQ(m->getReturnValue().type->getName().str(), "mdl::material");
    // The flag decides whether hidden materials are included: the same name finds none without it
    // and one with it. The name is given without its module.
    EXPECT_EQ(materials()->getMaterialDefinitions("hidden_m", false).size(), 0u);
    EXPECT_EQ(materials()->getMaterialDefinitions("hidden_m", true).size(), 1u);
    EXPECT_EQ(materials()->getMaterialDefinitions("m", false).size(), 1u);
    // An empty name matches nothing; it does not stand for all materials, even with hidden ones
    // included.
    EXPECT_TRUE(materials()->getMaterialDefinitions("", true).empty());

    // Taken before the wrapper below exists, so that the comparison after the block covers its
    // whole life.
    const std::size_t removed = control()->elements_removed();
    {
        // Nothing of this name is in the module. The module name and the material return type are
        // still answered, and the destructor at the end of the block must not count as a removal.
        const MaterialDefinition absent(context(), "mdl::defs::absent()");
        EXPECT_EQ(absent.getModuleName(), "mdl::defs");
        EXPECT_EQ(absent.getReturnValue().type->getName().str(), "mdl::material");
        EXPECT_FALSE(absent.isExported());
    }
    EXPECT_EQ(control()->elements_removed(), removed);
}

TEST_F(DefinitionsTest, TheLastWrapperRemovesTheDefinition)
{
    // A module loaded behind the manager's back has no wrapper yet.
    m_folder.write("alone.mdl", "mdl 1.7;\nexport float f() = 0.0;\n");
    {
        // The block ends the plain transaction before the wrappers are made, so they look for the
        // definition after the load is complete.
        TransactionGuard guard = TransactionGuard::plain(context());
        ASSERT_EQ(context().getMdlImpexpApi()->load_module(guard.get(), "::alone", nullptr), 0);
    }
    auto first = std::make_shared<FunctionDefinition>(context(), "mdl::alone::f()");
    auto second = std::make_shared<FunctionDefinition>(context(), "mdl::alone::f()");
    // Read after both wrappers exist, so that whatever their construction does to the stamp is
    // left out of the comparison.
    const std::uint32_t stamp = context().getTransactionTimeStamp();
    first.reset();
    EXPECT_TRUE(elementExists("mdl::alone::f()"));
    // The first wrapper's end opens no counted transaction, and neither does the plain read in
    // between.
    EXPECT_EQ(context().getTransactionTimeStamp(), stamp);
    second.reset();
    EXPECT_FALSE(elementExists("mdl::alone::f()"));
    // Exactly one counted transaction removes the element. From a stamp of 10, it would still be
    // 10 after the first reset and 11 after the second.
    EXPECT_EQ(context().getTransactionTimeStamp(), stamp + 1);
}

TEST_F(DefinitionsTest, WrappersOutliveTheirContext)
{
    auto f = functions()->getFunctionDefinition("mdl::defs::f(float)");
    ASSERT_TRUE(f);
    // The test's own reference keeps the wrapper alive through the whole shutdown, including the
    // end of the context it belongs to.
    m_manager->stop();
    m_manager->release();
    m_manager.reset();
    // The context is gone: the wrapper answers empty and dies quietly.
    EXPECT_EQ(f->getContext(), nullptr);
    // The same call gave mdl::defs while the context was there. Now it must answer from the null
    // context without touching the database.
    EXPECT_EQ(f->getModuleName(), "");
    EXPECT_FALSE(f->isTernary());
    // The last reference goes with no context left, so the destructor has no database to remove an
    // element from and must cope with that.
    f.reset();
}
