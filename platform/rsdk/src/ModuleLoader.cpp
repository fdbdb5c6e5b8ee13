#include "platform/rsdk/src/ModuleLoader.h"

#include "platform/rsdk/src/Expressions.h"
#include "platform/rsdk/src/Factories.h"
#include "platform/rsdk/src/Library.h"
#include "platform/rsdk/src/MdlElements.h"
#include "platform/rsdk/src/MdlParser.h"
#include "platform/rsdk/src/ResourceElements.h"
#include "platform/rsdk/src/StandardModules.h"
#include "platform/rsdk/src/TextureElement.h"
#include "platform/rsdk/src/Transaction.h"
#include "platform/rsdk/src/TypeViews.h"
#include "platform/rsdk/src/Values.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace rsdk::impl {

namespace {

using mdl::Expression;

/// The largest module source the import reads.
constexpr std::uintmax_t MaxSourceSize = 64u << 20;

struct LoadError
{
    int line = 0;
    std::string message;
};

[[noreturn]] void refuse(int line, const std::string& message)
{
    throw LoadError{line, message};
}

/// The values a default of the type holds, counted up to just past
/// `limit`: an array of n elements n times its element (an empty one still
/// one value), a struct one plus its fields.
std::size_t defaultValueCount(const TypeRef& type, std::size_t limit)
{
    if (!type)
        return 1;
    switch (type->kind) {
    case IType::TK_ALIAS:
        return defaultValueCount(type->element, limit);
    case IType::TK_ARRAY: {
        const std::size_t size = type->immediate ? std::max<std::size_t>(type->size, 1) : 1;
        const std::size_t element = defaultValueCount(type->element, limit);
        return element > limit / size ? limit + 1 : size * element;
    }
    case IType::TK_STRUCT: {
        std::size_t count = 1;
        for (const TypeDesc::Field& field : type->fields) {
            count += defaultValueCount(field.type, limit);
            if (count > limit)
                return limit + 1;
        }
        return count;
    }
    default:
        return 1;
    }
}

bool isIdentifier(const std::string& text)
{
    if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_'))
        return false;
    for (const char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    }
    return true;
}

/// "::a::b" with identifier components.
bool isModuleName(const std::string& name)
{
    if (name.size() < 3 || name.compare(0, 2, "::") != 0)
        return false;
    std::size_t start = 2;
    for (;;) {
        const std::size_t next = name.find("::", start);
        if (!isIdentifier(name.substr(start, next == std::string::npos ? std::string::npos : next - start)))
            return false;
        if (next == std::string::npos)
            return true;
        start = next + 2;
    }
}

std::string stripped(const std::string& text)
{
    return text.rfind("::", 0) == 0 ? text : "::" + text;
}

/// The module part ("::a::b") and the last component of a qualified name.
std::pair<std::string, std::string> splitQualified(const std::string& name)
{
    const std::size_t cut = name.rfind("::");
    if (cut == std::string::npos)
        return {std::string(), name};
    return {stripped(name.substr(0, cut)), name.substr(cut + 2)};
}

TypeRef scalarType(const std::string& name)
{
    if (name == "bool")
        return simpleType(IType::TK_BOOL);
    if (name == "int")
        return simpleType(IType::TK_INT);
    if (name == "float")
        return simpleType(IType::TK_FLOAT);
    if (name == "double")
        return simpleType(IType::TK_DOUBLE);
    return nullptr;
}

/// The built-in type a keyword names, null for any other name.
TypeRef builtinType(const std::string& name)
{
    if (TypeRef scalar = scalarType(name))
        return scalar;
    static const std::map<std::string, IType::Kind> kinds = {
        {"string", IType::TK_STRING},       {"color", IType::TK_COLOR},
        {"light_profile", IType::TK_LIGHT_PROFILE}, {"bsdf_measurement", IType::TK_BSDF_MEASUREMENT},
        {"bsdf", IType::TK_BSDF},           {"hair_bsdf", IType::TK_HAIR_BSDF},
        {"edf", IType::TK_EDF},             {"vdf", IType::TK_VDF}};
    if (const auto kind = kinds.find(name); kind != kinds.end())
        return simpleType(kind->second);
    static const std::map<std::string, std::int32_t> shapes = {
        {"texture_2d", 0}, {"texture_3d", 1}, {"texture_cube", 2}, {"texture_ptex", 3}};
    if (const auto shape = shapes.find(name); shape != shapes.end())
        return textureType(shape->second);
    static const std::map<std::string, std::int32_t> structs = {{"material_emission", 0},
                                                                {"material_surface", 1},
                                                                {"material_volume", 2},
                                                                {"material_geometry", 3},
                                                                {"material", 4}};
    if (const auto structure = structs.find(name); structure != structs.end())
        return predefinedStruct(structure->second);
    if (name == "intensity_mode")
        return predefinedEnum(1);
    // Vectors (float3) and matrices (float3x4: three columns of four).
    for (const char* scalar : {"bool", "int", "float", "double"}) {
        const std::string prefix = scalar;
        if (name.size() == prefix.size() + 1 && name.compare(0, prefix.size(), prefix) == 0) {
            const char size = name.back();
            if (size >= '2' && size <= '4')
                return vectorType(scalarType(prefix), static_cast<std::size_t>(size - '0'));
        }
        if (name.size() == prefix.size() + 3 && name.compare(0, prefix.size(), prefix) == 0
            && name[prefix.size() + 1] == 'x' && (prefix == "float" || prefix == "double")) {
            const char columns = name[prefix.size()];
            const char rows = name[prefix.size() + 2];
            if (columns >= '2' && columns <= '4' && rows >= '2' && rows <= '4')
                return matrixType(vectorType(scalarType(prefix), static_cast<std::size_t>(rows - '0')),
                                  static_cast<std::size_t>(columns - '0'));
        }
    }
    return nullptr;
}

Handle<const IExpression> constant(IValue* value)
{
    Handle<IValue> held(value);
    return Handle<const IExpression>(makeConstant(held.get()));
}

/// The value of a constant expression (a new reference), null otherwise.
Handle<IValue> valueOfConstant(const Handle<const IExpression>& expression)
{
    const auto constantExpression = expression.as<const IExpression_constant>();
    if (!constantExpression)
        return {};
    return Handle<IValue>(const_cast<IValue*>(constantExpression->get_value()));
}

TypeRef typeOf(const Handle<const IExpression>& expression)
{
    if (!expression)
        return nullptr;
    const Handle<const IType> type(expression->get_type());
    return descOf(type.get());
}

/// Resolves one parsed module.
class ModuleBuilder
{
public:
    ModuleBuilder(Transaction& transaction, std::shared_ptr<ModuleDesc> module,
                  std::map<std::string, std::shared_ptr<const ModuleDesc>> visible, const mdl::ParsedModule& parsed)
        : m_transaction(transaction), m_module(std::move(module)), m_visible(std::move(visible)), m_parsed(parsed)
    {
    }

