// New modules of materials made from existing material instances on the
// renderer SDK stand-in: exposed arguments become parameters through
// ternary calls, parameter paths are found in the call tree, names are
// fixed, and the codes of refused creations.
#include "MDLFixtures.h"
#include "SaverTestFiles.h"

#include "iray/DefinitionInstance.h"
#include "iray/FunctionDefinitionMgr.h"
#include "iray/MDLCall.h"
#include "iray/MDLFloat.h"
#include "iray/MDLInteger.h"
#include "iray/MDLNames.h"
#include "iray/MaterialDefinition.h"
#include "iray/MaterialDefinitionMgr.h"
#include "iray/MaterialInstanceMgr.h"
#include "iray/ParametersController.h"
#include "iray/TransactionGuard.h"
#include "iray/modules/saver/ExposedParameter.h"
#include "iray/modules/saver/MDLModuleSaver.h"
#include "iray/modules/saver/MaterialPreset.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

using namespace Ptv::IRay;

namespace {

// add returns a and mat ignores both its parameters, since the tests look at arguments, defaults
// and call trees and not at computed values. The signatures and the defaults 0.5 and 0.1 are
// repeated in the tests below, so a change here must be made there too.
const char* const SourceModule = R"(mdl 1.7;
import ::anno::*;
export float add(float a = 1.0, float b = 2.0) = a;
export material mat(float r = 0.5, float s = 0.1) = material();
)";

class MaterialsModuleTest : public RendererTest::MDLFixture
{
protected:
    // The base fixture must be set up before the import, which needs its renderer. A failed
    // assertion here keeps the test body from running, so the tests can rely on mdl::gen being
    // there.
    void SetUp() override
    {
        MDLFixture::SetUp();
        ASSERT_TRUE(importModule("gen.mdl", SourceModule));
    }
    Context* ctx() const { return &context(); }
    // No arguments are given, so r and s start at the defaults of the definition, 0.5 and 0.1. The
    // weak manager pointer is locked without a check, so the context must still hold its managers.
    DefinitionInstance::SPtr newMaterial() const
    {
        return DefinitionInstance::create(
            ctx(), context().getMaterialDefinitionMgr().lock()->getMaterialDefinition("mdl::gen::mat(float,float)"));
    }
    // Each use makes a separate instance, which other instances can call by its name. The values 3
    // and 4 differ from the defaults 1 and 2 of add, so a test can tell an instance's value from
    // the definition's.
    DefinitionInstance::SPtr newAdd() const
    {
        return DefinitionInstance::create(
            ctx(), context().getFunctionDefinitionMgr().lock()->getFunctionDefinition("mdl::gen::add(float,float)"),
            {MDLFloat::create(3.0f), MDLFloat::create(4.0f)});
    }
    // The name is written as the database has it, with the mdl prefix and the signature, and the
    // argument is matched by the name "order".
    static AnnotationRecord uiOrder(int value)
    {
        return {"mdl::anno::ui_order(int)", {{"order", MDLInteger::create(value)}}};
    }
};

} // namespace

