#pragma once

#include <QObject>

#include "mvxdatacontrol/io/IVessiumDataImporter.h"

namespace Ptv::MVXDataControl {

/// Importer of compiled assemblies (".mvxasm" files with their ".xml"
/// description beside them): a package holding the assembly's graphs.
class MVXASMImporter : public QObject, public IVessiumDataImporter
{
public:
    MVXASMImporter() = default;

    bool supportsVersion(const Ptv::Core::Extensions::DataVersion* version) const override;
    bool acceptsUrl(const QUrl& url) const override;
    QIODevice* createDevice(const QUrl& url) const override;
    Ptv::Core::Extensions::DataVersion version() const override;
    Ptv::MVXData::Content::Package* importPackage(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                                                  Ptv::Core::ProgressCB* progress) const override;
};

} // namespace Ptv::MVXDataControl
