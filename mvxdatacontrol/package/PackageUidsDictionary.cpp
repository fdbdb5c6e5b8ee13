#include "mvxdatacontrol/package/PackageUidsDictionary.h"

#include "data/AttachedListener.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/content/DataComponent.h"
#include "mvxdatacontrol/package/PackageController.h"
#include "mvxdatacontrol/package/PackageItemIndex.h"

namespace Ptv::MVXDataControl {

PackageUidsDictionary::PackageUidsDictionary(Ptv::MVXData::Content::Package* package)
    : m_package(package)
{
}

PackageUidsDictionary::~PackageUidsDictionary()
{
    m_package = nullptr;
}

PackageUidsDictionary* PackageUidsDictionary::get(const ObjectBox& object)
{
    const QSharedPointer<PackageController> controller = PackageController::get(object);
    if (!controller)
        return nullptr;
    Ptv::MVXData::Content::Package* package = controller->getPackage().get();
    return Ptv::Data::findOrAttachListener<PackageUidsDictionary>(
        package, [package] { return new PackageUidsDictionary(package); });
}

PackageUidsDictionary::ObjectBox PackageUidsDictionary::findItem(std::uint32_t uid) const
{
    PackageItemIndex* index = PackageItemIndex::get(m_package.get());
    return index ? ObjectBox(index->findItemByUid(uid)) : ObjectBox();
}

bool PackageUidsDictionary::contains(std::uint32_t uid) const
{
    return findItem(uid).get() != nullptr;
}

std::uint32_t PackageUidsDictionary::getUid(const ObjectBox& object) const
{
    if (!object)
        return 0;
    return PackageItemIndex::uidOf(PackageItemIndex::dataComponents(), object.get());
}

PackageUidsDictionary::ObjectBox PackageUidsDictionary::findItemUnder(Ptv::Data::BaseObject* item, std::uint32_t uid)
{
    if (!item)
        return {};
    for (const QSharedPointer<DataComponent>& component : PackageItemIndex::dataComponents()) {
        ObjectBox found = component->findItem(item, uid);
        if (found && found->isAttachedToRoot())
            return found;
    }
    return {};
}

} // namespace Ptv::MVXDataControl
