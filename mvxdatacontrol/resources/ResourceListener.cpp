#include "mvxdatacontrol/resources/ResourceListener.h"

#include "mvxdata/content/Resource.h"
#include "data/AttachedListener.h"

namespace Ptv::MVXDataControl {

ResourceListener::ResourceListener(Ptv::MVXData::Content::Resource* resource)
    : m_resource(resource)
{
}

ResourceListener::~ResourceListener()
{
    m_resource = nullptr;
}

ResourceListener* ResourceListener::getOrCreate(const ResourceBox& resource)
{
    Ptv::MVXData::Content::Resource* object = resource.get();
    if (!object || !object->isAttachedToRoot())
        return nullptr;
    return Ptv::Data::findOrAttachListener<ResourceListener>(object, [object] { return new ResourceListener(object); });
}

ResourceListener::SourceKind ResourceListener::getSourceKindFromBox(const ResourceBox& resource)
{
    if (!resource)
        return NoSource;
    const Ptv::Data::BaseObject* source = resource->source.child();
    if (!source)
        return NoSource;
    if (dynamic_cast<const Ptv::MVXData::Content::ExternalCopy*>(source))
        return LinkedFile;
    return Embedded;
}

QString ResourceListener::getIdentifier() const
{
    return QString::fromStdString(m_resource->identifier.value());
}

std::uint32_t ResourceListener::getUid() const
{
    return m_resource->uid.value();
}

const std::string& ResourceListener::getResourceType() const
{
    return m_resource->type.value();
}

QString ResourceListener::getFormat() const
{
    return QString::fromStdString(m_resource->format.value());
}

ResourceListener::SourceKind ResourceListener::getSourceKind() const
{
    return getSourceKindFromBox(m_resource);
}

QString ResourceListener::getFilePath() const
{
    if (auto* copy = m_resource->source.childAs<Ptv::MVXData::Content::ExternalCopy>())
        return QString::fromStdString(copy->filename.value());
    return QString::fromStdString(m_resource->filepath.value());
}

} // namespace Ptv::MVXDataControl
