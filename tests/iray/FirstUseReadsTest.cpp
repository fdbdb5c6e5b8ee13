// The renderer layer's shared objects read on four threads at once as the
// first thing done with them once made: each row names a public read and
// makes a fresh object for it (a module imported afresh, a new definition
// wrapper), and every thread must find what one thread finds alone.
#include "MDLFixtures.h"

#include "iray/materials/AnnotationsController.h"
#include "iray/materials/FunctionDefinition.h"
#include "iray/materials/FunctionDefinitionMgr.h"
#include "iray/materials/MaterialDefinition.h"
#include "iray/materials/MaterialDefinitionMgr.h"
#include "iray/materials/Parameter.h"
#include "iray/materials/ParameterTable.h"
#include "iray/materials/TransactionGuard.h"
#include "iray/modules/MDLModuleMgr.h"
#include "iray/modules/VisitorBase.h"
#include "iray/runtime/Database.h"
#include "iray/scene/BSDFMeasurementMgr.h"
#include "iray/scene/LightProfileMgr.h"
#include "iray/runtime/IRayContext.h"
#include "iray/runtime/LogMgr.h"
#include "iray/runtime/LogSink.h"
#include "platform/rsdk/Control.h"
#include "platform/rsdk/Logging.h"
#include "platform/rsdk/Mdl.h"
#include "iray/scene/RenderProgressListener.h"
#include "iray/scene/RenderProgressRelay.h"
#include "iray/types/MDLTypeEnum.h"
#include "iray/types/MDLTypeEnumMgr.h"
#include "iray/materials/ParametersController.h"
#include "iray/modules/saver/NameTranslationTable.h"
#include "iray/types/Data.h"
#include "iray/types/TypeMgr.h"
#include "support/FirstUseReads.h"
#include "support/TestSupport.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <regex>
#include <sstream>

using namespace Ptv::IRay;

namespace {

/// A module whose parameters have types of its own (a struct, an enum, an
/// array of the struct), so that reading them registers those types in it,
/// and a texture default, which each controller copies under a unique name.
std::string readsModule(const std::string& name)
{
    // The reads below rely on details of this text. Counting from 0, x is parameter 4 and map is
    // parameter 5; the usage "amount" stands on x alone; g exists in two versions and no plain
    // one. The hard and soft ranges belong to x, while description, author, version and the like
    // belong to f. The module's name goes into the description of f, so that text differs from
    // module to module.
    return "mdl 1.7;\n"
           "import ::anno::*;\n"
           "export struct pair { float a = 1.0; int b = 2; };\n"
           "export enum shade { dark = 1, light = 3 };\n"
           "export struct holder { pair p = pair(); shade s = light; };\n"
           "export float f(pair p = pair(), shade s = light, holder h = holder(), pair[2] ps = pair[2](pair(), pair()),"
           " float x = 0.5 [[ ::anno::hard_range(0.0, 1.0), ::anno::soft_range(0.25, 0.75),"
           " ::anno::display_name(\"X\"), ::anno::usage(\"amount\") ]],"
           " uniform texture_2d map = texture_2d(\"a.png\")) [[ ::anno::description(\"f of "
           + name + "\"), ::anno::author(\"Ann\"), ::anno::in_group(\"A\", \"B\"),"
                    " ::anno::key_words(string[](\"k\", \"l\")), ::anno::version(1, 2, 3, \"\"),"
                    " ::anno::created(2021, 6, 1, \"first\"), ::anno::ui_order(4), ::anno::unused(\"old\") ]] = x;\n"
                    "export float g$1.6(float a) = a;\n"
                    "export float g$1.7(float a) = a;\n"
                    "export material m(pair p = pair(), shade s = dark, color c = color(0.25)) = material();\n";
}

// QString::arg puts the module's name in place of each %1, so reads0 gives
// f(::reads0::pair,::reads0::shade and so on. The list must follow the parameters of f in
// readsModule in order and type, or the look-up by this name finds nothing.
const char* const FunctionSignature = "f(::%1::pair,::%1::shade,::%1::holder,::%1::pair[2],float,texture_2d)";

/// The names, types and defaults of the controller's parameters.
std::string describeDefaults(const ParametersController& controller)
{
    // Gives one entry for each parameter, as name:type=value; with "-" for a parameter without a
    // type and without the "=" part where no default is found. Asking for the defaults also
    // registers the parameter types in the module, and several rows call this for that effect and
    // drop the text.
    std::ostringstream text;
    for (const auto& parameter : *controller.getParameters()) {
        text << parameter->getName() << ":" << (parameter->getType() ? parameter->getType()->getName().str() : "-");
        Data::SPtr value;
        // A true answer with an empty value is treated like no default, so that toString is not
        // called on nothing.
        if (controller.getDefaultValue(parameter->getName(), value) && value)
            text << "=" << value->toString();
        text << ";";
    }
    return text.str();
}

std::string describeReturn(const ReturnValue& value)
{
    // The type's name, or "-" without one, followed by "+a" when annotations came with it.
    return (value.type ? value.type->getName().str() : std::string("-")) + (value.annotations ? "+a" : "");
}

/// What a definition's getter answers, and whether a second call answers
/// the same object: a getter whose value is replaced under its first
/// answer fails the second part.
template<class Get>
std::string describeKept(Get get)
{
    // The callers' lambdas return the pointer by value, and binding it to a reference keeps that
    // copy until the function ends. The first object is thus still held during the second call, so
    // a replacement cannot turn up at the same address and pass for it. Two empty answers compare
    // equal and read "none kept".
    const auto& first = get();
    const void* address = first.get();
    std::string text = first ? "made" : "none";
    return text + (get().get() == address ? " kept" : " replaced");
}

/// The answer with the names of the fresh modules made alike ("reads12"
/// becomes "reads"), so that the answers of two fresh modules compare.
std::string sameForEveryModule(const std::string& answer)
{
    // A local static is initialised once even when several threads arrive together, and afterwards
    // the expression is only read, so the threads can share it. The replacement works anywhere in
    // the text: mdl::reads3::m(::reads3::pair becomes mdl::reads::m(::reads::pair.
    static const std::regex name("reads[0-9]+");
    return std::regex_replace(answer, name, "reads");
}

// Holds the makers that the table's rows call. A maker does its imports and constructions when
// called and returns a closure for the read proper, so that the object is new when the threads
// start on the closure. The closures own, through shared pointers, what they read; some also refer
// to the fixture, which outlives them.
class FirstUseReadsTest : public RendererTest::MDLFixture
{
public:
    using MDLFixture::context;
    using MDLFixture::control;
    using MDLFixture::modules;

    // The texture default in readsModule names a.png, so the file is written before the first
    // module is imported.
    void SetUp() override
    {
        MDLFixture::SetUp();
        m_folder.write("a.png", "a");
    }

    /// A module imported afresh under a name of its own, and the names of
    /// its function and material.
    struct FreshModule
    {
        // Keeps the module loaded for as long as a copy of this struct is held, which is why
        // closures capture it even where they use just the names.
        MDLModule::SPtr module;
        // The full name in the database, with module and parameter types, as in
        // mdl::reads0::f(::reads0::pair, and so on.
        std::string function;
        std::string material;
    };
    // Writes and imports a module that no earlier call of this test has used, and works out the
    // names under which its two definitions are found. A failed import is recorded and leaves
    // module empty; the names are filled in regardless, so callers that dereference the module
    // have to look first.
    FreshModule freshModule()
    {
        // The counter makes the names reads0, reads1 and so on. Importing a second time under a
        // used name would not give a module whose tables are still unfilled, which is the state
        // the rows want to start from.
        const std::string name = "reads" + std::to_string(m_imported++);
        FreshModule fresh;
        fresh.module = importModule(name + ".mdl", readsModule(name));
        EXPECT_TRUE(fresh.module);
        fresh.function = "mdl::" + name + "::" + QString(FunctionSignature).arg(QString::fromStdString(name)).toStdString();
        // Spelled out by hand, so it has to follow the parameter list of m in readsModule: pair,
        // shade, color.
        fresh.material = "mdl::" + name + "::m(::" + name + "::pair,::" + name + "::shade,color)";
        return fresh;
    }
    /// A fresh wrapper of a function definition of a fresh module, which
    /// the read gets as its first use.
    std::function<std::string()> onFreshFunction(std::function<std::string(const FunctionDefinition&)> read)
    {
        // Both the import and the wrapper are made here, ahead of the threads. Only the read runs
        // in the closure, so it is the first thing done with the wrapper.
        const FreshModule fresh = freshModule();
        auto definition = fresh.module ? fresh.module->createFunctionDefinition(fresh.function) : nullptr;
        // The module is captured although the closure does not use it: it stays loaded while the
        // threads read the wrapper. Without a definition the closure still answers, with a text
        // that says so, instead of dereferencing nothing.
        return [definition, module = fresh.module, read] {
            return definition ? sameForEveryModule(read(*definition)) : "no definition";
        };
    }
    // The counterpart for materials. The wrapper is constructed over the context by name rather
    // than made by the module, so there is always an object to read, and no test for an empty
    // pointer is needed.
    std::function<std::string()> onFreshMaterial(std::function<std::string(const MaterialDefinition&)> read)
    {
        const FreshModule fresh = freshModule();
        auto definition = std::make_shared<MaterialDefinition>(context(), fresh.material);
        return [definition, module = fresh.module, read] { return sameForEveryModule(read(*definition)); };
    }
    /// The module itself as the object read first.
    std::function<std::string()> onFreshModule(std::function<std::string(MDLModule&, const FreshModule&)> read)
    {
        // The read gets the module as non-const, since the getters that fill its tables on first
        // use are called on it, and the struct with the names beside it. The closure holds a copy
        // of the struct, so the module cannot go away under the threads.
        const FreshModule fresh = freshModule();
        return [fresh, read] { return fresh.module ? sameForEveryModule(read(*fresh.module, fresh)) : "no module"; };
    }

    /// A new object of the built-ins module, loaded: the module stays in
    /// the database, shared with the manager's object.
    MDLModule::SPtr freshBuiltins()
    {
        // Constructing the object does not fill it, so it is loaded before it is handed out. What
        // the threads meet first is then the search for its special definitions and not the
        // loading.
        auto builtins = std::make_shared<MDLModule>(context(), getBuiltinsModuleDatabaseName());
        EXPECT_TRUE(builtins->load());
        return builtins;
    }

