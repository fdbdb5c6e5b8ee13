#pragma once

#include <QSharedPointer>

#include "mvxdatacontrol/io/IUpdater.h"

class QIODevice;

namespace Ptv::Core {
class Msg;
class ProgressCB;
} // namespace Ptv::Core

namespace Ptv::Core::Extensions {

class IDataImporter;

/// An updater that rewrites the raw text of a package file from an older
/// format, before the importer reads it.
class IDataFormatUpdater : public IUpdater
{
public:
    /// Whether the updater rewrites files read by this importer.
    virtual bool isApplicable(const IDataImporter* importer) const = 0;
    /// Reads the whole text from the device (open read-write, at offset 0),
    /// rewrites it and writes the new text back into the same device. Adds
    /// its messages under the report when it is not null. True when the
    /// device holds the updated text.
    virtual bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                        Ptv::Core::ProgressCB* progress) const = 0;

protected:
    IDataFormatUpdater() = default;
    IDataFormatUpdater(const IDataFormatUpdater&) = default;
    IDataFormatUpdater& operator=(const IDataFormatUpdater&) = default;
    ~IDataFormatUpdater() = default;
};

} // namespace Ptv::Core::Extensions
