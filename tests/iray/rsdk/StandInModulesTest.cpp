// The MDL side of the renderer SDK stand-in that the module and definition
// tests rely on: the import of the shipped and of found modules, module and
// definition elements, overload listing, instantiation and set-argument
// codes.
#include "../MDLFixtures.h"
#include "../RendererTestSupport.h"
#include "support/TestSupport.h"

#include "platform/rsdk/Data.h"
#include "platform/rsdk/Scene.h"
#include "tests/module/NumericLocale.h"

#include <sys/stat.h>

using namespace Ptv::IRay;

namespace {

// Each test writes MDL sources into a temporary folder, adds that folder to the MDL search paths
// and imports modules by name, then compares the result codes and messages with exact
// expectations. An import runs in a transaction of its own that is committed at the end, so a test
// sees the new modules through a transaction it opens afterwards. From there it reads module,
// definition and call elements by their database names, such as "mdl::fix::m::f(int)", and commits
// again. Sources and the search path have to be in place before the import that needs them.
class StandInModulesTest : public RendererTest::RendererFixture
{
protected:
    // The caller holds the new transaction and has to commit it. Elements read through it are
    // released or no longer used by then.
    rsdk::Handle<rsdk::ITransaction> open() const
    {
        return rsdk::Handle<rsdk::ITransaction>(context().getGlobalScope()->create_transaction());
    }
    /// Loads the module through the import API; the messages of a failure
    /// go into `messages`.
    std::int32_t load(const char* name, std::vector<std::string>* messages = nullptr) const
    {
        // The import gets its own transaction, so a caller that wants to read the module opens
        // another one after this method returns.
        auto transaction = open();
        rsdk::Handle<rsdk::IMdl_execution_context> execution(
            context().getMdlFactory()->create_execution_context());
        // The tests rely on these codes: 0 for a module newly loaded, 1 for one that was already
        // there, -1 for a malformed name and -2 for an import that failed.
        const std::int32_t result = context().getMdlImpexpApi()->load_module(transaction.get(), name, execution.get());
        // A null `messages` skips the loop altogether. Messages are appended, never cleared here,
        // so a test that reuses its vector clears it between two loads.
        for (std::size_t i = 0; messages && i < execution->get_messages_count(); ++i) {
            rsdk::Handle<const rsdk::IMessage> message(execution->get_message(i));
            messages->push_back(message->get_string());
        }
        // The commit follows a failed import too; the test of the long chains checks that such a
        // commit leaves no module of the failed import behind.
        transaction->commit();
        return result;
    }
    // Reads a database element by its full name and asks it for the interface T. The tests check
    // the returned handle before they use it, since a missing element or one of another kind shows
    // as an empty handle.
    template<class T>
    static rsdk::Handle<const T> element(rsdk::ITransaction* transaction, const std::string& name)
    {
        const rsdk::Handle<const rsdk::IInterface> found(transaction->access(name.c_str()));
        return found.as<const T>();
    }
    /// The texture that the default of the parameter holds as a constant;
    /// null when it holds none.
    static rsdk::Handle<const rsdk::ITexture> defaultTexture(rsdk::ITransaction* transaction,
                                                             const rsdk::IExpression_list& defaults,
                                                             const char* parameter)
    {
        // A default may be a constant or a call. The cast gives an empty handle for a call, for
        // instance for `::state::normal()`, and the method then returns null.
        const auto constant = rsdk::Handle<const rsdk::IExpression>(defaults.get_expression(parameter))
                                  .as<const rsdk::IExpression_constant>();
        if (!constant)
            return {};
        // The value of a texture constant is the name of a database element, not a file path, and
        // may be null when no texture is attached. Hence the check before the name is looked up.
        const auto texture = rsdk::Handle<const rsdk::IValue>(constant->get_value()).as<const rsdk::IValue_texture>();
        if (!texture || !texture->get_value())
            return {};
        return element<rsdk::ITexture>(transaction, texture->get_value());
    }
    // Copies the strings of an array into a vector that compares easily. A null array gives an
    // empty vector, so a test that must tell null from empty looks at the pointer itself.
    static std::vector<std::string> texts(const rsdk::IArray* array)
    {
        std::vector<std::string> result;
        // The handle takes over the reference of the raw pointer, which lets callers pass the
        // result of get_function_overloads straight in. An array that somebody else still releases
        // must not be passed here.
        const rsdk::Handle<const rsdk::IArray> held(array);
        for (std::size_t i = 0; held && i < held->get_length(); ++i) {
            const rsdk::Handle<const rsdk::IInterface> item(held->get_element(i));
            result.push_back(item.as<const rsdk::IString>()->get_c_str());
        }
        return result;
    }

