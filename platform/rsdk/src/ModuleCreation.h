#pragma once

// Modules made from existing definitions, calls and instances: the
// materials module ("Material_data" array) and the variants module
// ("Variant_data" array) of the MDL factory.

#include "platform/rsdk/TypedData.h"
#include "platform/rsdk/src/Transaction.h"

#include <cstdint>
#include <string>

namespace rsdk::impl {

/// Stores a module of the MDL name ("::generated") whose materials copy
/// the prototypes of the array's "Material_data" elements with the listed
/// parameters (their paths name arguments of the prototype, through calls
/// for dotted paths; the argument found is the parameter's default).
/// 0 created; -1 an invalid module name; -3 the database name is taken;
/// -5 no transaction, name or data, an empty array, an element that is no
/// "Material_data", or a prototype that is no material instance or
/// definition; -6 a path that names no argument.
std::int32_t createMaterials(Transaction& transaction, const std::string& moduleName, const IDynamic_array* data);
/// Stores a module whose materials are variants of the prototypes of the
/// "Variant_data" elements (material instances or definitions, or function
/// calls and definitions), with the "defaults" given over the prototype's
/// own; elements without variant and prototype name are passed over.
/// 0 created; 1 the module exists already (nothing done); -1, -5 and
/// -6 as for `createMaterials`.
std::int32_t createVariants(Transaction& transaction, const std::string& moduleName, const IDynamic_array* data);

} // namespace rsdk::impl
