/*
 * Translates object URLs into data objects and back by asking the registered data components in
 * table order and stopping at the first that answers. Both directions get their components from
 * getDataComponents, which puts the package content component into the table before listing it.
 * Going from URL to object also needs a registered PackagesListManager, because the URL is first
 * resolved below its root.
 */
#include "mvxdatacontrol/resources/ObjectUrlLookup.h"

#include "core/ComponentsTable.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdatacontrol/content/DataComponent.h"
#include "mvxdatacontrol/content/MVXDataComponent.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/package/PackagesListManager.h"

namespace Ptv::MVXDataControl {

QList<QSharedPointer<DataComponent>> getDataComponents()
{
    Ptv::Core::ComponentsTable::Instance* record = Ptv::Core::ComponentsTable::instance();
    // One lock over the check and the registration: two callers never
    // register two components.
    const std::lock_guard<std::recursive_mutex> lock(record->mutex);
    if (!record->table.findComponent<MVXDataComponent>()) {
        const QSharedPointer<PackagesListManager> packagesList = record->table.findComponent<PackagesListManager>();
        Ptv::Core::ComponentsTable::addComponent(record, new MVXDataComponent(packagesList));
    }
    // The list is built while the mutex is held and stores shared pointers, so callers can walk it
    // unlocked and the components stay alive meanwhile.
    return record->table.findComponents<DataComponent>();
}

Ptv::Data::BaseObject* getObjectFromUrl(const QString& url)
{
    const QSharedPointer<PackagesListManager> packagesList =
        Ptv::Core::ComponentsTable::getComponent<PackagesListManager>();
    if (!packagesList)
        return nullptr;
    const Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> item =
        UrlTools::getBoxesFromUrl(packagesList->getRoot().get(), url);
    if (!item)
        return nullptr;
    for (const QSharedPointer<DataComponent>& component : getDataComponents()) {
        if (Ptv::Data::BaseObject* object = component->parseUrl(item, url))
            return object;
    }
    // No component found anything more specific, so the item itself is the answer.
    return item.get();
}

QString getUrlFromObject(const Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>& box, bool* ok)
{
    QString url;
    for (const QSharedPointer<DataComponent>& component : getDataComponents()) {
        bool recognised = false;
        url = component->buildUrl(box, &recognised);
        if (recognised) {
            // The flag is written on success alone, so a caller must set it to false beforehand to
            // detect an unrecognised object.
            if (ok)
                *ok = true;
            break;
        }
    }
    return url;
}

} // namespace Ptv::MVXDataControl