    // The fixture object is built anew for each test, so sources written by one test do not turn
    // up in the next. The folder is searched once the test has added its path to the MDL
    // configuration.
    RendererTest::MDLSearchFolder m_folder;
};

} // namespace

TEST_F(StandInModulesTest, StandardModulesAndBuiltins)
{
    EXPECT_EQ(load("::base"), 1); // imported at the start
    auto transaction = open();
    const auto base = element<rsdk::IModule>(transaction.get(), "mdl::base");
    ASSERT_TRUE(base);
    EXPECT_TRUE(base->is_standard_module());
    // A standard module has no file name to report: the pointer is null, not an empty string, so
    // it must not be put into a std::string unchecked.
    EXPECT_EQ(base->get_filename(), nullptr);
    std::vector<std::string> imports;
    for (std::size_t i = 0; i < base->get_import_count(); ++i)
        imports.push_back(base->get_import(i));
    // The order counts as well as the names: the built-in module comes first, although no source
    // names it in an import.
    EXPECT_EQ(imports, (std::vector<std::string>{"::<builtins>", "::anno", "::tex", "::state"}));
    EXPECT_EQ(texts(base->get_function_overloads("mdl::base::file_texture")),
              std::vector<std::string>{"mdl::base::file_texture(texture_2d,color,color,::base::mono_mode,::base::"
                                       "texture_coordinate_info,float2,float2,::tex::wrap_mode,::tex::wrap_mode,bool)"});
    EXPECT_EQ(base->get_function_overloads("mdl::math::abs"), nullptr); // another module's name
    const auto builtins = element<rsdk::IModule>(transaction.get(), "mdl::<builtins>");
    ASSERT_TRUE(builtins);
    // The placeholder <0> stands for a type left open. It appears twice because both branches of
    // the conditional operator share one type.
    EXPECT_EQ(texts(builtins->get_function_overloads("mdl::operator?")),
              std::vector<std::string>{"mdl::operator?(bool,<0>,<0>)"});
    const auto ternary = element<rsdk::IFunction_definition>(transaction.get(), "mdl::operator?(bool,<0>,<0>)");
    ASSERT_TRUE(ternary);
    EXPECT_EQ(ternary->get_semantic(), rsdk::DS_TERNARY);
    // With the operand type left open there is no return type to name either, so the definition
    // gives null.
    EXPECT_FALSE(rsdk::Handle<const rsdk::IType>(ternary->get_return_type()));
    // The struct of the base module has a field access per field.
    const auto tint = element<rsdk::IFunction_definition>(
        transaction.get(), "mdl::base::texture_return.tint(::base::texture_return)");
    ASSERT_TRUE(tint);
    EXPECT_EQ(tint->get_semantic(), rsdk::DS_INTRINSIC_DAG_FIELD_ACCESS);
    // The field access is a function whose one parameter, "s", takes the struct value; its name
    // joins the struct's name, a dot and the field.
    EXPECT_STREQ(tint->get_parameter_name(0), "s");
    transaction->commit();
}

