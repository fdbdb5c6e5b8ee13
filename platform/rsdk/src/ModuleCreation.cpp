/*
 * Builds a module in memory out of definitions already stored in a transaction, then stores it in
 * that same transaction. Both entry points check their input first, then turn the array's elements
 * one by one into a `DefinitionDesc` that the new `ModuleDesc` collects. Nothing is stored until
 * the whole array has been worked through, so an error return leaves the transaction as it was.
 * `createMaterials` takes its parameters from the paths it is given, while `createVariants` keeps
 * the prototype's parameters and replaces defaults.
 */
#include "platform/rsdk/src/ModuleCreation.h"

#include "platform/rsdk/src/Expressions.h"
#include "platform/rsdk/src/MdlElements.h"
#include "platform/rsdk/src/TypeViews.h"

#include <cctype>
#include <memory>
#include <set>
#include <vector>

namespace rsdk::impl {

namespace {

/// What a new definition copies: the prototype's definition and the
/// arguments (an instance's) or defaults (a definition's) it starts from.
struct Prototype
{
    std::shared_ptr<const DefinitionDesc> definition;
    Handle<const IExpression_list> arguments;
};

// Accepts `::` followed by identifiers joined with `::`, where an identifier has letters, digits
// and underscores and does not begin with a digit. `::a::b` passes, while `::`, `a::b`, `::a::`
// and `::1a` fail.
bool validModuleName(const std::string& name)
{
    if (name.size() < 3 || name.compare(0, 2, "::") != 0)
        return false;
    std::size_t at = 2;
    // `at` may equal the size, which exposes a trailing separator as an empty segment: for `::a::`
    // the second round has `at` 5 and `end` 5 and refuses. After a proper last segment `at` moves
    // past the size and the loop ends.
    while (at <= name.size()) {
        const std::size_t end = std::min(name.find("::", at), name.size());
        if (end == at)
            return false;
        for (std::size_t i = at; i < end; ++i) {
            const unsigned char c = static_cast<unsigned char>(name[i]);
            if (!std::isalnum(c) && c != '_')
                return false;
        }
        if (std::isdigit(static_cast<unsigned char>(name[at])))
            return false;
        at = end + 2;
    }
    return true;
}

// Takes an instance's arguments or a definition's defaults, so later code treats both alike. An
// element of another kind, or none at the name, gives false and leaves `prototype` unchanged.
bool findPrototype(const Transaction& transaction, const std::string& name, Prototype& prototype)
{
    const auto data = transaction.find(name);
    if (const auto* instance = dynamic_cast<const InstanceElement*>(data.get())) {
        prototype.definition = instance->definition();
        prototype.arguments = Handle<const IExpression_list>(instance->arguments());
        return true;
    }
    if (const auto* definition = dynamic_cast<const DefinitionElement*>(data.get())) {
        prototype.definition = definition->desc();
        prototype.arguments = definition->desc()->defaults;
        return true;
    }
    return false;
}

/// The argument a dotted path names below the prototype's arguments,
/// through the call elements of the path's inner segments; null for none.
Handle<const IExpression> argumentAt(const Transaction& transaction, Handle<const IExpression_list> list,
                                     const std::string& path)
{
    // For the path `a.b` the first round takes `a` from the list, requires it to be a call to an
    // `InstanceElement` and goes on with that element's arguments; the second takes `b` from there
    // and returns it.
    std::size_t at = 0;
    while (list) {
        const std::size_t dot = path.find('.', at);
        const std::string segment = path.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
        Handle<const IExpression> expression(list->get_expression(segment.c_str()));
        if (!expression || dot == std::string::npos)
            return expression;
        const auto call = queryInterface<const IExpression_call>(expression.get());
        const auto* called = call && call->get_call() ? dynamic_cast<const InstanceElement*>(
                                                            transaction.find(call->get_call()).get())
                                                      : nullptr;
        if (!called)
            return {};
        list = Handle<const IExpression_list>(called->arguments());
        at = dot + 1;
    }
    return {};
}

// A member that is no `IString`, or has no C string, reads as empty, so callers cannot tell it
// from an empty text.
std::string textMember(const IStructure& structure, const char* key)
{
    const Handle<const IInterface> member(structure.get_value(key));
    const auto text = queryInterface<const IString>(member.get());
    return text && text->get_c_str() ? text->get_c_str() : "";
}

template<class I>
Handle<const I> interfaceMember(const IStructure& structure, const char* key)
{
    const Handle<const IInterface> member(structure.get_value(key));
    return queryInterface<const I>(member.get());
}

Handle<const IStructure> structureAt(const IDynamic_array& array, std::size_t index, const char* typeName)
{
    const Handle<const IInterface> element(array.get_element(index));
    const auto structure = queryInterface<const IStructure>(element.get());
    if (!structure || std::string(structure->get_type_name()) != typeName)
        return {};
    return structure;
}

/// A new definition of the module named `simpleName` over the prototype's
/// return type with the parameters given.
std::shared_ptr<DefinitionDesc> newDefinition(const std::string& moduleName, const std::string& simpleName,
                                              const Prototype& prototype, std::vector<ParameterDesc> parameters,
                                              Handle<const IAnnotation_block> annotations)
{
    auto definition = std::make_shared<DefinitionDesc>();
    definition->material = prototype.definition->material;
    definition->module = "mdl" + moduleName;
    definition->simpleName = simpleName;
    std::string signature;
    // For module `::generated`, name `red` and parameters of types color and float, the signature
    // is `color,float` and the database name becomes `mdl::generated::red(color,float)`.
    for (const ParameterDesc& parameter : parameters)
        signature += (signature.empty() ? "" : ",") + signatureName(parameter.type);
    definition->name = definition->module + "::" + simpleName + "(" + signature + ")";
    definition->mdlName = moduleName + "::" + simpleName + "(" + signature + ")";
    definition->returnType = prototype.definition->returnType;
    definition->parameters = std::move(parameters);
    definition->annotations = std::move(annotations);
    definition->body = "= " + withoutSignature(prototype.definition->mdlName) + "(...)";
    // Must come after the parameters are set, since the type, default and annotation lists are
    // made from them.
    definition->finish();
    return definition;
}

std::shared_ptr<ModuleDesc> newModule(const std::string& moduleName)
{
    auto module = std::make_shared<ModuleDesc>();
    module->name = "mdl" + moduleName;
    module->mdlName = moduleName;
    module->version = "1.7";
    module->imports.push_back("::<builtins>");
    return module;
}

void addImport(ModuleDesc& module, const DefinitionDesc& prototype)
{
    // Database names of modules carry the prefix `mdl`, so `mdl::base` is imported as `::base`.
    // Each import is listed once, in order of first use.
    const std::string import = prototype.module.size() > 3 ? prototype.module.substr(3) : prototype.module;
    for (const std::string& known : module.imports)
        if (known == import)
            return;
    module.imports.push_back(import);
}

void storeModule(Transaction& transaction, const std::shared_ptr<ModuleDesc>& module)
{
    const auto storeOne = [&](const std::string& name, const std::shared_ptr<ElementData>& data) {
        Handle<IInterface> view(data->makeView(data, std::string(), true));
        transaction.store(view.get(), name.c_str(), LOCAL_SCOPE);
    };
    for (const auto& definition : module->functions)
        storeOne(definition->name, std::make_shared<DefinitionElement>(definition));
    for (const auto& definition : module->materials)
        storeOne(definition->name, std::make_shared<DefinitionElement>(definition));
    // The module goes in after its definitions. Both creators look for this name to decide whether
    // the module exists already.
    storeOne(module->name, std::make_shared<ModuleElement>(module));
}

} // namespace

std::int32_t createMaterials(Transaction& transaction, const std::string& moduleName, const IDynamic_array* data)
{
    if (!transaction.is_open() || !data || data->get_length() == 0)
        return -5;
    if (!validModuleName(moduleName))
        return -1;
    if (transaction.find("mdl" + moduleName))
        return -3;
    auto module = newModule(moduleName);
    std::set<std::string> names;
    for (std::size_t i = 0; i < data->get_length(); ++i) {
        const auto material = structureAt(*data, i, "Material_data");
        Prototype prototype;
        if (!material || !findPrototype(transaction, textMember(*material, "prototype_name"), prototype)
            || !prototype.definition->material)
            return -5;
        // Simple names must be unique in the module even where the signatures would differ; an
        // empty or repeated one gives -3, the same code as a taken module name.
        const std::string name = textMember(*material, "material_name");
        if (name.empty() || !names.insert(name).second)
            return -3;
        std::vector<ParameterDesc> parameters;
        const auto list = interfaceMember<IDynamic_array>(*material, "parameters");
        for (std::size_t k = 0; list && k < list->get_length(); ++k) {
            const auto parameter = structureAt(*list, k, "Parameter_data");
            if (!parameter)
                return -5;
            const auto argument = argumentAt(transaction, prototype.arguments, textMember(*parameter, "path"));
            if (!argument)
                return -6;
            // The new parameter's type comes from the argument found, not from the prototype's
            // parameter declaration, and its default is a clone of that argument.
            const Handle<const IType> type(argument->get_type());
            parameters.push_back({textMember(*parameter, "name"), descOf(type.get()),
                                  Handle<const IExpression>(cloneExpression(argument.get())),
                                  interfaceMember<IAnnotation_block>(*parameter, "annotations")});
        }
        addImport(*module, *prototype.definition);
        module->add(newDefinition(moduleName, name, prototype, std::move(parameters),
                                  interfaceMember<IAnnotation_block>(*material, "annotations")));
    }
    storeModule(transaction, module);
    return 0;
}

std::int32_t createVariants(Transaction& transaction, const std::string& moduleName, const IDynamic_array* data)
{
    if (!transaction.is_open() || !data || data->get_length() == 0)
        return -5;
    if (!validModuleName(moduleName))
        return -1;
    if (transaction.find("mdl" + moduleName))
        return 1;
    auto module = newModule(moduleName);
    for (std::size_t i = 0; i < data->get_length(); ++i) {
        const auto variant = structureAt(*data, i, "Variant_data");
        // Elements left as they were made add nothing.
        if (variant && textMember(*variant, "variant_name").empty() && textMember(*variant, "prototype_name").empty())
            continue;
        Prototype prototype;
        if (!variant || !findPrototype(transaction, textMember(*variant, "prototype_name"), prototype))
            return -5;
        const auto defaults = interfaceMember<IExpression_list>(*variant, "defaults");
        // Unknown names have to be refused here, because the merge below walks the prototype's
        // parameters and would pass over them silently.
        for (std::size_t k = 0; defaults && k < defaults->get_size(); ++k)
            if (prototype.definition->parameterIndex(defaults->get_name(k)) < 0)
                return -6;
        std::vector<ParameterDesc> parameters;
        // Each parameter starts as a copy of the prototype's; a `defaults` entry replaces its
        // default, or else the prototype's argument does. If an instance has 0.5 for `r` and the
        // variant gives 0.2, the default becomes 0.2; if neither names `r`, the definition's
        // default stays.
        for (const ParameterDesc& own : prototype.definition->parameters) {
            ParameterDesc parameter = own;
            Handle<const IExpression> given(defaults ? defaults->get_expression(own.name.c_str()) : nullptr);
            if (!given && prototype.arguments)
                given = Handle<const IExpression>(prototype.arguments->get_expression(own.name.c_str()));
            if (given) {
                const Handle<const IType> type(given->get_type());
                // Aliases are stripped from both types so that only the underlying types have to
                // agree; a mismatch gives -7. A parameter without a type is generic and skips the
                // test.
                if (own.type && compareTypes(stripAliases(descOf(type.get())), stripAliases(own.type)) != 0)
                    return -7;
                parameter.defaultValue = Handle<const IExpression>(cloneExpression(given.get()));
            }
            parameters.push_back(std::move(parameter));
        }
        addImport(*module, *prototype.definition);
        // Parameter annotations come along with the copied parameters, but the definition's own
        // annotations are just those of the array element.
        module->add(newDefinition(moduleName, textMember(*variant, "variant_name"), prototype, std::move(parameters),
                                  interfaceMember<IAnnotation_block>(*variant, "annotations")));
    }
    storeModule(transaction, module);
    return 0;
}

} // namespace rsdk::impl
