#pragma once

#include <cstdint>

#include "data/BaseObject.h"
#include "data/DataPointerBox.h"

namespace Ptv::MVXDataControl {

/// What a `SubGraphListener` announces: the kind of change (0: the
/// instanced graph's description was rebuilt) and the instance node.
struct SubGraphChangeDesc
{
    std::uint8_t kind = 0;
    Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> node;
};

} // namespace Ptv::MVXDataControl