TEST_F(StandInModulesTest, FoundModulesOverloadsAndFailures)
{
    // Three overloads of f, the first with an annotation and the last with a defaulted second
    // parameter, and one function without `export`. The checks below depend on this order and on
    // these signatures.
    m_folder.write("fix/m.mdl", "mdl 1.7;\n"
                                "import ::anno::*;\n"
                                "export float f(float a = 1) [[ ::anno::description(\"one\") ]] = a;\n"
                                "export float f(int a) = 0.0;\n"
                                "export float f(double a, float b = 2.0) = 0.0;\n"
                                "float hidden_one() = 0.0;\n");
    m_folder.write("fix/broken.mdl", "mdl 1.7;\nexport float f(unknown_type a) = 0.0;\n");
    m_folder.write("fix/garbled.mdl", "mdl 1.7;\nexport float f(float a) 0.0;\n");
    ASSERT_EQ(context().getMdlConfiguration()->add_mdl_path(m_folder.path().c_str()), 0);
    EXPECT_EQ(load("::fix::m"), 0);
    // The second import finds the module of the first and reports 1, not an error.
    EXPECT_EQ(load("::fix::m"), 1);
    auto transaction = open();
    const auto module = element<rsdk::IModule>(transaction.get(), "mdl::fix::m");
    ASSERT_TRUE(module);
    EXPECT_FALSE(module->is_standard_module());
    EXPECT_NE(std::string(module->get_filename()).find("fix/m.mdl"), std::string::npos);
    // Without arguments the overloads come in the order of their declarations.
    EXPECT_EQ(texts(module->get_function_overloads("mdl::fix::m::f")),
              (std::vector<std::string>{"mdl::fix::m::f(float)", "mdl::fix::m::f(int)", "mdl::fix::m::f(double,float)"}));
    // A name that already carries a signature picks that one overload; a name the module lacks
    // yields nothing.
    EXPECT_EQ(texts(module->get_function_overloads("mdl::fix::m::f(int)")), std::vector<std::string>{"mdl::fix::m::f(int)"});
    EXPECT_TRUE(texts(module->get_function_overloads("mdl::fix::m::g")).empty());

    // With arguments: exact types first, then those the arguments fit.
    rsdk::Handle<rsdk::IExpression_factory> expressions(
        context().getMdlFactory()->create_expression_factory(transaction.get()));
    rsdk::Handle<rsdk::IValue_factory> values(expressions->get_value_factory());
    rsdk::Handle<rsdk::IExpression_list> arguments(expressions->create_expression_list());
    rsdk::Handle<rsdk::IValue> integer(values->create_int(3));
    rsdk::Handle<rsdk::IExpression> constant(expressions->create_constant(integer.get()));
    arguments->add_expression("a", constant.get());
    // The argument is an int named "a". f(int) matches exactly and moves to the front; f(float)
    // and f(double,float) take an int by conversion and keep their declared order. The latter fits
    // with one argument because b has a default.
    EXPECT_EQ(texts(module->get_function_overloads("mdl::fix::m::f", arguments.get())),
              (std::vector<std::string>{"mdl::fix::m::f(int)", "mdl::fix::m::f(float)", "mdl::fix::m::f(double,float)"}));
    // A function that is not exported still has an element in the database; is_exported() is what
    // tells it apart.
    const auto hidden = element<rsdk::IFunction_definition>(transaction.get(), "mdl::fix::m::hidden_one()");
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(hidden->is_exported());
    const auto first = element<rsdk::IFunction_definition>(transaction.get(), "mdl::fix::m::f(float)");
    rsdk::Handle<const rsdk::IAnnotation_block> block(first->get_annotations());
    ASSERT_TRUE(block);
    rsdk::Handle<const rsdk::IAnnotation> description(block->get_annotation(0));
    // The annotation's name is stored with its parameter types, though the source writes it
    // without them.
    EXPECT_STREQ(description->get_name(), "::anno::description(string)");
    transaction->commit();

    std::vector<std::string> messages;
    EXPECT_EQ(load("::fix::absent", &messages), -2);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "module '::fix::absent' not found in the MDL search paths");
    messages.clear();
    EXPECT_EQ(load("::fix::broken", &messages), -2);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(":2: unknown type 'unknown_type'"), std::string::npos) << messages[0];
    messages.clear();
    EXPECT_EQ(load("::fix::garbled", &messages), -2);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(":2: body expected"), std::string::npos) << messages[0];
    // The name lacks the leading "::" and is refused as malformed with -1, even though ::fix::m is
    // loaded by now.
    EXPECT_EQ(load("fix::m"), -1);
}

