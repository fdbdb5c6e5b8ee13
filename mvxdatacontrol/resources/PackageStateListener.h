#pragma once

#include "core/LazySignal.h"

#include <QtGlobal>

#include "data/DataPointerBox.h"
#include "data/ListenerSimple.h"

namespace Ptv::MVXData::Content {
class Package;
}

namespace Ptv::MVXDataControl {

/// The listener that tells whether a package changed since its modified
/// flag was last cleared (a committed edit, undo or redo sets it; a
/// successful save clears it) and announces each change of that state; it
/// also holds state flags the data controller consults. At most one per package,
/// created on first request and owned by the package.
class PackageStateListener : public Ptv::Data::ListenerSimple<50, 1>
{
public:
    /// Bits of `stateFlags`.
    enum StateFlag : quint8 {
        /// The data controller's package check takes the package as
        /// read-only.
        ReadOnly = 2,
    };

    /// The package's listener, attached first when it has none; null for an
    /// empty box.
    static PackageStateListener* getOrCreate(const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Package>& package);
    /// The same for the package itself (null for null).
    static PackageStateListener* getOrCreate(Ptv::MVXData::Content::Package* package);
    /// The package's listener when one is attached, else null.
    static PackageStateListener* find(const Ptv::MVXData::Content::Package* package);

    PackageStateListener() = default;
    ~PackageStateListener() override;
    PackageStateListener(const PackageStateListener&) = delete;
    PackageStateListener& operator=(const PackageStateListener&) = delete;

    bool isOwnedByObject() const override { return true; }
    /// A committed change somewhere below the package marks it modified.
    void onDataMessage(const Ptv::Data::DataMessage& message) override;

    bool isModified() const { return m_modified; }
    /// Stores the state and emits `modifiedChanged` when it differs.
    void setModified(bool modified);
    quint8 stateFlags() const { return m_stateFlags; }
    /// Stores the flags and emits `stateFlagsChanged` when they differ.
    void setStateFlags(quint8 flags);

    /// Emitted with the new state whenever the modified state changes.
    Ptv::Core::LazySignal<void(bool)> modifiedChanged;
    /// Announces a change of the state flags.
    Ptv::Core::LazySignal<void()> stateFlagsChanged;

private:
    bool m_modified = false;
    quint8 m_stateFlags = 0;
};

} // namespace Ptv::MVXDataControl
