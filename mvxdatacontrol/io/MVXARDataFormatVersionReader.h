#pragma once

#include <QObject>

#include "mvxdatacontrol/io/IDataFormatVersionReader.h"

namespace Ptv::MVXDataControl {

/// Format version reader of compiled archives (".mvxar"): reads nothing and answers
/// 0.0.0.0, so that no updater ever applies to these files.
class MVXARDataFormatVersionReader : public QObject, public Ptv::Core::Extensions::IDataFormatVersionReader
{
public:
    bool isApplicable(const Ptv::Core::Extensions::IDataImporter* importer) const override;
    Ptv::Core::Extensions::DataVersion version() const override;
    bool readVersion(QIODevice* device, Ptv::Core::Extensions::DataVersion& version) const override;
};

} // namespace Ptv::MVXDataControl
