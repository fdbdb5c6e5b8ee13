#pragma once

#include <algorithm>
#include <cstddef>

#include <boost/container/small_vector.hpp>

#include "data/BaseObject.h"

namespace Ptv::Data {

/// Walks a branch of data objects, each parent before its children and the
/// children in order, with a stack of its own: a branch nests as deep as the
/// file it was read from (folders in folders), deeper than the call stack
/// goes.
class BranchWalk
{
public:
    /// Calls `visit(BaseObject*)` on the object and on every object below
    /// it; the children of an object whose visit answers false are left
    /// out. The children of an object are read once its visit has returned.
    template <typename Visit>
    static void preOrder(BaseObject* top, Visit&& visit)
    {
        if (!top)
            return;
        // Most branches walked are small (the members of one object): their
        // stack needs no allocation.
        boost::container::small_vector<BaseObject*, 16> pending{top};
        while (!pending.empty()) {
            BaseObject* object = pending.back();
            pending.pop_back();
            if (!visit(object))
                continue;
            const std::size_t first = pending.size();
            object->forEachChild([&pending](BaseObject* child) {
                pending.push_back(child);
                return false;
            });
            // Taken from the back: in order.
            std::reverse(pending.begin() + std::ptrdiff_t(first), pending.end());
        }
    }
};

} // namespace Ptv::Data
