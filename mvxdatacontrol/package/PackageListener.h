#pragma once

#include <QSharedPointer>
#include <QWeakPointer>

#include "data/DataPointerBox.h"
#include "data/ListenerDeaf.h"

namespace Ptv::MVXData::Content {
class Package;
}

namespace Ptv::MVXDataControl {

class PackageController;

/// The listener a package carries once asked for: it holds the package's
/// box, an active flag that package walks consult, and the weak reference
/// through which the package's one controller is shared. Owned and deleted
/// by the package.
class PackageListener : public Ptv::Data::ListenerDeaf
{
public:
    /// Bits of `flags`.
    enum Flag : quint8 {
        /// Walks enter the package; set at creation.
        Active = 1,
    };

    /// The package's listener, attached first when it has none.
    static PackageListener* get(Ptv::MVXData::Content::Package* package);
    /// The package's listener when one is attached, else null.
    static PackageListener* find(const Ptv::MVXData::Content::Package* package);

    ~PackageListener() override;
    PackageListener(const PackageListener&) = delete;
    PackageListener& operator=(const PackageListener&) = delete;

    /// The live controller, or a new one bound to the package.
    QSharedPointer<PackageController> getController();
    quint8 flags() const { return m_flags; }
    /// Sets (on) or clears the bits of the mask.
    void setFlag(quint8 mask, bool on);
    const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Package>& getPackage() const { return m_package; }

private:
    explicit PackageListener(Ptv::MVXData::Content::Package* package);

    quint8 m_flags = Active;
    Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Package> m_package;
    QWeakPointer<PackageController> m_controller;
};

} // namespace Ptv::MVXDataControl
