#pragma once

// Expression, expression-list and annotation objects.

#include "platform/rsdk/Expressions.h"
#include "platform/rsdk/src/TypeDesc.h"

namespace rsdk::impl {

IExpression_constant* makeConstant(IValue* value);
IExpression_call* makeCall(std::string name, TypeRef type);
IExpression_parameter* makeParameter(TypeRef type, std::size_t index);
/// A direct call of the definition; `arguments` is kept by reference.
IExpression_direct_call* makeDirectCall(std::string definition, TypeRef type, const IExpression_list* arguments);
IExpression_temporary* makeTemporary(TypeRef type, std::size_t index);
IExpression_list* makeExpressionList();
IAnnotation* makeAnnotation(std::string name, const IExpression_list* arguments);
IAnnotation_block* makeAnnotationBlock();
/// A copy of the list whose expressions are deep copies (`cloneExpression`),
/// in the same order under the same names, made without a look-up per
/// entry.
IExpression_list* copyExpressionList(const IExpression_list* list);
/// A deep copy of an expression of the library; null for anything else.
IExpression* cloneExpression(const IExpression* expression);

} // namespace rsdk::impl