    /// A module imported once for the test: the rows whose object is a new
    /// wrapper or controller of one of its definitions read that object
    /// first, over tables that earlier rounds filled.
    const FreshModule& sharedModule()
    {
        // The first call imports, later calls return the same module. A new test has a new fixture
        // and therefore starts without one.
        if (!m_shared.module)
            m_shared = freshModule();
        // A reference into the fixture, good for as long as the fixture lives.
        return m_shared;
    }
    // Like onFreshFunction, but over the shared module: the wrapper is new each time while the
    // import is done once. That keeps the many rows and pairs of reads affordable, at the price
    // that the module's own tables are no longer untouched.
    std::function<std::string()> onFreshWrapper(std::function<std::string(const FunctionDefinition&)> read)
    {
        const FreshModule& shared = sharedModule();
        auto definition = shared.module->createFunctionDefinition(shared.function);
        return [definition, read] { return definition ? sameForEveryModule(read(*definition)) : "no definition"; };
    }
    std::function<std::string()> onFreshMaterialWrapper(std::function<std::string(const MaterialDefinition&)> read)
    {
        // A new wrapper over the shared module's material, constructed by name as in
        // onFreshMaterial.
        auto definition = std::make_shared<MaterialDefinition>(context(), sharedModule().material);
        return [definition, read] { return sameForEveryModule(read(*definition)); };
    }
    /// A new controller of the shared module's function.
    std::function<std::string()> onFreshParameters(std::function<std::string(const ParametersController&)> read)
    {
        // The controller is new for each round, but the types its parameters convert to are
        // already registered in the shared module after the first round. The rows that are about
        // that registration use onFreshModule instead.
        auto controller = std::make_shared<ParametersController>(context(), sharedModule().function);
        return [controller, read] { return sameForEveryModule(read(*controller)); };
    }
    /// A new annotations controller of the shared module's function, or of
    /// its parameter "x" when a name is given.
    std::function<std::string()> onFreshAnnotations(const std::string& parameter,
                                                    std::function<std::string(const AnnotationsController&)> read)
    {
        // An empty name picks the annotations of the function itself, since no parameter has an
        // empty name. Either creator may answer with nothing, and the closure then reads as
        // "none".
        auto annotations =
            parameter.empty() ? AnnotationsController::createForDefinition(context(), sharedModule().function)
                              : AnnotationsController::createForParameter(context(), sharedModule().function, parameter);
        return [annotations, read] { return annotations ? sameForEveryModule(read(*annotations)) : "none"; };
    }
    /// The parameter "x" of a new controller of the shared module's
    /// function (and the controller, which owns it).
    std::function<std::string()> onFreshParameter(std::function<std::string(const Parameter&)> read)
    {
        // Looking the parameter up is left to the closure, so finding it in the new controller is
        // part of the first use. The closure owns the controller, and through it the parameter
        // stays valid for the read.
        auto controller = std::make_shared<ParametersController>(context(), sharedModule().function);
        return [controller, read] {
            const auto parameter = controller->getParameter("x");
            return parameter ? sameForEveryModule(read(*parameter)) : "no parameter";
        };
    }

private:
    // Number of modules imported by this test so far. It is a plain integer, so freshModule is
    // meant for one thread at a time.
    int m_imported = 0;
    // Empty until sharedModule is first called.
    FreshModule m_shared;
};

// One entry of the table, with two steps kept apart: fresh is called with the fixture and makes a
// new object, and the closure it returns is what the threads run. Making the object inside the
// closure instead would give each thread its own, and nothing would be shared.
struct Row
{
    // Also the source of the test's name, so it must differ from row to row. Overloads are told
    // apart by an addition such as "(by index)".
    std::string operation;
    std::function<std::function<std::string()>(FirstUseReadsTest&)> fresh;
    // Handed on to the runner as it is. Rows written out by hand leave it at 0, pairs of reads set
    // TestSupport::pairRounds.
    int rounds = 0;
};

// googletest finds this overload through the type's namespace and uses it when it names a
// parameter, so a failure shows the operation and not the raw bytes of the row.
void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.operation;
}

// Rows that need a set-up of their own, mostly a freshly imported module whose tables nothing has
// filled yet. Several getters are asked twice inside one read, to see that the object or reference
// given first is the one the owner keeps.
std::vector<Row> moduleRows()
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
                 // Each thread builds its own controller, yet the types of pair and shade come
                 // from the one module they share. The text has an entry for each parameter, so a
                 // type not yet registered when asked for shows up as "-".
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
                 // holder is the type to look for because it has both pair and shade as fields. It
                 // is asked for by its full name, that is the module's database name followed by
                 // ::holder.
                 const auto found = types ? types->getType(module.getDatabaseName() + "::holder") : nullptr;
                 return found ? found->getName().str() : std::string("-");
             });
         }},
        {"MDLModule::getType",
         [](Fixture& test) {
             return test.onFreshModule([&test](MDLModule& module, const auto& fresh) {
                 describeDefaults(ParametersController(test.context(), fresh.function));
                 std::string text;
                 // The four types that the parameters of f bring into the module, the array among
                 // them. Each must be found in the module under its own name, and "-" marks one
                 // that is not.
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
                 // The size of the index by name is added to the sorted list, so the two tables
                 // are compared together. A type registered twice by two threads would appear
                 // twice in the text and differ from the answer of a single thread.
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
                 // The roles are asked in a fixed order, so the text can be compared from thread
                 // to thread; a role without a definition gives "-".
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
             // Takes the module out of the manager's table. The returned pointer has to stay held,
             // as the closure compares with it.
             const auto taken = test.modules()->takeModule(fresh.module->getDatabaseName());
             const auto manager = test.modules();
             return std::function<std::string()>([manager, taken, name = fresh.module->getDatabaseName()] {
                 // Two look-ups in a row must give one object: "replaced" would mean that a load
                 // on another thread had overwritten the entry after this thread got its answer.
                 // Since taken is still held, its address cannot be used again, and "new" reliably
                 // means a module loaded after the removal.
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
             // The same starting point as in the row above, but entered through a function's name:
             // the module is not in the manager's table, so the look-up has to get it loaded
             // before it can find the definition.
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
                 // The defaults are read after the two calls that were compared, so the text also
                 // shows that the controller the definition keeps is complete and not just
                 // present.
                 return kept + " " + describeDefaults(*definition.getParametersController());
             });
         }},
        {"FunctionDefinition::getAnnotationsController",
         [](Fixture& test) {
             return test.onFreshFunction([](const FunctionDefinition& definition) {
                 std::string description;
                 const std::string kept = describeKept([&] { return definition.getAnnotationsController(); });
                 definition.getAnnotationsController()->getDescription(description);
                 // The description goes on with the module's name, so only its first four
                 // characters, "f of", are compared. An empty description gives an empty string
                 // here and shows as a difference.
                 return kept + " " + description.substr(0, 4);
             });
         }},
        {"FunctionDefinition::getReturnValue",
         [](Fixture& test) {
             return test.onFreshFunction([](const FunctionDefinition& definition) {
                 // The getter returns a reference, so three things can go wrong for a caller who
                 // keeps it. Another address on the second call reads "moved", and a changed
                 // content under the same address, as when a second thread fills the value again,
                 // reads "changed". The text taken before the second call is what the later one is
                 // held against.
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
                 // Only presence and identity are checked: m has no annotations of its own in
                 // readsModule, so there is no text to compare.
                 return describeKept([&] { return definition.getAnnotationsController(); });
             });
         }},
        {"MaterialDefinition::getReturnValue",
         [](Fixture& test) {
             return test.onFreshMaterial([](const MaterialDefinition& definition) {
                 // The same check as for functions: the reference must keep both its address and
                 // its content across a second call.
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
                 // The wrapper is a local of the read, so the threads also destroy theirs while
                 // others are still being made.
                 return describeReturn(definition.getReturnValue());
             });
         }},
        {"NameTranslationTable::apply",
         [](Fixture&) {
             // A table handed on to the embedding of a module is read
             // without change; its index of pairs is what a first read
             // would make.
             auto table = std::make_shared<NameTranslationTable>();
             // The pairs are chosen to get in each other's way. The third translates the result of
             // the second, so the answer shows whether a replaced name is looked at once more. The
             // fourth is the beginning of the first, so the answer shows which of the two wins for
             // ::ptv::a::f, while ::ptv::a::x in the lines below can match the fourth alone.
             table->append("::ptv::a::f", "mdl_ptv_a_0_f");
             table->append("ptv::a::g", "mdl_ptv_a_0_g");
             table->append("mdl_ptv_a_0_g", "mdl_ptv_a_0_h");
             table->append("::ptv::a::", "mdl_ptv_a_");
             // Derived before the threads start, so they share a finished second table and do not
             // each derive one.
             const std::shared_ptr<const NameTranslationTable> simple = table->toSimpleNames();
             return std::function<std::string()>([table, simple] {
                 // apply rewrites the lines in place, so each call works on lines of its own; only
                 // the tables are shared. The second line is a comment in the module's language,
                 // to see how names there are treated.
                 std::vector<std::string> lines = {"float v = ::ptv::a::f(ptv::a::g(1.0)) + f(2.0);",
                                                   "// ::ptv::a::f stays", "float w = g(::ptv::a::x);"};
                 // Copied before the first apply, as the second table must start from the
                 // untranslated text.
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
                 // One annotation that f has and one that it lacks, so the answer of a correct
                 // read is "10": both the found and the not-found path are taken.
                 for (const char* signature : {"::anno::description(string)", "::anno::hidden()"})
                     text += annotations->hasAnnotation(signature) ? "1" : "0";
                 return text;
             });
         }},
    };
}

/// "1" or "0".
std::string flag(bool value)
{
    return value ? "1" : "0";
}

/// The name of a definition, "-" for none.
template<class Pointer>
std::string nameOf(const Pointer& definition)
{
    // Works for any pointer to something with a getName returning a string, and so for functions,
    // materials and parameters alike.
    return definition ? definition->getName() : std::string("-");
}

std::string namesOf(const std::vector<FunctionDefinition::SPtr>& definitions)
{
    // Keeps the order of the vector. Rows that use it therefore ask for the same order on each
    // thread, not just for the same definitions.
    std::string text;
    for (const auto& definition : definitions)
        text += nameOf(definition) + ";";
    return text;
}

std::string typeName(const Type::SPtr& type)
{
    return type ? type->getName().str() : std::string("-");
}

std::string valueText(const Data::SPtr& value)
{
    return value ? value->toString() : std::string("-");
}

std::string stampText(bool found, const AnnotationsController::Stamp& stamp)
{
    // Joins whether the stamp was found with its two numbers; found with 7 and 8 reads "1:7.8".
    return flag(found) + ":" + std::to_string(stamp.first) + "." + std::to_string(stamp.second);
}

