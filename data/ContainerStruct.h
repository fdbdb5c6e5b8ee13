#pragma once

#include "data/BaseObject.h"

namespace Ptv::Data {

/// A structure: a data object with a fixed set of members (its children).
/// A concrete class declares its members, calls `adoptMembers` at the end of
/// its constructor and answers `forEachChild` with `visitMembers` in its
/// declaration order, and `xmlName` with its element name.
class ContainerStruct : public BaseObject
{
public:
    /// True at the first member that is defined.
    bool isDefined() const override;

protected:
    ContainerStruct()
        : BaseObject(Kind::Struct)
    {
    }

    /// Makes this object the parent of every child it visits.
    void adoptMembers();

    /// Visits the given members in order; true when the function stopped the
    /// visit (so derived classes can chain their own members).
    template <typename... Members>
    static bool visitMembers(const ChildFunction& function, const Members&... members)
    {
        return (function(const_cast<Members*>(&members)) || ...);
    }
};

} // namespace Ptv::Data
