/*
 * Builds one generated MDL module out of several material instances and reads and writes the
 * annotations that go with them. createMaterialsModule drives the work: collectExposedParameters
 * first puts an operator call in front of each exposed argument, then, inside a transaction,
 * findParameterPaths looks for those calls below each material. The paths, names and annotations
 * fill an array of structures for the factory's create_materials. The module is taken from the
 * module manager only after the transaction guard has ended. Annotation records hold database
 * names, so names are converted each time they pass to or from the SDK.
 */
#include "iray/modules/saver/ExposedParameter.h"
#include "iray/modules/saver/MDLModuleSaver.h"

#include "core/LifeGuard.h"

#include "iray/materials/Definition.h"
#include "iray/materials/DefinitionInstance.h"
#include "iray/materials/FunctionDefinition.h"
#include "iray/materials/FunctionDefinitionMgr.h"
#include "iray/materials/TransactionGuard.h"
#include "iray/modules/MDLModuleMgr.h"
#include "iray/runtime/Context.h"
#include "iray/runtime/Database.h"
#include "iray/runtime/LogMgr.h"
#include "iray/types/ExpressionConversion.h"
#include "iray/types/MDLBoolean.h"
#include "iray/types/MDLCall.h"
#include "iray/types/MDLInteger.h"
#include "iray/types/MDLNames.h"

#include "platform/rsdk/Data.h"
#include "platform/rsdk/Mdl.h"
#include "platform/rsdk/TypedData.h"

#include <algorithm>
#include <unordered_map>

