/*
 * Applies to the same importer as MVXDataFormatVersionReader but looks for a different element, so
 * one package file yields two separate versions.
 */
#include "mvxdatacontrol/io/MVXUpdaterVersionReader.h"

#include "mvxdatacontrol/io/MVXImporter.h"
#include "mvxdatacontrol/io/ReaderVersion.h"
#include "mvxdatacontrol/io/UpdaterTools.h"

namespace Ptv::MVXDataControl {

bool MVXUpdaterVersionReader::isApplicable(const Ptv::Core::Extensions::IDataImporter* importer) const
{
    // A class derived from MVXImporter matches too; null does not.
    return dynamic_cast<const MVXImporter*>(importer) != nullptr;
}

Ptv::Core::Extensions::DataVersion MVXUpdaterVersionReader::version() const
{
    return currentDataVersion();
}

bool MVXUpdaterVersionReader::readVersion(QIODevice* device, Ptv::Core::Extensions::DataVersion& version) const
{
    return UpdaterTools::searchVersion(device, "<updaterVersion", version);
}

} // namespace Ptv::MVXDataControl
