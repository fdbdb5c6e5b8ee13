#include "mvxdatacontrol/resources/ImageListener.h"

#include <boost/signals2/connection.hpp>

#include <QHash>

#include "core/ComponentsTable.h"
#include "core/UVTileCoordinate.h"
#include "data/AttachedListener.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/graph/UVTileUsageRecorder.h"
#include "mvxdatacontrol/resources/ImageResolver.h"

namespace Ptv::MVXDataControl {

/// The private part of an image listener: the resolvers given out and the
/// tiles a recorder reports in use.
class ImageListenerImpl : public QObject
{
public:
    /// A tile in use: the handle held for it and the connection that turns
    /// its resolver's notifications into `imageChanged`.
    struct TileInUse
    {
        ImageListener::ResolverHandle handle;
        boost::signals2::scoped_connection connection;
    };

    ImageListenerImpl(ImageListener* owner, Ptv::MVXData::Content::Resource* resource);

    bool isAttached() const { return resource && resource->isAttachedToRoot(); }
    ResourceListener* resourceListener() const
    {
        return ResourceListener::getOrCreate(ResourceListener::ResourceBox(resource.get()));
    }
    bool hasPathVariables() const
    {
        const ResourceListener* resources = resourceListener();
        return resources && resources->hasPathVariables();
    }
    ImageListener::ResolverHandle getImageResolver(const Ptv::Core::UVTileCoordinate& tile);
    /// Puts the tiles in use into use, once the listener is attached.
    void followTilesInUse();
    void onTileUsed(const Ptv::Core::UVTileCoordinate& tile);
    void onTileUnused(const Ptv::Core::UVTileCoordinate& tile);
    /// Strong references to the handles whose resolver is alive.
    std::vector<ImageListener::ResolverHandle> liveHandles() const;