namespace Ptv::IRay {

namespace {

/// A material ready for the renderer: its instance, fixed name, exposed
/// parameters in their order and annotations.
struct MaterialRecord
{
    std::shared_ptr<DefinitionInstance> instance;
    // Starts as the source's name and is overwritten once the names of all materials have been
    // fixed together.
    std::string name;
    std::vector<ExposedParameter> parameters;
    std::vector<AnnotationRecord> annotations;
};

/// The value of "::anno::ui_order(int)" among the annotations, if any.
std::optional<std::int32_t> uiOrder(const std::vector<AnnotationRecord>& annotations)
{
    // Converted once, on the first call, to the database form in which readAnnotationBlock stores
    // record names.
    static const std::string name = toMDLDatabaseName("::anno::ui_order(int)");
    for (const AnnotationRecord& record : annotations) {
        if (record.name != name || record.arguments.empty())
            continue;
        // A first argument that is no integer does not end the search: a later record of the same
        // name can still give the order.
        if (const auto value = std::dynamic_pointer_cast<MDLInteger>(record.arguments.front().value))
            return value->getValue();
    }
    return std::nullopt;
}

template<class I>
rsdk::Handle<I> created(rsdk::ITransaction* transaction, const std::string& typeName)
{
    // The inner handle holds the new object only for the length of the query; the caller is left
    // with the requested interface.
    return rsdk::queryInterface<I>(rsdk::Handle<rsdk::IInterface>(transaction->create(typeName.c_str())).get());
}

bool setText(rsdk::IStructure& structure, const char* key, const std::string& text)
{
    // The text is written into the member object that get_value hands out. A member that is
    // missing or is no string gives false, which createMaterialsModule turns into result 4.
    const auto member = rsdk::queryInterface<rsdk::IString>(rsdk::Handle<rsdk::IInterface>(structure.get_value(key)).get());
    if (!member)
        return false;
    member->set_c_str(text.c_str());
    return true;
}

} // namespace

// Turns a negative result of create_materials into text for the log. A code without a case, such
// as -11, gives an empty text; createMaterialsModule then logs nothing but still reports failure.
std::string MDLModuleSaver::moduleCreationMessage(int code, const std::string& moduleName)
{
    switch (code) {
    case -1:
        return "The module name '" + moduleName + "' is invalid.";
    case -2:
        return "Failed to compile the module '" + moduleName + "'.";
    case -3:
        return "The DB name for an imported module is already in use but is not an MDL module, or the DB name for a "
               "definition in this module is already in use.";
    case -4:
        return "Initialization of an imported module failed.";
    case -5:
        return "'transaction', 'module_name' or 'preset_data' are invalid, 'preset_data' is empty, or a struct member "
               "for the prototype name, defaults, or annotations has an incorrect type.";
    case -6:
        return "A default for a non - existing parameter was provided.";
    case -7:
        return "The type of a default does not have the correct type.";
    case -8:
        return "Unspecified error.";
    case -9:
        return "One of the annotation arguments is wrong (wrong argument name, not a constant expression, or the "
               "argument type does not match the parameter type).";
    case -10:
        return "One of the annotations does not exist or it has a currently unsupported parameter type like "
               "deferred-sized arrays";
    default:
        return std::string();
    }
}

// Three materials give "Material_data[3]".
std::string MDLModuleSaver::materialDataTypeName(std::size_t materials)
{
    return "Material_data[" + std::to_string(materials) + "]";
}

// Two parameters give "Parameter_data[2]"; none give "Parameter_data[]", with empty brackets
// instead of a zero.
std::string MDLModuleSaver::parameterDataTypeName(std::size_t parameters)
{
    return "Parameter_data[" + (parameters == 0 ? std::string() : std::to_string(parameters)) + "]";
}

// Gives a null handle when the annotation cannot be made or is not accepted. One argument that
// fails to convert or to be added drops the whole annotation, so none is made with part of its
// arguments.
rsdk::Handle<rsdk::IAnnotation> MDLModuleSaver::createAnnotation(Context* context, rsdk::ITransaction* transaction,
                                                                 const AnnotationRecord& record,
                                                                 rsdk::IExpression_factory* expressionFactory)
{
    if (!context || !expressionFactory || record.name.empty() || !isAnnotationAccepted(context, record))
        return {};
    const rsdk::Handle<rsdk::IExpression_list> list(expressionFactory->create_expression_list());
    if (!list)
        return {};
    for (const AnnotationRecord::Argument& argument : record.arguments) {
        const auto expression = dataToExpression(*context, transaction, argument.value);
        if (!expression || list->add_expression(argument.name.c_str(), expression.get()) != 0)
            return {};
    }
    // The reverse of readAnnotationBlock: the record's database name goes back to the MDL spelling
    // that the factory is given.
    return rsdk::Handle<rsdk::IAnnotation>(
        expressionFactory->create_annotation(toMDLName(record.name).c_str(), list.get()));
}

// Records that createAnnotation turns down are skipped, so the block can hold fewer annotations
// than there are records, or none. A null result means that there was no factory or that it made
// no block, not that the records were empty.
rsdk::Handle<rsdk::IAnnotation_block> MDLModuleSaver::createAnnotationBlock(
    Context* context, rsdk::ITransaction* transaction, rsdk::IExpression_factory* expressionFactory,
    const std::vector<AnnotationRecord>& records)
{
    if (!expressionFactory)
        return {};
    rsdk::Handle<rsdk::IAnnotation_block> block(expressionFactory->create_annotation_block());
    if (!block)
        return {};
    for (const AnnotationRecord& record : wrapNotExportableAnnotations(context, records))
        if (const auto annotation = createAnnotation(context, transaction, record, expressionFactory))
            block->add_annotation(annotation.get());
    return block;
}

std::vector<AnnotationRecord> MDLModuleSaver::readAnnotationBlock(Context* context,
                                                                  const rsdk::IAnnotation_block* block)
{
    std::vector<AnnotationRecord> records;
    if (!context || !block)
        return records;
    for (std::size_t i = 0; i < block->get_size(); ++i) {
        const rsdk::Handle<const rsdk::IAnnotation> annotation(block->get_annotation(i));
        if (!annotation)
            continue;
        AnnotationRecord record;
        record.name = toMDLDatabaseName(annotation->get_name() ? annotation->get_name() : "");
        const rsdk::Handle<const rsdk::IExpression_list> arguments(annotation->get_arguments());
        // An annotation without an argument list still gives a record, one with no arguments.
        for (std::size_t k = 0; arguments && k < arguments->get_size(); ++k) {
            const rsdk::Handle<const rsdk::IExpression> expression(arguments->get_expression(k));
            const char* name = arguments->get_name(k);
            // A nameless argument is kept under an empty name, so the arguments stay in their
            // order and number.
            record.arguments.push_back({name ? name : "", expressionToData(*context, expression.get())});
        }
        records.push_back(std::move(record));
    }
    return records;
}

// Makes one parameter for each distinct name and changes the owners on the way. The argument's
// value moves into a call of the ternary operator, and the argument is set to that call, which
// gives the path search an element to look for. With two arguments named "color", the first
// creates the call and the second is linked to it, so both follow one parameter that has the first
// one's value, annotations and uniform flag.
std::vector<ExposedParameter> MDLModuleSaver::collectExposedParameters(
    const std::vector<ExposedArgument>& arguments) const
{
    const auto functions = m_context ? m_context->getFunctionDefinitionMgr().lock() : nullptr;
    const auto ternary = functions ? functions->getTernaryOperatorDefinition() : nullptr;
    // Without the operator nothing can be exposed: the list is empty, the owners stay unchanged
    // and the materials are still built.
    if (!ternary)
        return {};
    std::unordered_map<std::string, std::size_t> byName;
    std::vector<ExposedParameter> parameters;
    for (const ExposedArgument& argument : arguments) {
        if (!argument.owner)
            continue;
        // A repeated name reuses the call made for its first argument; the value this argument had
        // is replaced by the link.
        const auto known = byName.find(argument.name);
        if (known != byName.end()) {
            const auto& owner = parameters[known->second].owner;
            argument.owner->setArgument(argument.argumentName, MDLCall::create(owner->getName()), -1);
            continue;
        }
        Data::SPtr value;
        // The name is not entered yet, so a later argument with the same name can still become the
        // parameter.
        if (!argument.owner->getArgument(argument.argumentName, value) || !value)
            continue;
        Context* context = m_context;
        // The condition is constantly true and both branches get the same value, so the call
        // yields what the argument held before and the material keeps its look.
        const auto call = DefinitionInstance::create(context, ternary, {MDLBoolean::create(true), value, value});
        if (!call)
            continue;
        // The size before the push is the index of the new entry, so this line has to come before
        // push_back.
        byName.emplace(argument.name, parameters.size());
        // The exposed parameter is the call's "true_exp", the branch that the true condition
        // selects. The empty text is the path, which findParameterPaths fills in on its copy.
        parameters.push_back(
            {argument.name, call, "true_exp", std::string(), argument.annotations, argument.enforceUniform});
        argument.owner->setArgument(argument.argumentName, MDLCall::create(call->getName()), -1);
    }
    // Parameters without an order come first, then the others by rising order; ties keep the order
    // of collection. Orders 5, none, 2 become none, 2, 5. The sort must stay behind the loop,
    // because it makes the indexes in byName stale.
    std::stable_sort(parameters.begin(), parameters.end(), [](const ExposedParameter& a, const ExposedParameter& b) {
        const auto left = uiOrder(a.annotations);
        const auto right = uiOrder(b.annotations);
        if (left.has_value() != right.has_value())
            return !left.has_value();
        // When both orders are absent, `left` is empty and the result is false, so the two count
        // as equal.
        return left && *left < *right;
    });
    return parameters;
}

// Returns 0 when the module was made and taken. 4 means that the transaction, the factory or a
// data structure could not be had, 5 that a material has no instance or was not found in the
// database, and 6 that there is no context, that the creation was refused or that the module could
// not be taken. On 4 and 5 the caller's `module` is left as it was, but the instances' arguments
// may already have been relinked.
int MDLModuleSaver::createMaterialsModule(std::shared_ptr<MDLModule>& module,
                                          const std::vector<MaterialSource>& materials)
{
    if (!m_context)
        return 6;
    // The records, with names fixed in order.
    std::vector<MaterialRecord> records;
    records.reserve(materials.size());
    std::vector<std::string> names;
    for (const MaterialSource& source : materials) {
        // This relinks the arguments of the source's instances, which must happen before
        // findParameterPaths searches for the new calls.
        records.push_back({source.instance, source.name, collectExposedParameters(source.exposedArguments),
                           source.annotations});
        names.push_back(source.name);
    }
    // Names are written back by index, so fixMaterialNames has to keep their number and order.
    fixMaterialNames(names);
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i].name = names[i];

