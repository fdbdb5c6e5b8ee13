#include "mvxdatacontrol/resources/ResourceListener.h"
#include "core/PathNames.h"

#include <vector>

#include <boost/signals2/connection.hpp>

#include <QFileInfo>
#include <QHash>

#include "core/ComponentsTable.h"
#include "core/PathStatus.h"
#include "core/UVTileCoordinate.h"
#include "data/AttachedListener.h"
#include "data/DataMessage.h"
#include "data/ListenerBridge.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/content/TreeController.h"
#include "mvxdatacontrol/graph/AttributesController.h"
#include "mvxdatacontrol/graph/ResourceResolver.h"
#include "mvxdatacontrol/graph/UVTileUsageRecorder.h"
#include "mvxdatacontrol/resources/UdimTileFiles.h"

namespace Ptv::MVXDataControl {

struct ResourceListener::Impl
{
    explicit Impl(Ptv::MVXData::Content::Resource* resource)
        : tree(TreeController::TreeBox(&resource->tree))
        , attributes(Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Attributes>(&resource->attributes))
    {
    }

    /// The resource's "filepath" changed.
    Ptv::Data::ListenerBridge<7, Ptv::Data::MessageKind::ValueChanged> pathBridge;
    /// Something in the "source" union changed, or its content was replaced
    /// (a new linked copy or new embedded data): what was read from the old
    /// source is stale either way.
    Ptv::Data::ListenerBridge<7, Ptv::Data::MessageKind::DescendantChanged | Ptv::Data::MessageKind::ValueChanged |
                                     Ptv::Data::MessageKind::ChildrenInserted |
                                     Ptv::Data::MessageKind::ChildrenRemoved>
        sourceBridge;
    /// The cooked format or quality changed.
    Ptv::Data::ListenerBridge<7, Ptv::Data::MessageKind::ValueChanged> cookingBridge;
    TreeController tree;
    AttributesController attributes;
    /// A tile in use: the handle the listener holds for it and the
    /// connection that turns its resolver's notifications into
    /// `contentChanged` (it ends when the tile leaves the list).
    struct TileInUse
    {
        ResolverHandle handle;
        boost::signals2::scoped_connection connection;
    };