TEST_F(MaterialsModuleTest, ExposedArgumentsBecomeParametersOfTheNewMaterial)
{
    const auto material = newMaterial();
    const auto call = newAdd();
    ASSERT_TRUE(material && call);
    // The call is attached by its name and becomes the value of s. This puts it into the
    // material's call tree, so that the records owned by it below lie under s.
    ASSERT_TRUE(material->setArgument("s", MDLCall::create(call->getName()), -1));

    MDLModuleSaver::MaterialSource source;
    source.instance = material;
    source.name = "1st coat";
    // Three records share two names: "rough" stands for r of the material (0.5) and for a of the
    // call (3.0). Only the first of the two carries an order, 2, and "amount" has none.
    source.exposedArguments = {{"rough", material, "r", {uiOrder(2)}, false},
                               {"amount", call, "b", {}, true},
                               {"rough", call, "a", {}, false}};
    MDLModuleSaver saver(ctx(), false);
    MDLModule::SPtr module;
    ASSERT_EQ(saver.createMaterialsModule(module, {source}), 0);
    ASSERT_TRUE(module);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The rest of the generated name is left open and is read back from the module where it is
    // needed.
    EXPECT_EQ(module->getDatabaseName().rfind("mdl::generated_mdl_module", 0), 0u);
    // An MDL identifier can neither start with a digit nor hold a space. The digit brings the
    // "material_" prefix and the space becomes an underscore; a name such as "warm red", used
    // further down, needs only the underscore.
    EXPECT_TRUE(m_sink->contains("Fix material name from '1st coat' to 'material_1st_coat'", 1));

    const auto& definitions = module->getMaterialDefinitions();
    ASSERT_EQ(definitions.size(), 1u);
    const auto& created = definitions.front();
    // The two floats in the signature are the new parameters amount and rough, not the r and s of
    // the source material.
    EXPECT_EQ(created->getName(), module->getDatabaseName() + "::material_1st_coat(float,float)");
    // Parameters without "ui_order" come first.
    const auto parameters = created->getParametersController();
    // Three records give two parameters because equal names are merged. The order differs from
    // that of the records: amount has no order and moves ahead of rough with its order 2.
    ASSERT_EQ(parameters->getParameterCount(), 2u);
    EXPECT_EQ(parameters->getParameterName(0), "amount");
    EXPECT_EQ(parameters->getParameterName(1), "rough");
    // The defaults are the former values, reached through the ternary calls.
    Data::SPtr value;
    ASSERT_TRUE(parameters->getDefaultValue("rough", value));
    // Of the two values behind "rough", the one of the first record wins: 0.5 from r, not 3.0 from
    // a.
    EXPECT_FLOAT_EQ(std::dynamic_pointer_cast<MDLFloat>(value)->getValue(), 0.5f);
    ASSERT_TRUE(parameters->getDefaultValue("amount", value));
    // 4.0 is what newAdd gave to b; the definition's own default would be 2.0.
    EXPECT_FLOAT_EQ(std::dynamic_pointer_cast<MDLFloat>(value)->getValue(), 4.0f);

    // Both arguments named "rough" call one ternary instance.
    Data::SPtr r;
    Data::SPtr a;
    // The creation changes the source instances themselves: r held a plain value before and now
    // holds a call. Code that goes on using an instance after the creation must expect calls in
    // its exposed arguments.
    ASSERT_TRUE(material->getArgument("r", r));
    ASSERT_TRUE(call->getArgument("a", a));
    const auto first = std::dynamic_pointer_cast<MDLCall>(r);
    const auto second = std::dynamic_pointer_cast<MDLCall>(a);
    // The cast gives null if an argument still holds a plain value, so this check also proves that
    // both were replaced by calls.
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->toString(), second->toString());
}

TEST_F(MaterialsModuleTest, ParameterPathsFollowTheCallTree)
{
    const auto material = newMaterial();
    const auto call = newAdd();
    ASSERT_TRUE(material && call);
    ASSERT_TRUE(material->setArgument("s", MDLCall::create(call->getName()), -1));
    const MDLModuleSaver saver(ctx(), false);
    // Each record shows one rule. The owner of x lies below s and y belongs to the material
    // itself, z has no owner, w repeats the owner and argument of x, and v names an argument that
    // mat lacks.
    std::vector<ExposedParameter> records = {{"x", call, "b", "", {}, false},
                                             {"y", material, "r", "", {}, false},
                                             {"z", nullptr, "r", "", {}, false},
                                             {"w", call, "b", "", {}, false},
                                             {"v", material, "missing", "", {}, false}};
    std::vector<ExposedParameter> found;
    {
        // The search works in a transaction. The inner block ends the guard's life before the
        // results are checked.
        TransactionGuard guard(context());
        // True means that the search could run, not that each record was found: z and w are
        // dropped and the result is still true.
        ASSERT_TRUE(saver.findParameterPaths(guard.get(), *material, records, found));
    }
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].name, "x");
    // A path lists the argument names from the material down, joined by dots: s leads to the call,
    // b is the argument there. An argument of the material itself has its bare name as path.
    EXPECT_EQ(found[0].parameterPath, "s.b");
    EXPECT_EQ(found[1].parameterPath, "r");
    EXPECT_EQ(found[2].name, "v");
    // Only the owner has to be found in the tree. The argument name is appended without a check,
    // so an unknown one still gives a path.
    EXPECT_EQ(found[2].parameterPath, "missing");
}

