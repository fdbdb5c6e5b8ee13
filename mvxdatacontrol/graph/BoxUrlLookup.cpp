/*
 * Translates between URLs and data objects by asking the registered data components in turn and
 * taking the first usable answer. A failed lookup returns an empty box or an invalid URL; only the
 * search by URL logs a warning.
 */
#include "mvxdatacontrol/graph/BoxUrlLookup.h"

#include "core/ComponentsTable.h"
#include "core/Log.h"
#include "data/BaseObject.h"
#include "mvxdatacontrol/content/DataComponent.h"

namespace Ptv::MVXDataControl {

Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> findBoxFromUrl(const QUrl& url)
{
    for (const QSharedPointer<DataComponent>& component : Ptv::Core::ComponentsTable::getComponents<DataComponent>()) {
        DataComponent::ObjectBox box = component->getBoxFromQUrl(url);
        // A box whose object is detached from the root does not end the search; the next component
        // is asked.
        if (box && box->isAttachedToRoot())
            return box;
    }
    Ptv::Core::Log::warning(QStringLiteral("Data"), QStringLiteral("Unable to find box for Url %1").arg(url.toString()));
    return {};
}

QUrl findUrlFromBox(const Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>& box)
{
    for (const QSharedPointer<DataComponent>& component : Ptv::Core::ComponentsTable::getComponents<DataComponent>()) {
        const QUrl url = component->getQUrlFromBox(box);
        if (url.isValid())
            return url;
    }
    return {};
}

} // namespace Ptv::MVXDataControl
