#include "mvxdatacontrol/package/PackageController.h"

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
    if (!callback(object))
        return false;
    if (depth == 0 || !object)
        return true;
    const Ptv::Data::ContainerListBase* items = itemsOf(object);
    if (!items)
        return true;
    bool completed = true;
    items->forEachChild([&](Ptv::Data::BaseObject* item) {
        completed = forEachChildElement(item, callback, depth - 1);
        return !completed;
    });
    return completed;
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