    const auto database = m_context->getDatabase().lock();
    // One name in two forms: create_materials gets the MDL form, takeModule the database form.
    // Without a database the base name is used with no check that it is unique.
    const std::string databaseName =
        toMDLDatabaseName(database ? database->makeUniqueElementName("generated_mdl_module") : "generated_mdl_module");
    const std::string mdlName = toMDLName(databaseName);

    int code = 0;
    {
        // The handles below are declared after the guard, so they are released before it ends, on
        // the early returns too.
        TransactionGuard guard(*m_context, Core::LifeGuard(m_life));
        if (!guard.isValid())
            return 4; // a slot of the opening may have ended the saver or the context
        rsdk::IMdl_factory* factory = m_context->getMdlFactory();
        if (!factory)
            return 4;
        // Holds a reference until the end of the block, since create_materials is called through
        // the raw pointer after much other work.
        const rsdk::Handle<rsdk::IMdl_factory> heldFactory = rsdk::Handle<rsdk::IMdl_factory>::retained(factory);
        const auto expressions = m_context->createExpressionFactory(guard.get());
        const auto array = created<rsdk::IDynamic_array>(guard.get(), materialDataTypeName(records.size()));
        if (!array)
            return 4;
        for (std::size_t i = 0; i < array->get_length() && i < records.size(); ++i) {
            const MaterialRecord& record = records[i];
            std::vector<ExposedParameter> parameters;
            // `parameters` receives only the entries for which a path was found. An exposed
            // parameter that the material does not reach is left out without an error, so the
            // array below is sized by this list and not by the record's.
            if (!record.instance || !findParameterPaths(guard.get(), *record.instance, record.parameters, parameters))
                return 5;
            // Repeated names get "_" + a count of the renamed ones.
            std::unordered_map<std::string, int> seen;
            // The count runs over all names of the material: a, b, a, b, a become a, b, a_1, b_2,
            // a_3.
            int suffix = 0;
            for (ExposedParameter& parameter : parameters)
                if (seen[parameter.name]++ > 0)
                    parameter.name += "_" + std::to_string(++suffix);

            const auto element = rsdk::queryInterface<rsdk::IStructure>(
                rsdk::Handle<rsdk::IInterface>(array->get_element(i)).get());
            // The prototype is given by the instance's database name, the same name under which
            // the path search accesses the material.
            if (!element || !setText(*element, "material_name", record.name)
                || !setText(*element, "prototype_name", record.instance->getName()))
                return 4;
            const auto parameterArray =
                created<rsdk::IDynamic_array>(guard.get(), parameterDataTypeName(parameters.size()));
            if (!parameterArray) {
                log("Fail to instanciate IRay Data", 1);
                return 4;
            }
            for (std::size_t k = 0; k < parameters.size(); ++k) {
                const auto entry = rsdk::queryInterface<rsdk::IStructure>(
                    rsdk::Handle<rsdk::IInterface>(parameterArray->get_element(k)).get());
                // The flag is only asked for when the entry exists, so the test below covers a
                // missing entry and a missing flag at once.
                const auto uniform = entry ? rsdk::queryInterface<rsdk::IBoolean>(
                                                 rsdk::Handle<rsdk::IInterface>(entry->get_value("enforce_uniform")).get())
                                           : rsdk::Handle<rsdk::IBoolean>();
                if (!entry || !uniform || !setText(*entry, "path", parameters[k].parameterPath)
                    || !setText(*entry, "name", parameters[k].name))
                    return 4;
                uniform->set_value(parameters[k].enforceUniform);
                // Annotations are optional: without an expression factory there is no block, and
                // the parameter is exported without them.
                if (const auto block =
                        createAnnotationBlock(m_context, guard.get(), expressions.get(), parameters[k].annotations))
                    entry->set_value("annotations", block.get());
            }
            // Unlike the annotations, a refused parameter list ends the whole creation.
            if (element->set_value("parameters", parameterArray.get()) != 0)
                return 4;
            if (const auto block = createAnnotationBlock(m_context, guard.get(), expressions.get(), record.annotations))
                element->set_value("annotations", block.get());
        }
        code = factory->create_materials(guard.get(), mdlName.c_str(), array.get());
    }
    // Only negative codes count as failure. The code is kept outside the block so that it is
    // judged after the guard has ended.
    if (code < 0) {
        const std::string message = moduleCreationMessage(code, databaseName);
        if (!message.empty())
            log(message, 1);
        return 6;
    }
    const auto modules = m_context->getMDLModuleMgr().lock();
    // The result replaces the caller's pointer even when it is null, in which case 6 is returned.
    module = modules ? modules->takeModule(databaseName) : nullptr;
    return module ? 0 : 6;
}

} // namespace Ptv::IRay