    void build()
    {
        for (const mdl::Declaration& declaration : m_parsed.declarations) {
            switch (declaration.kind) {
            case mdl::Declaration::Struct:
                addStruct(declaration);
                break;
            case mdl::Declaration::Enum:
                addEnum(declaration);
                break;
            case mdl::Declaration::AnnotationDeclaration:
                addAnnotation(declaration);
                break;
            case mdl::Declaration::Function:
            case mdl::Declaration::Material:
                addDefinition(declaration);
                break;
            }
        }
    }

    /// Elements made for defaults, stored after the module.
    std::vector<std::pair<std::string, std::shared_ptr<ElementData>>>& extraElements() { return m_extra; }

private:
    const ModuleDesc* moduleNamed(const std::string& mdlName) const
    {
        if (mdlName == m_module->mdlName)
            return m_module.get();
        const auto found = m_visible.find(mdlName);
        return found == m_visible.end() ? nullptr : found->second.get();
    }

    /// The modules an unqualified name is searched in: this one first, then
    /// the built-ins and the imported ones in import order.
    std::vector<const ModuleDesc*> searchOrder() const
    {
        std::vector<const ModuleDesc*> order{m_module.get()};
        for (const std::string& imported : m_module->imports) {
            const ModuleDesc* module = moduleNamed(imported);
            if (module && std::find(order.begin(), order.end(), module) == order.end())
                order.push_back(module);
        }
        return order;
    }

    /// Key of the overloads of a simple name in a module.
    static std::string functionKey(const ModuleDesc& module, const std::string& simple)
    {
        return (module.mdlName == "::<builtins>" ? std::string("mdl") : module.name) + "::" + simple;
    }

    static TypeRef declaredType(const ModuleDesc& module, const std::string& symbol, bool own)
    {
        for (const auto& [type, exported] : module.types) {
            if (type->symbol == symbol && (own || exported))
                return type;
        }
        return nullptr;
    }

    /// A named struct or enum type, null when none is visible.
    TypeRef namedType(const std::string& name) const
    {
        if (name.find("::") != std::string::npos) {
            const auto [moduleName, simple] = splitQualified(name);
            const ModuleDesc* module = moduleNamed(moduleName);
            return module ? declaredType(*module, moduleName + "::" + simple, module == m_module.get()) : nullptr;
        }
        for (const ModuleDesc* module : searchOrder()) {
            if (TypeRef type = declaredType(*module, module->mdlName + "::" + name, module == m_module.get()))
                return type;
        }
        return nullptr;
    }

    TypeRef resolveType(const mdl::TypeSpec& spec) const
    {
        TypeRef type = spec.name.find("::") == std::string::npos ? builtinType(spec.name) : nullptr;
        if (!type)
            type = namedType(spec.name);
        if (!type)
            refuse(spec.line, "unknown type '" + spec.name + "'");
        for (const mdl::TypeSpec::Dimension& dimension : spec.dimensions)
            type = dimension.deferred ? deferredArrayType(type, dimension.symbol) : arrayType(type, dimension.size);
        // Each size is bounded by the parser; what they make together is
        // bounded here, before any default value is made of the type.
        if (!spec.dimensions.empty() && defaultValueCount(type, mdl::MaxArraySize) > mdl::MaxArraySize)
            refuse(spec.line,
                   "type '" + spec.name + "' holds more than " + std::to_string(mdl::MaxArraySize) + " values");
        if (spec.modifiers)
            type = aliasType(type, spec.modifiers, spec.modifiers & MK_UNIFORM ? "uniform" : "varying");
        return type;
    }

