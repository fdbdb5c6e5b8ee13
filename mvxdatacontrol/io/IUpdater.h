#pragma once

#include <QString>
#include <QtGlobal>

#include "core/DataVersion.h"

namespace Ptv::Core::Extensions {

/// What every updater of stored packages answers: the format version it
/// gives a file, its own version, the oldest file version it can start from,
/// its texts and its flags. Format updaters rewrite the package text before
/// import, package updaters the loaded tree after it.
///
/// Updaters are Qt objects held by the component table; they are never
/// deleted through this interface.
class IUpdater
{
public:
    /// Bits of `flags`.
    enum Flag : quint8 {
        /// Not offered to the confirmation callback of the package reader.
        NoConfirmation = 1,
        /// No trace entry in the reading's report; the updater gets a null
        /// report and does not count as a visible update.
        NoTrace = 2,
    };

    /// The format version a file gets from this updater, 0.0.0.0 for none.
    virtual DataVersion formatVersion() const = 0;
    /// The updater's own version; a file whose updater version is lower
    /// needs it.
    virtual DataVersion version() const = 0;
    /// The oldest file updater version it can bring forward; 0.0.0.0 means
    /// no limit.
    virtual DataVersion minimalVersion() const = 0;
    virtual QString title() const = 0;
    virtual QString description() const = 0;
    virtual quint8 flags() const { return 0; }

protected:
    IUpdater() = default;
    IUpdater(const IUpdater&) = default;
    IUpdater& operator=(const IUpdater&) = default;
    ~IUpdater() = default;
};

} // namespace Ptv::Core::Extensions
