#pragma once

#include <QObject>

#include "mvxdatacontrol/io/IDataFormatVersionReader.h"

namespace Ptv::MVXDataControl {

/// Format version reader of compiled assemblies (".mvxasm"): reads nothing and answers
/// 0.0.0.0, so that no updater ever applies to these files.
class MVXASMDataFormatVersionReader : public QObject, public Ptv::Core::Extensions::IDataFormatVersionReader
{
public:
    bool isApplicable(const Ptv::Core::Extensions::IDataImporter* importer) const override;
    Ptv::Core::Extensions::DataVersion version() const override;
    bool readVersion(QIODevice* device, Ptv::Core::Extensions::DataVersion& version) const override;
};

} // namespace Ptv::MVXDataControl
