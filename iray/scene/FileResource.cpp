/*
 * Forwards each call to the data object handed over at construction, which must not be null, and
 * which is owned here and deleted at the end.
 */
#include "iray/scene/FileResource.h"

#include "iray/scene/ResourceFileElement.h"

namespace Ptv::IRay {

FileResource::FileResource(Data* data) : m_data(data)
{
}

FileResource::~FileResource()
{
    delete m_data;
}

const std::string& FileResource::getName() const
{
    return m_data->getName();
}

bool FileResource::getFilename(std::string& fileName) const
{
    return m_data->getFilename(fileName);
}

bool FileResource::resetFile(const std::string& path)
{
    return m_data->resetFile(path);
}

} // namespace Ptv::IRay
