#include "mvxdatacontrol/resources/ImageResolver.h"

#include <boost/signals2/shared_connection_block.hpp>

#include <QBuffer>
#include <QIODevice>
#include <QObject>
#include <QPoint>
#include <QScopeGuard>
#include <QSize>

#include "archive/ArchiveManager.h"
#include "colormanagement/ColorManagementEngine.h"
#include "colormanagement/ColorSpaceTransform.h"
#include "core/LifeGuard.h"
#include "core/Log.h"
#include "core/UrlUtils.h"
#include "data/DataMessage.h"
#include "data/ListenerBridge.h"
#include "image/codec/SurfaceCodecManager.h"
#include "image/core/CachedSurface.h"
#include "image/core/CachedSurfaceMgrComponent.h"
#include "image/surfaces/Surface.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/content/TreeController.h"
#include "mvxdatacontrol/graph/ResourceResolver.h"
#include "mvxdatacontrol/resources/IColorManagementEngineProvider.h"
#include "mvxdatacontrol/resources/ImageListener.h"
#include "mvxdatacontrol/resources/ResourceImage.h"
#include "mvxdatacontrol/resources/ResourceListener.h"

namespace Ptv::MVXDataControl {

namespace {

using Ptv::Surfaces::Surface;
using Ptv::Surfaces::SurfaceDesc;

const QString imageResolverLogCategory = QStringLiteral("MVXDataControl/ImageResolver");

/// Largest full frame built around a stored image: the limit the image
/// codecs set on what they decode.
constexpr std::uint64_t MaxFullFrameBytes = std::uint64_t(1) << 32;

/// Whether the "fullframe" text of a resource asks for the full frame.
bool asksForFullFrame(const std::string& value)
{
    return !value.empty() && value != "0" && value != "false";
}

/// The description of the full frame of the "supportsize" value for an
/// image of the format; false when the value holds no size a frame can be
/// made of (none, empty, negative or beyond what a decoder may allocate).
bool fullFrameDesc(const QVariant& supportSize, Ptv::Surfaces::SurfaceFormat format, SurfaceDesc& desc)
{
    if (!supportSize.canConvert<QSize>())
        return false;
    const QSize size = supportSize.toSize();
    if (size.width() <= 0 || size.height() <= 0)
        return false;
    const std::uint64_t bytes = std::uint64_t(size.width()) * std::uint64_t(size.height())
        * std::uint64_t(Ptv::Surfaces::bytesPerPixel(format));
    if (bytes == 0 || bytes > MaxFullFrameBytes)
        return false;
    desc = SurfaceDesc(size, format);
    return true;
}

/// Decodes the device with a reading codec of the format; null when there
/// is no codec or decoding fails.
std::shared_ptr<Surface> decodeImageDevice(QIODevice* device, const QString& format,
                                           Ptv::Image::Codec::SurfaceCodecOptions& metadata)
{
    const Ptv::Image::Codec::SurfaceCodec::SPtr codec =
        Ptv::Image::Codec::SurfaceCodecManager::instance().createReadCodec(device, format.toLatin1());
    if (!codec)
        return nullptr;
    std::shared_ptr<Surface> surface;
    if (!codec->read(surface, &metadata))
        return nullptr;
    return surface;
}

} // namespace

/// The private part of an image resolver: the published image, the resource
/// resolver whose bytes it decodes, the settings the last resolve used and
/// the mark of pending edits.
class ImageResolver::ImageResolverImpl : public QObject
{
public:
    explicit ImageResolverImpl(ImageResolver* owner);
    ~ImageResolverImpl() override;

    void setResolver(ResourceListener::ResolverHandle holder);
    /// Decodes the image unless it was decoded already: the first reader
    /// pays for the decode, nobody before.
    void resolveOnce();
    void resolve();
    bool commit(CommitTarget target);
    ResourceResolver* resourceResolver() const
    {
        return resolverHolder ? dynamic_cast<ResourceResolver*>(resolverHolder->get()) : nullptr;
    }
    ResourceListener* resourceListener() const
    {
        return resourceGone ? nullptr : ResourceListener::getOrCreate(owner->getResource());
    }
    void forgetResource();

