/*
 * Applies to package files and leaves the search to UpdaterTools.
 */
#include "mvxdatacontrol/io/MVXDataFormatVersionReader.h"

#include "mvxdatacontrol/io/MVXImporter.h"
#include "mvxdatacontrol/io/ReaderVersion.h"
#include "mvxdatacontrol/io/UpdaterTools.h"

namespace Ptv::MVXDataControl {

bool MVXDataFormatVersionReader::isApplicable(const Ptv::Core::Extensions::IDataImporter* importer) const
{
    return dynamic_cast<const MVXImporter*>(importer) != nullptr;
}

// The version of this reader itself, the same value the importers give; the file's version comes
// from readVersion.
Ptv::Core::Extensions::DataVersion MVXDataFormatVersionReader::version() const
{
    return currentDataVersion();
}

bool MVXDataFormatVersionReader::readVersion(QIODevice* device, Ptv::Core::Extensions::DataVersion& version) const
{
    return UpdaterTools::searchVersion(device, "<formatVersion", version);
}

} // namespace Ptv::MVXDataControl
