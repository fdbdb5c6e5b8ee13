// The renderer layer's shared objects read on four threads at once as the
// first thing done with them once made: each row names a public read and
// makes a fresh object for it (a module imported afresh, a new definition
// wrapper), and every thread must find what one thread finds alone.
#include "MDLFixtures.h"

#include "iray/materials/AnnotationsController.h"
#include "iray/materials/FunctionDefinition.h"
#include "iray/materials/FunctionDefinitionMgr.h"
#include "iray/materials/MaterialDefinition.h"
#include "iray/materials/ParametersController.h"
#include "iray/modules/saver/NameTranslationTable.h"
#include "iray/types/Data.h"
#include "iray/types/TypeMgr.h"
#include "support/FirstUseReads.h"
#include "support/TestSupport.h"

#include <regex>
#include <sstream>

using namespace Ptv::IRay;

namespace {

/// A module whose parameters have types of its own (a struct, an enum, an
/// array of the struct), so that reading them registers those types in it,
/// and a texture default, which each controller copies under a unique name.
std::string readsModule(const std::string& name)
{
    return "mdl 1.7;\n"
           "import ::anno::*;\n"
           "export struct pair { float a = 1.0; int b = 2; };\n"
           "export enum shade { dark = 1, light = 3 };\n"
           "export struct holder { pair p = pair(); shade s = light; };\n"
           "export float f(pair p = pair(), shade s = light, holder h = holder(), pair[2] ps = pair[2](pair(), pair()),"
           " float x = 0.5, uniform texture_2d map = texture_2d(\"a.png\")) [[ ::anno::description(\"f of "
           + name + "\") ]] = x;\n"
                    "export float g$1.6(float a) = a;\n"
                    "export float g$1.7(float a) = a;\n"
                    "export material m(pair p = pair(), shade s = dark, color c = color(0.25)) = material();\n";
}

const char* const FunctionSignature = "f(::%1::pair,::%1::shade,::%1::holder,::%1::pair[2],float,texture_2d)";

/// The names, types and defaults of the controller's parameters.
std::string describeDefaults(const ParametersController& controller)
{
    std::ostringstream text;
    for (const auto& parameter : *controller.getParameters()) {
        text << parameter->getName() << ":" << (parameter->getType() ? parameter->getType()->getName().str() : "-");
        Data::SPtr value;
        if (controller.getDefaultValue(parameter->getName(), value) && value)
            text << "=" << value->toString();
        text << ";";
    }
    return text.str();
}

std::string describeReturn(const ReturnValue& value)
{
    return (value.type ? value.type->getName().str() : std::string("-")) + (value.annotations ? "+a" : "");
}

/// What a definition's getter answers, and whether a second call answers
/// the same object: a getter whose value is replaced under its first
/// answer fails the second part.
template<class Get>
std::string describeKept(Get get)
{
    const auto& first = get();
    const void* address = first.get();
    std::string text = first ? "made" : "none";
    return text + (get().get() == address ? " kept" : " replaced");
}

/// The answer with the names of the fresh modules made alike ("reads12"
/// becomes "reads"), so that the answers of two fresh modules compare.
std::string sameForEveryModule(const std::string& answer)
{
    static const std::regex name("reads[0-9]+");
    return std::regex_replace(answer, name, "reads");
}

class FirstUseReadsTest : public RendererTest::MDLFixture
{
public:
    using MDLFixture::context;
    using MDLFixture::modules;

    void SetUp() override
    {
        MDLFixture::SetUp();
        m_folder.write("a.png", "a");
    }

