#pragma once

// The MDL import of the stand-in: finds a module's source (the shipped
// standard modules, else "<path>.mdl" or "<path>.mdr" (either in capitals)
// below the MDL search paths, in their order), loads its imports first, has
// the parsed text resolved into definitions, types and the elements that
// defaults need (textures, calls; `ModuleBuilder`), and stores them in the
// transaction. The built-ins module is installed when the database is made.

#include "platform/rsdk/Mdl.h"

#include <string>

namespace rsdk::impl {

class Store;
class Transaction;

/// The codes of `IMdl_impexp_api::load_module`; failures add a message
/// (kind 4, import and export; severity error) to the context.
std::int32_t loadModule(Transaction& transaction, const std::string& mdlName, IMdl_execution_context* context);

/// Stores the built-ins module and its definitions in the global scope.
void installBuiltins(Store& store);

} // namespace rsdk::impl