std::string joined(const std::vector<std::string>& texts)
{
    // Each part is followed by a comma, the last one too, so {"k", "l"} gives "k,l," and one empty
    // string differs from an empty list.
    std::string text;
    for (const auto& part : texts)
        text += part + ",";
    return text;
}

/// A row per read of one kind of object, made by the fixture's maker, and
/// the pairs of these reads drawn to be asked together on one fresh object.
template<class Object>
using ReadOf = std::pair<std::string, std::function<std::string(const Object&)>>;

// Adds a row for each read, and then a row for each pair that firstUsePairs draws from them, in
// which two reads are asked on one fresh object. The maker decides what a fresh object is; it is
// called with the fixture and the read and returns the closure for the threads. Pairs are drawn
// within the list passed in, so reads handed over in two calls are not paired with each other.
template<class Object, class Maker>
void appendRows(std::vector<Row>& rows, Maker maker, std::vector<ReadOf<Object>> reads)
{
    // A name from a structured binding cannot be captured directly in C++17, hence read = read. It
    // is a copy on purpose: the pairs below use the same list again, so nothing may be moved out
    // of it here.
    for (auto& [operation, read] : reads)
        rows.push_back({operation, [maker, read = read](FirstUseReadsTest& test) { return maker(test, read); }});
    for (const auto& [first, second] : TestSupport::firstUsePairs(reads.size())) {
        // The two numbers are positions in reads. The combined read has the same form as a single
        // one, so the maker needs no second case for it.
        const auto both = TestSupport::bothReads<const Object>(reads[first].second, reads[second].second);
        rows.push_back({TestSupport::pairedOperation(reads[first].first, reads[second].first),
                        [maker, both](FirstUseReadsTest& test) { return maker(test, both); }, TestSupport::pairRounds});
    }
}

/// Reads of a fresh function wrapper through the definition's interface.
std::vector<ReadOf<FunctionDefinition>> definitionReads()
{
    using D = FunctionDefinition;
    // Many getters have two rows, one through a reference to the base class Definition and one
    // through FunctionDefinition itself, since callers reach them by both ways. The object is a
    // new wrapper of f; what it reads through the shared module may have been filled by an earlier
    // round.
    return {
        {"Definition::getName", [](const D& d) { return static_cast<const Definition&>(d).getName(); }},
        {"Definition::getQualifiedName", [](const D& d) { return static_cast<const Definition&>(d).getQualifiedName(); }},
        {"Definition::getModuleName", [](const D& d) { return static_cast<const Definition&>(d).getModuleName(); }},
        {"Definition::hasVersionSuffix", [](const D& d) { return flag(static_cast<const Definition&>(d).hasVersionSuffix()); }},
        {"FunctionDefinition::getQualifiedName", [](const D& d) { return d.getQualifiedName(); }},
        {"FunctionDefinition::hasVersionSuffix", [](const D& d) { return flag(d.hasVersionSuffix()); }},
        {"Definition::isExported", [](const D& d) { return flag(static_cast<const Definition&>(d).isExported()); }},
        {"Definition::getParametersController",
         [](const D& d) {
             // Bound to the base class first, so that the lambda calls the getter through the
             // interface.
             const Definition& definition = d;
             return describeKept([&] { return definition.getParametersController(); });
         }},
        {"Definition::getAnnotationsController",
         [](const D& d) {
             const Definition& definition = d;
             return describeKept([&] { return definition.getAnnotationsController(); });
         }},
        {"Definition::getReturnValue",
         [](const D& d) { return describeReturn(static_cast<const Definition&>(d).getReturnValue()); }},
        {"FunctionDefinition::getName", [](const D& d) { return d.getName(); }},
        {"FunctionDefinition::getModuleName", [](const D& d) { return d.getModuleName(); }},
        {"FunctionDefinition::getContext", [](const D& d) { return flag(d.getContext() != nullptr); }},
        {"FunctionDefinition::getModule", [](const D& d) { return d.getModule() ? d.getModule()->getDatabaseName() : "-"; }},
        {"FunctionDefinition::getOverloads", [](const D& d) { return namesOf(d.getOverloads()); }},
        {"FunctionDefinition::findOverloadForArgumentTypes",
         [](const D& d) { return nameOf(d.findOverloadForArgumentTypes({})); }},
        {"FunctionDefinition::needsArguments", [](const D& d) { return flag(d.needsArguments()); }},
        {"FunctionDefinition::isArrayConstructor", [](const D& d) { return flag(d.isArrayConstructor()); }},
        {"FunctionDefinition::isArrayIndex", [](const D& d) { return flag(d.isArrayIndex()); }},
        {"FunctionDefinition::isArrayLength", [](const D& d) { return flag(d.isArrayLength()); }},
        {"FunctionDefinition::isCast", [](const D& d) { return flag(d.isCast()); }},
        {"FunctionDefinition::isFieldAccess", [](const D& d) { return flag(d.isFieldAccess()); }},
        {"FunctionDefinition::isTernary", [](const D& d) { return flag(d.isTernary()); }},
    };
}

std::vector<ReadOf<MaterialDefinition>> materialReads()
{
    using D = MaterialDefinition;
    // The getters for the controllers and the return value are not repeated here, as moduleRows
    // has them on a freshly imported module.
    return {
        {"MaterialDefinition::getQualifiedName", [](const D& d) { return d.getQualifiedName(); }},
        {"MaterialDefinition::hasVersionSuffix", [](const D& d) { return flag(d.hasVersionSuffix()); }},
        {"MaterialDefinition::getName", [](const D& d) { return d.getName(); }},
        {"MaterialDefinition::getModuleName", [](const D& d) { return d.getModuleName(); }},
        {"MaterialDefinition::getContext", [](const D& d) { return flag(d.getContext() != nullptr); }},
        {"MaterialDefinition::isExported", [](const D& d) { return flag(d.isExported()); }},
    };
}

std::vector<ReadOf<ParametersController>> parametersReads()
{
    using C = ParametersController;
    // Positions and names in these reads are those of f in readsModule: 1 is s, 2 is h and 4 is x.
    // A parameter inserted before x shifts them.
    return {
        {"ParametersController::getParameters", [](const C& c) { return std::to_string(c.getParameters()->size()); }},
        {"ParametersController::getParameter",
         [](const C& c) {
             // Name and position mean the same parameter, so the right answer is "x same": the
             // controller must give one object for it, whichever index is used to find it. The
             // cast to size_t picks the overload by position.
             const auto byName = c.getParameter("x");
             const auto byIndex = c.getParameter(std::size_t(4));
             return (byName ? byName->getName() : "-") + (byName == byIndex ? " same" : " other");
         }},
        {"ParametersController::getParameterIndex", [](const C& c) { return std::to_string(c.getParameterIndex("map")); }},
        {"ParametersController::getParametersByUsage",
         [](const C& c) { return std::to_string(c.getParametersByUsage("amount").size()); }},
        {"ParametersController::getParameterUsage", [](const C& c) { return c.getParameterUsage(4); }},
        {"ParametersController::getParameterCount", [](const C& c) { return std::to_string(c.getParameterCount()); }},
        {"ParametersController::getParameterName", [](const C& c) { return c.getParameterName(2); }},
        {"ParametersController::isParameterEnabled", [](const C& c) { return flag(c.isParameterEnabled(1)); }},
        {"ParametersController::getArgument",
         [](const C& c) {
             // The outcome is stored before the text is put together, because the call also fills
             // value, and value must be read after it.
             Data::SPtr value;
             const bool found = c.getArgument("x", value);
             return flag(found) + valueText(value);
         }},
        {"ParametersController::getArgument (by index)",
         [](const C& c) {
             Data::SPtr value;
             // The overload by position, for the same parameter x that the row before asks for by
             // name.
             const bool found = c.getArgument(std::size_t(4), value);
             return flag(found) + valueText(value);
         }},
        {"ParametersController::getArguments", [](const C& c) { return std::to_string(c.getArguments().size()); }},
        {"ParametersController::getElementName", [](const C& c) { return c.getElementName(); }},
        {"ParametersController::getElementKind", [](const C& c) { return std::to_string(c.getElementKind()); }},
    };
}

