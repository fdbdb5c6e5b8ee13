#include "mvxdatacontrol/package/PackageListener.h"

#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/package/PackageController.h"

namespace Ptv::MVXDataControl {

PackageListener::PackageListener(Ptv::MVXData::Content::Package* package)
    : m_package(package)
{
}

PackageListener::~PackageListener()
{
    m_controller.clear();
    m_package = nullptr;
}

PackageListener* PackageListener::find(const Ptv::MVXData::Content::Package* package)
{
    if (!package)
        return nullptr;
    const std::size_t count = package->listenerCount();
    for (std::size_t i = 0; i < count; ++i) {
        if (auto* listener = dynamic_cast<PackageListener*>(package->listenerAt(i)))
            return listener;
    }
    return nullptr;
}

PackageListener* PackageListener::get(Ptv::MVXData::Content::Package* package)
{
    if (!package)
        return nullptr;
    if (PackageListener* existing = find(package))
        return existing;
    auto* listener = new PackageListener(package);
    package->addListener(*listener);
    return listener;
}

QSharedPointer<PackageController> PackageListener::getController()
{
    QSharedPointer<PackageController> controller = m_controller.toStrongRef();
    if (!controller) {
        controller = QSharedPointer<PackageController>(new PackageController(m_package));
        m_controller = controller;
    }
    return controller;
}

void PackageListener::setFlag(quint8 mask, bool on)
{
    if (on)
        m_flags = quint8(m_flags | mask);
    else
        m_flags = quint8(m_flags & ~mask);
}

} // namespace Ptv::MVXDataControl
