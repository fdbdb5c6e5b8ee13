/*
 * Turns parsed expressions, annotation arguments among them, into expressions of the module being
 * built. evaluate() picks a handler by the kind of expression, the handlers call it again for
 * nested parts, and the result is checked against the wanted type. What can be folded becomes a
 * constant. Another call becomes an element stored in m_extra under its path, and the expression
 * refers to it by that path. Resource files get elements there too, under numbered names. A
 * refusal leaves as a LoadError, which the overload loops catch in order to try the next
 * candidate.
 */
#include "platform/rsdk/src/ModuleBuilder.h"

#include "platform/rsdk/src/ClassicNumbers.h"
#include "platform/rsdk/src/Expressions.h"
#include "platform/rsdk/src/MdlElements.h"
#include "platform/rsdk/src/ModuleNames.h"
#include "platform/rsdk/src/ResourceElements.h"
#include "platform/rsdk/src/TextureElement.h"
#include "platform/rsdk/src/TypeViews.h"
#include "platform/rsdk/src/Values.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace rsdk::impl {

namespace {

// Takes over the reference it is given: the handle drops it once the expression has been made. A
// caller that holds its value in a handle must therefore pass detach(), not get(), or the
// reference would be released twice.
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

} // namespace

// No annotations give a null block, not an empty one. Otherwise the block keeps the written order,
// and one annotation that cannot be resolved ends the whole block, since nothing is caught here.
Handle<const IAnnotation_block> ModuleBuilder::annotationBlock(const std::vector<mdl::Annotation>& annotations)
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