    std::string ownName(const std::string& simple) const { return m_module->mdlName + "::" + simple; }

    void registerOwnType(TypeRef type, bool exported)
    {
        if (declaredType(*m_module, type->symbol, true))
            refuse(0, "type '" + type->symbol + "' declared twice");
        m_module->types.emplace_back(std::move(type), exported);
    }

    void addStruct(const mdl::Declaration& declaration)
    {
        const std::string symbol = ownName(declaration.name);
        std::vector<ParameterDesc> fields = parameters(declaration.parameters, m_module->name + "::" + declaration.name);
        TypeRef type = predefinedBySymbol(symbol);
        if (!type) {
            std::vector<TypeDesc::Field> typeFields;
            for (const ParameterDesc& field : fields)
                typeFields.push_back({field.name, field.type});
            type = structType(symbol, std::move(typeFields));
        }
        registerOwnType(type, declaration.exported);
        // The constructor and one field access per field.
        auto constructor = definition(declaration.name, declaration.exported, false, type, std::move(fields));
        constructor->semantic = DS_ELEM_CONSTRUCTOR;
        constructor->annotations = annotationBlock(declaration.annotations);
        for (const TypeDesc::Field& field : type->fields) {
            auto access = definition(declaration.name + "." + field.name, declaration.exported, false, field.type,
                                     {ParameterDesc{"s", type, {}, {}}});
            access->semantic = DS_INTRINSIC_DAG_FIELD_ACCESS;
            add(std::move(access));
        }
        add(std::move(constructor));
    }

    void addEnum(const mdl::Declaration& declaration)
    {
        const std::string symbol = ownName(declaration.name);
        std::vector<TypeDesc::EnumValue> values;
        std::int64_t code = 0;
        for (const mdl::EnumValue& value : declaration.values) {
            if (value.code)
                code = integerConstant(*value.code);
            if (code < INT32_MIN || code > INT32_MAX)
                refuse(value.line, "enum value '" + value.name + "' out of range");
            values.push_back({value.name, static_cast<std::int32_t>(code), annotationBlock(value.annotations)});
            ++code;
        }
        TypeRef type = predefinedBySymbol(symbol);
        if (!type)
            type = enumType(symbol, std::move(values));
        registerOwnType(type, declaration.exported);
    }

    std::int64_t integerConstant(const Expression& expression) const
    {
        if (expression.kind == Expression::Negate && !expression.operand.empty())
            return -integerConstant(expression.operand.front());
        if (expression.kind != Expression::Literal || expression.literal != Expression::Integer)
            refuse(expression.line, "integer expected");
        errno = 0;
        const long long value = std::strtoll(expression.text.c_str(), nullptr, 10);
        if (errno == ERANGE || value > INT32_MAX)
            refuse(expression.line, "integer out of range");
        return value;
    }

    void addAnnotation(const mdl::Declaration& declaration)
    {
        AnnotationDesc annotation;
        annotation.name = ownName(declaration.name);
        std::string signature;
        for (const mdl::Parameter& parameter : declaration.parameters) {
            TypeRef type = resolveType(parameter.type);
            signature += (signature.empty() ? "" : ",") + signatureName(type);
            annotation.parameters.push_back({parameter.name, std::move(type)});
        }
        annotation.signature = annotation.name + "(" + signature + ")";
        m_module->annotations.push_back(std::move(annotation));
    }

    std::vector<ParameterDesc> parameters(const std::vector<mdl::Parameter>& declared, const std::string& owner)
    {
        std::vector<ParameterDesc> list;
        for (const mdl::Parameter& parameter : declared) {
            ParameterDesc entry;
            entry.name = parameter.name;
            entry.type = resolveType(parameter.type);
            if (parameter.defaultValue)
                entry.defaultValue = evaluate(*parameter.defaultValue, entry.type, owner + "." + parameter.name);
            entry.annotations = annotationBlock(parameter.annotations);
            list.push_back(std::move(entry));
        }
        return list;
    }

    std::shared_ptr<DefinitionDesc> definition(const std::string& simpleName, bool exported, bool material,
                                               TypeRef returnType, std::vector<ParameterDesc> parameters) const
    {
        auto desc = std::make_shared<DefinitionDesc>();
        std::string signature;
        for (const ParameterDesc& parameter : parameters)
            signature += (signature.empty() ? "" : ",") + signatureName(parameter.type);
        desc->material = material;
        desc->module = m_module->name;
        desc->simpleName = simpleName;
        desc->name = m_module->name + "::" + simpleName + "(" + signature + ")";
        desc->mdlName = m_module->mdlName + "::" + simpleName + "(" + signature + ")";
        desc->exported = exported;
        desc->returnType = std::move(returnType);
        desc->parameters = std::move(parameters);
        return desc;
    }

    void add(std::shared_ptr<DefinitionDesc> desc)
    {
        if (m_module->findFunction(desc->name) || m_module->findMaterial(desc->name))
            refuse(0, "'" + desc->name + "' declared twice");
        desc->finish();
        m_module->add(std::move(desc));
    }

