#include "data/BranchDeletion.h"

#include <algorithm>
#include <cstddef>

#include <boost/container/small_vector.hpp>

#include "data/BaseObject.h"
#include "data/ContainerListBase.h"
#include "data/ContainerUnionBase.h"

namespace Ptv::Data {

namespace {

using Containers = boost::container::small_vector<BaseObject*, 8>;

/// The lists and unions among the member and its own members, in
/// declaration order. Members nest as deep as their types, not as the data:
/// this recursion is bounded by the types.
void collectContainers(BaseObject* member, Containers& containers)
{
    if (member->isList() || member->isUnion()) {
        containers.push_back(member);
        return;
    }
    member->forEachChild([&containers](BaseObject* child) {
        // Most members are attributes, which have no children.
        if (!child->isAttribute())
            collectContainers(child, containers);
        return false;
    });
}

} // namespace

void BranchDeletion::deleteAll(const std::vector<BaseObject*>& objects)
{
    // An entry is deleted once it is expanded and the entries above it, the
    // children taken out of it, are gone.
    struct Entry
    {
        BaseObject* object;
        bool expanded;
    };
    std::vector<Entry> stack;
    stack.reserve(objects.size());
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        if (*it)
            stack.push_back(Entry{*it, false});
    }
    Containers containers;
    while (!stack.empty()) {
        Entry& top = stack.back();
        BaseObject* object = top.object;
        if (top.expanded) {
            stack.pop_back();
            delete object;
            continue;
        }
        top.expanded = true;
        if (object->isAttribute())
            continue;
        containers.clear();
        collectContainers(object, containers);
        const std::size_t first = stack.size();
        // Members die in the reverse order of their declaration.
        for (auto it = containers.rbegin(); it != containers.rend(); ++it) {
            if ((*it)->isList()) {
                static_cast<ContainerListBase*>(*it)->releaseChildren(
                    [&stack](BaseObject* child) { stack.push_back(Entry{child, false}); });
            } else if (BaseObject* child = static_cast<ContainerUnionBase*>(*it)->releaseChild()) {
                stack.push_back(Entry{child, false});
            }
        }
        // Taken from the top: in order.
        std::reverse(stack.begin() + std::ptrdiff_t(first), stack.end());
    }
}

} // namespace Ptv::Data
