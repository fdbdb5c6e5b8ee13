#pragma once

#include <QObject>

#include "mvxdatacontrol/io/IVessiumDataImporter.h"

namespace Ptv::MVXDataControl {

/// Importer of compiled archives (".mvxar"): a package holding the graphs
/// of every compiled assembly of the archive's documents, and their
/// metadata. An archive that does not open, or an assembly that cannot be
/// read, fails the import with a report.
class MVXARImporter : public QObject, public IVessiumDataImporter
{
public:
    MVXARImporter() = default;

    bool supportsVersion(const Ptv::Core::Extensions::DataVersion* version) const override;
    bool acceptsUrl(const QUrl& url) const override;
    QIODevice* createDevice(const QUrl& url) const override;
    Ptv::Core::Extensions::DataVersion version() const override;
    Ptv::MVXData::Content::Package* importPackage(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                                                  Ptv::Core::ProgressCB* progress) const override;
};

} // namespace Ptv::MVXDataControl