    void addDefinition(const mdl::Declaration& declaration)
    {
        const bool material = declaration.kind == mdl::Declaration::Material;
        TypeRef returnType = material ? predefinedStruct(4) : resolveType(declaration.returnType);
        const std::string owner = m_module->name + "::" + declaration.name;
        auto desc = definition(declaration.name, declaration.exported, material, std::move(returnType),
                               parameters(declaration.parameters, owner));
        desc->annotations = annotationBlock(declaration.annotations);
        desc->returnAnnotations = annotationBlock(declaration.returnAnnotations);
        desc->body = declaration.body;
        try {
            add(std::move(desc));
        } catch (LoadError& error) {
            error.line = declaration.line;
            throw;
        }
    }

    // Annotations.

    Handle<const IAnnotation_block> annotationBlock(const std::vector<mdl::Annotation>& annotations)
    {
        if (annotations.empty())
            return {};
        Handle<IAnnotation_block> block(makeAnnotationBlock());
        for (const mdl::Annotation& annotation : annotations) {
            const Handle<const IAnnotation> made = resolveAnnotation(annotation);
            block->add_annotation(made.get());
        }
        return block;
    }

    Handle<const IAnnotation> resolveAnnotation(const mdl::Annotation& annotation)
    {
        std::vector<const AnnotationDesc*> candidates;
        auto collect = [&](const ModuleDesc& module, const std::string& name) {
            for (const AnnotationDesc& declared : module.annotations) {
                if (declared.name == name)
                    candidates.push_back(&declared);
            }
        };
        if (annotation.name.find("::") != std::string::npos) {
            const auto [moduleName, simple] = splitQualified(annotation.name);
            if (const ModuleDesc* module = moduleNamed(moduleName))
                collect(*module, moduleName + "::" + simple);
        } else {
            for (const ModuleDesc* module : searchOrder())
                collect(*module, module->mdlName + "::" + annotation.name);
        }
        for (const AnnotationDesc* candidate : candidates) {
            if (candidate->parameters.size() != annotation.arguments.size())
                continue;
            try {
                Handle<IExpression_list> arguments(makeExpressionList());
                for (std::size_t i = 0; i < annotation.arguments.size(); ++i) {
                    const mdl::Argument& argument = annotation.arguments[i];
                    const std::size_t index = argument.name.empty() ? i : parameterOf(*candidate, argument.name);
                    if (index >= candidate->parameters.size())
                        refuse(annotation.line, "no parameter '" + argument.name + "'");
                    const NamedType& parameter = candidate->parameters[index];
                    const Handle<const IExpression> value = evaluate(argument.value, parameter.type, std::string());
                    if (!valueOfConstant(value))
                        refuse(annotation.line, "annotation arguments must be constants");
                    if (arguments->add_expression(parameter.name.c_str(), value.get()) != 0)
                        refuse(annotation.line, "argument '" + parameter.name + "' given twice");
                }
                return Handle<const IAnnotation>(makeAnnotation(candidate->signature, arguments.get()));
            } catch (const LoadError&) {
                continue;
            }
        }
        refuse(annotation.line, "no annotation '" + annotation.name + "' takes these arguments");
    }

    static std::size_t parameterOf(const AnnotationDesc& annotation, const std::string& name)
    {
        for (std::size_t i = 0; i < annotation.parameters.size(); ++i) {
            if (annotation.parameters[i].name == name)
                return i;
        }
        return annotation.parameters.size();
    }

    // Expressions.

    /// The expression of a default or argument for the target type (null:
    /// any); `path` names the calls it needs.
    Handle<const IExpression> evaluate(const Expression& expression, const TypeRef& target, const std::string& path)
    {
        Handle<const IExpression> result;
        switch (expression.kind) {
        case Expression::Literal:
            result = literal(expression, target);
            break;
        case Expression::Negate:
            result = negate(expression, target, path);
            break;
        case Expression::Name:
            result = enumValue(expression, target);
            break;
        case Expression::ArrayConstructor:
            result = arrayConstructor(expression, target, path);
            break;
        case Expression::Call:
            result = call(expression, target, path);
            break;
        }
        if (target && argumentFit(typeOf(result), target) < 0)
            refuse(expression.line, "a value of type " + signatureName(typeOf(result)) + " where "
                                        + signatureName(target) + " is expected");
        return result;
    }

    Handle<const IExpression> literal(const Expression& expression, const TypeRef& target) const
    {
        const TypeRef wanted = stripAliases(target);
        const IType::Kind kind = wanted ? wanted->kind : IType::TK_ALIAS;
        switch (expression.literal) {
        case Expression::Integer: {
            errno = 0;
            const long long value = std::strtoll(expression.text.c_str(), nullptr, 10);
            if (kind == IType::TK_FLOAT)
                return constant(makeFloat(static_cast<float>(value)));
            if (kind == IType::TK_DOUBLE)
                return constant(makeDouble(static_cast<double>(value)));
            if (errno == ERANGE || value > INT32_MAX)
                refuse(expression.line, "integer out of range");
            return constant(makeInt(static_cast<std::int32_t>(value)));
        }
        case Expression::Float:
            if (kind == IType::TK_DOUBLE)
                return constant(makeDouble(std::strtod(expression.text.c_str(), nullptr)));
            return constant(makeFloat(std::strtof(expression.text.c_str(), nullptr)));
        case Expression::Double:
            return constant(makeDouble(std::strtod(expression.text.c_str(), nullptr)));
        case Expression::String:
            return constant(makeString(expression.text.c_str()));
        case Expression::Boolean:
            return constant(makeBool(expression.text == "true"));
        }
        refuse(expression.line, "literal expected");
    }

