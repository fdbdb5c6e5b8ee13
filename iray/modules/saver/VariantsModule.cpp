/*
 * Writes materials out through the MDL SDK, either as an MDLE file built from one named prototype
 * or as a new module whose materials are variants of existing instances. Both ways work inside a
 * TransactionGuard scope and go on only if the guard is valid after opening. Creating variants has
 * two phases: within the transaction the sources are turned into an array that the factory makes a
 * module from, and after it the module is taken from the module manager and its materials are
 * matched to the sources by name. Results are paired with sources by index throughout.
 */
#include "iray/modules/saver/MDLModuleSaver.h"

#include "core/LifeGuard.h"

#include "iray/materials/Definition.h"
#include "iray/materials/DefinitionInstance.h"
#include "iray/materials/MaterialDefinition.h"
#include "iray/materials/TransactionGuard.h"
#include "iray/modules/MDLModule.h"
#include "iray/modules/MDLModuleMgr.h"
#include "iray/modules/saver/MaterialPreset.h"
#include "iray/runtime/IRayContext.h"
#include "iray/runtime/LogMgr.h"
#include "iray/types/ExpressionConversion.h"
#include "iray/types/MDLNames.h"

#include "platform/rsdk/Data.h"
#include "platform/rsdk/Mdl.h"
#include "platform/rsdk/Neuray.h"
#include "platform/rsdk/TypedData.h"

#include <unordered_map>

