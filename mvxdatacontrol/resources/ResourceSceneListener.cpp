#include "mvxdatacontrol/resources/ResourceSceneListener.h"

#include "data/AttachedListener.h"
#include "data/FindParent.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/ResourceScene.h"
#include "mvxdatacontrol/package/PackageUidsDictionary.h"
#include "mvxdatacontrol/resources/SceneInfoCache.h"
#include "scene/SceneGraph/SceneInfo.h"

namespace Ptv::MVXDataControl {

namespace {

std::string buildSceneResourceId(Ptv::MVXData::Content::ResourceScene* resource)
{
    if (!resource || !resource->isAttachedToRoot())
        return std::string();
    auto* package = Ptv::Data::findParent<Ptv::MVXData::Content::Package>(resource);
    if (!package)
        return std::string();
    const PackageUidsDictionary* dictionary = PackageUidsDictionary::get(PackageUidsDictionary::ObjectBox(package));
    const std::uint32_t uid = dictionary ? dictionary->getUid(PackageUidsDictionary::ObjectBox(resource)) : 0;
    return package->fileUID.value() + "/" + std::to_string(uid);
}

} // namespace

ResourceSceneListener::ResourceSceneListener(Ptv::MVXData::Content::ResourceScene* resource)
    : m_resource(resource)
    , m_sceneId(buildSceneResourceId(resource))
{
}

ResourceSceneListener::~ResourceSceneListener() = default;

ResourceSceneListener* ResourceSceneListener::getOrCreate(Ptv::MVXData::Content::ResourceScene* resource)
{
    return Ptv::Data::findOrAttachListener<ResourceSceneListener>(
        resource, [resource] { return new ResourceSceneListener(resource); });
}

ResourceSceneListener* ResourceSceneListener::getOrCreate(const ResourceBox& resource)
{
    return getOrCreate(resource.get());
}

ResourceSceneListener* ResourceSceneListener::find(const Ptv::MVXData::Content::ResourceScene* resource)
{
    return Ptv::Data::findAttachedListener<ResourceSceneListener>(resource);
}

const Ptv::SceneGraph::SceneInfo* ResourceSceneListener::getSceneInfo(Ptv::Data::ModificationContext*)
{
    if (m_sceneInfo)
        return m_sceneInfo.get();
    m_sceneInfo = std::make_unique<Ptv::SceneGraph::SceneInfo>();
    // Without a stored summary of the current file the summary stays empty;
    // an empty one is not stored, so that it is never taken for the real one.
    if (!SceneInfoCache::readCachedSceneInfo(*m_sceneInfo, m_resource))
        *m_sceneInfo = Ptv::SceneGraph::SceneInfo();
    return m_sceneInfo.get();
}

void ResourceSceneListener::invalidateSceneInfo()
{
    m_sceneInfo.reset();
    sceneInfoInvalidated();
}

bool ResourceSceneListener::isUdim() const
{
    return m_resource->isUdim.value();
}

} // namespace Ptv::MVXDataControl