    ImageResolver* owner;
    QSharedPointer<Ptv::Resource::ResourceImage> image;
    int pendingEdits = 0;
    ResourceListener::ResolverHandle resolverHolder;
    boost::signals2::scoped_connection resolverConnection;
    Ptv::Data::ListenerBridge<7, Ptv::Data::MessageKind::ValueChanged> listener;
    std::string colorSpace;
    bool premultipliedAlpha = true;
    /// Set when the resource is being destroyed.
    bool resourceGone = false;
    /// Set once the image was resolved: from then on it is resolved again
    /// at every change, for the readers that hold it.
    bool resolved = false;
    /// Set while the first image is published: nobody saw an image before,
    /// so it is no change to tell about.
    bool publishingFirstImage = false;

private:
    /// Decodes the resource into a surface (null when nothing decodes).
    std::shared_ptr<Surface> decode(ResourceResolver* resolver, Ptv::Image::Codec::SurfaceCodecOptions& metadata);
    /// Converts the surface in place (or into a wider copy) to the engine's
    /// default colour space.
    void applyColorManagement(std::shared_ptr<Surface>& surface, const Ptv::Image::Codec::SurfaceCodecOptions& metadata,
                              const Ptv::ColorManagement::ColorManagementEngine& engine) const;
    void onImageModified();
    void onResolverChanged();
    void onSettingsChanged();
};

ImageResolver::ImageResolverImpl::ImageResolverImpl(ImageResolver* owner)
    : QObject(nullptr)
    , owner(owner)
    , image(QSharedPointer<Ptv::Resource::ResourceImage>::create())
{
    QObject::connect(image.get(), &Ptv::Resource::ResourceImage::modified, this, [this] { onImageModified(); });
    listener.connect([this](const Ptv::Data::DataMessage&) { onSettingsChanged(); });
    if (Ptv::MVXData::Content::Resource* resource = owner->getResource().get()) {
        resource->colorSpace.addListener(listener);
        resource->premultipliedAlpha.addListener(listener);
    }
    // The bytes are followed from now on, but read and decoded only when
    // someone asks for the image.
    if (ResourceListener* resources = resourceListener())
        setResolver(resources->getResolver(owner->getTile()));
}

ImageResolver::ImageResolverImpl::~ImageResolverImpl()
{
    resolverConnection.disconnect();
    // While the resource lives, the bridge leaves its attributes. A dying
    // resource, or one being destroyed with this resolver among the
    // listeners it owns, is not touched: its attributes are gone already.
    const Ptv::Data::BaseObject* target = Ptv::Data::baseTarget(owner->getResource());
    if (!resourceGone && target && !target->isBeingDestroyed()) {
        if (Ptv::MVXData::Content::Resource* resource = owner->getResource().get()) {
            resource->colorSpace.removeListener(&listener);
            resource->premultipliedAlpha.removeListener(&listener);
        }
    }
}

void ImageResolver::ImageResolverImpl::forgetResource()
{
    resourceGone = true;
    resolverConnection.disconnect();
}

void ImageResolver::ImageResolverImpl::setResolver(ResourceListener::ResolverHandle holder)
{
    const Resolver* current = resolverHolder ? resolverHolder->get() : nullptr;
    const Resolver* next = holder ? holder->get() : nullptr;
    if (current == next) {
        resolverHolder = std::move(holder);
        return;
    }
    resolverConnection.disconnect();
    resolverHolder = std::move(holder);
    if (next)
        resolverConnection = resolverHolder->get()->changed.connect([this] { onResolverChanged(); });
}

std::shared_ptr<Surface> ImageResolver::ImageResolverImpl::decode(ResourceResolver* resolver,
                                                                  Ptv::Image::Codec::SurfaceCodecOptions& metadata)
{
    QString path = resolver->getFilePath();
    if (!path.isEmpty()) {
        path = Ptv::Core::UrlUtils::normalizeDriveLetter(path);
        const QString url = Ptv::Core::UrlUtils::hasScheme(path) ? path : Ptv::Core::UrlUtils::fromLocalFile(path);
        Ptv::Archive::ArchiveManager& archives = Ptv::Archive::ArchiveManager::instance();
        const std::shared_ptr<Ptv::Archive::ArchiveFileInfo> info =
            archives.getArchive(url, Ptv::Archive::ArchiveManager::ServeLocalFiles);
        if (info && info->isFile) {
            // Decoded straight from the archive's device: the file is not
            // copied into memory first.
            const std::shared_ptr<QIODevice> device =
                archives.getDevice(url, Ptv::Archive::ArchiveManager::ServeLocalFiles);
            if (!device)
                return nullptr;
            std::shared_ptr<Surface> decoded = decodeImageDevice(device.get(), info->suffix, metadata);
            ResourceListener* resources = resourceListener();
            const QVariantMap properties = info->attributes ? *info->attributes : QVariantMap();
            if (!decoded || !resources
                || !asksForFullFrame(resources->getTreeController().getValueStr("fullframe"))
                || !properties.contains(QStringLiteral("supportsize"))
                || !properties.contains(QStringLiteral("offset")))
                return decoded;

            SurfaceDesc frameDesc;
            if (!fullFrameDesc(properties.value(QStringLiteral("supportsize")), decoded->desc.format, frameDesc)) {
                Ptv::Core::Log::warning(imageResolverLogCategory,
                                        QStringLiteral("Full frame of %1 ignored: its size is not valid").arg(url));
                return decoded;
            }
            auto frame = Ptv::Surfaces::makeSharedSurface(Surface(frameDesc, 64));
            if (!frame)
                return decoded;
            frame->desc.alphaState = decoded->desc.alphaState;
            const float clear = properties.value(QStringLiteral("clearcolorblack")).toBool() ? 0.0f : 1.0f;
            frame->fill(clear, clear, clear, 0.0f);
            const QPoint offset = properties.value(QStringLiteral("offset")).toPoint();
            decoded->pasteInto(*frame, offset.x(), offset.y());
            return frame;
        }
    }

    // Embedded data (or a file that the archives do not serve): the
    // resolver's bytes, decoded through a buffer that shares them. Bytes the
    // resolver loaded only for this are dropped once decoded, so that the
    // image does not keep a second, encoded copy of itself alive.
    const bool hadBytes = resolver->hasContent();
    // A log sink of a failed read may let the resource, and its resolver,
    // go.
    const Ptv::Core::LifeGuard resolverAlive(resolver);
    QBuffer buffer;
    buffer.setData(resolver->getContent());
    std::shared_ptr<Surface> decoded;
    if (buffer.size() > 0 && buffer.open(QIODevice::ReadOnly)) {
        ResourceListener* resources = resourceListener();
        decoded = decodeImageDevice(&buffer, resources ? resources->getFormat() : QString(), metadata);
        buffer.close();
    }
    buffer.setData(QByteArray());
    if (!hadBytes && resolverAlive)
        resolver->clearContent(false);
    return decoded;
}

void ImageResolver::ImageResolverImpl::applyColorManagement(std::shared_ptr<Surface>& surface,
                                                            const Ptv::Image::Codec::SurfaceCodecOptions& metadata,
                                                            const Ptv::ColorManagement::ColorManagementEngine& engine) const
{
    Ptv::ColorManagement::ColorSpaceTransformCPtr transform;
    if (colorSpace == Ptv::ColorManagement::ColorManagementEngine::useEmbeddedProfileName()) {
        const QByteArray profile = metadata.iccProfile();
        if (!profile.isEmpty())
            transform = engine.createEmbeddedProfileTransform(reinterpret_cast<const std::uint8_t*>(profile.constData()),
                                                              unsigned(profile.size()));
    } else {
        transform = engine.createColorSpaceTransform(colorSpace, engine.getDefaultColorSpace());
    }
    if (!transform || transform->isNoOp())
        return;
    // A layout the transforms do not know is left as decoded rather than
    // read with a guessed one.
    if (Ptv::ColorManagement::pixelFormatOfSurface(surface->desc.format) == Ptv::ColorManagement::PixelFormat::Invalid)
        return;
    if (transform->needsHighPrecisionInput()) {
        const Ptv::Surfaces::SurfaceFormat wider = Ptv::Surfaces::higherPrecisionFormat(surface->desc.format);
        if (wider != surface->desc.format) {
            std::shared_ptr<Surface> converted;
            surface->convertTo(converted, wider);
            if (converted && !converted->isEmpty())
                surface = std::move(converted);
        }
    }
    const Ptv::ColorManagement::PixelFormat layout = Ptv::ColorManagement::pixelFormatOfSurface(surface->desc.format);
    if (layout == Ptv::ColorManagement::PixelFormat::Invalid || !surface->pixels)
        return;
    Ptv::ColorManagement::parallelApplyTransform(
        surface->desc.width, surface->desc.height, layout,
        premultipliedAlpha ? Ptv::ColorManagement::AlphaMode::Premultiplied : Ptv::ColorManagement::AlphaMode::Straight,
        surface->desc.stride, surface->pixels, *transform);
}

void ImageResolver::ImageResolverImpl::resolveOnce()
{
    if (!resolved)
        resolve();
}

void ImageResolver::ImageResolverImpl::resolve()
{
    ResourceListener* resources = resourceListener();
    if (!resources)
        return;
    // Set first: a reader woken while decoding gets the image being made,
    // it does not start a second decode.
    const bool first = !resolved;
    resolved = true;
    setResolver(resources->getResolver(owner->getTile()));
    ResourceResolver* resolver = resourceResolver();
    if (!resolver)
        return;

    // The users woken while decoding or by the new image may change the
    // resource or let this resolver go.
    const Ptv::Core::LifeGuard alive(this);
    Ptv::Image::Codec::SurfaceCodecOptions metadata;
    std::shared_ptr<Surface> surface = decode(resolver, metadata);
    if (!alive)
        return;
    resources = resourceListener();
    if (!resources)
        return;
    colorSpace = resources->getColorSpace();
    premultipliedAlpha = resources->isPremultipliedAlpha();

    const QSharedPointer<IColorManagementEngineProvider> provider = getColorManagementEngineProvider();
    const std::shared_ptr<Ptv::ColorManagement::ColorManagementEngine> engine =
        provider ? provider->getColorManagementEngine() : nullptr;
    if (!colorSpace.empty() && surface && engine)
        applyColorManagement(surface, metadata, *engine);

    std::shared_ptr<Ptv::Image::Core::CachedSurfaceMgr> manager;
    if (const auto component = getCachedSurfaceMgrComponent())
        manager = component->manager();
    {
        // The image stays for its readers even when this resolver goes.
        const QSharedPointer<Ptv::Resource::ResourceImage> published = image;
        const bool wasPublishingFirstImage = publishingFirstImage;
        publishingFirstImage = first;
        const auto quiet = qScopeGuard([this, &alive, wasPublishingFirstImage] {
            if (alive)
                publishingFirstImage = wasPublishingFirstImage;
        });
        published->setSurface(std::make_shared<Ptv::Image::Core::CachedSurface>(manager, std::move(surface)));
    }
    if (!alive)
        return;

    if (engine && engine->supportsICCProfiles() && metadata.hasICCProfile()) {
        const QByteArray profile = metadata.iccProfile();
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(profile.constData());
        image->setProfileDescription(engine->isValidICCProfile(bytes, unsigned(profile.size()))
                                         ? QString::fromStdString(engine->getICCProfileDescription(
                                               bytes, unsigned(profile.size())))
                                         : QStringLiteral("Invalid ICC Profile"));
    }
    pendingEdits = 0;
}

bool ImageResolver::ImageResolverImpl::commit(CommitTarget target)
{
    if (pendingEdits == 0)
        return true;
    ResourceListener* resources = resourceListener();
    ResourceResolver* resolver = resourceResolver();
    if (!resources || !resolver)
        return false;
    // A resource read from a file is not rewritten behind the user's back.
    const bool embedded = resources->getSourceKind() == ResourceListener::Embedded;
    if (!embedded && target != PackageAndLinkedFile)
        return false;

    const boost::signals2::shared_connection_block block(resolverConnection);
    const std::shared_ptr<Surface> surface = image->getSurface();
    if (!surface)
        return false;
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::WriteOnly))
            return false;
        const Ptv::Image::Codec::SurfaceCodec::SPtr codec =
            Ptv::Image::Codec::SurfaceCodecManager::instance().createWriteCodec(&buffer,
                                                                                resources->getFormat().toLatin1());
        if (!codec || !codec->write(surface, nullptr) || bytes.isEmpty()) {
            Ptv::Core::Log::warning(imageResolverLogCategory,
                                    QStringLiteral("The edited image of %1 could not be encoded as %2")
                                        .arg(resources->getIdentifier(), resources->getFormat()));
            return false;
        }
    }
    resolver->setContent(bytes);
    const Ptv::Core::LifeGuard alive(this);
    if (!resolver->commit())
        return false;
    // The edits are written even when a user of the change let this
    // resolver go.
    if (alive)
        pendingEdits = 0;
    return true;
}

