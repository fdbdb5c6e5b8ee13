/*
 * Spells types the way definition signatures need them, matches argument lists against parameters,
 * and fills the lookup tables of a module. A `DefinitionDesc` gets its parameters first and then
 * `finish`, which derives the lists that `parameterIndex` uses afterwards. A `ModuleDesc` grows by
 * appending to its vectors, and its index maps hold positions in them, so entries must not be
 * removed or reordered.
 */
#include "platform/rsdk/src/ModuleDesc.h"

#include "platform/rsdk/src/Expressions.h"
#include "platform/rsdk/src/TypeViews.h"

#include <algorithm>

namespace rsdk::impl {

namespace {

const char* scalarName(IType::Kind kind)
{
    switch (kind) {
    case IType::TK_BOOL:
        return "bool";
    case IType::TK_INT:
        return "int";
    case IType::TK_FLOAT:
        return "float";
    case IType::TK_DOUBLE:
        return "double";
    default:
        return "";
    }
}

TypeRef expressionType(const IExpression* expression)
{
    if (!expression)
        return nullptr;
    Handle<const IType> type(expression->get_type());
    return descOf(type.get());
}

} // namespace

std::string withoutSignature(const std::string& name)
{
    const std::size_t open = name.find('(');
    return open == std::string::npos ? name : name.substr(0, open);
}

std::string signatureName(const TypeRef& typeIn)
{
    // Stripping aliases first gives a type one spelling whichever alias names it, and keeps the
    // alias case below from being reached.
    const TypeRef type = stripAliases(typeIn);
    if (!type)
        return "<0>";
    switch (type->kind) {
    case IType::TK_BOOL:
    case IType::TK_INT:
    case IType::TK_FLOAT:
    case IType::TK_DOUBLE:
        return scalarName(type->kind);
    case IType::TK_STRING:
        return "string";
    case IType::TK_COLOR:
        return "color";
    case IType::TK_VECTOR:
        return scalarName(stripAliases(type->element)->kind) + std::to_string(type->size);
    case IType::TK_MATRIX: {
        // The first number counts the columns and the second is the column's length: 4 columns of
        // `float3` give `float4x3`.
        const TypeRef column = stripAliases(type->element);
        return scalarName(stripAliases(column->element)->kind) + std::to_string(type->size) + "x"
               + std::to_string(column->size);
    }
    case IType::TK_ARRAY:
        return signatureName(type->element) + (type->immediate ? "[" + std::to_string(type->size) + "]" : "[]");
    case IType::TK_ENUM:
    case IType::TK_STRUCT:
        // Predefined structures are named like built-in types.
        if (type->kind == IType::TK_STRUCT && type->predefined >= 0 && type->symbol.rfind("::", 0) == 0)
            return type->symbol.substr(2);
        return type->symbol;
    case IType::TK_TEXTURE: {
        static const char* const shapes[] = {"texture_2d", "texture_3d", "texture_cube", "texture_ptex"};
        return type->shape >= 0 && type->shape <= 3 ? shapes[type->shape] : "texture";
    }
    case IType::TK_LIGHT_PROFILE:
        return "light_profile";
    case IType::TK_BSDF_MEASUREMENT:
        return "bsdf_measurement";
    case IType::TK_BSDF:
        return "bsdf";
    case IType::TK_HAIR_BSDF:
        return "hair_bsdf";
    case IType::TK_EDF:
        return "edf";
    case IType::TK_VDF:
        return "vdf";
    case IType::TK_ALIAS:
        break;
    }
    return "<0>";
}

std::int64_t DefinitionDesc::parameterIndex(const char* parameter) const
{
    // The list is used only while its size equals that of `parameters`; before `finish` the vector
    // is searched instead, where a null name gives -1.
    if (parameterTypes && parameterTypes->get_size() == parameters.size())
        return parameterTypes->get_index(parameter);
    for (std::size_t i = 0; parameter && i < parameters.size(); ++i) {
        if (parameters[i].name == parameter)
            return static_cast<std::int64_t>(i);
    }
    return -1;
}

int DefinitionDesc::matchArguments(const IExpression_list* arguments, std::int32_t* errors) const
{
    // Each refusal returns -1, and the reason goes only to `errors`: -1 for an unknown name, -2
    // for a type that does not fit, -3 for a missing argument without default, -4 for a varying
    // argument to a uniform parameter.
    auto refuse = [errors](std::int32_t code) {
        if (errors)
            *errors = code;
        return -1;
    };
    std::vector<bool> given(parameters.size(), false);
    int fit = 0;
    const std::size_t count = arguments ? arguments->get_size() : 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t index = parameterIndex(arguments->get_name(i));
        if (index < 0)
            return refuse(-1);
        const Handle<const IExpression> argument(arguments->get_expression(i));
        const ParameterDesc& parameter = parameters[static_cast<std::size_t>(index)];
        const TypeRef type = expressionType(argument.get());
        if (parameter.type && (allModifiers(parameter.type) & MK_UNIFORM) && (allModifiers(type) & MK_VARYING))
            return refuse(-4);
        const int each = argumentFit(type, parameter.type);
        if (each < 0)
            return refuse(-2);
        // The loosest argument decides: fits of 0, 1 and 0 give 1. A null or empty list gives 0 if
        // every parameter has a default.
        fit = std::max(fit, each);
        given[static_cast<std::size_t>(index)] = true;
    }
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (!given[i] && !parameters[i].defaultValue)
            return refuse(-3);
    }
    if (errors)
        *errors = 0;
    return fit;
}

