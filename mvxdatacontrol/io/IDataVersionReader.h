#pragma once

#include "core/DataVersion.h"

class QIODevice;

namespace Ptv::Core::Extensions {

class IDataImporter;

/// Finds one of the versions of a file (its format or its updater version)
/// in the bytes of the open device.
class IDataVersionReader
{
public:
    virtual ~IDataVersionReader() = default;
    /// Whether the reader reads files of that importer.
    virtual bool isApplicable(const IDataImporter* importer) const = 0;
    /// The reader's own data version.
    virtual DataVersion version() const = 0;
    /// True when a version was found and stored; the device's position is
    /// left wherever reading stopped.
    virtual bool readVersion(QIODevice* device, DataVersion& version) const = 0;
};

} // namespace Ptv::Core::Extensions