    Handle<const IExpression> negate(const Expression& expression, const TypeRef& target, const std::string& path)
    {
        const Handle<const IExpression> operand = evaluate(expression.operand.front(), target, path);
        const Handle<IValue> value = valueOfConstant(operand);
        if (const auto number = value.as<IValue_int>())
            return constant(makeInt(-number->get_value()));
        if (const auto number = value.as<IValue_float>())
            return constant(makeFloat(-number->get_value()));
        if (const auto number = value.as<IValue_double>())
            return constant(makeDouble(-number->get_value()));
        refuse(expression.line, "only numbers can be negated");
    }

    static Handle<const IExpression> enumConstant(const TypeRef& type, const std::string& value)
    {
        if (!type || type->kind != IType::TK_ENUM)
            return {};
        for (std::size_t i = 0; i < type->values.size(); ++i) {
            if (type->values[i].name == value)
                return constant(makeEnum(type, i));
        }
        return {};
    }

    Handle<const IExpression> enumValue(const Expression& expression, const TypeRef& target) const
    {
        const auto [moduleName, simple] = splitQualified(expression.text);
        if (moduleName.empty()) {
            if (auto found = enumConstant(stripAliases(target), simple))
                return found;
        }
        const std::vector<const ModuleDesc*> modules =
            moduleName.empty() ? searchOrder() : std::vector<const ModuleDesc*>{moduleNamed(moduleName)};
        for (const ModuleDesc* module : modules) {
            if (!module)
                continue;
            for (const auto& [type, exported] : module->types) {
                if (exported || module == m_module.get()) {
                    if (auto found = enumConstant(type, simple))
                        return found;
                }
            }
        }
        refuse(expression.line, "unknown name '" + expression.text + "'");
    }

    Handle<const IExpression> arrayConstructor(const Expression& expression, const TypeRef& target,
                                               const std::string& path)
    {
        mdl::TypeSpec elementSpec = expression.arrayType;
        const mdl::TypeSpec::Dimension dimension = elementSpec.dimensions.back();
        elementSpec.dimensions.clear();
        const TypeRef element = resolveType(elementSpec);
        const std::size_t count = expression.arguments.size();
        if (!dimension.deferred && dimension.size != count)
            refuse(expression.line, "array constructor of " + std::to_string(count) + " elements for size "
                                        + std::to_string(dimension.size));
        const TypeRef wanted = stripAliases(target);
        const bool immediate = !dimension.deferred || (wanted && wanted->kind == IType::TK_ARRAY && wanted->immediate);
        const TypeRef type = immediate ? arrayType(element, count) : deferredArrayType(element, std::string());
        Handle<IValue> value(createDefaultValue(type));
        const auto array = value.as<IValue_array>();
        if (!immediate)
            array->set_size(count);
        for (std::size_t i = 0; i < count; ++i) {
            const Handle<IValue> item = valueOfConstant(
                evaluate(expression.arguments[i].value, element, path + "." + std::to_string(i)));
            if (!item || array->set_value(i, item.get()) != 0)
                refuse(expression.line, "array elements must be constants of the element type");
        }
        return constant(value.detach());
    }

    /// Binds call arguments (positional, then named) to parameters; missing
    /// ones take the default. Throws when they do not fit.
    std::vector<Handle<const IExpression>> bind(const Expression& expression, const DefinitionDesc& definition,
                                                const std::string& path)
    {
        std::vector<Handle<const IExpression>> bound(definition.parameters.size());
        std::size_t position = 0;
        for (const mdl::Argument& argument : expression.arguments) {
            std::size_t index = position++;
            if (!argument.name.empty()) {
                const std::int64_t named = definition.parameterIndex(argument.name.c_str());
                if (named < 0)
                    refuse(expression.line, "no parameter '" + argument.name + "'");
                index = static_cast<std::size_t>(named);
            }
            if (index >= bound.size() || bound[index])
                refuse(expression.line, "too many arguments");
            const ParameterDesc& parameter = definition.parameters[index];
            bound[index] = evaluate(argument.value, parameter.type, path + "." + parameter.name);
        }
        for (std::size_t i = 0; i < bound.size(); ++i) {
            if (!bound[i] && definition.parameters[i].defaultValue)
                bound[i] = Handle<const IExpression>(cloneExpression(definition.parameters[i].defaultValue.get()));
            if (!bound[i])
                refuse(expression.line, "no argument for '" + definition.parameters[i].name + "'");
        }
        return bound;
    }

    /// The function definitions a call name may mean.
    std::vector<const DefinitionDesc*> functionsNamed(const std::string& name) const
    {
        std::vector<const DefinitionDesc*> found;
        auto collect = [&](const ModuleDesc& module, const std::string& simple) {
            const auto overloads = module.overloads.find(functionKey(module, simple));
            if (overloads == module.overloads.end())
                return;
            for (const DefinitionDesc* definition : overloads->second) {
                if (definition->exported || &module == m_module.get())
                    found.push_back(definition);
            }
        };
        const auto [moduleName, simple] = splitQualified(name);
        if (!moduleName.empty()) {
            if (const ModuleDesc* module = moduleNamed(moduleName))
                collect(*module, simple);
            return found;
        }
        for (const ModuleDesc* module : searchOrder())
            collect(*module, simple);
        return found;
    }

