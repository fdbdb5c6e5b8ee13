#include "mvxdatacontrol/resources/ResourceListener.h"

#include <vector>

#include <QHash>

#include "core/UVTileCoordinate.h"
#include "data/AttachedListener.h"
#include "data/DataMessage.h"
#include "data/ListenerBridge.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/graph/ResourceResolver.h"
#include "mvxdatacontrol/resources/UdimTileFiles.h"

namespace Ptv::MVXDataControl {

struct ResourceListener::Impl
{
    /// The resource's "filepath" changed.
    Ptv::Data::ListenerBridge<7, Ptv::Data::MessageKind::ValueChanged> pathBridge;
    /// Something in the "source" union changed, or its content was replaced
    /// (a new linked copy or new embedded data): the cached bytes are stale
    /// either way.
    Ptv::Data::ListenerBridge<7, Ptv::Data::MessageKind::DescendantChanged | Ptv::Data::MessageKind::ValueChanged |
                                     Ptv::Data::MessageKind::ChildrenInserted |
                                     Ptv::Data::MessageKind::ChildrenRemoved>
        sourceBridge;
    /// Weak references to the handles given out, per tile.
    QHash<Ptv::Core::UVTileCoordinate, std::weak_ptr<std::unique_ptr<Resolver>>> resolvers;

    /// Strong references to the handles whose resolver is alive.
    std::vector<ResolverHandle> liveHandles() const
    {
        std::vector<ResolverHandle> handles;
        handles.reserve(std::size_t(resolvers.size()));
        for (const auto& weak : resolvers) {
            ResolverHandle handle = weak.lock();
            if (handle && *handle)
                handles.push_back(std::move(handle));
        }
        return handles;
    }
};

ResourceListener::ResourceListener(Ptv::MVXData::Content::Resource* resource)
    : m_resource(resource)
    , m_impl(std::make_unique<Impl>())
{
    m_impl->pathBridge.connect([this](const Ptv::Data::DataMessage&) { onSourceChanged(); });
    m_impl->sourceBridge.connect([this](const Ptv::Data::DataMessage&) { onSourceChanged(); });
    resource->filepath.addListener(m_impl->pathBridge);
    resource->source.addListener(m_impl->sourceBridge);
}

ResourceListener::~ResourceListener()
{
    // Holders of a handle keep an empty slot: the resolvers go now, with the
    // resource they resolve.
    for (const ResolverHandle& handle : m_impl->liveHandles())
        handle->reset();
    m_impl->resolvers.clear();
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

bool ResourceListener::hasPathVariables() const
{
    return getFilePath().contains(QLatin1String("$("));
}

QList<Ptv::Core::UVTileCoordinate> ResourceListener::findTileFiles() const
{
    return findUdimTileFiles(getFilePath());
}

QStringList ResourceListener::getTileFilePaths() const
{
    return listUdimTileFilePaths(getFilePath());
}

ResourceListener::ResolverHandle ResourceListener::getResolver(const Ptv::Core::UVTileCoordinate& tile)
{
    const Ptv::Core::UVTileCoordinate key = hasPathVariables() ? tile : Ptv::Core::UVTileCoordinate::invalid();
    const auto found = m_impl->resolvers.constFind(key);
    if (found != m_impl->resolvers.cend()) {
        if (ResolverHandle handle = found->lock(); handle && *handle)
            return handle;
    }
    auto handle = std::make_shared<std::unique_ptr<Resolver>>(std::make_unique<ResourceResolver>(m_resource, key));
    m_impl->resolvers.insert(key, handle);
    return handle;
}

bool ResourceListener::reloadResolvers()
{
    for (auto it = m_impl->resolvers.begin(); it != m_impl->resolvers.end();) {
        const ResolverHandle handle = it->lock();
        if (handle && *handle)
            ++it;
        else
            it = m_impl->resolvers.erase(it);
    }
    bool all = true;
    for (const ResolverHandle& handle : m_impl->liveHandles()) {
        // A resolver destroyed by a user woken by an earlier reload is
        // skipped.
        if (auto* resolver = dynamic_cast<ResourceResolver*>(handle->get()))
            all = resolver->reload() && all;
    }
    return all;
}

void ResourceListener::onSourceChanged()
{
    for (const ResolverHandle& handle : m_impl->liveHandles()) {
        auto* resolver = dynamic_cast<ResourceResolver*>(handle->get());
        if (!resolver)
            continue;
        resolver->clearContent(true);
        resolver->changed();
        // Users woken above may have dropped the resolver.
        if (handle->get() == resolver)
            resolver->scheduleWatcherUpdate();
    }
}

} // namespace Ptv::MVXDataControl
