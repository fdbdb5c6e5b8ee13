#pragma once

// Expressions across the border with the renderer (constants, calls of
// call or instance elements, parameter references) and the annotation
// blocks of database elements.

#include "iray/types/Data.h"
#include "platform/rsdk/Database.h"
#include "platform/rsdk/Expressions.h"

#include <string>

namespace Ptv::IRay {

class Context;

/// Which annotation block of a definition: 0 its own, 1 its return value's,
/// 2 one parameter's; any other number none.
enum AnnotationKind : std::int32_t {
    DefinitionAnnotations = 0,
    ReturnValueAnnotations = 1,
    ParameterAnnotations = 2,
    NoAnnotations = 3
};

/// The value of an expression: a constant's value, an `MDLCall` naming the
/// called element, or an `MDLParameterReference`; empty for no expression,
/// a call without element name or another kind.
Data::SPtr expressionToData(Context& context, const rsdk::IExpression* expression);
/// The expression of a value in the transaction: a constant for what
/// `isConstantData` takes, a call for an `MDLCall` naming a function call
/// or material instance (anything else logs "<name> appears to be invalid
/// whereas it was expected to a be a mdl::call"), a parameter for an
/// `MDLParameterReference`; empty otherwise.
rsdk::Handle<rsdk::IExpression> dataToExpression(Context& context, rsdk::ITransaction* transaction,
                                                 const Data::SPtr& data);

/// The annotation block of an element (a call or instance stands for its
/// definition); empty when none.
rsdk::Handle<const rsdk::IAnnotation_block> getElementAnnotationBlock(rsdk::ITransaction* transaction,
                                                                      std::int32_t kind,
                                                                      const std::string& elementName,
                                                                      const std::string& parameterName);
rsdk::Handle<const rsdk::IAnnotation_block> getFunctionDefinitionAnnotationBlock(rsdk::ITransaction* transaction,
                                                                                 std::int32_t kind,
                                                                                 const std::string& definitionName,
                                                                                 const std::string& parameterName);
/// As for functions; kind 1 gives none.
rsdk::Handle<const rsdk::IAnnotation_block> getMaterialDefinitionAnnotationBlock(rsdk::ITransaction* transaction,
                                                                                 std::int32_t kind,
                                                                                 const std::string& definitionName,
                                                                                 const std::string& parameterName);
/// The parameter annotation list of the definition behind an element, for
/// kind 2 only.
rsdk::Handle<const rsdk::IAnnotation_list> getParameterAnnotationList(rsdk::ITransaction* transaction,
                                                                      std::int32_t kind,
                                                                      const std::string& elementName);
rsdk::Handle<const rsdk::IAnnotation_list> getFunctionDefinitionParameterAnnotations(
    rsdk::ITransaction* transaction, std::int32_t kind, const std::string& definitionName);
rsdk::Handle<const rsdk::IAnnotation_list> getMaterialDefinitionParameterAnnotations(
    rsdk::ITransaction* transaction, std::int32_t kind, const std::string& definitionName);
/// A new block with copies of the annotations; empty for no block.
rsdk::Handle<rsdk::IAnnotation_block> copyAnnotationBlock(Context& context, rsdk::ITransaction* transaction,
                                                          const rsdk::IAnnotation_block* block);

} // namespace Ptv::IRay