void DefinitionDesc::finish()
{
    std::vector<NamedType> types;
    std::vector<std::pair<std::string, Handle<const IAnnotation_block>>> blocks;
    Handle<IExpression_list> defaultList(makeExpressionList());
    // Types get an entry for each parameter, which keeps their positions equal to those in
    // `parameters`; annotations and defaults are entered only where present, so their positions
    // can differ.
    for (const ParameterDesc& parameter : parameters) {
        types.push_back({parameter.name, parameter.type});
        if (parameter.annotations)
            blocks.emplace_back(parameter.name, parameter.annotations);
        if (parameter.defaultValue)
            defaultList->add_expression(parameter.name.c_str(), parameter.defaultValue.get());
    }
    parameterTypes = Handle<const IType_list>(makeTypeList(std::move(types)));
    parameterAnnotations = Handle<const IAnnotation_list>(makeAnnotationList(std::move(blocks)));
    defaults = std::move(defaultList);
}

void ModuleDesc::addType(TypeRef type, bool exported)
{
    // Taken before the append, this is the index the type is about to get. `type` is moved only in
    // the last step, since the tables read its symbol and values.
    const std::size_t position = types.size();
    typesBySymbol.emplace(type->symbol, position);
    if (type->kind == IType::TK_ENUM) {
        for (const TypeDesc::EnumValue& value : type->values) {
            std::vector<std::size_t>& holders = enumsByValue[value.name];
            // A value name repeated within one enum would otherwise list that enum twice.
            if (holders.empty() || holders.back() != position)
                holders.push_back(position);
        }
    }
    types.emplace_back(std::move(type), exported);
}

void ModuleDesc::addAnnotation(AnnotationDesc annotation)
{
    annotationsByName[annotation.name].push_back(annotations.size());
    annotations.push_back(std::move(annotation));
}

void ModuleDesc::add(std::shared_ptr<const DefinitionDesc> definition)
{
    // The map holds plain pointers, which stay valid because `materials` or `functions` keeps a
    // shared owner. `mdl::m::f(int)` and `mdl::m::f(float)` both land under `mdl::m::f`.
    overloads[withoutSignature(definition->name)].push_back(definition.get());
    if (definition->material) {
        materialsByName.emplace(definition->name, materials.size());
        materials.push_back(std::move(definition));
        return;
    }
    // `emplace` leaves an existing entry alone, so of two equal full names the first added is the
    // one found.
    functionsByName.emplace(definition->name, functions.size());
    functions.push_back(std::move(definition));
}

const DefinitionDesc* ModuleDesc::findFunction(const std::string& functionName) const
{
    // The key is the full name with signature: `mdl::m::f` does not find `mdl::m::f(int)`.
    const auto found = functionsByName.find(functionName);
    return found == functionsByName.end() ? nullptr : functions[found->second].get();
}

const DefinitionDesc* ModuleDesc::findMaterial(const std::string& materialName) const
{
    const auto found = materialsByName.find(materialName);
    return found == materialsByName.end() ? nullptr : materials[found->second].get();
}

} // namespace rsdk::impl