std::vector<ReadOf<AnnotationsController>> annotationReads()
{
    using A = AnnotationsController;
    using Stamp = AnnotationsController::Stamp;
    // Builds a read from a pointer to a member function, so that the getters which fill a string
    // share one body. The parameter's type also settles which overload is meant when a getter has
    // several. For the author of f the read gives "1Ann": the getter's answer, then the text it
    // filled in.
    const auto text = [](bool (A::*read)(std::string&) const) {
        return [read](const A& a) {
            std::string found;
            return flag((a.*read)(found)) + found;
        };
    };
    // The same for getters that fill a stamp.
    const auto stamp = [](bool (A::*read)(Stamp&) const) {
        return [read](const A& a) {
            Stamp found;
            const bool present = (a.*read)(found);
            return stampText(present, found);
        };
    };
    const auto texts = [](bool (A::*read)(std::vector<std::string>&) const) {
        return [read](const A& a) {
            std::vector<std::string> found;
            return flag((a.*read)(found)) + joined(found);
        };
    };
    const auto range = [](bool (A::*read)(Data::SPtr&, Data::SPtr&) const) {
        return [read](const A& a) {
            Data::SPtr low;
            Data::SPtr high;
            return flag((a.*read)(low, high)) + valueText(low) + ".." + valueText(high);
        };
    };
    // A pointer to a literal, which exists for the whole run, so the lambdas may keep a copy of
    // the pointer.
    const char* const author = "::anno::author(string)";
    // These reads are run on the annotations of the function f. The ranges, the display name and
    // the usage stand on its parameter x, so the getters for those ask an element that does not
    // carry them, and their rows cover the path where nothing is found.
    return {
        {"AnnotationsController::getAnnotationNames",
         [](const A& a) {
             std::vector<std::string> names;
             a.getAnnotationNames(names);
             return joined(names);
         }},
        {"AnnotationsController::findAnnotationName", [](const A& a) { return a.findAnnotationName("::anno::in_group("); }},
        {"AnnotationsController::getAnnotationArgumentCount",
         [author](const A& a) { return std::to_string(a.getAnnotationArgumentCount(author)); }},
        {"AnnotationsController::getAnnotationArgumentCount (of a std::string)",
         [author](const A& a) { return std::to_string(a.getAnnotationArgumentCount(std::string(author))); }},
        {"AnnotationsController::getAnnotationArgumentIndex",
         [](const A& a) { return std::to_string(a.getAnnotationArgumentIndex("::anno::version(int,int,int,string)", "patch")); }},
        {"AnnotationsController::getAnnotationArgumentName",
         [author](const A& a) { return a.getAnnotationArgumentName(author, 0); }},
        {"AnnotationsController::getAnnotationArgument",
         [author](const A& a) { return valueText(a.getAnnotationArgument(author, 0u)); }},
        {"AnnotationsController::getAnnotationArgument (by name)",
         [](const A& a) {
             // Strings are constructed here to reach the overload that takes the argument's name.
             // In version(1, 2, 3, "") the one called patch is the third, so its value is 3.
             return valueText(a.getAnnotationArgument(std::string("::anno::version(int,int,int,string)"), std::string("patch")));
         }},
        {"AnnotationsController::getStringAnnotation",
         [author](const A& a) {
             std::string found;
             return flag(a.getStringAnnotation(found, author, 0)) + found;
         }},
        {"AnnotationsController::getIntAnnotation",
         [](const A& a) {
             std::int32_t found = 0;
             return flag(a.getIntAnnotation(found, "::anno::ui_order(int)", 0)) + std::to_string(found);
         }},
        {"AnnotationsController::getStringArrayAnnotation",
         [](const A& a) {
             std::vector<std::string> found;
             return flag(a.getStringArrayAnnotation(found, "::anno::key_words(string[])", 0)) + joined(found);
         }},
        {"AnnotationsController::getUsages", [](const A& a) { return joined(a.getUsages()); }},
        {"AnnotationsController::getAuthor", text(&A::getAuthor)},
        {"AnnotationsController::getContributor", text(&A::getContributor)},
        {"AnnotationsController::getCopyrightNotice", text(&A::getCopyrightNotice)},
        {"AnnotationsController::getDescription", text(&A::getDescription)},
        {"AnnotationsController::getDisplayName", text(&A::getDisplayName)},
        {"AnnotationsController::getEnableIf", text(&A::getEnableIf)},
        {"AnnotationsController::getThumbnail", text(&A::getThumbnail)},
        {"AnnotationsController::getUsage", text(&A::getUsage)},
        {"AnnotationsController::getCreated", stamp(&A::getCreated)},
        {"AnnotationsController::getModified", stamp(&A::getModified)},
        {"AnnotationsController::getVersion", stamp(&A::getVersion)},
        {"AnnotationsController::getInGroup", texts(&A::getInGroup)},
        {"AnnotationsController::getKeyWords", texts(&A::getKeyWords)},
        {"AnnotationsController::getHardRange", range(&A::getHardRange)},
        {"AnnotationsController::getSoftRange", range(&A::getSoftRange)},
        {"AnnotationsController::isHidden",
         [](const A& a) {
             bool hidden = false;
             return flag(a.isHidden(hidden)) + flag(hidden);
         }},
        {"AnnotationsController::isUnused",
         [](const A& a) {
             bool unused = false;
             std::string message;
             return flag(a.isUnused(unused, message)) + flag(unused) + message;
         }},
        {"AnnotationsController::getUiOrder",
         [](const A& a) {
             std::int32_t order = 0;
             return flag(a.getUiOrder(order)) + std::to_string(order);
         }},
        {"AnnotationsController::getTarget", [](const A& a) { return std::to_string(a.getTarget()); }},
        {"AnnotationsController::getElementName", [](const A& a) { return a.getElementName(); }},
        {"AnnotationsController::getParameterName", [](const A& a) { return a.getParameterName(); }},
    };
}

std::vector<ReadOf<Parameter>> parameterReads()
{
    using P = Parameter;
    // Asked of x, a float with annotations and no texture. The answers about textures and gamma
    // are therefore those for an ordinary parameter, and they too must be the same on each thread.
    return {
        {"Parameter::getName", [](const P& p) { return p.getName(); }},
        {"Parameter::getType", [](const P& p) { return typeName(p.getType()); }},
        {"Parameter::getAnnotations", [](const P& p) { return flag(p.getAnnotations() != nullptr); }},
        {"Parameter::getMetadata", [](const P& p) { return flag(p.getMetadata() != nullptr); }},
        {"Parameter::getTexture", [](const P& p) { return flag(p.getTexture() != nullptr); }},
        {"Parameter::isTexture", [](const P& p) { return flag(p.isTexture()); }},
        {"Parameter::isUniform", [](const P& p) { return flag(p.isUniform()); }},
        {"Parameter::getUsage", [](const P& p) { return p.getUsage(); }},
        {"Parameter::getUsages", [](const P& p) { return joined(p.getUsages()); }},
        {"Parameter::getGammaType", [](const P& p) { return std::to_string(p.getGammaType()); }},
    };
}

/// A listener that counts the reports it is given.
class CountingListener : public RenderProgressListener
{
public:
    // Start and finish are not counted, so reports stands for calls of progress alone.
    void renderingStarted() override {}
    void renderingFinished() override {}
    void progress(double, const char*, const char*) override { ++reports; }
    // Atomic because deliveries can come from several threads, and the count is compared exactly
    // in the end.
    std::atomic<int> reports{0};
};

/// A relay of its own with one counting listener: the renderer calls it
/// from its render threads. At its end every report made meanwhile has
/// reached the listener once (the reads count what they reported in
/// `reported`).
struct Relay
{
    // The struct owns the reference that comes with the new relay and gives it back in its
    // destructor. The listener is shared: the relay is given it, and the struct keeps it to read
    // the count afterwards.
    Relay() : relay(new RenderProgressRelay), listener(std::make_shared<CountingListener>())
    {
        relay->add(listener);
    }
    // Has to run after the reading threads are done. If four threads each made ten reports,
    // reported is 40 and the listener must have counted 40: fewer means a report was lost, more
    // means one was delivered twice.
    ~Relay()
    {
        // Released before the count is read, so the relay's end comes first. The listener survives
        // this because the struct owns it as well.
        relay->release();
        const int reports = listener->reports;
        EXPECT_EQ(reports, reported.load()) << reports << " reports reached the listener";
    }
    // A copy would release the same reference a second time in its destructor.
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;
    // A plain pointer to an object that counts its own references; the destructor gives back the
    // one held here.
    RenderProgressRelay* relay;
    std::shared_ptr<CountingListener> listener;
    // Raised by the reads themselves, from several threads, hence atomic.
    std::atomic<int> reported{0};
};

/// A read every interface of the renderer SDK has, named by its row: its id,
/// a query of its own interface (with a reference of its own, dropped), and
/// a reference taken and dropped again.
template<class I>
std::pair<std::string, std::function<std::string(const I&)>> interfaceRead(const std::string& operation)
{
    // The part after the last colon selects the read: "IModule::get_iid" gives "get_iid". A name
    // without a colon is taken whole, since rfind then returns npos and adding 1 wraps round to 0.
    const std::string read = operation.substr(operation.rfind(':') + 1);
    return {operation, [read](const I& object) {
                if (read == "get_iid")
                    return flag(object.get_iid() == I::IID);
                if (read == "get_interface") {
                    // The query hands out a reference of its own, so it is given back even when it
                    // turns out to be another object. The comparison comes first, while the
                    // pointer is sure to be valid.
                    const rsdk::IInterface* found = object.get_interface(I::IID);
                    const bool same = found == &object;
                    if (found)
                        found->release();
                    return flag(same);
                }
                // Other threads take and drop theirs meanwhile: the counts
                // stay above the holder's one.
                const std::uint32_t held = object.retain();
                return flag(held >= 2) + flag(object.release() >= 1);
            }};
}

/// A receiving logger of the test's own and a log manager's logger ask the
/// logging configuration: a sink that counts, guarded.
struct CountingSink : LogSink
{
    void message(const char*, const char*, int) override { ++heard; }
    // Raised on whichever thread logs, and read by the others at the same time.
    std::atomic<int> heard{0};
};

/// A fresh log manager with a counting sink: every message logged on a
/// thread has reached the sink once the call returns.
struct Logging
{
    // The sink is declared before the manager, so it exists when it is added here, and it is
    // destroyed after the manager, members being destroyed in reverse order.
    Logging() { manager.addSink(sink); }
    std::shared_ptr<CountingSink> sink = std::make_shared<CountingSink>();
    LogMgr manager;
};

std::vector<TestSupport::FirstUseRead> logRows()
{
    // At least five and not exactly five: the threads share the sink, so four of them can bring it
    // up to 20. A thread can be sure of its own five messages only.
    const auto logged = [](Logging& logging) { return flag(logging.sink->heard >= 5); };
    return {
        TestSupport::onFresh("LogMgr::log", std::make_shared<Logging>,
                             [logged](Logging& logging) {
                                 // Four messages through the overload with a level, and a fifth
                                 // below through the one that takes a std::string without a level.
                                 // Together they make the five that logged expects.
                                 for (int i = 0; i < 4; ++i)
                                     logging.manager.log("first use", "TEST", 1);
                                 logging.manager.log(std::string("first use"), "TEST");
                                 return logged(logging);
                             }),
        TestSupport::onFresh("LogMgr::logContained", std::make_shared<Logging>,
                             [logged](Logging& logging) {
                                 // The five messages that logged waits for, all through this one
                                 // call.
                                 for (int i = 0; i < 5; ++i)
                                     logging.manager.logContained("first use", "TEST", 1);
                                 return logged(logging);
                             }),
    };
}

std::vector<TestSupport::FirstUseRead> relayRows()
{
    // Each row has its own relay and listener and does not need the renderer's context. The reads
    // common to interfaces are borrowed from interfaceRead by their bare names; of the pair it
    // returns only the read is used, because the row already has its operation.
    return {
        TestSupport::onFresh("RenderProgressRelay::progress", std::make_shared<Relay>,
                             [](Relay& relay) {
                                 // A report made while another thread
                                 // delivers is delivered by that thread,
                                 // maybe after this call returned: the
                                 // relay's end counts them.
                                 relay.reported += 10;
                                 // As many reports as were added to reported just before. The two
                                 // numbers belong together: if they differ, the check in the
                                 // destructor of Relay fails.
                                 for (int i = 0; i < 10; ++i)
                                     relay.relay->progress(0.5, "area", "message");
                                 return std::string("reported");
                             }),
        TestSupport::onFresh("RenderProgressRelay::isCallingOnThisThread", std::make_shared<Relay>,
                             [](Relay& relay) { return flag(relay.relay->isCallingOnThisThread()); }),
        TestSupport::onFresh("RenderProgressRelay::get_iid", std::make_shared<Relay>,
                             [](Relay& relay) { return interfaceRead<rsdk::IProgress_callback>("get_iid").second(*relay.relay); }),
        TestSupport::onFresh("RenderProgressRelay::get_interface", std::make_shared<Relay>,
                             [](Relay& relay) {
                                 return interfaceRead<rsdk::IProgress_callback>("get_interface").second(*relay.relay);
                             }),
        TestSupport::onFresh("RenderProgressRelay::retain", std::make_shared<Relay>,
                             [](Relay& relay) { return interfaceRead<rsdk::IProgress_callback>("retain").second(*relay.relay); }),
        TestSupport::onFresh("RenderProgressRelay::release", std::make_shared<Relay>,
                             [](Relay& relay) { return interfaceRead<rsdk::IProgress_callback>("release").second(*relay.relay); }),
    };
}

