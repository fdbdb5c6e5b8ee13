#pragma once

#include <QObject>

#include "mvxdatacontrol/io/IUpdaterVersionReader.h"

namespace Ptv::MVXDataControl {

/// Reads the updater version of a package file: the first quoted value
/// after "<updaterVersion".
class MVXUpdaterVersionReader : public QObject, public Ptv::Core::Extensions::IUpdaterVersionReader
{
public:
    bool isApplicable(const Ptv::Core::Extensions::IDataImporter* importer) const override;
    Ptv::Core::Extensions::DataVersion version() const override;
    bool readVersion(QIODevice* device, Ptv::Core::Extensions::DataVersion& version) const override;
};

} // namespace Ptv::MVXDataControl