    /// Weak references to the handles given out, per tile.
    QHash<Ptv::Core::UVTileCoordinate, std::weak_ptr<std::unique_ptr<Resolver>>> resolvers;
    /// The tiles in use, in the order they came into use: the one resolver
    /// of a path without variables, or the tiles a recorder reports.
    std::vector<std::unique_ptr<TileInUse>> tilesInUse;
    /// Whether the one resolver of a path without variables is in use.
    bool holdsNoTile = false;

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
    : QObject(nullptr)
    , m_resource(resource)
    , m_impl(std::make_unique<Impl>(resource))
{
    m_impl->pathBridge.connect([this](const Ptv::Data::DataMessage&) { onSourceChanged(); });
    m_impl->sourceBridge.connect([this](const Ptv::Data::DataMessage&) { onSourceChanged(); });
    m_impl->cookingBridge.connect([this](const Ptv::Data::DataMessage&) { Q_EMIT cookingAttributeChanged(); });
    resource->filepath.addListener(m_impl->pathBridge);
    resource->source.addListener(m_impl->sourceBridge);
    resource->cookedFormat.addListener(m_impl->cookingBridge);
    resource->cookedQuality.addListener(m_impl->cookingBridge);
}

void ResourceListener::followTilesInUse()
{
    // The one resolver of a path without variables is in use for the
    // listener's whole life: its changes are the resource's content changes.
    if (!hasPathVariables()) {
        holdNoTileResolver(true);
        return;
    }
    // Tiles of a path with variables are in use as a recorder reports them;
    // without one (the tool registers none) their resolvers live only while
    // their callers hold them.
    const QSharedPointer<UVTileUsageRecorder> recorder =
        Ptv::Core::ComponentsTable::getComponent<UVTileUsageRecorder>();
    if (!recorder)
        return;
    connect(recorder.get(), &UVTileUsageRecorder::signalUseTile, this, &ResourceListener::onTileUsed);
    connect(recorder.get(), &UVTileUsageRecorder::signalUnuseTile, this, &ResourceListener::onTileUnused);
    for (const Ptv::Core::UVTileCoordinate& tile : recorder->getUsedTiles())
        onTileUsed(tile);
}

void ResourceListener::holdNoTileResolver(bool hold)
{
    if (hold == m_impl->holdsNoTile)
        return;
    if (hold) {
        onTileUsed(Ptv::Core::UVTileCoordinate::invalid());
        m_impl->holdsNoTile = true;
        return;
    }
    m_impl->holdsNoTile = false;
    onTileUnused(Ptv::Core::UVTileCoordinate::invalid());
}

ResourceListener::~ResourceListener()
{
    // The resource may be half destroyed here (it deletes its listeners as it
    // dies): nothing of it is touched. The bridges leave the resource's
    // listener tables as they die. Holders of a handle keep an empty slot:
    // the resolvers go now, with the resource they resolve.
    m_impl->tilesInUse.clear();
    for (const ResolverHandle& handle : m_impl->liveHandles())
        handle->reset();
    m_impl.reset();
    m_resource = nullptr;
}

ResourceListener* ResourceListener::getOrCreate(const ResourceBox& resource)
{
    Ptv::MVXData::Content::Resource* object = resource.get();
    if (!object || !object->isAttachedToRoot())
        return nullptr;
    // Tiles come into use once the listener is the resource's: whoever
    // looks for it while its resolvers are made finds this one.
    return Ptv::Data::findOrAttachListener<ResourceListener>(
        object, [object] { return new ResourceListener(object); },
        [](ResourceListener& created) { created.followTilesInUse(); });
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

const std::string& ResourceListener::getColorSpace() const
{
    return m_resource->colorSpace.value();
}

std::uint32_t ResourceListener::getCookedFormat() const
{
    return m_resource->cookedFormat.value();
}

float ResourceListener::getCookedQuality() const
{
    return m_resource->cookedQuality.value()[0];
}

bool ResourceListener::isPremultipliedAlpha() const
{
    return m_resource->premultipliedAlpha.value();
}

ResourceListener::SourceKind ResourceListener::getSourceKind() const
{
    return getSourceKindFromBox(m_resource);
}

QString ResourceListener::getFilePath() const
{
    if (auto* copy = m_resource->source.childAs<Ptv::MVXData::Content::ExternalCopy>())
        return Ptv::Core::PathNames::text(copy->filename.value());
    return Ptv::Core::PathNames::text(m_resource->filepath.value());
}

bool ResourceListener::hasPathVariables() const
{
    return getFilePath().contains(QLatin1String("$("));
}

TreeController& ResourceListener::getTreeController() const
{
    return m_impl->tree;
}

AttributesController& ResourceListener::getAttributesController() const
{
    return m_impl->attributes;
}

QList<Ptv::Core::UVTileCoordinate> ResourceListener::findTileFiles() const
{
    return findUdimTileFiles(getFilePath());
}

QStringList ResourceListener::getTileFilePaths() const
{
    return listUdimTileFilePaths(getFilePath());
}

bool ResourceListener::checkLinkedFiles() const
{
    if (hasPathVariables())
        return !findTileFiles().isEmpty();
    if (getSourceKind() == Embedded)
        return false;
    const QString path = getFilePath();
    return !path.isEmpty() && Ptv::Core::PathStatus(path).exists();
}

ResourceListener::ResolverHandle ResourceListener::getResolver(const Ptv::Core::UVTileCoordinate& tile)
{
    const bool variables = hasPathVariables();
    const Ptv::Core::UVTileCoordinate key = variables ? tile : Ptv::Core::UVTileCoordinate::invalid();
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
    // A path that lost its variables has its one resolver in use from now
    // on; one that got variables leaves it to the tiles' users. The
    // resolvers in use then hear of the change below.
    holdNoTileResolver(!hasPathVariables());
    for (const ResolverHandle& handle : m_impl->liveHandles()) {
        auto* resolver = dynamic_cast<ResourceResolver*>(handle->get());
        if (!resolver)
            continue;
        resolver->clearContent(true);
        if (handle->get() == resolver)
            resolver->changed();
        // Users woken above may have dropped the resolver.
        if (handle->get() == resolver)
            resolver->scheduleWatcherUpdate();
    }
}

void ResourceListener::onTileUsed(const Ptv::Core::UVTileCoordinate& tile)
{
    if (!m_resource || !m_resource->isAttachedToRoot())
        return;
    ResolverHandle handle = getResolver(tile);
    for (const auto& used : m_impl->tilesInUse) {
        if (used->handle->get() == handle->get())
            return;
    }
    auto entry = std::make_unique<Impl::TileInUse>();
    entry->connection = (*handle)->changed.connect([this] { Q_EMIT contentChanged(); });
    entry->handle = std::move(handle);
    m_impl->tilesInUse.push_back(std::move(entry));
}

void ResourceListener::onTileUnused(const Ptv::Core::UVTileCoordinate& tile)
{
    if (!m_resource || !m_resource->isAttachedToRoot())
        return;
    const ResolverHandle handle = getResolver(tile);
    std::vector<std::unique_ptr<Impl::TileInUse>> released;
    auto& used = m_impl->tilesInUse;
    for (auto it = used.begin(); it != used.end();) {
        if ((*it)->handle.get() == handle.get() || (*it)->handle->get() == handle->get()) {
            released.push_back(std::move(*it));
            it = used.erase(it);
        } else {
            ++it;
        }
    }
    // The released handles go after the list is updated.
}

} // namespace Ptv::MVXDataControl
