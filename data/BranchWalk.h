#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>

#include <boost/container/small_vector.hpp>

#include "data/BaseObject.h"

namespace Ptv::Data {

/// Walks a branch of data objects, each parent before its children and the
/// children in order, with a stack of its own: a branch nests as deep as the
/// file it was read from (folders in folders), deeper than the call stack
/// goes. Every walk over a whole branch goes through here.
class BranchWalk
{
public:
    /// What a pre-order visit asks of the walk.
    enum class Step {
        Enter, ///< go on with the object's children
        Skip,  ///< leave the object's children out
        Stop,  ///< end the whole walk
    };

    /// Calls `visit(BaseObject*)` on the object and on every object below
    /// it; the children of an object whose visit answers false are left
    /// out. The children of an object are read once its visit has returned.
    template <typename Visit>
    static void preOrder(BaseObject* top, Visit&& visit)
    {
        walk(top, [&visit](BaseObject* object) { return visit(object) ? Step::Enter : Step::Skip; });
    }

    /// Calls `visit(BaseObject*)` on the object and on every object below
    /// it, parents first, and does what each visit answers (`Step`). True
    /// when no visit stopped the walk. The children of an object are read
    /// once its visit has returned.
    template <typename Object, typename Visit>
    static bool walk(Object* top, Visit&& visit)
    {
        if (!top)
            return true;
        // Most branches walked are small (the members of one object): their
        // stack needs no allocation.
        boost::container::small_vector<Object*, 16> pending{top};
        while (!pending.empty()) {
            Object* object = pending.back();
            pending.pop_back();
            const Step step = visit(object);
            if (step == Step::Stop)
                return false;
            if (step == Step::Skip)
                continue;
            const std::size_t first = pending.size();
            object->forEachChild([&pending](BaseObject* child) {
                pending.push_back(child);
                return false;
            });
            // Taken from the back: in order.
            std::reverse(pending.begin() + std::ptrdiff_t(first), pending.end());
        }
        return true;
    }

    /// Calls `visit(BaseObject*)` on every object below the object and on
    /// the object itself, children in order, each object after all of its
    /// children. A visit answering false ends the whole walk: false then.
    /// The children of an object are read when the walk reaches it, before
    /// any of them is visited.
    template <typename Object, typename Visit>
    static bool postOrder(Object* top, Visit&& visit)
    {
        if (!top)
            return true;
        // Each entry is an object whose children are pushed above it (still
        // to be walked) or, once marked, an object whose children are done.
        struct Entry
        {
            Object* object;
            bool childrenDone;
        };
        boost::container::small_vector<Entry, 16> pending{Entry{top, false}};
        while (!pending.empty()) {
            Entry& entry = pending.back();
            if (entry.childrenDone) {
                Object* object = entry.object;
                pending.pop_back();
                if (!visit(object))
                    return false;
                continue;
            }
            entry.childrenDone = true;
            const std::size_t first = pending.size();
            // `entry` may move as the stack grows: it is not used below.
            pending.back().object->forEachChild([&pending](BaseObject* child) {
                pending.push_back(Entry{child, false});
                return false;
            });
            std::reverse(pending.begin() + std::ptrdiff_t(first), pending.end());
        }
        return true;
    }
};

} // namespace Ptv::Data
