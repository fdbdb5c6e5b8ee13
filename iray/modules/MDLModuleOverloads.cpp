// The overload queries of a module: the renderer lists the candidates, the
// module checks them and answers with its own definitions.

#include "iray/modules/MDLModuleData.h"
#include "iray/types/MDLNames.h"
#include "iray/types/RendererTypes.h"
#include "platform/rsdk/Data.h"

namespace Ptv::IRay {

namespace {

using TypeHandle = rsdk::Handle<const rsdk::IType>;

/// The text of an element of the renderer's name list, empty when none.
std::string candidateName(const rsdk::IArray& candidates, std::size_t index)
{
    const rsdk::Handle<const rsdk::IInterface> element(candidates.get_element(index));
    const auto text = element.as<const rsdk::IString>();
    // Both tests are needed: the first fails for an element that is not a string, and constructing
    // a std::string from a null pointer is undefined.
    return text && text->get_c_str() ? text->get_c_str() : std::string();
}

} // namespace

// Builds the name the overloads of a definition have in common from its module and simple name, so
// nothing that tells one overload from another enters it: module "mdl::base" and simple name
// "blend" give "mdl::base::blend". Built-ins are the exception and sit directly below "mdl::".
// Both callers pass the result through toMDLDatabaseName before they query with it.
std::string MDLModule::Data::overloadName(const rsdk::IFunction_definition& definition)
{
    const char* module = definition.get_module();
    const char* simple = definition.get_mdl_simple_name();
    const std::string moduleName = module ? module : "";
    const std::string simpleName = simple ? simple : "";
    if (moduleName == getBuiltinsModuleDatabaseName())
        return "mdl::" + simpleName;
    return moduleName + "::" + simpleName;
}

// Ownership is decided by the module name the database element reports, not by the text of the
// definition's name. An element that is neither a function nor a material leaves the pointer null
// and counts as not owned.
bool MDLModule::Data::ownsDefinition(const FunctionDefinition& definition) const
{
    if (!context)
        return false;
    const TransactionGuard guard = TransactionGuard::plain(*context);
    const ElementReadAccess access(guard.get(), definition.getName(), nullptr);
    const char* module = nullptr;
    if (const auto function = access.functionDefinition())
        module = function->get_module();
    else if (const auto material = access.materialDefinition())
        module = material->get_module();
    return module && databaseName == module;
}

// Two kinds of failure must stay apart here. A candidate that merely fails a filter is skipped
// with continue; anything that cannot be converted, read or resolved ends the query with an empty
// list, dropping matches already gathered. A caller therefore never receives a partial answer that
// looks complete.
std::vector<FunctionDefinition::SPtr> MDLModule::Data::filteredOverloads(const std::string& key,
                                                                         const OverloadFilter& filter)
{
    if (!ownsName(key) || !context)
        return {};
    const std::shared_ptr<LogMgr> log = context->getLogMgr(); // held for the whole query
    if (!log)
        return {};
    // Declared ahead of the handles and accesses taken through it, because locals are destroyed in
    // reverse order and those must be released before the guard goes.
    const TransactionGuard guard = TransactionGuard::plain(*context);
    const auto factory = context->createTypeFactory(guard.get());
    const ElementReadAccess moduleAccess(guard.get(), databaseName, nullptr);
    const auto module = rsdk::queryInterface<const rsdk::IModule>(moduleAccess.getElement());
    if (!factory || !module)
        return {};
    const rsdk::Handle<const rsdk::IArray> candidates(module->get_function_overloads(key.c_str()));
    if (!candidates || candidates->get_length() == 0)
        return {};
    // Has to precede the loop, which takes its answers from functions. A query without candidates
    // has returned by now and does without the call.
    loadFunctionDefinitions();
    TypeHandle returnType;
    if (filter.checkReturnType) {
        // Converted once for all candidates. A type with no renderer counterpart gives an empty
        // answer; going on without it would compare against null.
        returnType = toRendererType(factory.get(), filter.returnType);
        if (!returnType)
            return {};
    }
    rsdk::Handle<rsdk::IType_list> parameterTypes;
    if (filter.checkParameterTypes) {
        parameterTypes.reset(factory->create_type_list());
        if (!parameterTypes)
            return {};
        for (const auto& [name, type] : filter.parameterTypes) {
            const TypeHandle converted = toRendererType(factory.get(), type);
            // Leaving out an unconvertible type would loosen the filter and let through overloads
            // the caller meant to exclude.
            if (!converted)
                return {};
            parameterTypes->add_type(name.c_str(), converted.get());
        }
    }
    std::vector<FunctionDefinition::SPtr> answer;
    for (std::size_t index = 0; index < candidates->get_length(); ++index) {
        const std::string name = candidateName(*candidates, index);
        const ElementReadAccess access(guard.get(), name, nullptr);
        const auto function = access.functionDefinition();
        const auto material = access.materialDefinition();
        if (!function && !material)
            return {};
        // The count must match exactly, and it is tested first, so a candidate rejected here never
        // reaches the type tests and their early returns.
        if (filter.checkParameterCount) {
            const std::size_t count = function ? function->get_parameter_count() : material->get_parameter_count();
            if (count != filter.parameterCount)
                continue;
        }
        if (filter.checkReturnType) {
            // Return types are read from functions only. A material that gets this far ends the
            // query instead of being skipped.
            if (!function)
                return {};
            const TypeHandle candidateReturn(function->get_return_type());
            if (!candidateReturn)
                return {};
            if (factory->compare(candidateReturn.get(), returnType.get()) != 0)
                continue;
        }
        if (filter.checkParameterTypes) {
            const rsdk::Handle<const rsdk::IType_list> candidateTypes(function ? function->get_parameter_types()
                                                                               : material->get_parameter_types());
            if (!candidateTypes)
                return {};
            bool matches = true;
            // Parameters are paired by name, not by position, and those the filter does not
            // mention are left open. A filter of x as float keeps f(float x, int n) but rejects
            // f(int x) and also f(float y), where no type is found under x. An empty filter list
            // accepts every candidate.
            for (std::size_t i = 0; matches && i < parameterTypes->get_size(); ++i) {
                const TypeHandle wanted(parameterTypes->get_type(i));
                if (!wanted)
                    return {};
                const TypeHandle present(candidateTypes->get_type(parameterTypes->get_name(i)));
                matches = present && factory->compare(present.get(), wanted.get()) == 0;
            }
            if (!matches)
                continue;
        }
        const auto& found = functions.lookup(toMDLDatabaseName(name));
        // The renderer's candidate must map to exactly one definition of this module. None or
        // several would leave the answer incomplete or ambiguous, so the whole query comes back
        // empty.
        if (found.size() != 1)
            return {};
        answer.push_back(found.front());
    }
    answer.shrink_to_fit();
    return answer;
}

// lookupKey turns the caller's name into the key that filteredOverloads checks for ownership and
// then hands to the renderer.
std::vector<FunctionDefinition::SPtr> MDLModule::getFunctionOverloads(const std::string& name,
                                                                      const OverloadFilter& filter)
{
    return d->filteredOverloads(d->lookupKey(name), filter);
}

// Looks up the overloads by the shared name of the given definition, which may itself be among the
// results. Only a function is accepted as the starting point; whether the name belongs to this
// module is left to filteredOverloads.
std::vector<FunctionDefinition::SPtr> MDLModule::getFunctionOverloads(const FunctionDefinition& definition,
                                                                      const OverloadFilter& filter)
{
    if (!d->context)
        return {};
    // The name is copied out of the inner scope so that this guard and its read access are gone
    // before filteredOverloads opens its own.
    std::string name;
    {
        const TransactionGuard guard = TransactionGuard::plain(*d->context);
        const ElementReadAccess access(guard.get(), definition.getName(), nullptr);
        const auto function = access.functionDefinition();
        if (!function)
            return {};
        name = Data::overloadName(*function);
    }
    return d->filteredOverloads(toMDLDatabaseName(name), filter);
}

// Unlike filteredOverloads, this leaves the matching to the renderer: the wanted types are passed
// as an argument list, and the first candidate it returns is taken. Each failure on the way gives
// null.
FunctionDefinition::SPtr MDLModule::resolveFunctionOverload(const FunctionDefinition& definition,
                                                            const std::unordered_map<std::string, Type::SPtr>& types)
{
    if (!d->ownsDefinition(definition) || !d->context)
        return nullptr;
    Context& context = *d->context;
    const std::shared_ptr<LogMgr> log = context.getLogMgr();
    if (!log)
        return nullptr;
    const TransactionGuard guard = TransactionGuard::plain(context);
    std::string name;
    {
        const ElementReadAccess access(guard.get(), definition.getName(), nullptr);
        const auto function = access.functionDefinition();
        if (!function)
            return nullptr;
        name = Data::overloadName(*function);
    }
    const auto typeFactory = context.createTypeFactory(guard.get());
    const auto valueFactory = context.createValueFactory(guard.get());
    const auto expressionFactory = context.createExpressionFactory(guard.get());
    const ElementReadAccess moduleAccess(guard.get(), d->databaseName, nullptr);
    const auto module = rsdk::queryInterface<const rsdk::IModule>(moduleAccess.getElement());
    if (!typeFactory || !valueFactory || !expressionFactory || !module)
        return nullptr;
    rsdk::Handle<rsdk::IExpression_list> arguments(expressionFactory->create_expression_list());
    if (!arguments)
        return nullptr;
    for (const auto& [parameter, type] : types) {
        if (!type)
            return nullptr;
        const TypeHandle converted = toRendererType(typeFactory.get(), type);
        // Values are created from the type beneath its aliases. The conditional also covers a
        // failed conversion, so the single test below catches both cases.
        const TypeHandle stripped(converted ? converted->skip_all_type_aliases() : nullptr);
        if (!stripped)
            return nullptr;
        // The renderer takes arguments as expressions, not as bare types, so each type travels in
        // a constant created from it; the caller never supplies a value.
        const rsdk::Handle<rsdk::IValue> value(valueFactory->create(stripped.get()));
        const rsdk::Handle<rsdk::IExpression> constant(value ? expressionFactory->create_constant(value.get())
                                                             : nullptr);
        // Zero means the argument was added. Going on after a failure would resolve against fewer
        // arguments than the caller asked for.
        if (!constant || arguments->add_expression(parameter.c_str(), constant.get()) != 0)
            return nullptr;
    }
    const rsdk::Handle<const rsdk::IArray> candidates(
        module->get_function_overloads(toMDLDatabaseName(name).c_str(), arguments.get()));
    if (!candidates || candidates->get_length() == 0)
        return nullptr;
    d->loadFunctionDefinitions();
    // Further candidates are ignored, so the renderer's order decides when several fit.
    const std::string first = candidateName(*candidates, 0);
    const ElementReadAccess access(guard.get(), first, nullptr);
    // Checked before the lookup, so a name that no longer leads to a function or material
    // definition gives null.
    if (access.getElementType() != rsdk::ELEMENT_TYPE_FUNCTION_DEFINITION
        && access.getElementType() != rsdk::ELEMENT_TYPE_MATERIAL_DEFINITION)
        return nullptr;
    const auto& found = d->functions.lookup(toMDLDatabaseName(first));
    return found.size() == 1 ? found.front() : nullptr;
}

} // namespace Ptv::IRay