namespace Ptv::IRay {

namespace {

/// The text and level logged for a result of the variants creation; no
/// text for codes that log nothing. The texts name the module
/// 'module_name' as they stand.
std::pair<std::string, int> variantsMessage(std::int32_t code)
{
    // Codes 0 and 1 are logged at level 0 and all others at level 1. Code 1 is no failure for the
    // caller, which gives up on negative codes only.
    switch (code) {
    case 0:
        return {"Success(module was actually created with the presets as its only material definitions).", 0};
    case 1:
        return {"Success (module exists already, creation was skipped).", 0};
    default:
        return {MDLModuleSaver::moduleCreationMessage(code, "module_name"), 1};
    }
}

void setTextMember(rsdk::IStructure& structure, const char* key, const std::string& text)
{
    // The handle around get_value holds the returned interface while it is queried. A key that is
    // absent, or whose value is no string, leaves the structure as it was.
    const auto member =
        rsdk::queryInterface<rsdk::IString>(rsdk::Handle<rsdk::IInterface>(structure.get_value(key)).get());
    if (member)
        member->set_c_str(text.c_str());
}

} // namespace

bool MDLModuleSaver::exportMDLE(const std::string& definitionName, const std::string& filePath)
{
    const auto api = apiComponent<rsdk::IMdle_api>(m_context);
    rsdk::IMdl_factory* factory = m_context ? m_context->getMdlFactory() : nullptr;
    if (!api || !factory)
        return false;
    // Created outside the transaction's block because its messages are read after the guard has
    // gone out of scope.
    const rsdk::Handle<rsdk::IMdl_execution_context> execution(factory->create_execution_context());
    std::int32_t result = -1;
    {
        TransactionGuard guard(*m_context, Core::LifeGuard(m_life));
        if (!guard.isValid())
            return false; // a slot of the opening may have ended the saver or the context
        const auto data =
            rsdk::queryInterface<rsdk::IStructure>(rsdk::Handle<rsdk::IInterface>(guard->create("Mdle_data")).get());
        if (data)
            setTextMember(*data, "prototype_name", definitionName);
        result = api->export_mdle(guard.get(), filePath.c_str(), data.get(), execution.get());
    }
    // Any code but 0 counts as a failure; the details are in the execution context and reach the
    // log only if the context has a log manager.
    if (result != 0) {
        if (m_context->getLogMgr())
            m_context->getLogMgr()->logMessages(execution.get());
        return false;
    }
    return true;
}

bool MDLModuleSaver::exportMDLE(const DefinitionInstance& instance, const std::string& filePath)
{
    // The prototype is the instance's own element, with its arguments.
    const std::string name = instance.getName();
    // An instance without a name is refused here, before a transaction is opened.
    return !name.empty() && exportMDLE(name, filePath);
}

bool MDLModuleSaver::exportMDLE(const std::shared_ptr<Definition>& definition, const std::string& filePath)
{
    // The prototype is the definition itself, so no instance arguments take part.
    return definition && exportMDLE(definition->getQualifiedName(), filePath);
}

std::vector<std::shared_ptr<MaterialPreset>> MDLModuleSaver::createVariantsModule(
    const std::string& moduleName, const std::vector<VariantSource>& sources)
{
    // One slot per source, in the order of the sources. Each return hands back this full-length
    // list, and a null slot means that the source got no preset.
    std::vector<std::shared_ptr<MaterialPreset>> slots(sources.size());
    if (!m_context || !m_context->getMdlFactory())
        return slots;
    std::int32_t code = 0;
    {
        TransactionGuard guard(*m_context, Core::LifeGuard(m_life));
        if (!guard.isValid())
            return slots; // a slot of the opening may have ended the saver or the context
        const auto expressions = m_context->createExpressionFactory(guard.get());
        const std::string arrayType = "Variant_data[" + std::to_string(sources.size()) + "]";
        const auto array = rsdk::queryInterface<rsdk::IDynamic_array>(
            rsdk::Handle<rsdk::IInterface>(guard->create(arrayType.c_str())).get());
        if (!array || !expressions)
            return slots;
        // Array element k belongs to source k: a source that is passed over does not shift the
        // ones after it.
        for (std::size_t k = 0; k < sources.size(); ++k) {
            const VariantSource& source = sources[k];
            if (!source.instance || source.variantName.empty())
                continue;
            const std::string name = source.instance->getName();
            const rsdk::Handle<const rsdk::IInterface> access(guard->access(name.c_str()));
            // Covers both a name that gives no element and an element of another kind.
            if (!rsdk::queryInterface<const rsdk::IScene_element>(access.get()))
                continue;
            std::string prototype;
            rsdk::Handle<const rsdk::IExpression_list> arguments;
            rsdk::Handle<rsdk::IAnnotation_block> annotations;
            // An instance is not a prototype itself: the variant is based on the definition behind
            // it, and the instance's arguments become the variant's defaults. Annotations are
            // taken over for material instances only, from their definition; for a function call
            // the block stays null.
            if (const auto material = rsdk::queryInterface<const rsdk::IMaterial_instance>(access.get())) {
                prototype = toMDLDatabaseName(material->get_material_definition());
                arguments = rsdk::Handle<const rsdk::IExpression_list>(material->get_arguments());
                const auto definition = rsdk::queryInterface<const rsdk::IMaterial_definition>(
                    rsdk::Handle<const rsdk::IInterface>(guard->access(material->get_material_definition())).get());
                const rsdk::Handle<const rsdk::IAnnotation_block> block(
                    definition ? definition->get_annotations() : nullptr);
                // The definition's block is const, so its content is read out and built anew with
                // this transaction's expression factory.
                annotations = createAnnotationBlock(m_context, guard.get(), expressions.get(),
                                                    readAnnotationBlock(m_context, block.get()));
            } else if (const auto call = rsdk::queryInterface<const rsdk::IFunction_call>(access.get())) {
                prototype = toMDLDatabaseName(call->get_function_definition());
                arguments = rsdk::Handle<const rsdk::IExpression_list>(call->get_arguments());
            }
            const auto element = rsdk::queryInterface<rsdk::IStructure>(
                rsdk::Handle<rsdk::IInterface>(array->get_element(k)).get());
            if (!element)
                continue;
            // The lookup after the transaction applies the same conversion to the name; the two
            // have to stay alike or the created material is not found.
            setTextMember(*element, "variant_name", spacesToUnderscores(source.variantName));
            setTextMember(*element, "prototype_name", prototype);
            // The list exists only if there are arguments, so the loop's test of defaults also
            // protects its use of arguments.
            rsdk::Handle<rsdk::IExpression_list> defaults(arguments ? expressions->create_expression_list() : nullptr);
            for (std::size_t i = 0; defaults && i < arguments->get_size(); ++i) {
                const rsdk::Handle<const rsdk::IExpression> argument(arguments->get_expression(i));
                // The arguments belong to the instance and are const, hence the copies. One that
                // cannot be cloned is left out, while the others keep their parameter names.
                const rsdk::Handle<rsdk::IExpression> copy(expressions->clone(argument.get()));
                if (copy)
                    defaults->add_expression(arguments->get_name(i), copy.get());
            }
            // The order of the conditions matters: annotations are attached only after the
            // defaults were accepted with result 0, so a source without arguments gets neither. An
            // empty block is not set at all.
            if (defaults && element->set_value("defaults", defaults.get()) == 0 && annotations
                && annotations->get_size() > 0)
                element->set_value("annotations", annotations.get());
        }
        // The factory gets the name in its MDL form, whereas takeModule below gets moduleName as
        // the caller passed it.
        code = m_context->getMdlFactory()->create_variants(guard.get(), toMDLName(moduleName).c_str(), array.get());
        const auto [text, level] = variantsMessage(code);
        if (!text.empty())
            log(text, level);
        // Code 1, an existing module, passes this test: the presets are then looked up in the
        // module that was already there.
        if (code < 0) {
            guard.abort();
            return slots;
        }
    }
    // The guard's scope has ended by now, so the module is asked for outside the transaction. The
    // manager is held weakly and may be gone, which leaves the slots null.
    const auto modules = m_context->getMDLModuleMgr().lock();
    const auto module = modules ? modules->takeModule(moduleName) : nullptr;
    if (!module)
        return slots;
    // Material names carry their signature: the module's materials by the
    // name without it, made once.
    std::unordered_map<std::string, std::shared_ptr<MaterialDefinition>> bySimpleName;
    // emplace keeps the first entry: of several materials that differ only in their signature, the
    // first one listed is found.
    for (const auto& definition : module->getMaterialDefinitions())
        if (definition)
            bySimpleName.emplace(getNameWithoutSignature(definition->getName()), definition);
    for (std::size_t k = 0; k < sources.size(); ++k) {
        // Sources passed over above are looked up as well, by their variant name alone.
        const std::string qualified =
            joinQualifiedName(module->getDatabaseName(), spacesToUnderscores(sources[k].variantName)).str();
        // The exact name is tried first, then the one without signature: a material
        // "m::Oak(color)" is listed under "m::Oak" and so is found for the variant "Oak" of module
        // "m".
        auto definition = module->getMaterialDefinition(qualified);
        if (!definition) {
            const auto found = bySimpleName.find(qualified);
            definition = found == bySimpleName.end() ? nullptr : found->second;
        }
        if (definition)
            slots[k] = std::make_shared<MaterialPreset>(m_context, module, definition);
    }
    return slots;
}

} // namespace Ptv::IRay