/// Reads of the table of a fresh controller.
std::vector<ReadOf<ParametersController>> tableReads()
{
    using C = ParametersController;
    // The reads go through getParameters of a new controller, so the making of the table is part
    // of the first use, whichever of its methods is asked. The parameters stand in the order of f:
    // begin gives "p,s,h,ps,x,map," and at(1) is s.
    return {
        {"ParameterTable::size", [](const C& c) { return std::to_string(c.getParameters()->size()); }},
        {"ParameterTable::empty", [](const C& c) { return flag(c.getParameters()->empty()); }},
        {"ParameterTable::at", [](const C& c) { return c.getParameters()->at(1)->getName(); }},
        {"ParameterTable::begin",
         [](const C& c) {
             std::string text;
             for (auto it = c.getParameters()->begin(); it != c.getParameters()->end(); ++it)
                 text += (*it)->getName() + ",";
             return text;
         }},
        {"ParameterTable::end",
         [](const C& c) { return std::to_string(c.getParameters()->end() - c.getParameters()->begin()); }},
        {"ParameterTable::findParameter", [](const C& c) { return nameOf(c.getParameters()->findParameter("x")); }},
        {"ParameterTable::indexOfParameter",
         [](const C& c) { return std::to_string(c.getParameters()->indexOfParameter("map")); }},
    };
}

/// Reads of the context's services and of the managers of definitions,
/// modules and types: their objects are the test's, read as they stand.
std::vector<ReadOf<Context>> contextReads()
{
    using C = Context;
    // Turns a getter for a weak pointer into a read that tells whether the service is still alive.
    // Getters that return an owning pointer, a handle or a plain pointer are compared with nullptr
    // in their own rows instead.
    const auto held = [](auto get) { return [get](const C& c) { return flag(!get(c).expired()); }; };
    return {
        {"Context::getBSDFMeasurementMgr", held([](const C& c) { return c.getBSDFMeasurementMgr(); })},
        {"BSDFMeasurementMgr::getContext",
         [](const C& c) { return flag(c.getBSDFMeasurementMgr().lock()->getContext() == &c); }},
        {"LightProfileMgr::getContext", [](const C& c) { return flag(c.getLightProfileMgr().lock()->getContext() == &c); }},
        {"Context::getBridgeMgr", held([](const C& c) { return c.getBridgeMgr(); })},
        {"Context::getClusterMgr", held([](const C& c) { return c.getClusterMgr(); })},
        {"Context::getDataFactory", held([](const C& c) { return c.getDataFactory(); })},
        {"Context::getDatabase", held([](const C& c) { return c.getDatabase(); })},
        {"Context::getFunctionDefinitionMgr", held([](const C& c) { return c.getFunctionDefinitionMgr(); })},
        {"Context::getHardwareMgr", held([](const C& c) { return c.getHardwareMgr(); })},
        {"Context::getImageMgr", held([](const C& c) { return c.getImageMgr(); })},
        {"Context::getLightProfileMgr", held([](const C& c) { return c.getLightProfileMgr(); })},
        {"Context::getMDLModuleMgr", held([](const C& c) { return c.getMDLModuleMgr(); })},
        {"Context::getMDLTypeEnumMgr", held([](const C& c) { return c.getMDLTypeEnumMgr(); })},
        {"Context::getMDLTypeFactory", [](const C& c) { return flag(c.getMDLTypeFactory() != nullptr); }},
        {"Context::getMaterialDefinitionMgr", held([](const C& c) { return c.getMaterialDefinitionMgr(); })},
        {"Context::getMaterialInstanceMgr", held([](const C& c) { return c.getMaterialInstanceMgr(); })},
        {"Context::getPathMgr", held([](const C& c) { return c.getPathMgr(); })},
        {"Context::getPluginMgr", held([](const C& c) { return c.getPluginMgr(); })},
        {"Context::getRenderingConfigurationMgr", held([](const C& c) { return c.getRenderingConfigurationMgr(); })},
        {"Context::getResourceMgr", held([](const C& c) { return c.getResourceMgr(); })},
        {"Context::getSceneOptions", held([](const C& c) { return c.getSceneOptions(); })},
        {"Context::getTypeMgr", held([](const C& c) { return c.getTypeMgr(); })},
        {"Context::getLogMgr", [](const C& c) { return flag(c.getLogMgr() != nullptr); }},
        {"Context::getSdkLibraryLease", [](const C& c) { return flag(c.getSdkLibraryLease() != nullptr); }},
        {"Context::getRenderingConfiguration", [](const C& c) { return flag(c.getRenderingConfiguration().get() != nullptr); }},
        {"Context::getMdlFactory", [](const C& c) { return flag(c.getMdlFactory() != nullptr); }},
        {"Context::getMdlEvaluator", [](const C& c) { return flag(c.getMdlEvaluator() != nullptr); }},
        {"Context::getVersion",
         [](const C& c) {
             Context::Version version;
             return flag(const_cast<C&>(c).getVersion(version)) + version[0];
         }},
        {"Context::getCurrentScope", [](const C& c) { return flag(c.getCurrentScope() != nullptr); }},
        // Raised by openings on any thread: it never goes back.
        {"Context::getTransactionTimeStamp",
         [](const C& c) {
             // Other threads may open transactions between the two readings, so the values
             // themselves differ from run to run and just their order is compared.
             const auto before = c.getTransactionTimeStamp();
             return flag(c.getTransactionTimeStamp() >= before);
         }},
        {"Context::createTypeFactory",
         [](const C& c) {
             // The factory belongs to a transaction, so each thread opens one of its own. The cast
             // is needed because the guard takes a context it may change, while reads are given a
             // const one. The factory's handle is a temporary and is dropped at the end of the
             // return statement, before the guard goes.
             const TransactionGuard guard = TransactionGuard::plain(const_cast<C&>(c));
             return flag(c.createTypeFactory(guard.get()).get() != nullptr);
         }},
        {"Context::createValueFactory",
         [](const C& c) {
             const TransactionGuard guard = TransactionGuard::plain(const_cast<C&>(c));
             return flag(c.createValueFactory(guard.get()).get() != nullptr);
         }},
        {"Context::createExpressionFactory",
         [](const C& c) {
             const TransactionGuard guard = TransactionGuard::plain(const_cast<C&>(c));
             return flag(c.createExpressionFactory(guard.get()).get() != nullptr);
         }},
    };
}