TEST_F(MaterialsModuleTest, ParameterPathsOfSharedCallsAndCycles)
{
    // A chain of calls, each feeding both arguments of the next: the first
    // call is reachable along 2^11 paths, and the first one met (arguments
    // in order, depth first) gives its entry.
    std::vector<DefinitionInstance::SPtr> chain{newAdd()};
    // Eleven rounds after the first call make a chain of twelve. As both arguments of a link lead
    // to the same call, the number of paths doubles with each link, up to 2048, and a search that
    // walked shared calls again each time would grow with it.
    for (int i = 1; i < 12; ++i) {
        const auto next = newAdd();
        ASSERT_TRUE(next);
        ASSERT_TRUE(next->setArgument("a", MDLCall::create(chain.back()->getName()), -1));
        ASSERT_TRUE(next->setArgument("b", MDLCall::create(chain.back()->getName()), -1));
        chain.push_back(next);
    }
    const auto material = newMaterial();
    ASSERT_TRUE(material->setArgument("s", MDLCall::create(chain.back()->getName()), -1));
    // Two calls that call each other, below the material's other argument.
    const auto first = newAdd();
    const auto second = newAdd();
    // The cycle runs from first through a to second and from second through b back to first. Its
    // entry is r, so second is reached at "r.a".
    ASSERT_TRUE(first->setArgument("a", MDLCall::create(second->getName()), -1));
    ASSERT_TRUE(second->setArgument("b", MDLCall::create(first->getName()), -1));
    ASSERT_TRUE(material->setArgument("r", MDLCall::create(first->getName()), -1));

    const MDLModuleSaver saver(ctx(), false);
    // The second record's owner is called by nothing in the tree, so its search goes through the
    // whole tree and yields no entry.
    const std::vector<ExposedParameter> records = {{"deep", chain.front(), "b", "", {}, false},
                                                   {"unreachable", newAdd(), "a", "", {}, false},
                                                   {"looped", second, "a", "", {}, false}};
    std::vector<ExposedParameter> found;
    // The messages are counted exactly below, so those of the setup must go first.
    m_sink->clear();
    {
        TransactionGuard guard(context());
        ASSERT_TRUE(saver.findParameterPaths(guard.get(), *material, records, found));
    }
    ASSERT_EQ(found.size(), 2u);
    std::string path = "s";
    // One ".a" for each of the eleven links between the twelve calls. The a argument is met before
    // b, which is why no ".b" appears before the last step.
    for (int i = 1; i < 12; ++i)
        path += ".a";
    EXPECT_EQ(found[0].name, "deep");
    EXPECT_EQ(found[0].parameterPath, path + ".b");
    EXPECT_EQ(found[1].name, "looped");
    EXPECT_EQ(found[1].parameterPath, "r.a.a");
    // The searches of "deep" and "unreachable" passed the cycle: each ended
    // it there once. "looped" stopped at its owner.
    const std::string cycle = "Called Database Element '" + first->getName() + "' calls itself through its arguments";
    const std::vector<std::string> texts = m_sink->texts();
    // mat declares r before s, so a depth-first search enters the cycle below r before it gets to
    // the chain below s. This is why even "deep", which is found, has passed the cycle.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), cycle), 2) << ::testing::PrintToString(texts);
}

TEST_F(MaterialsModuleTest, RefusedCreationsGiveTheirCodes)
{
    MDLModuleSaver saver(ctx(), false);
    MDLModule::SPtr module;
    // No material: the renderer refuses the empty array.
    m_sink->clear();
    EXPECT_EQ(saver.createMaterialsModule(module, {}), 6);
    EXPECT_FALSE(module);
    EXPECT_TRUE(m_sink->containsPrefix("'transaction', 'module_name' or 'preset_data' are invalid"));

    // A material without exposed argument has an empty parameter array.
    MDLModuleSaver::MaterialSource plain;
    plain.instance = newMaterial();
    plain.name = "plain";
    // An empty list of parameters is accepted, while the empty list of materials above was
    // refused.
    ASSERT_EQ(saver.createMaterialsModule(module, {plain}), 0);
    ASSERT_TRUE(module);
    ASSERT_EQ(module->getMaterialDefinitions().size(), 1u);
    EXPECT_EQ(module->getMaterialDefinitions().front()->getParametersController()->getParameterCount(), 0u);

    EXPECT_EQ(MDLModuleSaver::materialDataTypeName(0), "Material_data[0]");
    EXPECT_EQ(MDLModuleSaver::materialDataTypeName(2), "Material_data[2]");
    // The two names treat zero differently: the empty parameter array is written without a number,
    // the empty material array with a 0.
    EXPECT_EQ(MDLModuleSaver::parameterDataTypeName(0), "Parameter_data[]");
    EXPECT_EQ(MDLModuleSaver::parameterDataTypeName(3), "Parameter_data[3]");

    // The renderer makes no array: 4, with a message only for the
    // parameter array.
    m_sink->clear();
    // The successful creation above left a module here. Without the reset, the check for null
    // below would depend on whether a refused creation clears its output.
    module.reset();
    // The scripted results are used up one per call. The single -1 hits the first array, that of
    // the materials.
    control()->script_result("ITransaction::create", -1);
    EXPECT_EQ(saver.createMaterialsModule(module, {plain}), 4);
    EXPECT_FALSE(module);
    EXPECT_FALSE(m_sink->contains("Fail to instanciate IRay Data"));
    // The 0 lets the material array through and the -1 then hits the parameter array, so the order
    // of these two lines picks the array that fails.
    control()->script_result("ITransaction::create", 0);
    control()->script_result("ITransaction::create", -1);
    EXPECT_EQ(saver.createMaterialsModule(module, {plain}), 4);
    EXPECT_FALSE(module);
    EXPECT_TRUE(m_sink->contains("Fail to instanciate IRay Data", 1));

    // An instance gone from the database: its paths cannot be searched.
    const auto gone = newMaterial();
    ASSERT_TRUE(gone);
    const auto instances = context().getMaterialInstanceMgr().lock();
    // Only the database element goes; the shared pointer still holds the instance object. The
    // creation thus gets an instance that is not null and yet cannot be searched, which gives 5.
    instances->releaseMaterialInstance(instances->getMaterialInstanceName(gone->getProxy()));
    MDLModuleSaver::MaterialSource missing;
    missing.instance = gone;
    missing.name = "gone";
    module.reset();
    EXPECT_EQ(saver.createMaterialsModule(module, {missing}), 5);
    EXPECT_FALSE(module);
}

