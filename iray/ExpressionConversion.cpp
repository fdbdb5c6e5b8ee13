/*
 * Translates between renderer expressions and Data values, and fetches or copies the annotations
 * of definitions. Constants, calls and parameter references convert in both directions; anything
 * else gives an empty result. Annotation queries accept a call, an instance or a definition: the
 * element is first traced to its definition, then the function or material variant reads from
 * that. Parameter blocks are picked by name out of the definition's whole parameter list. Handles
 * and pointers come back empty on failure, so callers have to test them.
 */
#include "iray/ExpressionConversion.h"

#include "iray/ElementAccess.h"
#include "iray/ElementReadAccess.h"
#include "iray/MDLCall.h"
#include "iray/MDLParameterReference.h"
#include "iray/RendererTypes.h"
#include "iray/TypeConversion.h"
#include "iray/ValueConversion.h"
#include "iray/runtime/Context.h"
#include "iray/runtime/LogMgr.h"

namespace Ptv::IRay {

namespace {

/// The definition behind an element (itself for a definition), with
/// whether it is a material definition; empty for other elements.
std::string definitionBehind(rsdk::ITransaction* transaction, const std::string& elementName, bool& material)
{
    const ElementAccess access(transaction, elementName, nullptr, false);
    // The flag is written only for the four known types. In the default case it keeps the caller's
    // value, so callers check for an empty name before using it.
    switch (access.getElementType()) {
    case rsdk::ELEMENT_TYPE_MATERIAL_INSTANCE:
        material = true;
        return access.getDefinitionName();
    case rsdk::ELEMENT_TYPE_FUNCTION_CALL:
        material = false;
        return access.getDefinitionName();
    case rsdk::ELEMENT_TYPE_MATERIAL_DEFINITION:
        material = true;
        return elementName;
    case rsdk::ELEMENT_TYPE_FUNCTION_DEFINITION:
        material = false;
        return elementName;
    default:
        return std::string();
    }
}

// A definition without a parameter list gives an empty block instead of a call through a null
// handle.
rsdk::Handle<const rsdk::IAnnotation_block> parameterBlock(const rsdk::Handle<const rsdk::IAnnotation_list>& list,
                                                           const std::string& parameterName)
{
    return list ? rsdk::Handle<const rsdk::IAnnotation_block>(list->get_annotation_block(parameterName.c_str()))
                : rsdk::Handle<const rsdk::IAnnotation_block>();
}

} // namespace

// The result depends on the expression's kind: a constant becomes its value, a call becomes a
// reference by element name, and a parameter keeps its type and index. Null input and other kinds
// give null.
Data::SPtr expressionToData(Context& context, const rsdk::IExpression* expression)
{
    if (!expression)
        return nullptr;
    switch (expression->get_kind()) {
    case rsdk::IExpression::EK_CONSTANT: {
        const auto constant = rsdk::queryInterface<const rsdk::IExpression_constant>(expression);
        const rsdk::Handle<const rsdk::IValue> value(constant ? constant->get_value() : nullptr);
        return valueToData(context, value.get());
    }
    case rsdk::IExpression::EK_CALL: {
        const auto call = rsdk::queryInterface<const rsdk::IExpression_call>(expression);
        const char* name = call ? call->get_call() : nullptr;
        // Only the name is carried over; the called element is not opened or checked at this
        // point. The check happens in dataToExpression, on the way back.
        return name ? MDLCall::create(std::string(name)) : nullptr;
    }
    case rsdk::IExpression::EK_PARAMETER: {
        const auto parameter = rsdk::queryInterface<const rsdk::IExpression_parameter>(expression);
        if (!parameter)
            return nullptr;
        const rsdk::Handle<const rsdk::IType> type(parameter->get_type());
        return MDLParameterReference::createReferencing(convertIType(context, type.get()), parameter->get_index());
    }
    default:
        return nullptr;
    }
}

// The reverse of expressionToData. Constant data is tried first, then calls, then parameter
// references; data that is none of these gives an empty handle. The expression is made by a
// factory bound to the given transaction, so without a factory there is no result.
rsdk::Handle<rsdk::IExpression> dataToExpression(Context& context, rsdk::ITransaction* transaction,
                                                 const Data::SPtr& data)
{
    if (!data)
        return {};
    if (isConstantData(data)) {
        const auto value = dataToValue(context, transaction, data);
        const auto factory = context.createExpressionFactory(transaction);
        // Either a value that could not be converted or a missing factory ends the conversion.
        if (!value || !factory)
            return {};
        return rsdk::Handle<rsdk::IExpression>(factory->create_constant(value.get()));
    }
    if (const auto call = std::dynamic_pointer_cast<MDLCall>(data)) {
        const std::string name = call->getName();
        // The inner scope closes the element access as soon as the type is known, before the
        // expression that names the same element is created.
        std::int32_t kind = 0;
        {
            const ElementAccess access(transaction, name, nullptr, false);
            kind = access.getElementType();
        }
        // The name may belong to nothing, or to something that cannot be called, such as a
        // definition. Only function calls and material instances pass; the rest is logged, if
        // there is a log manager, and refused.
        if (kind != rsdk::ELEMENT_TYPE_FUNCTION_CALL && kind != rsdk::ELEMENT_TYPE_MATERIAL_INSTANCE) {
            if (context.getLogMgr())
                logError(*context.getLogMgr(),
                         name + " appears to be invalid whereas it was expected to a be a mdl::call");
            return {};
        }
        const auto factory = context.createExpressionFactory(transaction);
        return factory ? rsdk::Handle<rsdk::IExpression>(factory->create_call(name.c_str()))
                       : rsdk::Handle<rsdk::IExpression>();
    }
    if (const auto reference = std::dynamic_pointer_cast<MDLParameterReference>(data)) {
        // The referenced type has to be turned back into a renderer type, because create_parameter
        // takes it along with the index.
        const auto type = toRendererType(context, transaction, reference->getReferencedType());
        const auto factory = context.createExpressionFactory(transaction);
        if (!type || !factory)
            return {};
        return rsdk::Handle<rsdk::IExpression>(
            factory->create_parameter(type.get(), static_cast<std::size_t>(reference->getIndex())));
    }
    return {};
}

// Accepts an instance or call as well as a definition. For a function call made from definition D,
// D is looked up first and the function variant is then asked about D. The parameter name matters
// only for ParameterAnnotations.
rsdk::Handle<const rsdk::IAnnotation_block> getElementAnnotationBlock(rsdk::ITransaction* transaction,
                                                                      std::int32_t kind,
                                                                      const std::string& elementName,
                                                                      const std::string& parameterName)
{
    bool material = false;
    const std::string definition = definitionBehind(transaction, elementName, material);
    if (definition.empty())
        return {};
    return material ? getMaterialDefinitionAnnotationBlock(transaction, kind, definition, parameterName)
                    : getFunctionDefinitionAnnotationBlock(transaction, kind, definition, parameterName);
}

// Expects the name of a function definition; an element of another type gives an empty block, as
// does an unknown kind.
rsdk::Handle<const rsdk::IAnnotation_block> getFunctionDefinitionAnnotationBlock(rsdk::ITransaction* transaction,
                                                                                 std::int32_t kind,
                                                                                 const std::string& definitionName,
                                                                                 const std::string& parameterName)
{
    if (definitionName.empty())
        return {};
    const ElementReadAccess access(transaction, definitionName, nullptr);
    const auto function = access.functionDefinition();
    if (!function)
        return {};
    switch (kind) {
    case DefinitionAnnotations:
        return rsdk::Handle<const rsdk::IAnnotation_block>(function->get_annotations());
    case ReturnValueAnnotations:
        return rsdk::Handle<const rsdk::IAnnotation_block>(function->get_return_annotations());
    case ParameterAnnotations:
        // This route resolves the name a second time, which is harmless to the result: a
        // definition resolves to itself, so the list comes from the same function, and the block
        // is then chosen by parameter name.
        return parameterBlock(getParameterAnnotationList(transaction, ParameterAnnotations, definitionName),
                              parameterName);
    default:
        return {};
    }
}

// The material counterpart of the function variant. It has no case for ReturnValueAnnotations, so
// that kind falls to the default and gives an empty block.
rsdk::Handle<const rsdk::IAnnotation_block> getMaterialDefinitionAnnotationBlock(rsdk::ITransaction* transaction,
                                                                                 std::int32_t kind,
                                                                                 const std::string& definitionName,
                                                                                 const std::string& parameterName)
{
    if (definitionName.empty())
        return {};
    const ElementReadAccess access(transaction, definitionName, nullptr);
    const auto material = access.materialDefinition();
    if (!material)
        return {};
    switch (kind) {
    case DefinitionAnnotations:
        return rsdk::Handle<const rsdk::IAnnotation_block>(material->get_annotations());
    case ParameterAnnotations:
        return parameterBlock(getParameterAnnotationList(transaction, ParameterAnnotations, definitionName),
                              parameterName);
    default:
        return {};
    }
}

// Returns the list for all parameters, where getElementAnnotationBlock returns the block of one.
// Calls and instances are traced to their definition in the same way.
rsdk::Handle<const rsdk::IAnnotation_list> getParameterAnnotationList(rsdk::ITransaction* transaction,
                                                                      std::int32_t kind,
                                                                      const std::string& elementName)
{
    bool material = false;
    const std::string definition = definitionBehind(transaction, elementName, material);
    if (definition.empty())
        return {};
    return material ? getMaterialDefinitionParameterAnnotations(transaction, kind, definition)
                    : getFunctionDefinitionParameterAnnotations(transaction, kind, definition);
}

rsdk::Handle<const rsdk::IAnnotation_list> getFunctionDefinitionParameterAnnotations(
    rsdk::ITransaction* transaction, std::int32_t kind, const std::string& definitionName)
{
    if (definitionName.empty())
        return {};
    const ElementReadAccess access(transaction, definitionName, nullptr);
    const auto function = access.functionDefinition();
    // Only ParameterAnnotations names a list; the other kinds are single blocks and get an empty
    // handle here.
    if (!function || kind != ParameterAnnotations)
        return {};
    return rsdk::Handle<const rsdk::IAnnotation_list>(function->get_parameter_annotations());
}

rsdk::Handle<const rsdk::IAnnotation_list> getMaterialDefinitionParameterAnnotations(
    rsdk::ITransaction* transaction, std::int32_t kind, const std::string& definitionName)
{
    if (definitionName.empty())
        return {};
    const ElementReadAccess access(transaction, definitionName, nullptr);
    const auto material = access.materialDefinition();
    // Same rule as for functions: a definition of the wrong type or any other kind gives an empty
    // list.
    if (!material || kind != ParameterAnnotations)
        return {};
    return rsdk::Handle<const rsdk::IAnnotation_list>(material->get_parameter_annotations());
}

// Rebuilds a block annotation by annotation with a factory of the given transaction, cloning each
// argument. Since failed annotations are skipped, positions can shift: if the second of three
// fails, the copy holds two and the third sits at index 1. Callers should not match the copy to
// the source by index.
rsdk::Handle<rsdk::IAnnotation_block> copyAnnotationBlock(Context& context, rsdk::ITransaction* transaction,
                                                          const rsdk::IAnnotation_block* block)
{
    if (!block)
        return {};
    const auto factory = context.createExpressionFactory(transaction);
    if (!factory)
        return {};
    rsdk::Handle<rsdk::IAnnotation_block> copy(factory->create_annotation_block());
    // The test of copy covers a block that could not be created; the loop is then skipped and the
    // empty handle returned.
    for (std::size_t i = 0; copy && i < block->get_size(); ++i) {
        // An annotation that is missing, or whose copy cannot be made
        // whole, is left out rather than copied in part.
        const rsdk::Handle<const rsdk::IAnnotation> annotation(block->get_annotation(i));
        if (!annotation)
            continue;
        const rsdk::Handle<const rsdk::IExpression_list> arguments(annotation->get_arguments());
        rsdk::Handle<rsdk::IExpression_list> copiedArguments(factory->create_expression_list());
        if (!copiedArguments)
            continue;
        bool whole = true;
        // An annotation with no argument list skips this loop and is still copied, with an empty
        // list. The loop stops at the first argument that fails.
        for (std::size_t a = 0; whole && arguments && a < arguments->get_size(); ++a) {
            const rsdk::Handle<const rsdk::IExpression> argument(arguments->get_expression(a));
            const rsdk::Handle<rsdk::IExpression> copied(argument ? factory->clone(argument.get()) : nullptr);
            // The clone is tested before it is added, so a null expression never reaches
            // add_expression, whose result of 0 counts as success. Names are passed along to keep
            // each argument under its own.
            whole = copied && copiedArguments->add_expression(arguments->get_name(a), copied.get()) == 0;
        }
        if (!whole)
            continue;
        const rsdk::Handle<rsdk::IAnnotation> made(
            factory->create_annotation(annotation->get_name(), copiedArguments.get()));
        // A null annotation is left out like the incomplete ones.
        if (made)
            copy->add_annotation(made.get());
    }
    return copy;
}

} // namespace Ptv::IRay