// Rows for the managers, for the module's tables and for the name tables. Small local helpers each
// wrap one way to make the object, so that a row is left with a name and a read. The lambdas
// stored in the rows capture by value, since the helpers are gone when the tests run.
std::vector<Row> managerRows()
{
    using Fixture = FirstUseReadsTest;
    // The context's finders, made afresh over the test's context: they
    // hold nothing but it, and look modules up in its module manager.
    const auto functions = [](Fixture& test, std::function<std::string(const FunctionDefinitionMgr&)> read) {
        const auto name = test.sharedModule().function;
        // A manager of the test's own over the same context, so that its first look-up is the one
        // the threads make.
        auto manager = std::make_shared<FunctionDefinitionMgr>(&test.context());
        return std::function<std::string()>([manager, read] { return sameForEveryModule(read(*manager)); });
    };
    const auto materials = [](Fixture& test, std::function<std::string(const MaterialDefinitionMgr&)> read) {
        // Called for its effect: the shared module is imported while the object is being made, so
        // the reads that ask for it again find it there.
        test.sharedModule();
        auto manager = std::make_shared<MaterialDefinitionMgr>(&test.context());
        return std::function<std::string()>([manager, read] { return sameForEveryModule(read(*manager)); });
    };
    std::vector<Row> rows;
    // Puts a row at the end with the default number of rounds. It refers to the local rows and is
    // used within this function only.
    const auto add = [&rows](std::string operation, std::function<std::function<std::string()>(Fixture&)> fresh) {
        rows.push_back({std::move(operation), std::move(fresh)});
    };
    // Lets a read see the fixture beside the manager, because many reads need the names of the
    // shared module. The inner lambda copies functions and read, since the row outlives this call;
    // the fixture is captured by reference and outlives the closure.
    const auto withFunctions = [&](std::string operation, std::function<std::string(Fixture&, const FunctionDefinitionMgr&)> read) {
        add(operation, [functions, read](Fixture& test) {
            return functions(test, [&test, read](const FunctionDefinitionMgr& manager) { return read(test, manager); });
        });
    };
    using F = FunctionDefinitionMgr;
    withFunctions("FunctionDefinitionMgr::getContext", [](Fixture&, const F& m) { return flag(m.getContext() != nullptr); });
    withFunctions("FunctionDefinitionMgr::getFunctionDefinition, of a module the table keeps",
                  [](Fixture& t, const F& m) { return nameOf(m.getFunctionDefinition(t.sharedModule().function)); });
    withFunctions("FunctionDefinitionMgr::getFunctionDefinitions",
                  [](Fixture& t, const F& m) { return nameOf(m.getFunctionDefinitions(t.sharedModule().function)); });
    withFunctions("FunctionDefinitionMgr::getFunctionOverloads", [](Fixture& t, const F& m) {
        // The name g is given without a version or a parameter list, so the read covers finding
        // both versions of g from the plain name, in an order that must not vary.
        return namesOf(m.getFunctionOverloads(t.sharedModule().module->getDatabaseName() + "::g"));
    });
    withFunctions("FunctionDefinitionMgr::appendFunctionDefinitions", [](Fixture& t, const F& m) {
        std::vector<FunctionDefinition::SPtr> found;
        return flag(m.appendFunctionDefinitions(found, t.sharedModule().module->getDatabaseName() + "::g")) + namesOf(found);
    });
    withFunctions("FunctionDefinitionMgr::getConversionFunctionDefinition", [](Fixture& t, const F& m) {
        // A conversion is looked up by its source and target type. Both are built-in types, so the
        // answer does not depend on the imported module.
        const auto types = t.context().getTypeMgr().lock();
        return nameOf(m.getConversionFunctionDefinition(types->getType("mdl::int"), types->getType("mdl::float")));
    });
    withFunctions("FunctionDefinitionMgr::getArrayConstructorDefinition",
                  [](Fixture&, const F& m) { return nameOf(m.getArrayConstructorDefinition()); });
    withFunctions("FunctionDefinitionMgr::getArrayIndexDefinition",
                  [](Fixture&, const F& m) { return nameOf(m.getArrayIndexDefinition()); });
    withFunctions("FunctionDefinitionMgr::getArrayLengthDefinition",
                  [](Fixture&, const F& m) { return nameOf(m.getArrayLengthDefinition()); });
    withFunctions("FunctionDefinitionMgr::getCastDefinition", [](Fixture&, const F& m) { return nameOf(m.getCastDefinition()); });
    withFunctions("FunctionDefinitionMgr::getTernaryOperatorDefinition",
                  [](Fixture&, const F& m) { return nameOf(m.getTernaryOperatorDefinition()); });
    // The same arrangement as withFunctions, for the manager of materials.
    const auto withMaterials = [&](std::string operation, std::function<std::string(Fixture&, const MaterialDefinitionMgr&)> read) {
        add(operation, [materials, read](Fixture& test) {
            return materials(test, [&test, read](const MaterialDefinitionMgr& manager) { return read(test, manager); });
        });
    };
    using M = MaterialDefinitionMgr;
    withMaterials("MaterialDefinitionMgr::getContext", [](Fixture&, const M& m) { return flag(m.getContext() != nullptr); });
    withMaterials("MaterialDefinitionMgr::getMaterialDefinition",
                  [](Fixture& t, const M& m) { return nameOf(m.getMaterialDefinition(t.sharedModule().material)); });
    withMaterials("MaterialDefinitionMgr::getMaterialDefinitions",
                  [](Fixture&, const M& m) { return std::to_string(m.getMaterialDefinitions("m", true).size() > 0); });
    // The module itself, and the context's managers of modules and types.
    const auto onModule = [&](std::string operation, std::function<std::string(Fixture&, MDLModule&)> read) {
        // Imports a module for each round, so the module's tables are unfilled when the read
        // begins. That costs more than the shared module, but it is what these rows are about: the
        // getters that fill a table on first use.
        add(operation, [read](Fixture& test) {
            return test.onFreshModule([&test, read](MDLModule& module, const auto&) { return read(test, module); });
        });
    };
    onModule("MDLModule::getDatabaseName", [](Fixture&, MDLModule& m) { return m.getDatabaseName(); });
    onModule("MDLModule::isBuiltins", [](Fixture&, MDLModule& m) { return flag(m.isBuiltins()); });
    onModule("MDLModule::isStandardModule", [](Fixture&, MDLModule& m) { return flag(m.isStandardModule()); });
    onModule("MDLModule::getImports", [](Fixture&, MDLModule& m) { return joined(m.getImports()); });
    onModule("MDLModule::getModuleFileName", [](Fixture&, MDLModule& m) {
        std::string file;
        return flag(m.getModuleFileName(file)) + QFileInfo(QString::fromStdString(file)).fileName().toStdString();
    });
    onModule("MDLModule::getFunctionDefinition", [](Fixture&, MDLModule& m) {
        // The first definition of the table supplies a name that is sure to exist. Asking for the
        // table fills it, so the look-up by name then runs on what this thread or another has just
        // made.
        const auto& all = m.getFunctionDefinitions();
        return all.empty() ? "-" : nameOf(m.getFunctionDefinition(all.front()->getName()));
    });
    onModule("MDLModule::getFunctionDefinitions (all)", [](Fixture&, MDLModule& m) {
        // The module's table of definitions, made on first use: every
        // thread reads the one the module keeps.
        const auto& all = m.getFunctionDefinitions();
        // Sorted before comparing, as the row is about the content of the table and not about its
        // order.
        std::vector<std::string> names;
        for (const auto& definition : all)
            names.push_back(definition->getName());
        std::sort(names.begin(), names.end());
        // The getter returns a reference to the module's own table, so a second call must give the
        // same address. If the table were made again under a caller who iterates over it, this
        // would read "moved".
        return sameForEveryModule(joined(names)) + (&m.getFunctionDefinitions() == &all ? " kept" : " moved");
    });
    onModule("MDLModule::createFunctionDefinition", [](Fixture&, MDLModule& m) {
        // Unlike getFunctionDefinition, this makes a new wrapper for the caller, so only its name
        // can be compared and not its identity.
        const auto& all = m.getFunctionDefinitions();
        return all.empty() ? "-" : nameOf(m.createFunctionDefinition(all.front()->getName()));
    });
    // The tables and their indexes, made on first use.
    onModule("MDLModule::getFunctionDefinitionsByName",
             [](Fixture&, MDLModule& m) { return std::to_string(m.getFunctionDefinitionsByName().size()); });
    onModule("MDLModule::getMaterialDefinitions", [](Fixture&, MDLModule& m) {
        // The number of materials and the name of the first. readsModule exports a single
        // material, so there is no order to settle.
        const auto& all = m.getMaterialDefinitions();
        return std::to_string(all.size()) + (all.empty() ? "" : " " + all.front()->getName());
    });
    onModule("MDLModule::getMaterialDefinitionsByName",
             [](Fixture&, MDLModule& m) { return std::to_string(m.getMaterialDefinitionsByName().size()); });
    onModule("MDLModule::getMaterialDefinition", [](Fixture&, MDLModule& m) {
        const auto& all = m.getMaterialDefinitions();
        return all.empty() ? "-" : nameOf(m.getMaterialDefinition(all.front()->getName()));
    });
    add("MDLModule::getTypesByName", [](Fixture& test) {
        return test.onFreshModule([&test](MDLModule& module, const auto& fresh) {
            // Every thread registers the same types first: the table holds
            // each once.
            describeDefaults(ParametersController(test.context(), fresh.function));
            std::vector<std::string> names;
            // Each entry gives a name and how many types are kept under it, so a type registered
            // twice shows as a higher number even when the names agree. The list is sorted before
            // it is joined, so the order in which the table is walked does not matter.
            for (const auto& [name, types] : module.getTypesByName())
                names.push_back(name + ":" + std::to_string(types.size()));
            std::sort(names.begin(), names.end());
            return joined(names);
        });
    });
    onModule("MDLModule::addType", [](Fixture& t, MDLModule& m) {
        // A type of another module, added on every thread: it is held once,
        // and the first added stays.
        const auto types = t.context().getTypeMgr().lock();
        const auto other = types ? types->getType(t.sharedModule().module->getDatabaseName() + "::pair") : nullptr;
        if (!other)
            return std::string("no type");
        // The threads add the same type at once, and their answers must agree with that of a
        // thread working alone. The call therefore has to answer the thread that adds the type in
        // the same way as those that come after it.
        const bool added = m.addType(other);
        // Counts by name over the whole list: 1 means that the type went in once, however many
        // threads added it.
        std::size_t held = 0;
        for (const auto& type : m.getTypes())
            held += type->getName() == other->getName() ? 1 : 0;
        return flag(added) + std::to_string(held);
    });
    // The overloads, found through the renderer and mapped to the module's
    // definitions on first use.
    const auto overloadsOf = [](MDLModule& m, auto find) {
        // Runs a look-up for the plain name g and joins the names it finds. The look-up is passed
        // in, so three methods that find overloads share this text and can be compared with each
        // other.
        std::string text;
        for (const auto& definition : find(m.getDatabaseName() + "::g"))
            text += definition->getName() + ";";
        return text;
    };
    onModule("MDLModule::getFunctionOverloads", [overloadsOf](Fixture&, MDLModule& m) {
        return overloadsOf(m, [&m](const std::string& name) { return m.getFunctionOverloads(name); });
    });
    onModule("MDLModule::getFunctionOverloads (of a definition)", [](Fixture&, MDLModule& m) {
        // The overloads of one of the module's own definitions: each answer
        // is the definition the module keeps, on every thread.
        const std::vector<FunctionDefinition::SPtr> definitions = m.getFunctionDefinitions(m.getDatabaseName() + "::g");
        if (definitions.empty())
            return std::string("no definition");
        // Refers to an object owned by the list above, which is a copy of the pointers and keeps
        // the definition alive through the look-up.
        const FunctionDefinition& definition = *definitions.front();
        std::string text;
        bool kept = true;
        for (const auto& overload : m.getFunctionOverloads(definition)) {
            text += overload->getName() + ";";
            // Searched by pointer and not by name: an overload of the right name in a new wrapper
            // would not be the module's own definition and reads "other".
            kept = kept && std::find(definitions.begin(), definitions.end(), overload) != definitions.end();
        }
        // Asks for the list again after the look-up. Comparing the vectors compares the pointers
        // in them, so it also notices definitions that were replaced meanwhile by equal ones.
        kept = kept && m.getFunctionDefinitions(m.getDatabaseName() + "::g") == definitions;
        return text + (kept ? " kept" : " other");
    });
    onModule("MDLModule::findFunctionOverloads", [overloadsOf](Fixture&, MDLModule& m) {
        // A default-made filter, so the row is about the look-up and not about a particular choice
        // of overloads.
        return overloadsOf(m, [&m](const std::string& name) { return m.findFunctionOverloads(name, OverloadFilter()); });
    });
    onModule("MDLModule::appendFunctionDefinitions", [overloadsOf](Fixture&, MDLModule& m) {
        return overloadsOf(m, [&m](const std::string& name) {
            std::vector<FunctionDefinition::SPtr> found;
            // The condition is evaluated before either branch, so found is already filled when it
            // is returned. A false answer is turned into an empty list.
            return m.appendFunctionDefinitions(found, name) ? found : std::vector<FunctionDefinition::SPtr>{};
        });
    });
    // Takes the first overload of g as the starting point and passes an empty map of argument
    // types. The two methods for choosing an overload are passed in as resolve, and an empty
    // result reads "-".
    const auto resolved = [](MDLModule& m, auto resolve) {
        const auto overloads = m.getFunctionOverloads(m.getDatabaseName() + "::g");
        if (overloads.empty())
            return std::string("-");
        return nameOf(resolve(*overloads.front(), std::unordered_map<std::string, Type::SPtr>{}));
    };
    onModule("MDLModule::resolveFunctionOverload", [resolved](Fixture&, MDLModule& m) {
        return resolved(m, [&m](const FunctionDefinition& d, const auto& types) { return m.resolveFunctionOverload(d, types); });
    });
    onModule("MDLModule::findOverloadForArgumentTypes", [resolved](Fixture&, MDLModule& m) {
        return resolved(m, [&m](const FunctionDefinition& d, const auto& types) { return m.findOverloadForArgumentTypes(d, types); });
    });
    onModule("MDLModule::visitResources", [](Fixture&, MDLModule& m) {
        // Counts the textures that the module hands to a visitor. The visitor is local to the
        // read, so each thread has its own counter and a plain integer is enough.
        struct Counting : VisitorBase
        {
            int textures = 0;
            void visitTextureValue(const rsdk::IValue_texture*) override { ++textures; }
        } visitor;
        // Set before the visit, as it is the visitor that says which kinds of values it wants to
        // see.
        visitor.visitTextures = true;
        m.visitResources(visitor);
        return std::to_string(visitor.textures);
    });
    const auto onManager = [&](std::string operation, std::function<std::string(Fixture&, const MDLModuleMgr&)> read) {
        add(operation, [read](Fixture& test) {
            // Makes sure that the manager has at least the shared module in its table before the
            // threads look.
            test.sharedModule();
            // The context's own manager and not a new one: these reads are about the table that
            // the tests and the renderer share.
            const auto manager = test.modules();
            return std::function<std::string()>([&test, manager, read] { return read(test, *manager); });
        });
    };
    add("MDLModuleMgr::getBuiltinsModule", [](Fixture& test) {
        const auto manager = test.modules();
        return std::function<std::string()>([manager] {
            // The module is asked for twice, and its name is given only if both answers are the
            // same object; a second one made by another thread would read "-".
            const auto builtins = manager->getBuiltinsModule();
            return builtins && builtins == manager->getBuiltinsModule() ? builtins->getDatabaseName() : std::string("-");
        });
    });
    onManager("MDLModuleMgr::getContext", [](Fixture&, const MDLModuleMgr& m) { return flag(m.getContext() != nullptr); });
    onManager("MDLModuleMgr::getSearchPaths", [](Fixture&, const MDLModuleMgr& m) { return std::to_string(m.getSearchPaths().size()); });
    onManager("MDLModuleMgr::getModules", [](Fixture& t, const MDLModuleMgr& m) {
        // Kept in a variable because the search needs both ends of one list; two calls could give
        // the ends of two different ones.
        const auto modules = m.getModules();
        return flag(std::find(modules.begin(), modules.end(), t.sharedModule().module) != modules.end());
    });
    // A new type manager over the context for each round, with the shared module imported
    // beforehand so that its types can be asked for.
    const auto onTypes = [&](std::string operation, std::function<std::string(Fixture&, const TypeMgr&)> read) {
        add(operation, [read](Fixture& test) {
            test.sharedModule();
            auto types = std::make_shared<TypeMgr>(&test.context());
            return std::function<std::string()>([&test, types, read] { return sameForEveryModule(read(test, *types)); });
        });
    };
    onTypes("TypeMgr::getContext", [](Fixture&, const TypeMgr& m) { return flag(m.getContext() != nullptr); });
    onTypes("TypeMgr::registerType", [](Fixture& t, const TypeMgr& m) {
        // A type of the module, converted afresh and registered once more:
        // the module keeps the one it holds.
        const auto held = m.getType(t.sharedModule().module->getDatabaseName() + "::pair");
        return typeName(m.registerType(held)) + (m.getType(typeName(held)) == held ? " kept" : " replaced");
    });
    add("MDLTypeEnumMgr::getContext", [](Fixture& test) {
        auto enums = std::make_shared<MDLTypeEnumMgr>(&test.context());
        return std::function<std::string()>([enums] { return flag(enums->getContext() != nullptr); });
    });
    add("MDLTypeEnumMgr::getEnumType", [](Fixture& test) {
        const auto fresh = test.freshModule();
        auto enums = std::make_shared<MDLTypeEnumMgr>(&test.context());
        // The struct is captured whole, so the module stays loaded while its enum is looked up.
        // The module is new and no defaults have been read from it, so the enum type has to be
        // converted by the threads themselves.
        return std::function<std::string()>([enums, fresh] {
            const auto found = enums->getEnumType(fresh.module->getDatabaseName() + "::shade");
            return sameForEveryModule(found ? found->getName().str() : std::string("-"));
        });
    });
    add("Database::getCounter", [](Fixture& test) {
        const auto database = test.context().getDatabase().lock();
        return std::function<std::string()>([database] {
            // The other threads raise the same counter between the two readings, so the difference
            // is not fixed. Making one name must raise it by at least one, and that is what is
            // compared.
            const auto before = database->getCounter();
            database->makeUniqueElementName("first_use");
            return flag(database->getCounter() > before);
        });
    });
    add("DefinitionTable::lookup", [](Fixture&) {
        // The keys cover three cases for a look-up: a is inserted twice, b once and c not at all.
        // The text is made of the three sizes found, in that order.
        auto table = std::make_shared<DefinitionTable<std::string>>();
        for (const char* key : {"a", "b", "a"})
            table->insert(key, std::make_shared<std::string>(std::string(key) + "!"));
        return std::function<std::string()>([table] {
            std::string text;
            for (const char* key : {"a", "b", "c"})
                text += std::to_string(table->lookup(key).size());
            return text;
        });
    });
    // The table is filled here and from then on shared as const, so a read that wanted to change
    // it would not compile.
    const auto onTable = [&](std::string operation, std::function<std::string(const NameTranslationTable&)> read) {
        add(operation, [read](Fixture&) {
            auto table = std::make_shared<NameTranslationTable>();
            table->append("::ptv::a::f", "mdl_ptv_a_0_f");
            table->append("ptv::a::g", "mdl_ptv_a_0_g");
            return std::function<std::string()>([table, read] { return read(*table); });
        });
    };
    onTable("NameTranslationTable::applyToLine", [](const NameTranslationTable& t) {
        // The line and the scratch vector belong to the call, since both are written to. The text
        // joins the answer, which tells whether something was replaced, with the line as it is
        // afterwards.
        std::string line = "float v = ::ptv::a::f(ptv::a::g(1.0));";
        std::vector<std::size_t> scratch;
        return flag(t.applyToLine(line, scratch)) + line;
    });
    onTable("NameTranslationTable::pairs", [](const NameTranslationTable& t) { return std::to_string(t.pairs().size()); });
    onTable("NameTranslationTable::toSimpleNames", [](const NameTranslationTable& t) {
        std::vector<std::string> lines = {"float v = f(g(1.0));"};
        // The derived table is a temporary that lasts until the end of this statement, which is
        // long enough for apply. Each thread derives its own here, unlike in the row for apply,
        // where it is made beforehand.
        t.toSimpleNames()->apply(lines);
        return lines.front();
    });
    return rows;
}