TEST_F(StandInModulesTest, SourcesThatWouldExhaustTheImportAreRefused)
{
    // Each size and each level is small enough; together they are not.
    std::string deep = "mdl 1.7;\nexport float f(float a = ";
    // 100,000 parentheses around one number are far beyond the 256 levels allowed. A parser that
    // recursed for each of them could run out of stack before it reported anything.
    for (int i = 0; i < 100000; ++i)
        deep += "(";
    deep += "1.0";
    for (int i = 0; i < 100000; ++i)
        deep += ")";
    deep += ") = a;\n";
    struct Case
    {
        const char* module;
        std::string source;
        const char* message;
    };
    // The array "square" makes 1024 * 1025 = 1,049,600 values, 1024 above the bound of 1,048,576.
    // In "nested" the floats alone come to 1024 * 1024, exactly the bound, so its refusal rests on
    // the count taking in more than the floats. That case also needs the struct's size to be
    // carried into the array's.
    const Case cases[] = {
        {"deep", deep, ":2: expression nested deeper than 256 levels"},
        {"negated", "mdl 1.7;\nexport float f(float a = " + std::string(300, '-') + "1.0) = a;\n",
         ":2: expression nested deeper than 256 levels"},
        {"square", "mdl 1.7;\nexport float f(float[1024][1025] a) = 0.0;\n",
         ":2: type 'float[1024][1025]' holds more than 1048576 values"},
        {"nested", "mdl 1.7;\nexport struct s { float[1024] a; };\nexport float f(s[1024] b) = 0.0;\n",
         ":3: type 's[1024]' holds more than 1048576 values"},
    };
    for (const Case& c : cases)
        m_folder.write(std::string("big/") + c.module + ".mdl", c.source);
    ASSERT_EQ(context().getMdlConfiguration()->add_mdl_path(m_folder.path().c_str()), 0);
    for (const Case& c : cases) {
        std::vector<std::string> messages;
        EXPECT_EQ(load((std::string("::big::") + c.module).c_str(), &messages), -2) << c.module;
        // The import stops at the first error and leaves a single message.
        ASSERT_EQ(messages.size(), 1u) << c.module;
        EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
    }
    // Within the bounds the same forms load.
    m_folder.write("big/fits.mdl", "mdl 1.7;\nexport struct s { float[100] a; };\n"
                                   "export float f(s[100] b, float c = " + std::string(200, '-') + "1.0) = c;\n");
    EXPECT_EQ(load("::big::fits"), 0);
}

TEST_F(StandInModulesTest, ModulesImportingEachOtherLoadTogether)
{
    m_folder.write("ring/a.mdl", "mdl 1.7;\nimport ::ring::b::*;\nexport float fa() = 0.0;\n");
    m_folder.write("ring/b.mdl", "mdl 1.7;\nimport ::ring::a::*;\nexport float fb() = 0.0;\n");
    ASSERT_EQ(context().getMdlConfiguration()->add_mdl_path(m_folder.path().c_str()), 0);
    EXPECT_EQ(load("::ring::a"), 0);
    // Module b was stored while a was loading, so asking for it finds it present. A ring that was
    // followed without noting the modules under way would never end.
    EXPECT_EQ(load("::ring::b"), 1);
}