void ImageResolver::ImageResolverImpl::onImageModified()
{
    if (!publishingFirstImage) {
        const Ptv::Core::LifeGuard alive(this);
        owner->changed();
        if (!alive)
            return;
    }
    pendingEdits = 1;
}

void ImageResolver::ImageResolverImpl::onResolverChanged()
{
    // An image nobody asked for yet is decoded when someone does; its users
    // hear of the change all the same (unless one let the resolver go).
    const Ptv::Core::LifeGuard alive(this);
    if (resolved)
        resolve();
    if (!alive)
        return;
    owner->changed();
}

void ImageResolver::ImageResolverImpl::onSettingsChanged()
{
    if (!resolved) {
        owner->changed();
        return;
    }
    const Ptv::Core::LifeGuard alive(this);
    commit(PackageOnly);
    if (!alive)
        return;
    resolve();
}

ImageResolver::ImageResolver(const ResourceBox& resource, const Ptv::Core::UVTileCoordinate& tile)
    : Resolver(resource, tile)
{
    m_impl = std::make_unique<ImageResolverImpl>(this);
}

ImageResolver::~ImageResolver()
{
    m_impl.reset();
}

QSharedPointer<Ptv::Resource::ResourceImage> ImageResolver::getResourceImage() const
{
    // Taken before the first decode: the log sinks and archive providers it
    // runs may let this resolver go, and the holder stays for this reader.
    QSharedPointer<Ptv::Resource::ResourceImage> image = m_impl->image;
    m_impl->resolveOnce();
    return image;
}