/// Reads of the renderer's own module element, in a transaction of each
/// thread's own: the stand-in's elements are read on several threads as
/// the module's reads are.
std::vector<Row> elementRows()
{
    using M = rsdk::IModule;
    // Names come from the interface as C strings, so those that may be null are tested before a
    // string is made of them. Where an element is asked for by position, the count is tested
    // first, so a module without such elements answers "-".
    const std::vector<std::pair<std::string, std::function<std::string(const M&)>>> reads = {
        {"IModule::get_mdl_name", [](const M& m) { return std::string(m.get_mdl_name() ? m.get_mdl_name() : "-"); }},
        {"IModule::get_filename",
         [](const M& m) { return flag(m.get_filename() && std::string(m.get_filename()).find(".mdl") != std::string::npos); }},
        {"IModule::is_standard_module", [](const M& m) { return flag(m.is_standard_module()); }},
        {"IModule::get_import_count", [](const M& m) { return std::to_string(m.get_import_count()); }},
        {"IModule::get_import", [](const M& m) { return std::string(m.get_import_count() ? m.get_import(0) : "-"); }},
        {"IModule::get_function_count", [](const M& m) { return std::to_string(m.get_function_count()); }},
        {"IModule::get_function", [](const M& m) { return std::string(m.get_function_count() ? m.get_function(0) : "-"); }},
        {"IModule::get_material_count", [](const M& m) { return std::to_string(m.get_material_count()); }},
        {"IModule::get_material", [](const M& m) { return std::string(m.get_material_count() ? m.get_material(0) : "-"); }},
        {"IModule::get_resources_count", [](const M& m) { return std::to_string(m.get_resources_count()); }},
        {"IModule::get_resource",
         [](const M& m) {
             // Tested first because there is no resource 0 in a module without resources.
             if (m.get_resources_count() == 0)
                 return std::string("-");
             // The handle takes the reference that the call returns and drops it at the end of the
             // read.
             const rsdk::Handle<const rsdk::IValue_resource> resource(m.get_resource(0));
             return flag(resource.get() != nullptr);
         }},
        {"IModule::get_function_overloads",
         [](const M& m) {
             // The overloads are asked for under the module's own name for itself followed by ::g,
             // without version or parameters.
             const std::string name = std::string(m.get_mdl_name()) + "::g";
             const rsdk::Handle<const rsdk::IArray> overloads(m.get_function_overloads(name.c_str()));
             return overloads ? std::to_string(overloads->get_length()) : std::string("-");
         }},
        {"IModule::get_element_type", [](const M& m) { return std::to_string(int(m.get_element_type())); }},
        {"IModule::access_attribute", [](const M& m) { return flag(m.access_attribute("first_use") == nullptr); }},
        {"IModule::get_attribute_type_name",
         [](const M& m) { return flag(m.get_attribute_type_name("first_use") == nullptr); }},
        interfaceRead<M>("IModule::get_iid"),
        interfaceRead<M>("IModule::get_interface"),
        interfaceRead<M>("IModule::retain"),
        interfaceRead<M>("IModule::release"),
    };
    // Reaches the element the way the renderer layer does: a transaction, an access by name, and a
    // query for the interface wanted.
    const auto onElement = [](std::function<std::string(const M&)> read) {
        return [read](FirstUseReadsTest& test) {
            return test.onFreshModule([&test, read](MDLModule& module, const auto&) {
                // Each thread has a transaction of its own, although the element behind it is the
                // same. The two handles are declared after the guard and so are dropped before it,
                // while the transaction they were read in still exists.
                const TransactionGuard guard = TransactionGuard::plain(test.context());
                const rsdk::Handle<const rsdk::IInterface> element(guard->access(module.getDatabaseName().c_str()));
                const auto found = rsdk::queryInterface<const rsdk::IModule>(element.get());
                return found.get() ? read(*found.get()) : std::string("no element");
            });
        };
    };
    std::vector<Row> rows;
    for (const auto& [operation, read] : reads)
        rows.push_back({operation, onElement(read)});
    // Pairs are added here by hand and not through appendRows, because the maker for elements
    // takes just the read and finds the fixture later.
    for (const auto& [first, second] : TestSupport::firstUsePairs(reads.size()))
        rows.push_back({TestSupport::pairedOperation(reads[first].first, reads[second].first),
                        onElement(TestSupport::bothReads<const M>(reads[first].second, reads[second].second)),
                        TestSupport::pairRounds});
    // The logging configuration: the renderer's threads find the receiving
    // logger through it.
    const auto logging = [](FirstUseReadsTest& test, std::function<std::string(const rsdk::ILogging_configuration&)> read) {
        // The logging configuration is a component of the renderer's API and is reached from the
        // concrete context class, hence the cast from the interface that the fixture hands out.
        auto* iray = dynamic_cast<IRayContext*>(&test.context());
        return std::function<std::string()>([iray, read] {
            // Fetched inside the closure, so the threads also fetch the component at the same
            // time, each through a handle of its own.
            const auto configuration = apiComponent<rsdk::ILogging_configuration>(iray);
            return configuration.get() ? read(*configuration.get()) : std::string("none");
        });
    };
    rows.push_back({"ILogging_configuration::get_log_level", [logging](FirstUseReadsTest& test) {
                        return logging(test, [](const rsdk::ILogging_configuration& c) {
                            return std::to_string(int(c.get_log_level()));
                        });
                    }});
    rows.push_back({"ILogging_configuration::get_receiving_logger", [logging](FirstUseReadsTest& test) {
                        return logging(test, [](const rsdk::ILogging_configuration& c) {
                            // The getter returns a reference, which the handle gives back; without
                            // it the logger's count would grow with each call.
                            const rsdk::Handle<rsdk::ILogger> logger(c.get_receiving_logger());
                            return flag(logger.get() != nullptr);
                        });
                    }});
    using L = rsdk::ILogging_configuration;
    // The list of pairs is made on the spot and its elements are const, so the read is copied into
    // the row.
    for (const auto& [operation, read] : {interfaceRead<L>("ILogging_configuration::get_iid"),
                                          interfaceRead<L>("ILogging_configuration::get_interface"),
                                          interfaceRead<L>("ILogging_configuration::retain"),
                                          interfaceRead<L>("ILogging_configuration::release")})
        rows.push_back({operation, [logging, read = read](FirstUseReadsTest& test) { return logging(test, read); }});
    // The receiving logger the log manager installed, as the SDK's threads
    // reach it.
    using G = rsdk::ILogger;
    for (const auto& [operation, read] : {interfaceRead<G>("ILogger::get_iid"), interfaceRead<G>("ILogger::get_interface"),
                                          interfaceRead<G>("ILogger::retain"), interfaceRead<G>("ILogger::release")})
        rows.push_back({operation, [logging, read = read](FirstUseReadsTest& test) {
                            // Two steps nested in one another: the configuration is found first,
                            // then the logger in it. The handle keeps the logger alive while the
                            // read takes and drops references of its own.
                            return logging(test, [read](const L& configuration) {
                                const rsdk::Handle<G> logger(configuration.get_receiving_logger());
                                return logger.get() ? read(*logger.get()) : std::string("no logger");
                            });
                        }});
    // The stand-in's control: its counters are read by any thread of a test.
    using C = rsdk::IControl;
    // The counters move while the threads run, so no value is compared, only a relation or a bound
    // that gives the same "1" on each thread.
    const std::vector<std::pair<std::string, std::function<std::string(const C&)>>> controls = {
        {"IControl::live_handles", [](const C& c) { return flag(c.live_handles() > 0); }},
        {"IControl::transactions_created", [](const C& c) { return flag(c.transactions_created() >= c.transactions_committed()); }},
        {"IControl::transactions_committed", [](const C& c) { return flag(c.transactions_committed() <= c.transactions_created()); }},
        {"IControl::transactions_aborted", [](const C& c) { return flag(c.transactions_aborted() <= c.transactions_created()); }},
        {"IControl::elements_stored", [](const C& c) { return flag(c.elements_stored() > 0); }},
        {"IControl::elements_removed", [](const C& c) { return flag(c.elements_removed() <= c.elements_stored()); }},
        {"IControl::render_calls", [](const C& c) { return flag(c.render_calls() < ~std::size_t(0)); }},
        interfaceRead<C>("IControl::get_iid"),
        interfaceRead<C>("IControl::get_interface"),
        interfaceRead<C>("IControl::retain"),
        interfaceRead<C>("IControl::release"),
    };
    for (const auto& [operation, read] : controls)
        rows.push_back({operation, [read = read](FirstUseReadsTest& test) {
                            // Importing a module first makes sure that elements have been stored
                            // and handles are in use, which some of these counters are asked
                            // about.
                            test.sharedModule();
                            return std::function<std::string()>([&test, read] { return read(*test.control()); });
                        }});
    return rows;
}

