#pragma once

#include <QObject>

#include "mvxdatacontrol/io/IVessiumDataImporter.h"

namespace Ptv::MVXDataControl {

/// Importer of package files (".mvx", and the autosave variant
/// ".mvx.ptvautosave"): reads the package XML through the generic XML
/// reader with the registered data factories.
class MVXImporter : public QObject, public IVessiumDataImporter
{
public:
    MVXImporter() = default;

    bool supportsVersion(const Ptv::Core::Extensions::DataVersion* version) const override;
    bool acceptsUrl(const QUrl& url) const override;
    QIODevice* createDevice(const QUrl& url) const override;
    Ptv::Core::Extensions::DataVersion version() const override;
    Ptv::MVXData::Content::Package* importPackage(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                                                  Ptv::Core::ProgressCB* progress) const override;
};

/// The largest package file the importers read.
inline constexpr qint64 MaxPackageFileBytes = qint64(1) << 32;

/// A new unopened file device for a "file" URL (a regular file of at most
/// `MaxPackageFileBytes`, read through the file door), null for any other
/// scheme; shared by the importers.
QIODevice* createLocalFileDevice(const QUrl& url);

} // namespace Ptv::MVXDataControl
