#include "mvxdatacontrol/package/PackageController.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "data/FindParent.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdatacontrol/package/PackageListener.h"

namespace Ptv::MVXDataControl {

namespace {

/// The list whose entries are the items of the object, or null.
const Ptv::Data::ContainerListBase* itemsOf(const Ptv::Data::BaseObject* object)
{
    using namespace Ptv::MVXData::Content;
    if (auto* list = dynamic_cast<const PackagesList*>(object))
        return &list->content;
    if (auto* package = dynamic_cast<const Package*>(object))
        return &package->content;
    if (auto* group = dynamic_cast<const Group*>(object))
        return &group->content;
    return nullptr;
}

} // namespace

PackageController::PackageController(const PackageBox& package)
    : m_package(package)
{
}

PackageController::~PackageController() = default;

QSharedPointer<PackageController> PackageController::get(const ObjectBox& object)
{
    auto* package = Ptv::Data::findParent<Ptv::MVXData::Content::Package>(object.get());
    if (!package)
        return {};
    return PackageListener::get(package)->getController();
}

QSharedPointer<PackageController> PackageController::getForPackage(const PackageBox& package)
{
    if (!package)
        return {};
    return PackageListener::get(package.get())->getController();
}

bool PackageController::forEachChildElement(const Ptv::Data::BaseObject* object, const ElementCallback& callback,
                                            int depth)
{
    // Folders nest as deep as a package says: the walk keeps its own stack.
    // Each level is taken as tracked pointers once the callback has seen its
    // owner, so that a callback may add or remove items: an item removed (or
    // deleted) before its turn is left out, one added to a level already
    // taken is not walked.
    struct Pending
    {
        ObjectBox item;
        /// The list the item stood in when its level was taken.
        ObjectBox list;
        int depth;
    };
    std::vector<Pending> pending;
    const auto takeLevel = [&pending](const Ptv::Data::BaseObject* owner, int ownerDepth) {
        if (ownerDepth == 0 || !owner)
            return;
        const Ptv::Data::ContainerListBase* items = itemsOf(owner);
        if (!items || items->empty())
            return;
        const ObjectBox list(const_cast<Ptv::Data::ContainerListBase*>(items));
        const std::size_t first = pending.size();
        items->forEachChild([&](Ptv::Data::BaseObject* item) {
            pending.push_back(Pending{ObjectBox(item), list, ownerDepth - 1});
            return false;
        });
        // Popped from the back: in list order.
        std::reverse(pending.begin() + std::ptrdiff_t(first), pending.end());
    };

    // The callback may delete the object itself.
    const ObjectBox start(const_cast<Ptv::Data::BaseObject*>(object));
    if (!callback(object))
        return false;
    takeLevel(start.get(), depth);
    while (!pending.empty()) {
        const Pending next = std::move(pending.back());
        pending.pop_back();
        const Ptv::Data::BaseObject* item = next.item.get();
        if (!item || !next.list || item->parent() != next.list.get())
            continue;
        if (!callback(item))
            return false;
        takeLevel(next.item.get(), next.depth);
    }
    return true;
}

int PackageController::getChildElementCount(const ObjectBox& object)
{
    const Ptv::Data::ContainerListBase* items = itemsOf(object.get());
    return items ? int(items->size()) : 0;
}

PackageController::ObjectBox PackageController::getChildElement(const ObjectBox& object, int index)
{
    const Ptv::Data::ContainerListBase* items = itemsOf(object.get());
    if (!items || index < 0 || std::size_t(index) >= items->size())
        return {};
    return ObjectBox(items->at(std::size_t(index)));
}

} // namespace Ptv::MVXDataControl
