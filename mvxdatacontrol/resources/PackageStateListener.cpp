/*
 * Keeps a package's modified state and state flags, and emits a signal only when a stored value
 * really changes. Each data message delivered to the listener sets the modified state, which then
 * stays set until setModified(false) is called.
 */
#include "mvxdatacontrol/resources/PackageStateListener.h"

#include "mvxdata/content/Package.h"
#include "data/AttachedListener.h"

namespace Ptv::MVXDataControl {

PackageStateListener::~PackageStateListener()
{
    modifiedChanged.disconnect_all_slots();
    stateFlagsChanged.disconnect_all_slots();
}

PackageStateListener* PackageStateListener::find(const Ptv::MVXData::Content::Package* package)
{
    return Ptv::Data::findAttachedListener<PackageStateListener>(package);
}

PackageStateListener* PackageStateListener::getOrCreate(Ptv::MVXData::Content::Package* package)
{
    return Ptv::Data::findOrAttachListener<PackageStateListener>(package, [] { return new PackageStateListener(); });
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
    // A run of messages after one clear therefore emits modifiedChanged once, not once per
    // message.
    if (modified == m_modified)
        return;
    m_modified = modified;
    modifiedChanged(modified);
}

} // namespace Ptv::MVXDataControl

namespace Ptv::MVXDataControl {

void PackageStateListener::setStateFlags(quint8 flags)
{
    if (flags == m_stateFlags)
        return;
    // Stored before the signal, which carries no value: a slot calling stateFlags() already reads
    // the new flags.
    m_stateFlags = flags;
    stateFlagsChanged();
}

} // namespace Ptv::MVXDataControl
