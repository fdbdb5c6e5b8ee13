#pragma once

// Choosing the overloads of a function definition that fit known argument
// and return types, and deducing the types still open. Argument types hold
// one slot per parameter (an empty slot is open) and are rewritten in
// place; the vector is never resized. Types are the same when their names
// are.

#include "iray/materials/FunctionDefinition.h"
#include "iray/materials/ReturnValue.h"

#include <string>
#include <vector>

namespace Ptv::IRay {

class Context;

/// The function definition manager's definition of the name, else the
/// first visible overload (exported, not hidden, no field access) of the
/// name's parameter count, with or without its signature.
FunctionDefinition::SPtr findFunctionDefinition(Context& context, const std::string& name);
/// The overloads of the definition that accept the argument types go into
/// `matching`; open slots are deduced and the return record written. The
/// ternary operator, array index and array length are decided by their
/// rules. When no rule fits (or the argument vector is shorter than the
/// operator needs), every slot is emptied, both lists are emptied and the
/// record is left alone.
void resolveOverloads(Context& context, std::vector<FunctionDefinition::SPtr>& matching,
                      const FunctionDefinition::SPtr& definition, std::vector<Type::SPtr>& argumentTypes,
                      ReturnValue& returnValue, bool allowFieldAccess);
/// The same for a wanted return type, without a return record.
void resolveOverloadsForReturnType(Context& context, std::vector<FunctionDefinition::SPtr>& matching,
                                   const FunctionDefinition::SPtr& definition, std::vector<Type::SPtr>& argumentTypes,
                                   const Type::SPtr& returnType, bool allowFieldAccess);
/// By database name: the module's definition of the name is taken alone
/// when its overload search does not list it; field access is never
/// accepted.
void resolveOverloadsByName(Context& context, std::vector<FunctionDefinition::SPtr>& matching,
                            const std::string& name, std::vector<Type::SPtr>& argumentTypes,
                            ReturnValue& returnValue);
void resolveOverloadsByNameForReturnType(Context& context, std::vector<FunctionDefinition::SPtr>& matching,
                                         const std::string& name, std::vector<Type::SPtr>& argumentTypes,
                                         const Type::SPtr& returnType);
/// The simple name with the deduced parameter types ("f(float,T[])"), the
/// placeholder standing for the open ones.
std::string getResolvedSignature(Context& context, const FunctionDefinition::SPtr& definition,
                                 const std::string& placeholder);
/// The first of the definition's overloads, empty when none.
FunctionDefinition::SPtr getFirstOverload(const FunctionDefinition::SPtr& definition);

} // namespace Ptv::IRay
