#pragma once

#include <QObject>

#include "mvxdatacontrol/io/IDataFormatVersionReader.h"

namespace Ptv::MVXDataControl {

/// Reads the format version of a package file: the first quoted value after
/// "<formatVersion".
class MVXDataFormatVersionReader : public QObject, public Ptv::Core::Extensions::IDataFormatVersionReader
{
public:
    bool isApplicable(const Ptv::Core::Extensions::IDataImporter* importer) const override;
    Ptv::Core::Extensions::DataVersion version() const override;
    bool readVersion(QIODevice* device, Ptv::Core::Extensions::DataVersion& version) const override;
};

} // namespace Ptv::MVXDataControl
