#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "iray/types/Data.h"
#include "iray/types/Type.h"

namespace Ptv::Data {
class ModificationContext;
}

namespace Zel::MDLData::Content {
class MDLOperandArray;
class MDLOperandBase;
class MDLOperandList;
} // namespace Zel::MDLData::Content

/// The bridge between stored operand trees and renderer values: a struct
/// value is a struct operand with one member per struct member, an array
/// value an array operand with one item per element, every other value one
/// value operand holding the value's text form. Everything that needs a
/// renderer type goes through the renderer context (`currentIRayContext`);
/// without one, types and values cannot be built.
namespace Zel::MDLDataControl {

/// The text a value operand stores for the renderer value (its text form);
/// none when a package cannot store that text as it is (it holds a
/// character that XML cannot hold, or is no UTF-8): stored, it would fail
/// every later save or read back as another value.
std::optional<std::string> storedDataText(const Ptv::IRay::Data& data);

/// Whether every part of the value (each struct member and array element,
/// down to the values that are neither) has a stored text
/// (`storedDataText`): an operand tree made of it stores the value as it
/// is. False for no value.
bool isStorableData(const Ptv::IRay::Data::SPtr& data);

/// A new, parentless operand tree for the value (owned by the caller), named
/// `name`; only the top operand takes `acceptConnection`. Null for no value.
/// A part of the value whose text cannot be stored (`storedDataText`), such
/// as a string default of a module's source holding U+0001, is stored as
/// the default of its type, with a warning.
std::unique_ptr<Zel::MDLData::Content::MDLOperandBase> createOperandFromData(const std::string& name,
                                                                             const Ptv::IRay::Data::SPtr& data,
                                                                             bool acceptConnection);

/// The name of an array item: the current time in milliseconds since the
/// epoch in base 36 (lower-case digits), then the index in decimal.
std::string makeArrayItemName(std::uint64_t index);
/// The same for an item to be placed among the list's items: when that name
/// is already an item's, the time stamp moves on by a millisecond until it
/// is free.
std::string makeUniqueArrayItemName(const Zel::MDLData::Content::MDLOperandList& items, std::uint64_t index);

/// The renderer type the operand's type name names; empty without renderer
/// context or for a name the renderer does not know.
Ptv::IRay::Type::SPtr getOperandType(const Zel::MDLData::Content::MDLOperandBase& operand);
/// A new renderer value holding what the operand tree stores: the default
/// of the operand's type, then array lengths and value texts applied; empty
/// when the type cannot be built.
Ptv::IRay::Data::SPtr createIrayDataFromOperand(const Zel::MDLData::Content::MDLOperandBase& operand);

/// Brings the array operand to `count` items inside the running edit:
/// trailing items are erased, new ones appended, each made from the default
/// value of the element type and named as unique array items. Without a
/// default value (no renderer) nothing is appended. Always true.
bool resizeOperandArray(Zel::MDLData::Content::MDLOperandArray& array, Ptv::Data::ModificationContext& context,
                        std::uint64_t count, const Ptv::IRay::Type::SPtr& elementType);

/// Whether the renderer takes the two types for the same, modifiers aside;
/// two empty types are the same, one empty type is not.
bool isSameType(const Ptv::IRay::Type::SPtr& a, const Ptv::IRay::Type::SPtr& b);

} // namespace Zel::MDLDataControl
