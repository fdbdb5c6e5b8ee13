#pragma once

#include "module/ValueData.h"

namespace Ptv::Module {

/// The record of the kind "void": no payload; always kind 1, modifier 0,
/// no metadata. It equals every record of kind 1.
class Value::DataVoid final : public Value::Data
{
public:
    DataVoid();

    std::unique_ptr<Data> clone() const override;
    bool equals(const Data& other) const override;
};

} // namespace Ptv::Module