TEST_F(StandInModulesTest, LongChainsOfImportsLoadOrFailWithAMessagePerModule)
{
    // Each module imports the next, deeper than a recursion per import
    // goes (a chain that ends in the first module again is the module
    // manager's test); the chain ends in a module of its own or in a
    // missing one.
    constexpr int depth = 8000;
    // Writes m0 to m7999 into a folder, each importing its successor. The last one imports `last`,
    // or nothing when that is empty, so the same code makes a chain that ends well and one that
    // breaks at its deepest point.
    const auto writeChain = [&](const std::string& folder, const std::string& last) {
        for (int i = 0; i < depth; ++i) {
            const std::string next = i + 1 < depth ? "::" + folder + "::m" + std::to_string(i + 1) : last;
            m_folder.write(folder + "/m" + std::to_string(i) + ".mdl",
                           "mdl 1.7;\n" + (next.empty() ? std::string() : "import " + next + "::*;\n")
                               + "export float f" + std::to_string(i) + "() = 0.0;\n");
        }
    };
    writeChain("ends", "");
    writeChain("breaks", "::breaks::missing");
    ASSERT_EQ(context().getMdlConfiguration()->add_mdl_path(m_folder.path().c_str()), 0);

    // The first module has to be loaded before the deepest is asked for; the 1 below then proves
    // that the whole chain came in with it.
    EXPECT_EQ(load("::ends::m0"), 0);
    EXPECT_EQ(load(("::ends::m" + std::to_string(depth - 1)).c_str()), 1)
        << "the deepest module was loaded with the chain";

    std::vector<std::string> messages;
    EXPECT_EQ(load("::breaks::m0", &messages), -2);
    ASSERT_EQ(messages.size(), std::size_t(depth) + 1) << "the missing module, then each importer in turn";
    EXPECT_EQ(messages.front(), "module '::breaks::missing' not found in the MDL search paths");
    EXPECT_EQ(messages.back(), m_folder.filePath("breaks/m0.mdl") + ":2: the import of '::breaks::m1' failed");
    EXPECT_EQ(load("::breaks::m1"), -2) << "nothing of the failed chain was stored";
}

TEST_F(StandInModulesTest, DefaultsMakeTexturesAndCalls)
{
    // The three defaults cover three outcomes: a texture constructor becomes a texture element, a
    // call of a state function becomes a stored call, and a struct constructor with constant
    // arguments becomes a constant.
    m_folder.write("res/m.mdl", "mdl 1.7;\n"
                                "import ::base::*;\n"
                                "import ::tex::*;\n"
                                "import ::state::*;\n"
                                "export material mat(\n"
                                "  uniform texture_2d map = texture_2d(\"a.png\", ::tex::gamma_linear),\n"
                                "  float3 n = ::state::normal(),\n"
                                "  base::texture_return r = base::texture_return(tint: color(0.5)))\n"
                                "= material();\n");
    // The content is no real image. The import has to find the file, and the checks below look at
    // its path and gamma, not at pixels.
    m_folder.write("res/a.png", "png");
    ASSERT_EQ(context().getMdlConfiguration()->add_mdl_path(m_folder.path().c_str()), 0);
    std::vector<std::string> messages;
    ASSERT_EQ(load("::res::m", &messages), 0) << (messages.empty() ? "" : messages[0]);
    auto transaction = open();
    const std::string name = "mdl::res::m::mat(texture_2d,float3,::base::texture_return)";
    const auto material = element<rsdk::IMaterial_definition>(transaction.get(), name);
    ASSERT_TRUE(material);
    rsdk::Handle<const rsdk::IExpression_list> defaults(material->get_defaults());
    ASSERT_EQ(defaults->get_size(), 3u);
    const auto stored = defaultTexture(transaction.get(), *defaults, "map");
    ASSERT_TRUE(stored);
    // gamma_linear in the source arrives as the gamma value 1.0 on the texture element.
    EXPECT_EQ(stored->get_gamma(), 1.0f);
    EXPECT_NE(std::string(stored->get_image()).find("res/a.png"), std::string::npos);
    const auto normal = rsdk::Handle<const rsdk::IExpression>(defaults->get_expression("n"))
                            .as<const rsdk::IExpression_call>();
    ASSERT_TRUE(normal);
    // The call expression holds the name of a function call element in the database. That element
    // in turn names its definition, so two steps lead from the default to "mdl::state::normal()".
    const auto call = element<rsdk::IFunction_call>(transaction.get(), normal->get_call());
    ASSERT_TRUE(call);
    EXPECT_STREQ(call->get_function_definition(), "mdl::state::normal()");
    const auto folded = rsdk::Handle<const rsdk::IExpression>(defaults->get_expression("r"))
                            .as<const rsdk::IExpression_constant>();
    EXPECT_TRUE(folded); // a constructor of constants is a constant
    transaction->commit();
}

