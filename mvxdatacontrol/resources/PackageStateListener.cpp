#include "mvxdatacontrol/resources/PackageStateListener.h"

#include "mvxdata/content/Package.h"

namespace Ptv::MVXDataControl {

PackageStateListener::~PackageStateListener()
{
    modifiedChanged.disconnect_all_slots();
    stateFlagsChanged.disconnect_all_slots();
}

PackageStateListener* PackageStateListener::find(const Ptv::MVXData::Content::Package* package)
{
    if (!package)
        return nullptr;
    const std::size_t count = package->listenerCount();
    for (std::size_t i = 0; i < count; ++i) {
        if (auto* listener = dynamic_cast<PackageStateListener*>(package->listenerAt(i)))
            return listener;
    }
    return nullptr;
}

PackageStateListener* PackageStateListener::getOrCreate(Ptv::MVXData::Content::Package* package)
{
    if (!package)
        return nullptr;
    if (PackageStateListener* existing = find(package))
        return existing;
    auto* listener = new PackageStateListener();
    package->addListener(*listener);
    return listener;
}

PackageStateListener* PackageStateListener::getOrCreate(
    const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Package>& package)
{
    return getOrCreate(package.get());
}

void PackageStateListener::onDataMessage(const Ptv::Data::DataMessage&)
{
    setModified(true);
}

void PackageStateListener::setModified(bool modified)
{
    if (modified == m_modified)
        return;
    m_modified = modified;
    modifiedChanged(modified);
}

} // namespace Ptv::MVXDataControl
