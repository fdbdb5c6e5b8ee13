/*
 * Turns the declarations of one parsed module into types, annotations and definitions held by
 * m_module. build() walks them in written order and hands each to the add method for its kind.
 * Structs and functions share the path through parameters(), definition() and add(), so a struct
 * constructor is stored as an ordinary function definition with its own semantic. The first
 * refusal throws a LoadError out of build(), and whatever was added before it stays in m_module.
 */
#include "platform/rsdk/src/ModuleBuilder.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace rsdk::impl {

void refuse(int line, const std::string& message)
{
    throw LoadError{line, message};
}

void ModuleBuilder::build()
{
    // Order matters: each declaration is resolved while m_module holds only the ones before it.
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

void ModuleBuilder::registerOwnType(TypeRef type, bool exported)
{
    // Structs and enums both register through here, so both get this check. No source line is at
    // hand, hence the 0.
    if (declaredType(*m_module, type->symbol, true))
        refuse(0, "type '" + type->symbol + "' declared twice");
    m_module->addType(std::move(type), exported);
}

void ModuleBuilder::addStruct(const mdl::Declaration& declaration)
{
    const std::string symbol = ownName(declaration.name);
    // Resolved before the type is registered, so the struct itself is not yet in the module while
    // its field types are looked up.
    std::vector<ParameterDesc> fields = parameters(declaration.parameters, m_module->name + "::" + declaration.name);
    // A symbol with a predefined type uses that type instead of building one from the written
    // fields; the accessors below then follow the predefined type's fields.
    TypeRef type = predefinedBySymbol(symbol);
    if (!type) {
        std::vector<TypeDesc::Field> typeFields;
        // Copies names and types out first, because `fields` is moved into the constructor further
        // down.
        for (const ParameterDesc& field : fields)
            typeFields.push_back({field.name, field.type});
        type = structType(symbol, std::move(typeFields));
    }
    refuseOutOfBounds(type, declaration.name, declaration.line);
    registerOwnType(type, declaration.exported);
    // The constructor and one field access per field.
    auto constructor = definition(declaration.name, declaration.exported, false, type, std::move(fields));
    constructor->semantic = DS_ELEM_CONSTRUCTOR;
    constructor->annotations = annotationBlock(declaration.annotations);
    // For a struct S with fields x and y this adds "S.x" and "S.y", each taking one parameter "s"
    // of type S, and then the constructor S.
    for (const TypeDesc::Field& field : type->fields) {
        auto access = definition(declaration.name + "." + field.name, declaration.exported, false, field.type,
                                 {ParameterDesc{"s", type, {}, {}}});
        access->semantic = DS_INTRINSIC_DAG_FIELD_ACCESS;
        add(std::move(access));
    }
    add(std::move(constructor));
}

void ModuleBuilder::addEnum(const mdl::Declaration& declaration)
{
    const std::string symbol = ownName(declaration.name);
    std::vector<TypeDesc::EnumValue> values;
    // Wider than the stored 32 bits, so that counting one past INT32_MAX is held exactly and
    // refused at the next value instead of overflowing.
    std::int64_t code = 0;
    for (const mdl::EnumValue& value : declaration.values) {
        if (value.code)
            code = integerConstant(*value.code);
        if (code < INT32_MIN || code > INT32_MAX)
            refuse(value.line, "enum value '" + value.name + "' out of range");
        values.push_back({value.name, static_cast<std::int32_t>(code), annotationBlock(value.annotations)});
        // A value without a code takes the previous one plus one: a, b = 5, c gives 0, 5, 6.
        ++code;
    }
    TypeRef type = predefinedBySymbol(symbol);
    // The values were still evaluated and range checked for a predefined type, but only a newly
    // made type takes them.
    if (!type)
        type = enumType(symbol, std::move(values));
    registerOwnType(type, declaration.exported);
}

std::int64_t ModuleBuilder::integerConstant(const Expression& expression) const
{
    // Recurses through nested negations, so a doubly negated 5 gives 5. The empty check protects
    // operand(), which reads the first argument; a negation without one falls through to "integer
    // expected".
    if (expression.kind == Expression::Negate && !expression.arguments.empty())
        return -integerConstant(expression.operand());
    if (expression.kind != Expression::Literal || expression.literal != Expression::Integer)
        refuse(expression.line, "integer expected");
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise refuse a good number.
    errno = 0;
    const long long value = std::strtoll(expression.text.c_str(), nullptr, 10);
    if (errno == ERANGE || value > INT32_MAX)
        refuse(expression.line, "integer out of range");
    return value;
}

void ModuleBuilder::addAnnotation(const mdl::Declaration& declaration)
{
    AnnotationDesc annotation;
    annotation.name = ownName(declaration.name);
    std::string signature;
    for (const mdl::Parameter& parameter : declaration.parameters) {
        TypeRef type = resolveType(parameter.type);
        signature += (signature.empty() ? "" : ",") + signatureName(type);
        annotation.parameters.push_back({parameter.name, std::move(type)});
    }
    // The signature is the qualified name plus the comma-separated parameter types, with "()" when
    // there are none.
    annotation.signature = annotation.name + "(" + signature + ")";
    m_module->addAnnotation(std::move(annotation));
}

std::vector<ParameterDesc> ModuleBuilder::parameters(const std::vector<mdl::Parameter>& declared,
                                                     const std::string& owner)
{
    std::vector<ParameterDesc> list;
    for (const mdl::Parameter& parameter : declared) {
        ParameterDesc entry;
        entry.name = parameter.name;
        // Must precede the default, which is evaluated against this type.
        entry.type = resolveType(parameter.type);
        if (parameter.defaultValue)
            entry.defaultValue = evaluate(*parameter.defaultValue, entry.type, owner + "." + parameter.name);
        entry.annotations = annotationBlock(parameter.annotations);
        list.push_back(std::move(entry));
    }
    return list;
}

// Fills in the names and signature only; callers set semantic, annotations and body before passing
// the result to add(). Parameter types named int and float on f give names ending in
// "::f(int,float)", which keeps overloads apart.
std::shared_ptr<DefinitionDesc> ModuleBuilder::definition(const std::string& simpleName, bool exported, bool material,
                                                          TypeRef returnType,
                                                          std::vector<ParameterDesc> parameters) const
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

void ModuleBuilder::add(std::shared_ptr<DefinitionDesc> desc)
{
    // Names carry the parameter types, so overloads pass and only an equal signature is refused,
    // whether a function or a material holds it.
    if (m_module->findFunction(desc->name) || m_module->findMaterial(desc->name))
        refuse(0, "'" + desc->name + "' declared twice");
    // Has to run before the move, after which `desc` is empty.
    desc->finish();
    m_module->add(std::move(desc));
}

void ModuleBuilder::addDefinition(const mdl::Declaration& declaration)
{
    const bool material = declaration.kind == mdl::Declaration::Material;
    // A material takes a fixed predefined struct as its return type; its declaration's returnType
    // is not read.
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

} // namespace rsdk::impl
