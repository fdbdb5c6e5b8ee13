#pragma once

#include "core/DataVersion.h"

class QIODevice;
class QUrl;

namespace Ptv::Core::Extensions {

/// A reader of one kind of package file: which URLs it reads, which data
/// versions it works with, and the device through which it reads them.
///
/// Importers are Qt objects held by the component table; they are never
/// deleted through this interface.
class IDataImporter
{
public:
    /// Whether the importer works with that data version.
    virtual bool supportsVersion(const DataVersion* version) const = 0;
    /// Whether the importer reads that URL (decided by its name).
    virtual bool acceptsUrl(const QUrl& url) const = 0;
    /// A new, not yet opened device on the URL, owned by the caller, or
    /// null when the URL cannot be read this way.
    virtual QIODevice* createDevice(const QUrl& url) const = 0;
    /// The importer's data version.
    virtual DataVersion version() const = 0;

protected:
    IDataImporter() = default;
    IDataImporter(const IDataImporter&) = default;
    IDataImporter& operator=(const IDataImporter&) = default;
    ~IDataImporter() = default;
};

} // namespace Ptv::Core::Extensions