    /// A module imported afresh under a name of its own, and the names of
    /// its function and material.
    struct FreshModule
    {
        MDLModule::SPtr module;
        std::string function;
        std::string material;
    };
    FreshModule freshModule()
    {
        const std::string name = "reads" + std::to_string(m_imported++);
        FreshModule fresh;
        fresh.module = importModule(name + ".mdl", readsModule(name));
        EXPECT_TRUE(fresh.module);
        fresh.function = "mdl::" + name + "::" + QString(FunctionSignature).arg(QString::fromStdString(name)).toStdString();
        fresh.material = "mdl::" + name + "::m(::" + name + "::pair,::" + name + "::shade,color)";
        return fresh;
    }
    /// A fresh wrapper of a function definition of a fresh module, which
    /// the read gets as its first use.
    std::function<std::string()> onFreshFunction(std::function<std::string(const FunctionDefinition&)> read)
    {
        const FreshModule fresh = freshModule();
        auto definition = fresh.module ? fresh.module->createFunctionDefinition(fresh.function) : nullptr;
        return [definition, module = fresh.module, read] {
            return definition ? sameForEveryModule(read(*definition)) : "no definition";
        };
    }
    std::function<std::string()> onFreshMaterial(std::function<std::string(const MaterialDefinition&)> read)
    {
        const FreshModule fresh = freshModule();
        auto definition = std::make_shared<MaterialDefinition>(context(), fresh.material);
        return [definition, module = fresh.module, read] { return sameForEveryModule(read(*definition)); };
    }
    /// The module itself as the object read first.
    std::function<std::string()> onFreshModule(std::function<std::string(MDLModule&, const FreshModule&)> read)
    {
        const FreshModule fresh = freshModule();
        return [fresh, read] { return fresh.module ? sameForEveryModule(read(*fresh.module, fresh)) : "no module"; };
    }

    /// A new object of the built-ins module, loaded: the module stays in
    /// the database, shared with the manager's object.
    MDLModule::SPtr freshBuiltins()
    {
        auto builtins = std::make_shared<MDLModule>(context(), getBuiltinsModuleDatabaseName());
        EXPECT_TRUE(builtins->load());
        return builtins;
    }

private:
    int m_imported = 0;
};

struct Row
{
    std::string operation;
    std::function<std::function<std::string()>(FirstUseReadsTest&)> fresh;
};

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.operation;
}

