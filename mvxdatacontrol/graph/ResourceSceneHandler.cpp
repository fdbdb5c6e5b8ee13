/*
 * Answers hash and load requests for a scene resource from a mutex-guarded copy of its source, so
 * neither request reads the live resource. Two notifications refresh that copy: the resolver's
 * `changed` signal re-reads all of it, while the "isUdim" listener rewrites only the flag and
 * passes it on to the registered scene. Each read runs `connectResolver` first, so a replaced
 * resolver is picked up on the way. Loading takes one of three paths: a linked file through the
 * loader manager, a built-in primitive by name, or embedded bytes through a buffer.
 */
#include "mvxdatacontrol/graph/ResourceSceneHandler.h"

#include <vector>

#include <QBuffer>
#include <QFileInfo>

#include "core/ComponentsTable.h"
#include "core/FileReadDevice.h"
#include "core/UVTileCoordinate.h"
#include "data/DataMessage.h"
#include "data/ListenerBridge.h"
#include "mvxdata/content/ResourceScene.h"
#include "mvxdatacontrol/graph/ResourceResolver.h"
#include "mvxdatacontrol/resources/ResourceListener.h"
#include "mvxdatacontrol/resources/ResourceSceneListener.h"
#include "scene/SceneGraph/ISceneGenerator.h"
#include "scene/SceneGraph/PredefinedSceneGenerator.h"
#include "scene/SceneGraph/Scene.h"
#include "scene/SceneLoad/SceneContentHash.h"
#include "scene/SceneLoad/SceneLoaderMgr.h"
#include "scene/SceneLoad/SceneMgr.h"

