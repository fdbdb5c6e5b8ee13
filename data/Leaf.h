#pragma once

#include "data/BaseObject.h"

namespace Ptv::Data {

/// A data object without children (the base of attributes).
class Leaf : public BaseObject
{
public:
    void forEachChild(const ChildFunction&) const override {}

protected:
    explicit Leaf(Kind kind = Kind::Other)
        : BaseObject(kind)
    {
    }
};

} // namespace Ptv::Data
