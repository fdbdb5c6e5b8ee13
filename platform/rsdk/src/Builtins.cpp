// The built-ins module "::<builtins>": the special operators (cast, array
// index, ternary, array constructor, array length), conversion and element
// constructors of the built-in types, a few arithmetic and comparison
// operators, the resource constructors and the constructors of the
// predefined material structures. Its definitions are named "mdl::" +
// simple name and signature.

#include "platform/rsdk/src/Expressions.h"
#include "platform/rsdk/src/MdlElements.h"
#include "platform/rsdk/src/ModuleLoader.h"
#include "platform/rsdk/src/Store.h"
#include "platform/rsdk/src/Values.h"

namespace rsdk::impl {

namespace {

struct BuiltinParameter
{
    std::string name;
    TypeRef type;
    /// Null for no default.
    IValue* defaultValue = nullptr;
};

class BuiltinsBuilder
{
public:
    BuiltinsBuilder() : m_module(std::make_shared<ModuleDesc>())
    {
        m_module->name = "mdl::<builtins>";
        m_module->mdlName = "::<builtins>";
        m_module->version = "1.7";
        m_module->standard = true;
    }

    /// `signature` is the parameter list as the name shows it, e.g.
    /// "(bool,<0>,<0>)".
    void add(const std::string& simple, const std::string& signature, Definition_semantic semantic, TypeRef returnType,
             std::vector<BuiltinParameter> parameters)
    {
        auto desc = std::make_shared<DefinitionDesc>();
        desc->module = m_module->name;
        desc->simpleName = simple;
        desc->name = "mdl::" + simple + signature;
        desc->mdlName = simple + signature;
        desc->semantic = semantic;
        desc->returnType = std::move(returnType);
        for (BuiltinParameter& parameter : parameters) {
            ParameterDesc entry;
            entry.name = parameter.name;
            entry.type = parameter.type;
            if (parameter.defaultValue) {
                Handle<IValue> value(parameter.defaultValue);
                entry.defaultValue = Handle<const IExpression>(makeConstant(value.get()));
            }
            desc->parameters.push_back(std::move(entry));
        }
        desc->finish();
        m_module->add(std::move(desc));
    }

    /// A definition whose signature lists its parameter types.
    void addTyped(const std::string& simple, Definition_semantic semantic, TypeRef returnType,
                  std::vector<BuiltinParameter> parameters)
    {
        std::string signature;
        for (const BuiltinParameter& parameter : parameters)
            signature += (signature.empty() ? "" : ",") + signatureName(parameter.type);
        add(simple, "(" + signature + ")", semantic, std::move(returnType), std::move(parameters));
    }

