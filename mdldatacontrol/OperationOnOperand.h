#pragma once

#include <cstdint>
#include <memory>

#include "iray/types/Data.h"

namespace Ptv::IRay {
class MDLArray;
}

namespace Zel::MDLData::Content {
class MDLOperandArray;
class MDLOperandBase;
class MDLOperandValue;
} // namespace Zel::MDLData::Content

namespace Zel::MDLDataControl::MDLOperandControllerImpl {

/// A walk over an operand tree and a renderer value side by side: value
/// operands meet the value part they stand for, array operands their array
/// value (before their items are paired with its elements).
class OperationOnOperand
{
public:
    virtual ~OperationOnOperand();

    /// A value operand and its part of the value.
    virtual bool onValue(Zel::MDLData::Content::MDLOperandValue& operand, const Ptv::IRay::Data::SPtr& data) const = 0;
    /// An array operand, its array value and its item count, before the
    /// items are visited (the visit may change the item list).
    virtual void onArray(Zel::MDLData::Content::MDLOperandArray& operand, const std::shared_ptr<Ptv::IRay::MDLArray>& array,
                         std::uint64_t itemCount) const = 0;

    /// Walks the operand and the value: a value operand takes any value; a
    /// struct operand needs a struct value, whose members it visits by name
    /// (members of unknown name or of another type are skipped); an array
    /// operand needs an array value, whose elements it visits paired with
    /// its items by position. False when an operand and its value part are
    /// of different kinds, or for an operand of no known kind.
    bool apply(Zel::MDLData::Content::MDLOperandBase& operand, const Ptv::IRay::Data::SPtr& data) const;
};

} // namespace Zel::MDLDataControl::MDLOperandControllerImpl