// A texture "/a.png" is the first search path's that holds it: where the
// look in an earlier search path fails (a folder there may not be
// searched), the module is refused, saying why, rather than given a later
// search path's file of the name.
TEST_F(StandInModulesTest, AFailedLookAtATextureInASearchPathRefusesTheModule)
{
    RendererTest::MDLSearchFolder first;
    // Both search paths hold a texture of this name, but the module itself lies in the second path
    // alone. The import therefore gets as far as the texture whatever the state of the first path.
    first.write("tx/img/a.png", "the first search path's");
    m_folder.write("tx/m.mdl", "mdl 1.7;\n"
                               "import ::tex::*;\n"
                               "export float f(uniform texture_2d map = texture_2d(\"/tx/img/a.png\", ::tex::gamma_linear)) = 0.0;\n");
    m_folder.write("tx/img/a.png", "the second search path's");
    // The order of these two calls sets the order of the search; swapped, the readable file would
    // be found first and the test would show nothing.
    ASSERT_EQ(context().getMdlConfiguration()->add_mdl_path(first.path().c_str()), 0);
    ASSERT_EQ(context().getMdlConfiguration()->add_mdl_path(m_folder.path().c_str()), 0);
    // With mode 0 the folder still exists but a look at a file inside it fails. That is a
    // different answer from "not there", which would rightly move the search on to the next path.
    ASSERT_EQ(::chmod(first.filePath("tx/img").c_str(), 0), 0);
    std::vector<std::string> messages;
    std::int32_t loaded = 0;
    {
        const TestSupport::PermissionsHonoured honoured;
        // Mode 0 does not stop a process with root's rights. Where permissions are not honoured
        // the import would succeed, so the test insists on them before it loads.
        ASSERT_TRUE(honoured.isHonoured());
        loaded = load("::tx::m", &messages);
    }
    ::chmod(first.filePath("tx/img").c_str(), 0700);
    EXPECT_EQ(loaded, -2) << "a later search path's texture was taken";
    ASSERT_EQ(messages.size(), 1u);
    // The message names the texture's line in the module and the file in the first search path,
    // followed by the reason, whose wording the test leaves open.
    EXPECT_NE(messages[0].find(":3: cannot look at '" + first.filePath("tx/img/a.png") + "': "), std::string::npos)
        << messages[0];
}

// A resource constructor's arguments are bound by name or by position, as a
// call's are: the file name, a texture's gamma mode and its selector in any
// order. A name given twice, a parameter the constructor does not have, or
// no file name at all is refused.
TEST_F(StandInModulesTest, ResourceConstructorsTakeTheirArgumentsByName)
{
    struct Case
    {
        const char* name;
        const char* constructor;
        float gamma; ///< negative: the import is refused
    };
    // The gamma shows which argument went where: 2.2 for gamma_srgb, 1.0 for gamma_linear and 0.0
    // when no gamma is given. "selector_first" would fail if the first argument were taken for the
    // file name whatever its label.
    const Case cases[] = {
        {"positional", "texture_2d(\"a.png\", ::tex::gamma_srgb, \"R\")", 2.2f},
        {"gamma_first", "texture_2d(gamma: ::tex::gamma_linear, name: \"a.png\")", 1.0f},
        {"selector_first", "texture_2d(selector: \"R\", name: \"a.png\")", 0.0f},
        {"selector_after", "texture_2d(name: \"a.png\", selector: \"R\")", 0.0f},
        {"all_named", "texture_2d(selector: \"G\", gamma: ::tex::gamma_srgb, name: \"a.png\")", 2.2f},
        {"no_name", "texture_2d(gamma: ::tex::gamma_linear)", -1},
        {"twice", "texture_2d(name: \"a.png\", name: \"a.png\")", -1},
        {"unknown", "texture_2d(name: \"a.png\", colour: \"R\")", -1},
        {"too_many", "texture_2d(\"a.png\", ::tex::gamma_srgb, \"R\", \"S\")", -1},
    };
    m_folder.write("named/a.png", "png");
    ASSERT_EQ(context().getMdlConfiguration()->add_mdl_path(m_folder.path().c_str()), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_folder.write(std::string("named/") + c.name + ".mdl",
                       std::string("mdl 1.7;\nimport ::tex::*;\nexport float f(uniform texture_2d map = ") +
                           c.constructor + ") = 0.0;\n");
        std::vector<std::string> messages;
        const std::int32_t loaded = load((std::string("::named::") + c.name).c_str(), &messages);
        // Any negative code counts as refused. No transaction is open at this point, so the loop
        // can go on without a commit.
        if (c.gamma < 0) {
            EXPECT_LT(loaded, 0);
            continue;
        }
        ASSERT_EQ(loaded, 0) << (messages.empty() ? "" : messages[0]);
        auto transaction = open();
        // The signature in the element's name has the bare parameter type; the `uniform` of the
        // source is not part of it.
        const auto function = element<rsdk::IFunction_definition>(
            transaction.get(), std::string("mdl::named::") + c.name + "::f(texture_2d)");
        ASSERT_TRUE(function);
        rsdk::Handle<const rsdk::IExpression_list> defaults(function->get_defaults());
        const auto stored = defaultTexture(transaction.get(), *defaults, "map");
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->get_gamma(), c.gamma);
        EXPECT_NE(std::string(stored->get_image()).find("named/a.png"), std::string::npos);
        transaction->commit();
    }
}

