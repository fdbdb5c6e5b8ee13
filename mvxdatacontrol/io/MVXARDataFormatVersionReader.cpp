/*
 * Answers for compiled archives with a default-constructed version and recognises their importer
 * by its dynamic type, so a null importer gives false.
 */
#include "mvxdatacontrol/io/MVXARDataFormatVersionReader.h"

#include "mvxdatacontrol/io/MVXARImporter.h"
#include "mvxdatacontrol/io/ReaderVersion.h"

namespace Ptv::MVXDataControl {

bool MVXARDataFormatVersionReader::isApplicable(const Ptv::Core::Extensions::IDataImporter* importer) const
{
    return dynamic_cast<const MVXARImporter*>(importer) != nullptr;
}

Ptv::Core::Extensions::DataVersion MVXARDataFormatVersionReader::version() const
{
    return currentDataVersion();
}

bool MVXARDataFormatVersionReader::readVersion(QIODevice*, Ptv::Core::Extensions::DataVersion& version) const
{
    // Overwrites whatever the caller passed in; returning true makes the zeros an answer, not a
    // failure.
    version = Ptv::Core::Extensions::DataVersion();
    return true;
}

} // namespace Ptv::MVXDataControl
