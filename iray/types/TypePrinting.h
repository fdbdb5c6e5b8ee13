#pragma once

// Diagnostic one-line texts of types and of renderer types: a modifier
// prefix ("[uniform] ", "[varying] ", or "[auto] " for neither) and the
// kind ("array[4] of [auto] float").

#include "iray/types/Type.h"
#include "platform/rsdk/Types.h"

#include <ostream>

namespace Ptv::IRay {

std::ostream& operator<<(std::ostream& stream, const Type& type);
/// A renderer type with its prefix; nothing for null.
std::ostream& operator<<(std::ostream& stream, const rsdk::IType* type);
std::ostream& operator<<(std::ostream& stream, const rsdk::Handle<const rsdk::IType>& type);
/// Each renderer type interface: its kind text alone; nested types with
/// their prefixes.
std::ostream& operator<<(std::ostream& stream, const rsdk::IType_alias& type);
std::ostream& operator<<(std::ostream& stream, const rsdk::IType_array& type);
std::ostream& operator<<(std::ostream& stream, const rsdk::IType_bool& type);
std::ostream& operator<<(std::ostream& stream, const rsdk::IType_bsdf& type);
std::ostream& operator<<(std::ostream& stream, const rsdk::IType_bsdf_measurement& type);
std::ostream& operator<<(std::ostream& stream, const rsdk::IType_color& type);
std::ostream& operator<<(std::ostream& stream, const rsdk::IType_double& type);
std::ostream& operator<<(std::ostream& stream, const rsdk::IType_edf& type);
std::ostream& operator<<(std::ostream& stream, const rsdk::IType_enum& type);
std::ostream& operator<<(std::ostream& stream, const rsdk::IType_float& type);
std::ostream& operator<<(std::ostream& stream, const rsdk::IType_hair_bsdf& type);
std::ostream& operator<<(std::ostream& stream, const rsdk::IType_int& type);
std::ostream& operator<<(std::ostream& stream, const rsdk::IType_light_profile& type);
std::ostream& operator<<(std::ostream& stream, const rsdk::IType_matrix& type);
std::ostream& operator<<(std::ostream& stream, const rsdk::IType_string& type);
std::ostream& operator<<(std::ostream& stream, const rsdk::IType_struct& type);
std::ostream& operator<<(std::ostream& stream, const rsdk::IType_texture& type);
std::ostream& operator<<(std::ostream& stream, const rsdk::IType_vdf& type);
std::ostream& operator<<(std::ostream& stream, const rsdk::IType_vector& type);

} // namespace Ptv::IRay
