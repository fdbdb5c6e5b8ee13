#pragma once

// The way from the program's types to the renderer's, and the type
// comparisons the renderer decides.

#include "iray/types/Type.h"
#include "platform/rsdk/Database.h"
#include "platform/rsdk/Types.h"

namespace Ptv::IRay {

class Context;

/// The renderer type of a type, built through the factory without the
/// modifier and wrapped in an alias named "uniform", "varying" or "auto"
/// carrying the modifier when it is not 0. Vector, matrix and array
/// elements lose their aliases. Null for the call and parameter-reference
/// kinds, for a null type and whenever a part does not convert.
rsdk::Handle<const rsdk::IType> toRendererType(rsdk::IType_factory* factory, const Type::SPtr& type);
/// The same with a type factory the context makes for the transaction.
rsdk::Handle<const rsdk::IType> toRendererType(Context& context, rsdk::ITransaction* transaction,
                                               const Type::SPtr& type);

/// Whether a value of the source type may be given where the target type is
/// expected: never varying to uniform; arrays by the array rule; else the
/// renderer's compatibility test of the types without aliases.
bool isTypeAssignable(Context& context, const Type::SPtr& source, const Type::SPtr& target);
/// Whether the renderer takes both types for the same, modifiers aside.
bool isTypeEquivalent(Context& context, const Type::SPtr& lhs, const Type::SPtr& rhs);
/// The array rule: the target is an array of the same element type, of
/// deferred size or of the source's fixed size.
bool areArrayTypesCompatible(rsdk::IType_factory* factory, const rsdk::IType_array* source,
                             const rsdk::IType_array* target);

} // namespace Ptv::IRay
