#include "data/BranchDeletion.h"

#include <cstddef>
#include <utility>

#include <boost/container/small_vector.hpp>

#include "data/BaseObject.h"
#include "data/BranchWalk.h"
#include "data/ContainerListBase.h"
#include "data/ContainerUnionBase.h"

namespace Ptv::Data {

void BranchDeletion::deleteAll(std::vector<BaseObject*> objects)
{
    // One level of objects to delete per entry; an object is deleted once
    // the level of its own children is done.
    struct Level
    {
        std::vector<BaseObject*> objects;
        std::size_t next = 0;
    };
    std::vector<Level> levels;
    levels.push_back(Level{std::move(objects), 0});
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.objects.size()) {
            levels.pop_back();
            continue;
        }
        BaseObject* object = level.objects[level.next];
        if (!object) {
            ++level.next;
            continue;
        }
        std::vector<BaseObject*> owned = takeOwnedChildren(*object);
        if (!owned.empty()) {
            // The object comes up again when they are gone, owning nothing.
            levels.push_back(Level{std::move(owned), 0});
            continue;
        }
        ++level.next;
        delete object;
    }
}

std::vector<BaseObject*> BranchDeletion::takeOwnedChildren(BaseObject& object)
{
    // The containers among the object and its members (members nest as
    // deep as their types, not as the data), in declaration order.
    boost::container::small_vector<BaseObject*, 8> containers;
    BranchWalk::preOrder(&object, [&containers](BaseObject* member) {
        if (member->isList() || member->isUnion()) {
            containers.push_back(member);
            return false;
        }
        return !member->isAttribute();
    });
    std::vector<BaseObject*> owned;
    // Members die in the reverse order of their declaration.
    for (auto it = containers.rbegin(); it != containers.rend(); ++it) {
        if ((*it)->isList())
            static_cast<ContainerListBase*>(*it)->releaseChildren(owned);
        else
            static_cast<ContainerUnionBase*>(*it)->releaseChild(owned);
    }
    return owned;
}

} // namespace Ptv::Data
