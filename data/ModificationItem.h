#pragma once

#include <any>
#include <cstdint>

namespace Ptv::Data {

class BaseObject;

/// Record of one change made in a modification: what changed, how, and
/// what it held before. Items live as long as their modification context.
struct ModificationItem
{
    enum Type : std::int32_t {
        AttributeChanged = 2, ///< attribute value (or union child replaced)
        Inserted = 8,         ///< child inserted into a list
        Removed = 16,         ///< child removed from a list
        Moved = 128,          ///< child moved inside a list
    };

    /// The object that changed: an attribute, a list or a union.
    BaseObject* object = nullptr;
    std::int32_t type = 0;
    /// 1 when an insertion or removal is one half of a move between lists.
    std::int32_t moved = 0;
    /// The inserted, removed or moved child, or a union's previous child.
    BaseObject* child = nullptr;
    std::uint64_t oldIndex = 0;
    std::uint64_t newIndex = 0;
    /// The attribute's previous value (of its element type).
    std::any oldValue;
};

} // namespace Ptv::Data