// Puts the whole table together. It runs while the tests are being registered, when there is
// neither a fixture nor a context, so the functions called here may only store makers and must not
// touch the renderer.
std::vector<Row> rows()
{
    std::vector<Row> all = moduleRows();
    for (Row& row : elementRows())
        all.push_back(std::move(row));
    // Passes the call on to the fixture's method in the form appendRows wants, which is the
    // fixture followed by the read.
    const auto wrapper = [](FirstUseReadsTest& test, std::function<std::string(const FunctionDefinition&)> read) {
        return test.onFreshWrapper(read);
    };
    appendRows<FunctionDefinition>(all, wrapper, definitionReads());
    appendRows<MaterialDefinition>(all, [](FirstUseReadsTest& test, std::function<std::string(const MaterialDefinition&)> read) {
        return test.onFreshMaterialWrapper(read);
    }, materialReads());
    const auto parameters = [](FirstUseReadsTest& test, std::function<std::string(const ParametersController&)> read) {
        return test.onFreshParameters(read);
    };
    // The reads of the controller and those of its table are added in two calls with the same
    // maker, so pairs are drawn within each list and not across the two.
    appendRows<ParametersController>(all, parameters, parametersReads());
    appendRows<ParametersController>(all, parameters, tableReads());
    appendRows<AnnotationsController>(all, [](FirstUseReadsTest& test, std::function<std::string(const AnnotationsController&)> read) {
        // The empty name selects the annotations of the function and not those of a parameter.
        return test.onFreshAnnotations("", read);
    }, annotationReads());
    appendRows<Parameter>(all, [](FirstUseReadsTest& test, std::function<std::string(const Parameter&)> read) {
        return test.onFreshParameter(read);
    }, parameterReads());
    // The one group whose object is not made anew: the context belongs to the fixture, and its
    // getters are read as they stand. The shared module is imported before the closure is made.
    appendRows<Context>(all, [](FirstUseReadsTest& test, std::function<std::string(const Context&)> read) {
        test.sharedModule();
        return std::function<std::string()>([&test, read] { return read(test.context()); });
    }, contextReads());
    for (Row& row : managerRows())
        all.push_back(std::move(row));
    // These rows come from a table type that knows nothing of the fixture. They are converted by
    // wrapping their maker in one that ignores it; the number of rounds is carried over unchanged.
    for (TestSupport::FirstUseRead& row : TestSupport::firstUseTable(logRows()))
        all.push_back({row.operation, [fresh = row.fresh](FirstUseReadsTest&) { return fresh(); }, row.rounds});
    for (TestSupport::FirstUseRead& row : TestSupport::firstUseTable(relayRows()))
        all.push_back({row.operation, [fresh = row.fresh](FirstUseReadsTest&) { return fresh(); }, row.rounds});
    // The messages of an execution context, logged by a fresh log manager
    // on every thread at once.
    all.push_back({"LogMgr::logMessages", [](FirstUseReadsTest& test) {
                       // The log manager is new for the round, while the messages are prepared
                       // once and then only read by the threads.
                       auto logging = std::make_shared<Logging>();
                       // The handle is put in a shared pointer, so copies of the closure refer to
                       // one handle and do not each take a reference to the execution context.
                       auto messages = std::make_shared<rsdk::Handle<rsdk::IMdl_execution_context>>(
                           test.context().getMdlFactory()->create_execution_context());
                       test.control()->add_context_message(messages->get(), 4, rsdk::Message_severity::Error, "first use");
                       test.control()->add_context_message(messages->get(), 2, rsdk::Message_severity::Warning, "first use");
                       return std::function<std::string()>([logging, messages] {
                           logging->manager.logMessages(messages->get());
                           // Two messages were added, so a thread that has logged them has brought
                           // the sink to at least two; the other threads can only raise it
                           // further.
                           return flag(logging->sink->heard >= 2);
                       });
                   }});
    // Stands apart from parameterReads because the call needs the context as well, and the reads
    // there are given the parameter alone.
    all.push_back({"Parameter::canAttachTexture", [](FirstUseReadsTest& test) {
                       return test.onFreshParameter(
                           [&test](const Parameter& parameter) { return flag(parameter.canAttachTexture(test.context())); });
                   }});
    return all;
}

// Adds the row as parameter to the fixture. It is a class of its own because Row refers to the
// plain fixture, which therefore has to be complete without its parameter.
class FirstUseReadsTable : public FirstUseReadsTest, public ::testing::WithParamInterface<Row>
{
};

} // namespace

TEST_P(FirstUseReadsTable, FourThreadsReadingFirstFindWhatOneFindsAlone)
{
    const Row& row = GetParam();
    // The runner knows nothing of fixtures, so this closure binds one to the row's maker. Each
    // call makes another fresh object, and the row is referred to and not copied, as it lives as
    // long as the test.
    TestSupport::FirstUseRead read(row.operation, [this, &row] { return row.fresh(*this); });
    // Copied from the row, so that pairs of reads run with the number set for them.
    read.rounds = row.rounds;
    TestSupport::expectFirstReadsAgree(read);
}

INSTANTIATE_TEST_SUITE_P(RendererLayer, FirstUseReadsTable, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             // Operations contain colons, blanks and brackets, which googletest
                             // does not accept in a test's name, so the name is derived from the
                             // operation. Two operations must not end up with the same name.
                             return TestSupport::firstUseCaseName(info.param.operation);
                         });