bool ImageResolver::fileExists() const
{
    ResourceListener* resources = m_impl->resourceListener();
    if (!resources)
        return false;
    const ResourceListener::ResolverHandle handle = resources->getResolver(getTile());
    const auto* resolver = dynamic_cast<const ResourceResolver*>(handle->get());
    return resolver && resolver->fileExists();
}

bool ImageResolver::commit(CommitTarget target)
{
    return m_impl->commit(target);
}

bool ImageResolver::hasPendingEdits() const
{
    return m_impl->pendingEdits != 0;
}

ImageListener* ImageResolver::getImageListener() const
{
    if (m_impl->resourceGone)
        return nullptr;
    return ImageListener::getOrCreate(getResource());
}

bool ImageResolver::isDirectFormat() const
{
    const QSharedPointer<Ptv::Resource::ResourceImage> image = getResourceImage();
    const Ptv::Surfaces::SurfaceFormat format = image->getImageInfo().format;
    return format == Ptv::Surfaces::Gray8 || format == Ptv::Surfaces::RGBA8 || format == Ptv::Surfaces::BGRA8;
}

bool ImageResolver::hasSourceInDirectFormat() const
{
    const ResourceListener* resources = m_impl->resourceListener();
    return resources && resources->hasSource() && isDirectFormat();
}

bool ImageResolver::hasPathVariables() const
{
    const ResourceListener* resources = m_impl->resourceListener();
    return resources && resources->hasPathVariables();
}

QString ImageResolver::getResourceIdentifier() const
{
    const ResourceListener* resources = m_impl->resourceListener();
    return resources ? resources->getIdentifier() : QString();
}

void ImageResolver::forgetResource()
{
    m_impl->forgetResource();
}

} // namespace Ptv::MVXDataControl