    Handle<const IExpression> call(const Expression& expression, const TypeRef& target, const std::string& path)
    {
        if (expression.text.find("::") == std::string::npos) {
            if (auto made = builtinConstructor(expression, target, path))
                return made;
        }
        std::string lastError = "unknown function '" + expression.text + "'";
        for (const DefinitionDesc* candidate : functionsNamed(expression.text)) {
            try {
                std::vector<Handle<const IExpression>> bound = bind(expression, *candidate, path);
                if (candidate->semantic == DS_ELEM_CONSTRUCTOR && stripAliases(candidate->returnType)
                    && stripAliases(candidate->returnType)->kind == IType::TK_STRUCT) {
                    if (auto folded = structConstant(candidate->returnType, bound))
                        return folded;
                }
                return callElement(*candidate, bound, path);
            } catch (const LoadError& error) {
                lastError = error.message;
            }
        }
        refuse(expression.line, lastError);
    }

    /// A struct constant when every member is a constant; null otherwise.
    static Handle<const IExpression> structConstant(const TypeRef& type,
                                                    const std::vector<Handle<const IExpression>>& members)
    {
        Handle<IValue> value(createDefaultValue(type));
        const auto structure = value.as<IValue_struct>();
        for (std::size_t i = 0; i < members.size(); ++i) {
            const Handle<IValue> member = valueOfConstant(members[i]);
            if (!member || structure->set_value(i, member.get()) != 0)
                return {};
        }
        return constant(value.detach());
    }

    Handle<const IExpression> callElement(const DefinitionDesc& definition,
                                          const std::vector<Handle<const IExpression>>& bound, const std::string& path)
    {
        if (path.empty())
            refuse(0, "calls are not allowed here");
        Handle<IExpression_list> arguments(makeExpressionList());
        for (std::size_t i = 0; i < bound.size(); ++i)
            arguments->add_expression(definition.parameters[i].name.c_str(), bound[i].get());
        const std::shared_ptr<const DefinitionDesc>& shared = sharedDefinition(definition);
        auto element = std::make_shared<InstanceElement>(shared, std::move(arguments));
        m_extra.emplace_back(path, element);
        return Handle<const IExpression>(makeCall(path, element->callType()));
    }

    const std::shared_ptr<const DefinitionDesc>& sharedDefinition(const DefinitionDesc& definition) const
    {
        const ModuleDesc* module = m_module->name == definition.module ? m_module.get() : nullptr;
        for (const auto& [name, visible] : m_visible) {
            if (visible->name == definition.module)
                module = visible.get();
        }
        const auto& list = definition.material ? module->materials : module->functions;
        const auto& index = definition.material ? module->materialsByName : module->functionsByName;
        return list[index.at(definition.name)];
    }

    /// Constructors of built-in types and resources; null for other names.
    Handle<const IExpression> builtinConstructor(const Expression& expression, const TypeRef& target,
                                                 const std::string& path)
    {
        const TypeRef type = builtinType(expression.text);
        if (!type)
            return {};
        const std::size_t count = expression.arguments.size();
        auto number = [&](std::size_t index) -> double {
            const Handle<IValue> value =
                valueOfConstant(evaluate(expression.arguments[index].value, nullptr, path));
            if (const auto v = value.as<IValue_int>())
                return v->get_value();
            if (const auto v = value.as<IValue_float>())
                return v->get_value();
            if (const auto v = value.as<IValue_double>())
                return v->get_value();
            if (const auto v = value.as<IValue_bool>())
                return v->get_value() ? 1.0 : 0.0;
            refuse(expression.line, "number expected");
        };
        switch (type->kind) {
        case IType::TK_BOOL:
        case IType::TK_INT:
        case IType::TK_FLOAT:
        case IType::TK_DOUBLE: {
            if (count != 1)
                refuse(expression.line, expression.text + " takes one argument");
            const double value = number(0);
            if (type->kind == IType::TK_BOOL)
                return constant(makeBool(value != 0.0));
            if (type->kind == IType::TK_INT)
                return constant(makeInt(static_cast<std::int32_t>(value)));
            if (type->kind == IType::TK_FLOAT)
                return constant(makeFloat(static_cast<float>(value)));
            return constant(makeDouble(value));
        }
        case IType::TK_COLOR: {
            if (count != 0 && count != 1 && count != 3)
                refuse(expression.line, "color takes 0, 1 or 3 arguments");
            float rgb[3] = {0.0f, 0.0f, 0.0f};
            for (std::size_t i = 0; i < 3 && count > 0; ++i)
                rgb[i] = static_cast<float>(number(count == 1 ? 0 : i));
            return constant(makeColor(rgb[0], rgb[1], rgb[2]));
        }
        case IType::TK_VECTOR:
        case IType::TK_MATRIX: {
            Handle<IValue> value(createDefaultValue(type));
            const auto compound = value.as<IValue_compound>();
            const bool matrix = type->kind == IType::TK_MATRIX;
            const std::size_t size = compound->get_size();
            if (count > 1 && (matrix || count != size))
                refuse(expression.line, "wrong number of arguments for " + expression.text);
            for (std::size_t i = 0; i < size && count > 0; ++i) {
                const double scalar = number(count == 1 ? 0 : i);
                if (matrix) {
                    Handle<IValue> column(compound->get_value(i));
                    const auto entries = column.as<IValue_compound>();
                    if (i < entries->get_size())
                        setNumber(*entries, i, scalar); // a diagonal matrix
                } else {
                    setNumber(*compound, i, scalar);
                }
            }
            return constant(value.detach());
        }
        case IType::TK_TEXTURE:
        case IType::TK_LIGHT_PROFILE:
        case IType::TK_BSDF_MEASUREMENT:
            return resource(expression, type, path);
        case IType::TK_BSDF:
        case IType::TK_HAIR_BSDF:
        case IType::TK_EDF:
        case IType::TK_VDF:
            if (count != 0)
                refuse(expression.line, expression.text + "() takes no argument");
            return constant(createDefaultValue(type));
        default:
            (void)target;
            return {};
        }
    }

