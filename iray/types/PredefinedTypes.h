#pragma once

// The renderer's predefined material structures and enums as types.

#include "iray/types/MDLTypeEnum.h"
#include "iray/types/MDLTypeStruct.h"

namespace Ptv::IRay {

class Context;

/// The predefined structure of a kind (`MDLTypeStruct::PredefinedKind` 1 to
/// 5: renderer ids 0 to 4), converted and registered like any renderer type,
/// with the modifier asked for; empty for another kind or when it does not
/// convert. Asks the renderer on every call, in a counted transaction.
std::shared_ptr<MDLTypeStruct> getPredefinedStructType(Context& context, std::int32_t kind, Type::Modifier modifier);
/// The same for the predefined enums (kind 1 the texture gamma mode, 2 the
/// intensity mode); another kind gives empty before anything is opened.
std::shared_ptr<MDLTypeEnum> getPredefinedEnumType(Context& context, std::int32_t kind, Type::Modifier modifier);

} // namespace Ptv::IRay
