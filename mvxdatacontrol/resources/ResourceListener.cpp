#include "mvxdatacontrol/resources/ResourceListener.h"

#include <QFileInfo>

#include "core/UVTileCoordinate.h"
#include "data/AttachedListener.h"
#include "data/DataMessage.h"
#include "data/ListenerBridge.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/content/TreeController.h"
#include "mvxdatacontrol/resources/UdimTileFiles.h"

namespace Ptv::MVXDataControl {

struct ResourceListener::Impl
{
    explicit Impl(Ptv::MVXData::Content::Resource* resource)
        : tree(TreeController::TreeBox(&resource->tree))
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

ResourceListener::~ResourceListener()
{
    // The resource may be half destroyed here (it deletes its listeners as it
    // dies): nothing of it is touched. The bridges leave the resource's
    // listener tables as they die.
    m_impl.reset();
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
        return QString::fromStdString(copy->filename.value());
    return QString::fromStdString(m_resource->filepath.value());
}

bool ResourceListener::hasPathVariables() const
{
    return getFilePath().contains(QLatin1String("$("));
}

TreeController& ResourceListener::getTreeController() const
{
    return m_impl->tree;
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
    return !path.isEmpty() && QFileInfo::exists(path);
}

void ResourceListener::onSourceChanged()
{
}

} // namespace Ptv::MVXDataControl