    ImageListener* owner;
    Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Resource> resource;
    QHash<Ptv::Core::UVTileCoordinate, std::weak_ptr<std::unique_ptr<Resolver>>> resolvers;
    QHash<Ptv::Core::UVTileCoordinate, std::shared_ptr<TileInUse>> tilesInUse;
};

ImageListenerImpl::ImageListenerImpl(ImageListener* owner, Ptv::MVXData::Content::Resource* resource)
    : QObject(nullptr)
    , owner(owner)
    , resource(resource)
{
}

void ImageListenerImpl::followTilesInUse()
{
    // The one resolver of a path without variables is in use for the
    // listener's whole life, so that `imageChanged` follows every new image
    // of the resource whoever else reads it.
    if (!hasPathVariables()) {
        onTileUsed(Ptv::Core::UVTileCoordinate::invalid());
        return;
    }
    // Tiles of a path with variables are in use as a recorder reports them;
    // without one their resolvers live only while their callers hold them.
    const QSharedPointer<UVTileUsageRecorder> recorder =
        Ptv::Core::ComponentsTable::getComponent<UVTileUsageRecorder>();
    if (!recorder)
        return;
    QObject::connect(recorder.get(), &UVTileUsageRecorder::signalUseTile, this,
                     [this](const Ptv::Core::UVTileCoordinate& tile) { onTileUsed(tile); });
    QObject::connect(recorder.get(), &UVTileUsageRecorder::signalUnuseTile, this,
                     [this](const Ptv::Core::UVTileCoordinate& tile) { onTileUnused(tile); });
    for (const Ptv::Core::UVTileCoordinate& tile : recorder->getUsedTiles())
        onTileUsed(tile);
}

ImageListener::ResolverHandle ImageListenerImpl::getImageResolver(const Ptv::Core::UVTileCoordinate& tile)
{
    const bool variables = hasPathVariables();
    const Ptv::Core::UVTileCoordinate key = variables ? tile : Ptv::Core::UVTileCoordinate::invalid();
    const auto found = resolvers.constFind(key);
    if (found != resolvers.cend()) {
        if (ImageListener::ResolverHandle handle = found->lock(); handle && *handle)
            return handle;
    }
    auto handle = std::make_shared<std::unique_ptr<Resolver>>(
        std::make_unique<ImageResolver>(ImageResolver::ResourceBox(resource.get()), key));
    resolvers.insert(key, handle);
    return handle;
}

void ImageListenerImpl::onTileUsed(const Ptv::Core::UVTileCoordinate& tile)
{
    if (!isAttached() || tilesInUse.contains(tile))
        return;
    auto entry = std::make_shared<TileInUse>();
    entry->handle = getImageResolver(tile);
    ImageListener* listener = owner;
    entry->connection = (*entry->handle)->changed.connect([listener] { Q_EMIT listener->imageChanged(); });
    tilesInUse.insert(tile, std::move(entry));
}

void ImageListenerImpl::onTileUnused(const Ptv::Core::UVTileCoordinate& tile)
{
    // Taken out first: a resolver that nobody else holds goes once the
    // table no longer refers to it.
    const std::shared_ptr<TileInUse> entry = tilesInUse.take(tile);
    Q_UNUSED(entry);
}

std::vector<ImageListener::ResolverHandle> ImageListenerImpl::liveHandles() const
{
    std::vector<ImageListener::ResolverHandle> handles;
    handles.reserve(std::size_t(resolvers.size()));
    for (const auto& weak : resolvers) {
        ImageListener::ResolverHandle handle = weak.lock();
        if (handle && *handle)
            handles.push_back(std::move(handle));
    }
    return handles;
}

ImageListener::ImageListener(Ptv::MVXData::Content::Resource* resource)
    : QObject(nullptr)
{
    m_impl = std::make_unique<ImageListenerImpl>(this, resource);
}

ImageListener::~ImageListener()
{
    // Normally the resource is dying: its resolvers go now and touch it no
    // more. Holders of a handle keep an empty slot.
    m_impl->tilesInUse.clear();
    for (const ResolverHandle& handle : m_impl->liveHandles()) {
        if (auto* resolver = dynamic_cast<ImageResolver*>(handle->get()))
            resolver->forgetResource();
        handle->reset();
    }
    m_impl->resolvers.clear();
    m_impl.reset();
}

ImageListener* ImageListener::getOrCreate(const ObjectBox& resource)
{
    if (!isBitmap(resource))
        return nullptr;
    return findOrAttach(resource.get());
}

bool ImageListener::isBitmap(const ObjectBox& resource)
{
    auto* object = resource.as<Ptv::MVXData::Content::Resource>();
    if (!object || !object->isAttachedToRoot())
        return false;
    const ResourceListener* resources = ResourceListener::getOrCreate(ResourceListener::ResourceBox(object));
    return resources && resources->getResourceType() == "bitmap";
}

ImageListener* ImageListener::findOrAttach(Ptv::Data::BaseObject* object)
{
    auto* resource = dynamic_cast<Ptv::MVXData::Content::Resource*>(object);
    if (!resource)
        return nullptr;
    // Tiles come into use once the listener is the resource's: whoever
    // looks for it while the images are resolved finds this one.
    return Ptv::Data::findOrAttachListener<ImageListener>(
        resource, [resource] { return new ImageListener(resource); },
        [](ImageListener& created) { created.m_impl->followTilesInUse(); });
}

ImageListener* ImageListener::find(const Ptv::Data::BaseObject* object)
{
    return Ptv::Data::findAttachedListener<ImageListener>(object);
}

ImageListener::ResolverHandle ImageListener::getImageResolver(const Ptv::Core::UVTileCoordinate& tile)
{
    return m_impl->getImageResolver(tile);
}

bool ImageListener::hasPathVariables() const
{
    return m_impl->hasPathVariables();
}

void ImageListener::commitResolvers()
{
    for (auto it = m_impl->resolvers.begin(); it != m_impl->resolvers.end();) {
        const ResolverHandle handle = it->lock();
        if (handle && *handle)
            ++it;
        else
            it = m_impl->resolvers.erase(it);
    }
    for (const ResolverHandle& handle : m_impl->liveHandles()) {
        if (auto* resolver = dynamic_cast<ImageResolver*>(handle->get()))
            resolver->commit(ImageResolver::PackageOnly);
    }
}

} // namespace Ptv::MVXDataControl
