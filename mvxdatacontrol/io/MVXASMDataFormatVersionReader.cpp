/*
 * Answers for compiled assemblies with a default-constructed version and recognises their importer
 * by its dynamic type.
 */
#include "mvxdatacontrol/io/MVXASMDataFormatVersionReader.h"

#include "mvxdatacontrol/io/MVXASMImporter.h"
#include "mvxdatacontrol/io/ReaderVersion.h"

namespace Ptv::MVXDataControl {

bool MVXASMDataFormatVersionReader::isApplicable(const Ptv::Core::Extensions::IDataImporter* importer) const
{
    return dynamic_cast<const MVXASMImporter*>(importer) != nullptr;
}

Ptv::Core::Extensions::DataVersion MVXASMDataFormatVersionReader::version() const
{
    return currentDataVersion();
}

// The device is not used at all, so its read position stays where it was and a null one gives the
// same answer.
bool MVXASMDataFormatVersionReader::readVersion(QIODevice*, Ptv::Core::Extensions::DataVersion& version) const
{
    version = Ptv::Core::Extensions::DataVersion();
    return true;
}

} // namespace Ptv::MVXDataControl