namespace Ptv::MVXDataControl {

namespace {

// The largest scene file read; the scene loaders bound what they make of it.
constexpr qint64 MaxSceneFileBytes = qint64(1) << 32;

const QByteArray scenePrimitiveFormat = QByteArrayLiteral("scene_primitive");

/// The built-in primitives, built once and only read afterwards.
const std::vector<Ptv::SceneGraph::PredefinedSceneGenerator>& sceneResourceGenerators()
{
    // A function-local static is initialised once even when several threads load their first
    // primitive at the same time.
    static const std::vector<Ptv::SceneGraph::PredefinedSceneGenerator> generators =
        Ptv::SceneGraph::getPredefinedSceneGenerators();
    return generators;
}

} // namespace

struct ResourceSceneHandler::Impl
{
    Ptv::Data::ListenerBridge<7, Ptv::Data::MessageKind::ValueChanged> isUdimBridge;
    ResourceListener::ResolverHandle resolver;
    boost::signals2::scoped_connection resolverConnection;
};

ResourceSceneHandler::ResourceSceneHandler(const ResourceBox& resource)
    : m_impl(std::make_unique<Impl>())
    , m_resource(resource)
{
    m_impl->isUdimBridge.connect([this](const Ptv::Data::DataMessage&) { onIsUdimChanged(); });
    if (m_resource)
        m_resource->isUdim.addListener(m_impl->isUdimBridge);
    connectResolver();
    // Fills the snapshot in place and emits nothing. Without a resolver it keeps its defaults:
    // empty format, content and path, both flags false.
    readSource(m_source);
}

ResourceSceneHandler::~ResourceSceneHandler()
{
    // Members are destroyed in reverse order of declaration, so `m_impl`, declared first, would
    // otherwise outlive the snapshot and the mutex that its callbacks use.
    m_impl->resolverConnection.disconnect();
    m_impl.reset();
}

void ResourceSceneHandler::connectResolver()
{
    ResourceListener* listener = ResourceListener::getOrCreate(m_resource);
    ResourceListener::ResolverHandle resolver =
        listener ? listener->getResolver(Ptv::Core::UVTileCoordinate::invalid()) : ResourceListener::ResolverHandle();
    // An unchanged handle means the connection is already in place. `readSource` comes through
    // here on every call, so this keeps it from reconnecting each time.
    if (resolver == m_impl->resolver)
        return;
    m_impl->resolverConnection.disconnect();
    m_impl->resolver = std::move(resolver);
    // The handle and the resolver it refers to are tested separately, since either can be null.
    if (m_impl->resolver && *m_impl->resolver)
        m_impl->resolverConnection = (*m_impl->resolver)->changed.connect([this] { onResolverChanged(); });
}

bool ResourceSceneHandler::readSource(SceneSource& source)
{
    connectResolver();
    auto* resolver = m_impl->resolver ? dynamic_cast<ResourceResolver*>(m_impl->resolver->get()) : nullptr;
    ResourceListener* listener = ResourceListener::getOrCreate(m_resource);
    // Leaves before the first write, so a false result means `source` is untouched.
    if (!resolver || !listener)
        return false;
    source.format = listener->getFormat().toLatin1();
    source.hasSource = listener->hasSource();
    source.content = resolver->getContent();
    source.filePath = resolver->getFilePath();
    // The caller may pass a source that still carries an older flag, so it is reset first and
    // stays false for a resource that is not attached to a root.
    source.isUdim = false;
    auto* scene = dynamic_cast<Ptv::MVXData::Content::ResourceScene*>(resolver->getResource().get());
    if (scene && scene->isAttachedToRoot())
        source.isUdim = scene->isUdim.value();
    return true;
}

void ResourceSceneHandler::onResolverChanged()
{
    // The read goes into a local without the lock; the mutex is held only to compare and move the
    // result.
    SceneSource fresh;
    if (!readSource(fresh))
        return;
    {
        QMutexLocker lock(&m_mutex);
        // A resolver signal that leaves all five fields equal ends here, so it triggers no reload.
        if (fresh == m_source)
            return;
        m_source = std::move(fresh);
    }
    // Emitted after the lock is released: a directly connected slot that calls `getSource` or
    // `computeContentHash` would otherwise lock the non-recursive mutex a second time and
    // deadlock.
    Q_EMIT newVersionAvailable();
}

void ResourceSceneHandler::onIsUdimChanged()
{
    Resolver* resolver = m_impl->resolver ? m_impl->resolver->get() : nullptr;
    auto* scene = resolver ? dynamic_cast<Ptv::MVXData::Content::ResourceScene*>(resolver->getResource().get())
                           : nullptr;
    if (!scene || !scene->isAttachedToRoot())
        return;
    const bool udim = scene->isUdim.value();
    {
        QMutexLocker lock(&m_mutex);
        // The flag is not part of what `computeContentHash` hashes, so no new version is
        // announced; the registered scene is updated directly instead.
        m_source.isUdim = udim;
    }
    // The scene registered under the resource's id follows the flag.
    const ResourceSceneListener* listener = ResourceSceneListener::find(scene);
    if (!listener)
        return;
    const QSharedPointer<Ptv::SceneLoad::SceneMgr> sceneMgr =
        Ptv::Core::ComponentsTable::getComponent<Ptv::SceneLoad::SceneMgr>();
    if (!sceneMgr)
        return;
    if (const std::shared_ptr<Ptv::SceneGraph::Scene> registered = sceneMgr->getScene(listener->getSceneId()))
        registered->setUdim(udim);
}

ResourceSceneHandler::SceneSource ResourceSceneHandler::getSource() const
{
    QMutexLocker lock(&m_mutex);
    return m_source;
}

std::uint64_t ResourceSceneHandler::computeContentHash() const
{
    // Hashing works on a copy, so a long file read does not hold the mutex. Copying the byte array
    // only shares its data.
    const SceneSource source = getSource();
    if (source.hasSource)
        return Ptv::SceneLoad::computeSceneContentHash(source.content);
    // A linked file is hashed as it is read, never held whole.
    return Ptv::SceneLoad::computeSceneFileContentHash(source.filePath);
}

bool ResourceSceneHandler::isValid()
{
    return !m_resource.isNull();
}

std::shared_ptr<Ptv::SceneGraph::Scene> ResourceSceneHandler::loadScene(
    const Ptv::SceneGraph::Options& options, const QSharedPointer<Ptv::SceneLoad::SceneLoaderMgr>& loaderMgr,
    const QSharedPointer<Ptv::Core::AbstractProgressManager>& progress)
{
    const SceneSource source = getSource();
    if (!source.hasSource) {
        // Only a regular file (or a link to one) is read: a FIFO would
        // block, a device would never end.
        if (!loaderMgr || !QFileInfo(source.filePath).isFile())
            return {};
        Ptv::Core::FileReadDevice file(source.filePath, MaxSceneFileBytes);
        return loaderMgr->loadScene(&file, source.format, options, progress);
    }
    if (source.content.isEmpty())
        return {};
    if (source.format == scenePrimitiveFormat) {
        // The content names a built-in primitive by its identifier.
        for (const Ptv::SceneGraph::PredefinedSceneGenerator& entry : sceneResourceGenerators()) {
            // A known identifier without a generator gives null, as does an unknown one below;
            // neither falls through to the loaders. Primitives need no loader manager, which is
            // why it is checked only afterwards.
            if (QByteArray::fromStdString(entry.id) == source.content)
                return entry.generator ? entry.generator->getRawScene(options) : nullptr;
        }
        return {};
    }
    if (!loaderMgr)
        return {};
    // QBuffer needs a non-const array and does not own it, so this copy is declared before the
    // buffer and outlives it.
    QByteArray content = source.content;
    QBuffer buffer(&content);
    return loaderMgr->loadScene(&buffer, source.format, options, progress);
}

} // namespace Ptv::MVXDataControl