// The number literals of defaults are read with the classic conventions, also
// when the module is loaded under a locale whose decimal point is a comma.
TEST_F(StandInModulesTest, DefaultsReadTheSameUnderADecimalCommaLocale)
{
    ASSERT_EQ(context().getMdlConfiguration()->add_mdl_path(m_folder.path().c_str()), 0);
    for (std::size_t i = 0; i < std::size(numericLocales); ++i) {
        // Each locale gets a module of its own name. Loading one name again would return 1 and
        // never read the numbers under the second locale.
        const std::string module = "::loc::m" + std::to_string(i);
        m_folder.write("loc/m" + std::to_string(i) + ".mdl",
                       "mdl 1.7;\n"
                       "export material mat(float f = 0.5, float g = -1.5e-1f, double d = 0.25d,\n"
                       "  color c = color(0.75, 0.5, 0.125)) = material();\n");
        // The locale stays in force for the rest of the round, so it covers the import that reads
        // the literals.
        NumericLocale scope(numericLocales[i]);
        ASSERT_TRUE(scope.isActive()) << numericLocales[i] << " (scripts/install-deps.sh makes it)";
        std::vector<std::string> messages;
        ASSERT_EQ(load(module.c_str(), &messages), 0) << (messages.empty() ? "" : messages[0]);
        auto transaction = open();
        const auto material = element<rsdk::IMaterial_definition>(
            transaction.get(), "mdl" + module + "::mat(float,float,double,color)");
        ASSERT_TRUE(material) << numericLocales[i];
        const rsdk::Handle<const rsdk::IExpression_list> defaults(material->get_defaults());
        // Gives the constant value of a default, or an empty handle when the default is not a
        // constant; the casts that follow are checked together before any value is read.
        const auto valueOf = [&](const char* name) {
            const auto constant = rsdk::Handle<const rsdk::IExpression>(defaults->get_expression(name))
                                      .as<const rsdk::IExpression_constant>();
            return constant ? rsdk::Handle<const rsdk::IValue>(constant->get_value()) : rsdk::Handle<const rsdk::IValue>();
        };
        const auto f = valueOf("f").as<const rsdk::IValue_float>();
        const auto g = valueOf("g").as<const rsdk::IValue_float>();
        const auto d = valueOf("d").as<const rsdk::IValue_double>();
        const auto c = valueOf("c").as<const rsdk::IValue_color>();
        ASSERT_TRUE(f && g && d && c) << numericLocales[i];
        EXPECT_EQ(f->get_value(), 0.5f) << numericLocales[i];
        // This literal joins a sign, an exponent and a suffix: -1.5e-1f is -0.15. The minus must
        // also have been folded into the constant, or valueOf would return nothing. A reader that
        // expects a comma would stop at the point and lose the ".5".
        EXPECT_EQ(g->get_value(), -0.15f) << numericLocales[i];
        EXPECT_EQ(d->get_value(), 0.25) << numericLocales[i];
        std::vector<float> components;
        for (std::size_t k = 0; k < c->get_size(); ++k) {
            const auto component = rsdk::Handle<const rsdk::IValue>(c->get_value(k)).as<const rsdk::IValue_float>();
            // A component that is not a float is entered as -1, which matches none of the expected
            // components and so fails the comparison below.
            components.push_back(component ? component->get_value() : -1.0f);
        }
        EXPECT_EQ(components, (std::vector<float>{0.75f, 0.5f, 0.125f})) << numericLocales[i];
        transaction->commit();
    }
}