    static void setNumber(IValue_compound& compound, std::size_t index, double number)
    {
        Handle<IValue> component(compound.get_value(index));
        if (const auto v = component.as<IValue_bool>())
            v->set_value(number != 0.0);
        else if (const auto v = component.as<IValue_int>())
            v->set_value(static_cast<std::int32_t>(number));
        else if (const auto v = component.as<IValue_float>())
            v->set_value(static_cast<float>(number));
        else if (const auto v = component.as<IValue_double>())
            v->set_value(number);
    }

    /// A texture, light profile or BSDF measurement: with a file name a new
    /// element of that kind named after the module, else the invalid one.
    Handle<const IExpression> resource(const Expression& expression, const TypeRef& type, const std::string& path)
    {
        if (expression.arguments.empty())
            return constant(makeResource(type, nullptr));
        const Handle<IValue> file =
            valueOfConstant(evaluate(expression.arguments[0].value, simpleType(IType::TK_STRING), path));
        const auto text = file.as<IValue_string>();
        if (!text)
            refuse(expression.line, "a resource needs a constant file name");
        const std::string name = m_module->name + "::resource_" + std::to_string(m_resources++);
        std::shared_ptr<ElementData> element;
        if (type->kind == IType::TK_TEXTURE) {
            auto texture = std::make_shared<TextureElement>();
            texture->hasImage = true;
            texture->image = resolveFile(text->get_value());
            if (expression.arguments.size() > 1) {
                const Handle<IValue> gamma =
                    valueOfConstant(evaluate(expression.arguments[1].value, predefinedEnum(0), path));
                const auto mode = gamma.as<IValue_enum>();
                if (!mode)
                    refuse(expression.line, "a texture needs a constant gamma mode");
                texture->gamma = mode->get_value() == 1 ? 1.0f : (mode->get_value() == 2 ? 2.2f : 0.0f);
            }
            element = texture;
        } else {
            // Found beside the module or below a search path: resolved into
            // another path.
            const std::string resolved = resolveFile(text->get_value());
            std::error_code error;
            const bool found = resolved != text->get_value() && std::filesystem::is_regular_file(resolved, error);
            element = makeFileResourceElement(type->kind == IType::TK_LIGHT_PROFILE, text->get_value(),
                                              found ? std::filesystem::absolute(resolved, error).string()
                                                    : std::string());
        }
        m_extra.emplace_back(name, element);
        Handle<IValue> value(makeResource(type, name.c_str()));
        if (const auto resource = value.as<const IValue_resource>())
            m_module->resources.push_back(resource);
        return constant(value.detach());
    }

    /// A resource path of the module: "/a.png" below a search path, any
    /// other beside the module's file; unchanged when not found.
    std::string resolveFile(const std::string& file) const
    {
        std::error_code error;
        if (!file.empty() && file.front() == '/') {
            for (const std::string& root : m_transaction.storeRecord()->state()->mdlPathsCopy()) {
                const std::filesystem::path candidate = std::filesystem::path(root) / file.substr(1);
                if (std::filesystem::exists(candidate, error))
                    return candidate.lexically_normal().string();
            }
        } else if (!m_module->fileName.empty()) {
            const std::filesystem::path candidate = std::filesystem::path(m_module->fileName).parent_path() / file;
            if (std::filesystem::exists(candidate, error))
                return candidate.lexically_normal().string();
        }
        return file;
    }

    Transaction& m_transaction;
    std::shared_ptr<ModuleDesc> m_module;
    std::map<std::string, std::shared_ptr<const ModuleDesc>> m_visible;
    const mdl::ParsedModule& m_parsed;
    std::vector<std::pair<std::string, std::shared_ptr<ElementData>>> m_extra;
    std::size_t m_resources = 0;
};

class Loader
{
public:
    Loader(Transaction& transaction, IMdl_execution_context* context)
        : m_transaction(transaction), m_context(context)
    {
    }

    std::int32_t load(const std::string& mdlName)
    {
        if (!isModuleName(mdlName) && mdlName != "::<builtins>") {
            report("'" + mdlName + "' is not a module name");
            return -1;
        }
        if (loaded(mdlName))
            return 1;
        return loadOne(mdlName) ? 0 : -2;
    }

private:
    std::shared_ptr<const ModuleDesc> loaded(const std::string& mdlName) const
    {
        return moduleDescOfData(m_transaction.find("mdl" + mdlName));
    }