TEST_F(MaterialsModuleTest, VariantsKeepTheirSlotsAndUnderscoredNames)
{
    const auto material = newMaterial();
    // 0.75 differs from the default 0.5 of mat, so finding it as the default of the variant shows
    // that it came from the instance.
    ASSERT_TRUE(material && material->setArgument("r", MDLFloat::create(0.75f), -1));
    MDLModuleSaver saver(ctx(), false);
    m_sink->clear();
    // The result has one slot per request, in the same order, and a slot is null when the name or
    // the instance is missing. The other variants are still created, so callers can match by index
    // but must check each slot.
    const auto presets = saver.createVariantsModule("mdl::presets", {{"warm red", material}, {"", material}, {"x", nullptr}});
    ASSERT_EQ(presets.size(), 3u);
    ASSERT_TRUE(presets[0]);
    EXPECT_FALSE(presets[1]);
    EXPECT_FALSE(presets[2]);
    EXPECT_TRUE(m_sink->contains(
        "Success(module was actually created with the presets as its only material definitions).", 0));
    // A variant keeps the whole signature of its source material.
    EXPECT_EQ(presets[0]->materialDefinition->getName(), "mdl::presets::warm_red(float,float)");
    EXPECT_EQ(presets[0]->module->getDatabaseName(), "mdl::presets");
    Data::SPtr r;
    ASSERT_TRUE(presets[0]->materialDefinition->getParametersController()->getDefaultValue("r", r));
    EXPECT_FLOAT_EQ(std::dynamic_pointer_cast<MDLFloat>(r)->getValue(), 0.75f);

    // The module exists: creation is skipped, the presets still come.
    m_sink->clear();
    const auto again = saver.createVariantsModule("mdl::presets", {{"warm red", material}});
    ASSERT_EQ(again.size(), 1u);
    // A filled slot therefore does not tell that the module was written by this call.
    EXPECT_TRUE(again[0]);
    EXPECT_TRUE(m_sink->contains("Success (module exists already, creation was skipped).", 0));

    m_sink->clear();
    // Unlike the material name "1st coat", a module name starting with a digit is not corrected
    // but refused. The result still has its one slot, which is null.
    const auto refused = saver.createVariantsModule("mdl::1bad", {{"v", material}});
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_FALSE(refused[0]);
    EXPECT_TRUE(m_sink->contains("The module name 'module_name' is invalid.", 1));
}

TEST_F(MaterialsModuleTest, MdleExportWritesTheDefinition)
{
    QTemporaryDir folder;
    const std::string path = QDir(folder.path()).filePath("m.mdle").toStdString();
    MDLModuleSaver saver(ctx(), false);
    ASSERT_TRUE(saver.exportMDLE("mdl::gen::mat(float,float)", path));
    EXPECT_EQ(SaverTest::readAll(QString::fromStdString(path)), "rsdk-mdle 1\nprototype mdl::gen::mat(float,float)\n");
    // An instance is written as its own element, arguments and all.
    const auto material = newMaterial();
    ASSERT_TRUE(material);
    // The same path is used again on purpose: the text read back holds the new prototype alone, so
    // an export replaces an existing file.
    ASSERT_TRUE(saver.exportMDLE(*material, path));
    EXPECT_EQ(SaverTest::readAll(QString::fromStdString(path)), "rsdk-mdle 1\nprototype " + material->getName() + "\n");
    EXPECT_TRUE(saver.exportMDLE(material->getDefinition(), path));
    m_sink->clear();
    // The file of the last export is still at this path, so the failure shows in the return value
    // and the message, not in a missing file.
    EXPECT_FALSE(saver.exportMDLE("mdl::gen::none()", path));
    EXPECT_TRUE(m_sink->containsPrefix("the prototype 'mdl::gen::none()'"));
}