    std::shared_ptr<ModuleDesc> module() const { return m_module; }

private:
    std::shared_ptr<ModuleDesc> m_module;
};

TypeRef type(IType::Kind kind)
{
    return simpleType(kind);
}

TypeRef vector(IType::Kind element, std::size_t size)
{
    return vectorType(simpleType(element), size);
}

/// The predefined structure's constructor, each field defaulting to its
/// type's default.
void addStructConstructor(BuiltinsBuilder& builder, std::int32_t id)
{
    const TypeRef structure = predefinedStruct(id);
    std::vector<BuiltinParameter> parameters;
    for (const TypeDesc::Field& field : structure->fields)
        parameters.push_back({field.name, field.type, createDefaultValue(field.type)});
    builder.addTyped(structure->symbol.substr(2), DS_ELEM_CONSTRUCTOR, structure, std::move(parameters));
}

} // namespace

void installBuiltins(Store& store)
{
    BuiltinsBuilder builder;
    const TypeRef boolType = type(IType::TK_BOOL);
    const TypeRef intType = type(IType::TK_INT);
    const TypeRef floatType = type(IType::TK_FLOAT);
    const TypeRef doubleType = type(IType::TK_DOUBLE);
    const TypeRef stringType = type(IType::TK_STRING);
    const TypeRef colorType = type(IType::TK_COLOR);

    // The special operators; "<0>" stands for the generic parameter types.
    builder.add("operator_cast", "(<0>)", DS_CAST, nullptr, {{"cast", nullptr}});
    builder.add("operator[]", "(<0>[],int)", DS_ARRAY_INDEX, nullptr, {{"a", nullptr}, {"i", intType}});
    builder.add("operator?", "(bool,<0>,<0>)", DS_TERNARY, nullptr,
                {{"cond", boolType}, {"true_exp", nullptr}, {"false_exp", nullptr}});
    builder.add("T[]", "(...)", DS_INTRINSIC_DAG_ARRAY_CONSTRUCTOR, nullptr, {});
    builder.add("operator_len", "(<0>[])", DS_INTRINSIC_DAG_ARRAY_LENGTH, intType, {{"a", nullptr}});

    // Conversions between the scalars, and of colours and vectors.
    const std::pair<const char*, TypeRef> scalars[] = {
        {"bool", boolType}, {"int", intType}, {"float", floatType}, {"double", doubleType}};
    for (const auto& [targetName, target] : scalars) {
        for (const auto& [sourceName, source] : scalars) {
            if (target != source)
                builder.addTyped(targetName, DS_CONV_CONSTRUCTOR, target, {{"value", source}});
        }
    }
    builder.addTyped("color", DS_CONV_CONSTRUCTOR, colorType, {{"value", floatType}});
    builder.addTyped("color", DS_CONV_CONSTRUCTOR, colorType, {{"rgb", vector(IType::TK_FLOAT, 3)}});
    builder.addTyped("color", DS_ELEM_CONSTRUCTOR, colorType,
                     {{"r", floatType}, {"g", floatType}, {"b", floatType}});
    for (std::size_t size = 2; size <= 4; ++size) {
        const std::string name = "float" + std::to_string(size);
        builder.addTyped(name, DS_CONV_CONSTRUCTOR, vector(IType::TK_FLOAT, size), {{"value", floatType}});
    }
    builder.addTyped("float3", DS_CONV_CONSTRUCTOR, vector(IType::TK_FLOAT, 3), {{"value", colorType}});
    builder.addTyped("float3", DS_ELEM_CONSTRUCTOR, vector(IType::TK_FLOAT, 3),
                     {{"x", floatType}, {"y", floatType}, {"z", floatType}});

    // Operators.
    builder.addTyped("operator<", DS_UNKNOWN, boolType, {{"x", intType}, {"y", intType}});
    builder.addTyped("operator<", DS_UNKNOWN, boolType, {{"x", floatType}, {"y", floatType}});
    for (const char* name : {"operator+", "operator-", "operator*"}) {
        builder.addTyped(name, DS_UNKNOWN, intType, {{"x", intType}, {"y", intType}});
        builder.addTyped(name, DS_UNKNOWN, floatType, {{"x", floatType}, {"y", floatType}});
    }
    builder.addTyped("operator*", DS_UNKNOWN, colorType, {{"x", colorType}, {"y", colorType}});
    builder.addTyped("operator*", DS_UNKNOWN, colorType, {{"x", colorType}, {"y", floatType}});

    // Resources.
    builder.add("texture_2d", "(string,::tex::gamma_mode,string)", DS_UNKNOWN, textureType(0),
                {{"name", stringType},
                 {"gamma", predefinedEnum(0), makeEnum(predefinedEnum(0), 0)},
                 {"selector", stringType, makeString("")}});
    builder.addTyped("light_profile", DS_UNKNOWN, type(IType::TK_LIGHT_PROFILE), {{"name", stringType}});
    builder.addTyped("bsdf_measurement", DS_UNKNOWN, type(IType::TK_BSDF_MEASUREMENT), {{"name", stringType}});

    // The material structures.
    for (std::int32_t id = 0; id <= 4; ++id)
        addStructConstructor(builder, id);

    const std::shared_ptr<ModuleDesc> module = builder.module();
    for (const auto& definition : module->functions)
        store.install(definition->name, std::make_shared<DefinitionElement>(definition));
    store.install(module->name, std::make_shared<ModuleElement>(module));
}

} // namespace rsdk::impl
