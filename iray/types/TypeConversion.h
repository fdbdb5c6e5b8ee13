#pragma once

// The way from the renderer's types to the program's.

#include "iray/types/Type.h"
#include "platform/rsdk/Types.h"

#include <cstdint>

namespace Ptv::IRay {

class Context;

/// The modifier of renderer modifier bits: the uniform (2) and varying (4)
/// bits kept, every other bit dropped.
Type::Modifier toTypeModifier(std::uint32_t bits);

/// The type of a renderer type, made known to the type manager: empty when
/// it does not convert or its module is not loaded (the registered type is
/// the answer, not a type the module already held).
Type::SPtr convertIType(Context& context, const rsdk::IType* type);
/// The type of a renderer type by kind, without registration; parts
/// (elements, columns, aliased types, fields) go through `convertIType`. A
/// struct field that does not convert keeps an empty type.
Type::SPtr createTypeFromIType(Context& context, const rsdk::IType* type);

} // namespace Ptv::IRay