// Collects the annotations of that name, then takes the first whose parameters accept the
// arguments, so the order of collection settles ties. Defaults play no part: there must be as many
// arguments as parameters.
Handle<const IAnnotation> ModuleBuilder::resolveAnnotation(const mdl::Annotation& annotation)
{
    std::vector<const AnnotationDesc*> candidates;
    auto collect = [&](const ModuleDesc& module, const std::string& name) {
        const auto found = module.annotationsByName.find(name);
        if (found == module.annotationsByName.end())
            return;
        for (const std::size_t position : found->second)
            candidates.push_back(&module.annotations[position]);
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
                // An argument without a name stands for the parameter at its own place in the
                // list. An unknown name comes back as the parameter count, which the check below
                // turns into a refusal.
                const std::size_t index = argument.name.empty() ? i : parameterOf(*candidate, argument.name);
                if (index >= candidate->parameters.size())
                    refuse(annotation.line, "no parameter '" + argument.name + "'");
                const NamedType& parameter = candidate->parameters[index];
                // The empty path tells callElement() that there is no place to keep an element, so
                // a call that does not fold is refused.
                const Handle<const IExpression> value = evaluate(argument.value, parameter.type, std::string());
                if (!valueOfConstant(value))
                    refuse(annotation.line, "annotation arguments must be constants");
                // As the counts are equal, a repeated parameter would mean that another is
                // missing. Catching the repeat is enough to know that each one is filled.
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

std::size_t ModuleBuilder::parameterOf(const AnnotationDesc& annotation, const std::string& name)
{
    for (std::size_t i = 0; i < annotation.parameters.size(); ++i) {
        if (annotation.parameters[i].name == name)
            return i;
    }
    return annotation.parameters.size();
}

// Evaluates one expression for a place of type target. The target steers the handlers, for example
// to read 1 as a float, and the check at the end holds for whichever handler ran. A null target
// skips that check and leaves a literal its own type.
Handle<const IExpression> ModuleBuilder::evaluate(const Expression& expression, const TypeRef& target,
                                                  const std::string& path)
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

Handle<const IExpression> ModuleBuilder::literal(const Expression& expression, const TypeRef& target) const
{
    const TypeRef wanted = stripAliases(target);
    // Stripping leaves no alias, so TK_ALIAS serves as a kind that matches none of the cases below
    // when no type is wanted.
    const IType::Kind kind = wanted ? wanted->kind : IType::TK_ALIAS;
    switch (expression.literal) {
    case Expression::Integer: {
        // strtoll reports overflow through errno and does not clear it on success, so an old error
        // has to be wiped first.
        errno = 0;
        const long long value = std::strtoll(expression.text.c_str(), nullptr, 10);
        if (kind == IType::TK_FLOAT)
            return constant(makeFloat(static_cast<float>(value)));
        if (kind == IType::TK_DOUBLE)
            return constant(makeDouble(static_cast<double>(value)));
        // The range check comes after the floating-point cases, so 3000000000 is accepted for a
        // float and refused for an int, where 2147483647 is the largest value taken.
        if (errno == ERANGE || value > INT32_MAX)
            refuse(expression.line, "integer out of range");
        return constant(makeInt(static_cast<std::int32_t>(value)));
    }
    case Expression::Float:
        // For a double the text is read as one directly. Widening a float would keep its rounding
        // error, and 0.1 would become about 0.100000001.
        if (kind == IType::TK_DOUBLE)
            return constant(makeDouble(ClassicNumbers::toDouble(expression.text.c_str())));
        return constant(makeFloat(ClassicNumbers::toFloat(expression.text.c_str())));
    case Expression::Double:
        return constant(makeDouble(ClassicNumbers::toDouble(expression.text.c_str())));
    case Expression::String:
        return constant(makeString(expression.text.c_str()));
    case Expression::Boolean:
        return constant(makeBool(expression.text == "true"));
    }
    refuse(expression.line, "literal expected");
}

// The operand is evaluated for the same target, so -1 for a float arrives as the float 1 and
// leaves as the float -1. The result is folded at once; a value that is not a plain number, such
// as a color, is refused.
Handle<const IExpression> ModuleBuilder::negate(const Expression& expression, const TypeRef& target,
                                                const std::string& path)
{
    const Handle<const IExpression> operand = evaluate(expression.operand(), target, path);
    const Handle<IValue> value = valueOfConstant(operand);
    if (const auto number = value.as<IValue_int>())
        return constant(makeInt(-number->get_value()));
    if (const auto number = value.as<IValue_float>())
        return constant(makeFloat(-number->get_value()));
    if (const auto number = value.as<IValue_double>())
        return constant(makeDouble(-number->get_value()));
    refuse(expression.line, "only numbers can be negated");
}

// Gives an empty handle when the type is no enum or lacks the value, so the caller can go on
// looking. Aliases are not stripped here.
Handle<const IExpression> ModuleBuilder::enumConstant(const TypeRef& type, const std::string& value)
{
    if (!type || type->kind != IType::TK_ENUM)
        return {};
    const auto found = type->valuesByName.find(value);
    return found == type->valuesByName.end() ? Handle<const IExpression>() : constant(makeEnum(type, found->second));
}

// A plain name is tried against the wanted enum first, so a value name shared by several enums
// takes the meaning the target expects. After that the modules decide, in search order.
Handle<const IExpression> ModuleBuilder::enumValue(const Expression& expression, const TypeRef& target) const
{
    const auto [moduleName, simple] = splitQualified(expression.text);
    if (moduleName.empty()) {
        if (auto found = enumConstant(stripAliases(target), simple))
            return found;
    }
    const std::vector<const ModuleDesc*> named{moduleName.empty() ? nullptr : moduleNamed(moduleName)};
    const std::vector<const ModuleDesc*>& modules = moduleName.empty() ? searchOrder() : named;
    for (const ModuleDesc* module : modules) {
        if (!module)
            continue;
        const auto holders = module->enumsByValue.find(simple);
        if (holders == module->enumsByValue.end())
            continue;
        for (const std::size_t position : holders->second) {
            const auto& [type, exported] = module->types[position];
            if (exported || module == m_module.get()) {
                if (auto found = enumConstant(type, simple))
                    return found;
            }
        }
    }
    refuse(expression.line, "unknown name '" + expression.text + "'");
}

// Builds an array constant. The expression must carry an array type with at least one dimension:
// the last one gives the size, and the element type is resolved with the dimensions removed.
Handle<const IExpression> ModuleBuilder::arrayConstructor(const Expression& expression, const TypeRef& target,
                                                          const std::string& path)
{
    mdl::TypeSpec elementSpec = *expression.arrayType;
    // Copied before the clear below, which destroys the original.
    const mdl::TypeSpec::Dimension dimension = elementSpec.dimensions.back();
    elementSpec.dimensions.clear();
    const TypeRef element = resolveType(elementSpec);
    const std::size_t count = expression.elementCount();
    // int[3](1, 2) is refused, while int[](1, 2) takes its size from the two elements.
    if (!dimension.deferred && dimension.size != count)
        refuse(expression.line, "array constructor of " + std::to_string(count) + " elements for size "
                                    + std::to_string(dimension.size));
    // A constructed array holds what a written one of its size would.
    refuseOutOfBounds(arrayType(element, count), elementSpec.name, expression.line);
    const TypeRef wanted = stripAliases(target);
    // An unsized constructor still becomes a fixed-size array when the target is one, so that
    // int[](1, 2) can fill an int[2]. The size comes from the elements, and evaluate() compares
    // the types afterwards.
    const bool immediate = !dimension.deferred || (wanted && wanted->kind == IType::TK_ARRAY && wanted->immediate);
    const TypeRef type = immediate ? arrayType(element, count) : deferredArrayType(element, std::string());
    Handle<IValue> value(createDefaultValue(type));
    const auto array = value.as<IValue_array>();
    if (!immediate)
        array->set_size(count);
    // Each element goes into the array as it is evaluated: the array keeps
    // scalars packed, and a run of literals is read from the text.
    std::size_t next = 0;
    const auto put = [&](const Expression& item) {
        // The element type is the target, so 1 in a float array becomes 1.0. The index in the path
        // tells elements apart, as in path.0 and path.1. A call that does not fold has no constant
        // value and is refused below.
        const Handle<IValue> made = valueOfConstant(evaluate(item, element, path + "." + std::to_string(next)));
        if (!made || setElementCopy(*array, next, made.get()) != 0)
            refuse(expression.line, "array elements must be constants of the element type");
        ++next;
    };
    if (expression.literals)
        mdl::readLiterals(m_parsed.source, *expression.literals, put);
    else
        for (const mdl::Argument& argument : expression.arguments)
            put(argument.value);
    return constant(value.detach());
}

// Returns one expression per parameter in the order of declaration, whatever order the arguments
// came in. For parameters a and b, f(b: 2, a: 1) gives {1, 2}. callElement() and structConstant()
// rely on that order and on no entry being empty.
std::vector<Handle<const IExpression>> ModuleBuilder::bind(const Expression& expression,
                                                           const DefinitionDesc& definition, const std::string& path)
{
    std::vector<Handle<const IExpression>> bound(definition.parameters.size());
    std::size_t position = 0;
    for (const mdl::Argument& argument : expression.arguments) {
        // Named arguments move the position on too, so a positional argument after a named one
        // stands for its place in the whole list.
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
        // The parameter name extends the path, so a call given for parameter tint under path p
        // becomes the element p.tint.
        bound[index] = evaluate(argument.value, parameter.type, path + "." + parameter.name);
    }
    for (std::size_t i = 0; i < bound.size(); ++i) {
        // The default belongs to the definition, so the call gets a copy of its own.
        if (!bound[i] && definition.parameters[i].defaultValue)
            bound[i] = Handle<const IExpression>(cloneExpression(definition.parameters[i].defaultValue.get()));
        if (!bound[i])
            refuse(expression.line, "no argument for '" + definition.parameters[i].name + "'");
    }
    return bound;
}

// Builtin constructors come first and outside the try block, so a wrong argument to one of them is
// final. Then the candidates are tried in turn and the first that binds wins, with no ranking by
// how well the types fit.
Handle<const IExpression> ModuleBuilder::call(const Expression& expression, const TypeRef& target,
                                              const std::string& path)
{
    if (expression.text.find("::") == std::string::npos) {
        if (auto made = builtinConstructor(expression, target, path))
            return made;
    }
    std::string lastError = "unknown function '" + expression.text + "'";
    for (const DefinitionDesc* candidate : functionsNamed(expression.text)) {
        try {
            std::vector<Handle<const IExpression>> bound = bind(expression, *candidate, path);
            // A struct built from constants is folded into one value. If a member is not constant,
            // structConstant() returns nothing and the constructor becomes an ordinary call
            // element.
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

// Members are matched to the struct's fields by index, so they must come in the order bind()
// returns them. An empty result means not foldable and is no error.
Handle<const IExpression> ModuleBuilder::structConstant(const TypeRef& type,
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

// Makes the element and the expression that refers to it. Both use path as the name, which is what
// joins them. Nested calls were evaluated by bind() earlier and so stand before this one in
// m_extra.
Handle<const IExpression> ModuleBuilder::callElement(const DefinitionDesc& definition,
                                                     const std::vector<Handle<const IExpression>>& bound,
                                                     const std::string& path)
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

// Folds the constructor of a builtin type. An empty result means that the name is no such type, or
// one without a case here, and lets call() look among the functions.
Handle<const IExpression> ModuleBuilder::builtinConstructor(const Expression& expression, const TypeRef& target,
                                                            const std::string& path)
{
    const TypeRef type = builtinType(expression.text);
    if (!type)
        return {};
    const std::size_t count = expression.arguments.size();
    // Evaluates without a target, so that an int, float, double or bool is accepted as written and
    // converted afterwards.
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
        // The cast drops the fraction: int(2.9) gives 2.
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
        // One argument fills the three channels, so color(0.5) is grey; none leaves black.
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
        // A vector takes no argument, one for all components, or one for each. A matrix takes none
        // or one: float3x3(2.0) puts 2 on the diagonal.
        if (count > 1 && (matrix || count != size))
            refuse(expression.line, "wrong number of arguments for " + expression.text);
        for (std::size_t i = 0; i < size && count > 0; ++i) {
            const double scalar = number(count == 1 ? 0 : i);
            if (matrix) {
                Handle<IValue> column(compound->get_value(i));
                const auto entries = column.as<IValue_compound>();
                // The entries of a matrix are its columns, and a column may be shorter than their
                // number. With four columns of three rows the last column has no diagonal entry.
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

// Converts the number to the component's own type and writes it through the handle. Nothing is put
// back into the compound, so this relies on get_value() returning the component itself. A
// component of another type is left as it is.
void ModuleBuilder::setNumber(IValue_compound& compound, std::size_t index, double number)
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

// Turns a texture, light profile or measurement constructor into a constant that names an element
// in m_extra. Without arguments the value names no element, and nothing is stored.
Handle<const IExpression> ModuleBuilder::resource(const Expression& expression, const TypeRef& type,
                                                  const std::string& path)
{
    if (expression.arguments.empty())
        return constant(makeResource(type, nullptr));
    // The arguments bound to the constructor's parameters by name or by
    // position, as a call's are: the file name, and a texture's gamma mode
    // and selector.
    constexpr std::array<std::string_view, 3> parameters = {"name", "gamma", "selector"};
    // Limits the names as well as the count: gamma is an unknown name for a light profile.
    const std::size_t parameterCount = type->kind == IType::TK_TEXTURE ? parameters.size() : 1;
    std::array<const Expression*, parameters.size()> bound{};
    std::size_t position = 0;
    for (const mdl::Argument& argument : expression.arguments) {
        std::size_t index = position++;
        if (!argument.name.empty()) {
            index = std::size_t(std::find(parameters.begin(), parameters.begin() + parameterCount, argument.name) -
                                parameters.begin());
            if (index == parameterCount)
                refuse(expression.line, "no parameter '" + argument.name + "'");
        }
        if (index >= parameterCount || bound[index])
            refuse(expression.line, "too many arguments");
        bound[index] = &argument.value;
    }
    if (!bound[0])
        refuse(expression.line, "no argument for 'name'");
    const Handle<IValue> file = valueOfConstant(evaluate(*bound[0], simpleType(IType::TK_STRING), path));
    const auto text = file.as<IValue_string>();
    if (!text)
        refuse(expression.line, "a resource needs a constant file name");
    if (bound[2]) {
        const Handle<IValue> selector = valueOfConstant(evaluate(*bound[2], simpleType(IType::TK_STRING), path));
        if (!selector.as<IValue_string>())
            refuse(expression.line, "a texture needs a constant selector");
    }
    // The counter goes up with each resource, so two uses of one file get two elements with
    // different names.
    const std::string name = m_module->name + "::resource_" + std::to_string(m_resources++);
    std::shared_ptr<ElementData> element;
    if (type->kind == IType::TK_TEXTURE) {
        auto texture = std::make_shared<TextureElement>();
        texture->hasImage = true;
        texture->image = resolveFile(text->get_value(), expression.line);
        if (bound[1]) {
            const Handle<IValue> gamma = valueOfConstant(evaluate(*bound[1], predefinedEnum(0), path));
            const auto mode = gamma.as<IValue_enum>();
            if (!mode)
                refuse(expression.line, "a texture needs a constant gamma mode");
            texture->gamma = mode->get_value() == 1 ? 1.0f : (mode->get_value() == 2 ? 2.2f : 0.0f);
        }
        element = texture;
    } else {
        // Found beside the module or below a search path: resolved into
        // another path.
        const std::string resolved = resolveFile(text->get_value(), expression.line);
        std::error_code error;
        // resolveFile() hands its input back when it finds nothing, so an unchanged path counts as
        // not found. What it finds may also be a directory, hence the second test. The error code
        // keeps a failed look from throwing.
        const bool found = resolved != text->get_value() && std::filesystem::is_regular_file(resolved, error);
        element = makeFileResourceElement(type->kind == IType::TK_LIGHT_PROFILE, text->get_value(),
                                          found ? std::filesystem::absolute(resolved, error).string()
                                                : std::string());
    }
    // Element and value share this name, as a call and its element share their path.
    m_extra.emplace_back(name, element);
    Handle<IValue> value(makeResource(type, name.c_str()));
    if (const auto resource = value.as<const IValue_resource>())
        m_module->resources.push_back(resource);
    return constant(value.detach());
}

} // namespace rsdk::impl