    static std::shared_ptr<const ModuleDesc> moduleDescOfData(const std::shared_ptr<ElementData>& data)
    {
        const auto* module = dynamic_cast<const ModuleElement*>(data.get());
        return module ? module->desc() : nullptr;
    }

    void report(const std::string& text)
    {
        addContextMessage(m_context, 4, Message_severity::Error, text.c_str());
    }

    /// The source text and file of a module; false when none is found.
    bool findSource(const std::string& mdlName, std::string& text, std::string& fileName)
    {
        if (const char* shipped = standardModuleSource(mdlName)) {
            text = shipped;
            return true;
        }
        const std::string relative = mdlName.substr(2);
        std::string path;
        for (std::size_t at = 0; at < relative.size(); ++at) {
            if (relative.compare(at, 2, "::") == 0) {
                path += '/';
                ++at;
            } else {
                path += relative[at];
            }
        }
        std::error_code error;
        for (const std::string& root : m_transaction.storeRecord()->state()->mdlPathsCopy()) {
            for (const char* extension : {".mdl", ".mdr", ".MDL", ".MDR"}) {
                const std::filesystem::path candidate = std::filesystem::path(root) / (path + extension);
                if (!std::filesystem::is_regular_file(candidate, error))
                    continue;
                const std::uintmax_t size = std::filesystem::file_size(candidate, error);
                if (error || size > MaxSourceSize) {
                    report("'" + candidate.string() + "' is too large to import");
                    return false;
                }
                std::ifstream stream(candidate, std::ios::binary);
                text.assign(static_cast<std::size_t>(size), '\0');
                if (!stream.read(text.data(), static_cast<std::streamsize>(size))) {
                    report("'" + candidate.string() + "' cannot be read");
                    return false;
                }
                fileName = std::filesystem::absolute(candidate, error).lexically_normal().string();
                return true;
            }
        }
        report("module '" + mdlName + "' not found in the MDL search paths");
        return false;
    }

    bool loadOne(const std::string& mdlName)
    {
        std::string text;
        std::string fileName;
        if (!findSource(mdlName, text, fileName))
            return false;
        m_inProgress.insert(mdlName);
        const std::string where = fileName.empty() ? mdlName : fileName;
        try {
            const mdl::ParsedModule parsed = mdl::parseModule(text);
            auto module = std::make_shared<ModuleDesc>();
            module->name = "mdl" + mdlName;
            module->mdlName = mdlName;
            module->fileName = fileName;
            module->version = parsed.version;
            module->standard = standardModuleSource(mdlName) != nullptr;
            module->imports.push_back("::<builtins>");
            std::map<std::string, std::shared_ptr<const ModuleDesc>> visible;
            visible["::<builtins>"] = loaded("::<builtins>");
            for (const mdl::Import& entry : parsed.imports) {
                const std::string imported = stripped(entry.module);
                if (std::find(module->imports.begin(), module->imports.end(), imported) == module->imports.end())
                    module->imports.push_back(imported);
                if (imported == mdlName || m_inProgress.count(imported))
                    continue; // a cycle: the module is still loading
                if (!isModuleName(imported))
                    throw LoadError{entry.line, "'" + imported + "' is not a module name"};
                if (!loaded(imported) && !loadOne(imported))
                    throw LoadError{entry.line, "the import of '" + imported + "' failed"};
                visible[imported] = loaded(imported);
            }
            ModuleBuilder builder(m_transaction, module, std::move(visible), parsed);
            builder.build();
            store(module, builder.extraElements());
        } catch (const mdl::ParseError& error) {
            report(where + ":" + std::to_string(error.line) + ": " + error.message);
            m_inProgress.erase(mdlName);
            return false;
        } catch (const LoadError& error) {
            report(where + ":" + std::to_string(error.line) + ": " + error.message);
            m_inProgress.erase(mdlName);
            return false;
        }
        m_inProgress.erase(mdlName);
        return true;
    }

    void storeElement(const std::string& name, const std::shared_ptr<ElementData>& data)
    {
        Handle<IInterface> view(data->makeView(data, std::string(), true));
        m_transaction.store(view.get(), name.c_str(), LOCAL_SCOPE);
    }

    void store(const std::shared_ptr<ModuleDesc>& module,
               const std::vector<std::pair<std::string, std::shared_ptr<ElementData>>>& extra)
    {
        const std::shared_ptr<Store>& database = m_transaction.storeRecord();
        for (const auto& [type, exported] : module->types) {
            if (!predefinedBySymbol(type->symbol))
                database->registerType(type);
        }
        for (const auto& [name, element] : extra)
            storeElement(name, element);
        for (const auto& definition : module->functions)
            storeElement(definition->name, std::make_shared<DefinitionElement>(definition));
        for (const auto& definition : module->materials)
            storeElement(definition->name, std::make_shared<DefinitionElement>(definition));
        storeElement(module->name, std::make_shared<ModuleElement>(module));
    }

    Transaction& m_transaction;
    IMdl_execution_context* m_context;
    std::set<std::string> m_inProgress;
};

} // namespace

std::int32_t loadModule(Transaction& transaction, const std::string& mdlName, IMdl_execution_context* context)
{
    return Loader(transaction, context).load(mdlName);
}

} // namespace rsdk::impl
