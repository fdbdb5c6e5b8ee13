#include "data/BranchWalk.h"

#include <algorithm>
#include <cstddef>

#include <boost/container/small_vector.hpp>

#include "data/BaseObject.h"

namespace Ptv::Data {

void BranchWalk::preOrder(BaseObject* top, const std::function<bool(BaseObject*)>& visit)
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

} // namespace Ptv::Data
