#pragma once

// Compiled materials: a material instance's argument tree with every call of
// an element replaced by a direct call of the element's definition.

#include "platform/rsdk/Mdl.h"

namespace rsdk::impl {

class InstanceElement;
class Transaction;

/// The compiled form of the instance (a new reference), the calls of its
/// tree resolved in the transaction; null when one names no call or
/// instance there, or when calls form a cycle.
ICompiled_material* compileMaterial(const InstanceElement& instance, Transaction* transaction);

} // namespace rsdk::impl