TEST_F(StandInModulesTest, InstancesAndArgumentCodes)
{
    auto transaction = open();
    const auto definition =
        element<rsdk::IFunction_definition>(transaction.get(), "mdl::base::rotation_translation_scale(float3,float3,float3)");
    ASSERT_TRUE(definition);
    // Starts at a value other than 0, so the check below proves that create_function_call wrote
    // its result.
    std::int32_t errors = 1;
    // Without an argument list the call is filled from the definition's defaults, which works
    // because all three parameters have one.
    rsdk::Handle<rsdk::IFunction_call> call(definition->create_function_call(nullptr, &errors));
    ASSERT_TRUE(call);
    EXPECT_EQ(errors, 0);
    ASSERT_EQ(transaction->store(call.get(), "rts"), 0);
    rsdk::Handle<rsdk::IExpression_factory> expressions(
        context().getMdlFactory()->create_expression_factory(transaction.get()));
    rsdk::Handle<rsdk::IValue_factory> values(expressions->get_value_factory());
    rsdk::Handle<rsdk::IValue> number(values->create_float(2.0f));
    rsdk::Handle<rsdk::IExpression> wrongType(expressions->create_constant(number.get()));
    rsdk::Handle<rsdk::IType_factory> types(values->get_type_factory());
    rsdk::Handle<const rsdk::IType_float> floatType(types->create_float());
    rsdk::Handle<const rsdk::IType_vector> float3(types->create_vector(floatType.get(), 3));
    rsdk::Handle<rsdk::IValue> vector(values->create_vector(float3.get()));
    rsdk::Handle<rsdk::IExpression> right(expressions->create_constant(vector.get()));
    // This expression has the right type, float3, so that its refusal below is due to its kind: a
    // reference to a parameter cannot be the argument of a stored call.
    rsdk::Handle<rsdk::IExpression> parameter(expressions->create_parameter(float3.get(), 0));
    EXPECT_EQ(call->set_argument("scaling", right.get()), 0);
    // Each refused call breaks one condition and keeps the others: a null name gives -1, an
    // unknown parameter -2, a value of the wrong type -3 and a parameter reference -6.
    EXPECT_EQ(call->set_argument(nullptr, right.get()), -1);
    EXPECT_EQ(call->set_argument("none", right.get()), -2);
    EXPECT_EQ(call->set_argument("scaling", wrongType.get()), -3);
    EXPECT_EQ(call->set_argument("scaling", parameter.get()), -6);
    // The same call with the same argument returned 0 above, so the -7 can come from nothing but
    // the scripted result. This lets tests reach a code that is hard to provoke otherwise.
    control()->script_result("IFunction_call::set_argument", -7);
    EXPECT_EQ(call->set_argument("scaling", right.get()), -7);
    transaction->commit();

    // The call was stored and committed, so a new transaction finds it by its name with its three
    // parameters.
    auto reader = open();
    const auto stored = element<rsdk::IFunction_call>(reader.get(), "rts");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->get_parameter_count(), 3u);
    // access() hands out a const view, and the cast is there just to reach the setter. The element
    // must refuse the change with -4 by itself, since the type no longer prevents it.
    EXPECT_EQ(const_cast<rsdk::IFunction_call*>(stored.get())->set_argument("scaling", right.get()), -4); // read view
    reader->commit();
}
