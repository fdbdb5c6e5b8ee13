/*
 * Ties a mesh scene resource to the scene registry and serves a summary of its mesh. The
 * constructor derives an id from the package and resource uids, registers a handler under it and
 * listens for invalidations. A summary request tries the held copy, then the one stored in the
 * resource, then the loaded scene, whose summary is also written back through SceneInfoCache. An
 * invalidation carrying the same id drops the held copy, so the next request runs through those
 * steps again.
 */
#include "mvxdatacontrol/resources/ResourceSceneListener.h"

#include <QObject>

#include "core/ComponentsTable.h"
#include "core/ProgressManager.h"
#include "data/AttachedListener.h"
#include "data/FindParent.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/ResourceScene.h"
#include "mvxdatacontrol/content/TreeController.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/ResourceSceneHandler.h"
#include "mvxdatacontrol/package/PackageUidsDictionary.h"
#include "mvxdatacontrol/resources/SceneInfoCache.h"
#include "scene/SceneGraph/Scene.h"
#include "scene/SceneGraph/SceneInfo.h"
#include "scene/SceneLoad/SceneMgr.h"

namespace Ptv::MVXDataControl {

std::string buildSceneResourceId(const Ptv::MVXData::Content::ResourceScene* resource)
{
    if (!resource || !resource->isAttachedToRoot())
        return std::string();
    auto* scene = const_cast<Ptv::MVXData::Content::ResourceScene*>(resource);
    auto* package = Ptv::Data::findParent<Ptv::MVXData::Content::Package>(scene);
    if (!package)
        return std::string();
    const PackageUidsDictionary* dictionary = PackageUidsDictionary::get(PackageUidsDictionary::ObjectBox(package));
    // Without a dictionary the uid part is 0. A package uid of "abc" and a resource uid of 7 give
    // "abc/7".
    const std::uint32_t uid = dictionary ? dictionary->getUid(PackageUidsDictionary::ObjectBox(scene)) : 0;
    return package->fileUID.value() + "/" + std::to_string(uid);
}

std::shared_ptr<Ptv::SceneGraph::Scene> findSceneResourceScene(const std::string& sceneId)
{
    const QSharedPointer<Ptv::SceneLoad::SceneMgr> sceneMgr =
        Ptv::Core::ComponentsTable::getComponent<Ptv::SceneLoad::SceneMgr>();
    // The test comes before the fetch, so an id the registry does not report as loaded ends in
    // null and never reaches getOrLoadScene.
    if (!sceneMgr || !sceneMgr->isSceneLoaded(sceneId))
        return {};
    return sceneMgr->getOrLoadScene(sceneId, Ptv::Core::ProgressManager::instance());
}

ResourceSceneListener::ResourceSceneListener(Ptv::MVXData::Content::ResourceScene* resource)
    : m_resource(resource)
    , m_tree(std::make_unique<TreeController>(TreeController::TreeBox(resource ? &resource->tree : nullptr)))
    , m_sceneId(buildSceneResourceId(resource))
{
    const QSharedPointer<Ptv::SceneLoad::SceneMgr> sceneMgr =
        Ptv::Core::ComponentsTable::getComponent<Ptv::SceneLoad::SceneMgr>();
    if (!sceneMgr || !resource)
        return;
    m_token = sceneMgr->registerScene(m_sceneId, std::make_shared<ResourceSceneHandler>(m_resource));
    // The manager is the context object, so the connection does not end by itself when this
    // listener dies. The direct connection runs the handler inside the emit, in the emitting
    // thread.
    m_invalidatedConnection = QObject::connect(
        sceneMgr.data(), &Ptv::SceneLoad::SceneMgr::sceneInvalidated, sceneMgr.data(),
        [this](const Ptv::SceneLoad::SceneId& sceneId) { onSceneInvalidated(sceneId); }, Qt::DirectConnection);
}

ResourceSceneListener::~ResourceSceneListener()
{
    // The connected lambda holds a raw `this`, so it is cut off before the members it uses are
    // released.
    QObject::disconnect(m_invalidatedConnection);
    m_token.reset();
    m_sceneInfo.reset();
    m_tree.reset();
}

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

const Ptv::SceneGraph::SceneInfo* ResourceSceneListener::getSceneInfo(Ptv::Data::ModificationContext* context)
{
    // An empty summary is held like a full one: later calls return it until an invalidation drops
    // it. The returned pointer belongs to the listener and dangles after that drop.
    if (m_sceneInfo)
        return m_sceneInfo.get();
    m_sceneInfo = std::make_unique<Ptv::SceneGraph::SceneInfo>();
    if (SceneInfoCache::readCachedSceneInfo(*m_sceneInfo, m_resource))
        return m_sceneInfo.get();
    *m_sceneInfo = Ptv::SceneGraph::SceneInfo();
    // Only a summary taken from a loaded scene is stored: an empty one made
    // because no scene was found would read back as the mesh's own.
    if (const std::shared_ptr<Ptv::SceneGraph::Scene> scene = findSceneResourceScene(m_sceneId)) {
        *m_sceneInfo = scene->getSceneInfo();
        // The result is not needed: when nothing can be stored, as for an embedded file, the
        // summary still serves from memory.
        SceneInfoCache::writeCachedSceneInfo(m_resource, *m_sceneInfo, context);
    }
    return m_sceneInfo.get();
}

void ResourceSceneListener::onSceneInvalidated(const std::string& sceneId)
{
    if (sceneId != m_sceneId)
        return;
    // Dropped before the signal goes out, so a slot that calls getSceneInfo gets a newly made
    // summary and not the old one.
    m_sceneInfo.reset();
    sceneInfoInvalidated();
}

bool ResourceSceneListener::isUdim() const
{
    return m_resource->isUdim.value();
}

void ResourceSceneListener::setIsUdim(bool udim)
{
    const ResourceBox resource = m_resource;
    GraphEdits::run(
        [&resource, udim](Ptv::Data::ModificationContext& context) {
            if (!resource)
                return false;
            resource->isUdim.setValue(context, udim);
            return true;
        },
        QObject::tr("Set whether Mesh is Udim"));
}

} // namespace Ptv::MVXDataControl