std::vector<Row> rows()
{
    using Fixture = FirstUseReadsTest;
    return {
        // A controller per thread: the types its parameters convert to are
        // registered in the module every thread shares.
        {"ParametersController::getDefaultValue",
         [](Fixture& test) {
             return test.onFreshModule([&test](MDLModule&, const auto& fresh) {
                 return describeDefaults(ParametersController(test.context(), fresh.function));
             });
         }},
        {"ParametersController::getParameterType",
         [](Fixture& test) {
             return test.onFreshModule([&test](MDLModule&, const auto& fresh) {
                 const ParametersController controller(test.context(), fresh.material);
                 std::string text;
                 for (std::size_t i = 0; i < controller.getParameterCount(); ++i) {
                     const auto type = controller.getParameterType(i);
                     text += (type ? type->getName().str() : "-") + ";";
                 }
                 return text;
             });
         }},
        {"TypeMgr::getType",
         [](Fixture& test) {
             return test.onFreshModule([&test](MDLModule& module, const auto& fresh) {
                 // The defaults register the types, then they are found.
                 describeDefaults(ParametersController(test.context(), fresh.function));
                 const auto types = test.context().getTypeMgr().lock();
                 const auto found = types ? types->getType(module.getDatabaseName() + "::holder") : nullptr;
                 return found ? found->getName().str() : std::string("-");
             });
         }},
        {"MDLModule::getType",
         [](Fixture& test) {
             return test.onFreshModule([&test](MDLModule& module, const auto& fresh) {
                 describeDefaults(ParametersController(test.context(), fresh.function));
                 std::string text;
                 for (const char* type : {"::pair", "::shade", "::holder", "::pair[2]"}) {
                     const auto found = module.getType(module.getDatabaseName() + type);
                     text += (found ? found->getName().str() : "-") + ";";
                 }
                 return text;
             });
         }},
        {"MDLModule::getTypes",
         [](Fixture& test) {
             return test.onFreshModule([&test](MDLModule& module, const auto& fresh) {
                 describeDefaults(ParametersController(test.context(), fresh.function));
                 // Every thread has registered all of them by now: the list
                 // holds each once, in no order that is promised.
                 std::vector<std::string> names;
                 for (const auto& type : module.getTypes())
                     names.push_back(type->getName().str());
                 std::sort(names.begin(), names.end());
                 std::string text;
                 for (const auto& name : names)
                     text += name + ";";
                 return text + std::to_string(module.getTypesByName().size());
             });
         }},
        {"MDLModule::getFunctionDefinitions",
         [](Fixture& test) {
             return test.onFreshModule([](MDLModule& module, const auto&) {
                 // The versioned definitions answer for the name without a
                 // version, found through an index made on first use.
                 std::string text;
                 for (const auto& definition : module.getFunctionDefinitions(module.getDatabaseName() + "::g(float)"))
                     text += definition->getName() + ";";
                 return text;
             });
         }},
        {"MDLModule::getSpecialDefinition",
         [](Fixture& test) {
             // The built-ins module is shared: a new object of it finds its
             // special definitions on first use.
             const auto builtins = test.freshBuiltins();
             return std::function<std::string()>([builtins] {
                 std::string text;
                 for (auto role : {MDLModule::SpecialDefinition::ArrayConstructor,
                                   MDLModule::SpecialDefinition::ArrayIndex, MDLModule::SpecialDefinition::Cast,
                                   MDLModule::SpecialDefinition::Ternary}) {
                     const auto found = builtins->getSpecialDefinition(role);
                     text += (found ? found->getName() : "-") + ";";
                 }
                 return text;
             });
         }},
        {"MDLModuleMgr::getModule",
         [](Fixture& test) {
             // A module the database holds and the manager's table does not
             // (taken out, the taken object kept): the first look-up loads
             // it again.
             const auto fresh = test.freshModule();
             const auto taken = test.modules()->takeModule(fresh.module->getDatabaseName());
             const auto manager = test.modules();
             return std::function<std::string()>([manager, taken, name = fresh.module->getDatabaseName()] {
                 const auto first = manager->getModule(name);
                 const auto again = manager->getModule(name);
                 return sameForEveryModule(
                     (first ? first->getDatabaseName() : std::string("-")) + (first == again ? " kept" : " replaced")
                     + (first && first != taken ? " new" : " taken") + " "
                     + std::to_string(first ? first->getFunctionDefinitions().size() : 0));
             });
         }},
        {"FunctionDefinitionMgr::getFunctionDefinition",
         [](Fixture& test) {
             const auto fresh = test.freshModule();
             const auto taken = test.modules()->takeModule(fresh.module->getDatabaseName());
             const auto functions = test.context().getFunctionDefinitionMgr().lock();
             return std::function<std::string()>([functions, taken, name = fresh.function] {
                 const auto found = functions->getFunctionDefinition(name);
                 return sameForEveryModule(found ? found->getName() : std::string("-"));
             });
         }},
        {"FunctionDefinition::getParametersController",
         [](Fixture& test) {
             return test.onFreshFunction([](const FunctionDefinition& definition) {
                 const std::string kept = describeKept([&] { return definition.getParametersController(); });
                 return kept + " " + describeDefaults(*definition.getParametersController());
             });
         }},
        {"FunctionDefinition::getAnnotationsController",
         [](Fixture& test) {
             return test.onFreshFunction([](const FunctionDefinition& definition) {
                 std::string description;
                 const std::string kept = describeKept([&] { return definition.getAnnotationsController(); });
                 definition.getAnnotationsController()->getDescription(description);
                 return kept + " " + description.substr(0, 4);
             });
         }},
        {"FunctionDefinition::getReturnValue",
         [](Fixture& test) {
             return test.onFreshFunction([](const FunctionDefinition& definition) {
                 const ReturnValue& first = definition.getReturnValue();
                 const std::string text = describeReturn(first);
                 return text + (&definition.getReturnValue() == &first ? " kept" : " moved")
                        + (describeReturn(first) == text ? "" : " changed");
             });
         }},
        {"FunctionDefinition::isExported",
         [](Fixture& test) {
             return test.onFreshFunction([](const FunctionDefinition& definition) {
                 return std::string(definition.isExported() ? "exported" : "local");
             });
         }},
        {"MaterialDefinition::getParametersController",
         [](Fixture& test) {
             return test.onFreshMaterial([](const MaterialDefinition& definition) {
                 const std::string kept = describeKept([&] { return definition.getParametersController(); });
                 return kept + " " + describeDefaults(*definition.getParametersController());
             });
         }},
        {"MaterialDefinition::getAnnotationsController",
         [](Fixture& test) {
             return test.onFreshMaterial([](const MaterialDefinition& definition) {
                 return describeKept([&] { return definition.getAnnotationsController(); });
             });
         }},
        {"MaterialDefinition::getReturnValue",
         [](Fixture& test) {
             return test.onFreshMaterial([](const MaterialDefinition& definition) {
                 const ReturnValue& first = definition.getReturnValue();
                 const std::string text = describeReturn(first);
                 return text + (&definition.getReturnValue() == &first ? " kept" : " moved")
                        + (describeReturn(first) == text ? "" : " changed");
             });
         }},
        {"FunctionDefinition::FunctionDefinition",
         [](Fixture& test) {
             // A wrapper per thread of an element no wrapper holds yet (a
             // function wrapper of a material): the wrappers share one
             // right to remove it, kept in the context's register.
             return test.onFreshModule([&test](MDLModule&, const auto& fresh) {
                 const FunctionDefinition definition(test.context(), fresh.material);
                 return definition.getModuleName() + (definition.isExported() ? " exported" : " not a function");
             });
         }},
        {"MaterialDefinition::MaterialDefinition",
         [](Fixture& test) {
             // A wrapper per thread: each reads the predefined material
             // type in a transaction of its own, all on one context.
             return test.onFreshModule([&test](MDLModule&, const auto& fresh) {
                 const MaterialDefinition definition(test.context(), fresh.material);
                 return describeReturn(definition.getReturnValue());
             });
         }},
        {"NameTranslationTable::apply",
         [](Fixture&) {
             // A table handed on to the embedding of a module is read
             // without change; its index of pairs is what a first read
             // would make.
             auto table = std::make_shared<NameTranslationTable>();
             table->append("::ptv::a::f", "mdl_ptv_a_0_f");
             table->append("ptv::a::g", "mdl_ptv_a_0_g");
             table->append("mdl_ptv_a_0_g", "mdl_ptv_a_0_h");
             table->append("::ptv::a::", "mdl_ptv_a_");
             const std::shared_ptr<const NameTranslationTable> simple = table->toSimpleNames();
             return std::function<std::string()>([table, simple] {
                 std::vector<std::string> lines = {"float v = ::ptv::a::f(ptv::a::g(1.0)) + f(2.0);",
                                                   "// ::ptv::a::f stays", "float w = g(::ptv::a::x);"};
                 std::vector<std::string> simpleLines = lines;
                 table->apply(lines);
                 simple->apply(simpleLines);
                 std::string text;
                 for (const auto& line : lines)
                     text += line + "\n";
                 for (const auto& line : simpleLines)
                     text += line + "\n";
                 return text;
             });
         }},
        {"AnnotationsController::hasAnnotation",
         [](Fixture& test) {
             const auto fresh = test.freshModule();
             const auto annotations = AnnotationsController::createForDefinition(test.context(), fresh.function);
             return std::function<std::string()>([annotations, module = fresh.module] {
                 std::string text;
                 for (const char* signature : {"::anno::description(string)", "::anno::hidden()"})
                     text += annotations->hasAnnotation(signature) ? "1" : "0";
                 return text;
             });
         }},
    };
}

class FirstUseReadsTable : public FirstUseReadsTest, public ::testing::WithParamInterface<Row>
{
};

} // namespace

TEST_P(FirstUseReadsTable, FourThreadsReadingFirstFindWhatOneFindsAlone)
{
    const Row& row = GetParam();
    TestSupport::expectFirstReadsAgree({row.operation, [this, &row] { return row.fresh(*this); }});
}

INSTANTIATE_TEST_SUITE_P(RendererLayer, FirstUseReadsTable, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return TestSupport::tableCaseName(info.param.operation);
                         });
