/*
 * Ties a listener to a package and hands out a shared controller for that package, along with a
 * byte of flag bits.
 */
#include "mvxdatacontrol/package/PackageListener.h"

#include "data/AttachedListener.h"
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
    return Ptv::Data::findAttachedListener<PackageListener>(package);
}

PackageListener* PackageListener::get(Ptv::MVXData::Content::Package* package)
{
    return Ptv::Data::findOrAttachListener<PackageListener>(package,
                                                            [package] { return new PackageListener(package); });
}

QSharedPointer<PackageController> PackageListener::getController()
{
    // Only a weak reference is kept, so callers own the controller: once the last strong reference
    // goes, the next call makes a new one.
    QSharedPointer<PackageController> controller = m_controller.toStrongRef();
    if (!controller) {
        controller = QSharedPointer<PackageController>(new PackageController(m_package));
        m_controller = controller;
    }
    return controller;
}

// Mask may hold several bits; the others keep their value: flags 5 with mask 4 switched off gives
// 1.
void PackageListener::setFlag(quint8 mask, bool on)
{
    if (on)
        m_flags = quint8(m_flags | mask);
    else
        m_flags = quint8(m_flags & ~mask);
}

} // namespace Ptv::MVXDataControl
