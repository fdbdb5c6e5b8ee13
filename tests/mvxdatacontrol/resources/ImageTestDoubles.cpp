/*
 * Stands in for the colour engine, codec and archive services with fakes whose results a test can
 * predict exactly. Tests put entries into one mutex-guarded map through setEntry; archives opened
 * for the frametest scheme then serve bytes and properties from that map. The test codec and
 * testCodecFile share one small file layout, so a file built by the helper is accepted by read.
 * Engine calls return a halving, no-op or null transform, and some leave a text record in
 * requests. The two registration functions must run before codecs or URLs are looked up through
 * the process-wide managers.
 */
#include "ImageTestDoubles.h"

#include <QBuffer>
#include <QMutex>

#include "archive/ArchiveManager.h"
#include "archive/ArchiveProvider.h"
#include "archive/IArchive.h"
#include "colormanagement/NoOpColorSpaceTransform.h"
#include "image/codec/RawSurfaceFile.h"
#include "image/codec/SurfaceCodecFactory.h"
#include "image/codec/SurfaceCodecManager.h"
#include "image/plugins/FreeimageSurfaceCodecFactory.h"

namespace ResolverTest {

using namespace Ptv::Surfaces;

// Both globals outlive a single test and nothing here resets them, so a test that sets the flag
// has to clear it again, and counts are best compared with a value taken beforehand.
bool testCodecFailsToWrite = false;
int testCodecReads = 0;

namespace {

const QByteArray testCodecFormat = "resolvertest";

/// Halves the colour channels of float RGBA rows.
class ResolverHalvingTransform : public Ptv::ColorManagement::ColorSpaceTransform
{
public:
    // The flag is only reported through needsHighPrecisionInput; apply gives the same result for
    // either value.
    explicit ResolverHalvingTransform(bool highPrecision)
        : m_highPrecision(highPrecision)
    {
    }
    bool isNoOp() const override { return false; }
    bool needsHighPrecisionInput() const override { return m_highPrecision; }
    void apply(std::uint32_t width, std::uint32_t height, std::int64_t stride, float* pixels) const override
    {
        for (std::uint32_t y = 0; y < height; ++y) {
            // The stride counts bytes, not floats, hence the detour through a byte pointer. With a
            // stride of 64, row 2 starts 128 bytes, or 32 floats, after pixels. Widening y to 64
            // bits keeps the product signed and free of 32-bit overflow.
            float* row = reinterpret_cast<float*>(reinterpret_cast<std::uint8_t*>(pixels) + std::int64_t(y) * stride);
            for (std::uint32_t x = 0; x < width; ++x) {
                // Stops at three channels so that alpha survives: (0.5, 0.5, 0.5, 1.0) becomes
                // (0.25, 0.25, 0.25, 1.0).
                for (int c = 0; c < 3; ++c)
                    row[4 * x + c] *= 0.5f;
            }
        }
    }
    std::shared_ptr<const Ptv::ColorManagement::GPUShaderPass>
    buildGPUShaderPass(const Ptv::ColorManagement::GPUShaderPassDesc&) const override
    {
        return nullptr;
    }

protected:
    void doPrepare(int) const override {}

private:
    bool m_highPrecision;
};

class ResolverTestCodec : public Ptv::Image::Codec::SurfaceCodec
{
public:
    // Keeps a plain pointer and never deletes it, so the device must outlive the codec.
    explicit ResolverTestCodec(QIODevice* device)
        : m_device(device)
    {
    }
    bool read(std::shared_ptr<Surface>& surface, Ptv::Image::Codec::SurfaceCodecOptions* metadata) override
    {
        // Counted before the checks, so a rejected file counts as a read too.
        ++testCodecReads;
        const QByteArray bytes = m_device->readAll();
        if (bytes.size() < 5 || !bytes.startsWith("RTC1"))
            return false;
        // Goes through unsigned char because char may be signed: a stored length of 200 would
        // otherwise come out as -56 and fail the size check.
        const int length = static_cast<unsigned char>(bytes.at(4));
        // The size must match exactly, so both a cut-off profile and trailing bytes are refused. A
        // 3-byte profile needs a file of 8 bytes.
        if (bytes.size() != 5 + length)
            return false;
        // Without a profile the key is left unset rather than set to an empty value, so the caller
        // can tell the two apart.
        if (metadata && length > 0)
            metadata->setValue(Ptv::Image::Codec::SurfaceCodecOptions::ICCProfileKey, bytes.mid(5));
        surface = filledSurface(2, 2, RGBA8, 0.5f, 0.5f, 0.5f, 1.0f);
        return true;
    }
    bool write(const std::shared_ptr<Surface>& surface, Ptv::Image::Codec::SurfaceCodecOptions*) override
    {
        if (testCodecFailsToWrite || !surface)
            return false;
        // The surface's pixels and the options are not stored: the output is just the header with
        // a zero length byte, 5 bytes in all. Comparing with 5 turns a short or failed device
        // write into false.
        return m_device->write(testCodecFile(QByteArray())) == 5;
    }

private:
    QIODevice* m_device;
};

class ResolverTestCodecFactory : public Ptv::Image::Codec::SurfaceCodecFactory
{
public:
    int capabilities(QIODevice* device, const QByteArray& format) override
    {
        // A null device or another format name yields 0, so this factory offers itself for its own
        // format alone.
        return device && format == testCodecFormat ? CanRead | CanWrite : 0;
    }
    Ptv::Image::Codec::SurfaceCodec::SPtr create(QIODevice* device, const QByteArray&) override
    {
        return Ptv::Image::Codec::SurfaceCodec::SPtr(new ResolverTestCodec(device));
    }
    Ptv::Image::Codec::FormatList readableFormats() override
    {
        return {{QString::fromLatin1(testCodecFormat), QStringLiteral("Resolver test")}};
    }
    Ptv::Image::Codec::FormatList writableFormats() override { return readableFormats(); }
};

struct FrameEntry
{
    QByteArray bytes;
    QVariantMap properties;
};

// Guards the map below. setEntry and the archive methods each take it before touching the map;
// frameEntries itself does not lock, so a new caller must.
QMutex frameEntriesLock;
QMap<QString, FrameEntry>& frameEntries()
{
    static QMap<QString, FrameEntry> entries;
    return entries;
}

class FrameArchive : public Ptv::Archive::IArchive
{
public:
    std::shared_ptr<Ptv::Archive::IArchive> parent() const override { return nullptr; }
    std::shared_ptr<QIODevice> openDevice(const QString& path) override
    {
        QMutexLocker locker(&frameEntriesLock);
        const auto found = frameEntries().constFind(entryName(path));
        if (found == frameEntries().cend())
            return nullptr;
        // The buffer holds its own QByteArray value, so the device stays readable after the lock
        // is released and keeps its old bytes if setEntry later replaces the entry.
        auto buffer = std::make_shared<QBuffer>();
        buffer->setData(found->bytes);
        buffer->open(QIODevice::ReadOnly);
        return buffer;
    }
    // Ignores the path and returns the whole map's names, in key order, since there are no
    // folders.
    QStringList list(const QString&) override
    {
        QMutexLocker locker(&frameEntriesLock);
        return frameEntries().keys();
    }
    std::shared_ptr<Ptv::Archive::ArchiveFileInfo> fileInfo(const QString& path) override
    {
        auto info = std::make_shared<Ptv::Archive::ArchiveFileInfo>();
        const QString name = entryName(path);
        // An empty name is the archive root, reached by "" or "/". It gets a default info with
        // isFile not set here, whereas an unknown entry gives null.
        if (name.isEmpty())
            return info;
        QMutexLocker locker(&frameEntriesLock);
        const auto found = frameEntries().constFind(name);
        if (found == frameEntries().cend())
            return nullptr;
        info->isFile = true;
        // Splits at the last dot: "a.b.png" gives name "a.b" and suffix "png".
        info->name = name.section(QLatin1Char('.'), 0, -2);
        info->suffix = name.section(QLatin1Char('.'), -1);
        // A fresh copy of the properties, so changes made by the receiver do not reach the stored
        // entry.
        info->attributes = std::make_shared<QVariantMap>(found->properties);
        return info;
    }
    void setListener(Ptv::Archive::IArchiveListener*) override {}

private:
    // Drops one leading slash, so "/a.png" and "a.png" find the same entry.
    static QString entryName(const QString& path) { return path.startsWith(QLatin1Char('/')) ? path.mid(1) : path; }
};

class FrameArchiveProvider : public Ptv::Archive::ArchiveProvider
{
public:
    bool canOpen(const std::shared_ptr<Ptv::Archive::IArchive>& parent, const QString& path) override
    {
        // Accepts top-level URLs only; a path inside another archive has a parent and is refused.
        return !parent && path.startsWith(QLatin1String("frametest://"));
    }
    std::shared_ptr<Ptv::Archive::IArchive> open(const std::shared_ptr<Ptv::Archive::IArchive>&, const QString&,
                                                 const QString&, int) override
    {
        // FrameArchive has no state of its own, so each opened instance sees the same shared
        // entries.
        return std::make_shared<FrameArchive>();
    }
};

} // namespace

void registerResolverCodecs()
{
    // The initialiser of a function-local static runs once, even with concurrent first calls, so
    // repeated calls do not register the factories again.
    static const bool registered = [] {
        auto& manager = Ptv::Image::Codec::SurfaceCodecManager::instance();
        manager.registerFactory(QSharedPointer<FreeimageSurfaceCodecFactory>::create(std::map<QString, QVariant>()));
        manager.registerFactory(QSharedPointer<ResolverTestCodecFactory>::create());
        return true;
    }();
    (void)registered;
}

QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    // The buffer writes into bytes through a pointer, so bytes is declared first and outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray pngOfColor(const QColor& color, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return pngOf(image);
}

QByteArray rawSurfaceBytes(const std::shared_ptr<Surface>& surface)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Ptv::Image::Codec::writeRawSurface(&buffer, surface);
    return bytes;
}

std::shared_ptr<Surface> filledSurface(std::uint32_t width, std::uint32_t height, SurfaceFormat format, float r,
                                       float g, float b, float a)
{
    auto surface = makeSharedSurface(Surface(SurfaceDesc(width, height, format), 64));
    surface->fill(r, g, b, a);
    return surface;
}

std::vector<float> pixelOf(const Surface& surface, std::uint32_t x, std::uint32_t y)
{
    Surface floats;
    // Converting first gives four floats per pixel for any source format, which makes the indexing
    // below valid: x = 1 reads floats 4 to 7. The caller must keep x and y inside the surface.
    surface.convertTo(floats, RGBAFloat, 0);
    const auto* row = reinterpret_cast<const float*>(floats.row(y));
    return {row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]};
}

QByteArray testCodecFile(const QByteArray& profile)
{
    // The length takes one byte, so a profile may have at most 255 bytes. An empty profile gives
    // the 5-byte file that the codec's write expects.
    return QByteArray("RTC1") + char(profile.size()) + profile;
}

ResolverTestEngine::ResolverTestEngine(bool icc, bool highPrecision)
    : ColorManagementEngine(nullptr)
    , m_icc(icc)
    , m_halving(std::make_shared<ResolverHalvingTransform>(highPrecision))
{
    // Called from this constructor's body, when the members exist and virtual calls reach this
    // class's overrides; from the base constructor they would not.
    initializeEngine();
}

Ptv::ColorManagement::ColorSpaceTransformCPtr ResolverTestEngine::createTransform(const std::string& source,
                                                                                  const std::string& destination) const
{
    // Recorded before the choice, so requests that end in null are listed too, for example
    // "raw>linear".
    requests.push_back(source + ">" + destination);
    // Only the source decides: "sRGB" gives the halving transform for any destination, and other
    // names give null.
    return source == "sRGB" ? m_halving : nullptr;
}

Ptv::ColorManagement::ColorSpaceTransformCPtr ResolverTestEngine::createICCTransform(const std::uint8_t*, unsigned size,
                                                                                     const std::string& destination) const
{
    // Records the size and not the content, so a 12-byte profile for "linear" appears as
    // "icc12>linear". The bytes are never looked at, nor is the engine's ICC flag.
    requests.push_back("icc" + std::to_string(size) + ">" + destination);
    return m_halving;
}

Ptv::ColorManagement::ColorSpaceTransformCPtr
ResolverTestEngine::createDisplayColorSpaceTransform(const std::string&, const std::string&) const
{
    return Ptv::ColorManagement::getSharedNoOpTransform();
}

Ptv::ColorManagement::ColorSpaceTransformCPtr ResolverTestEngine::doCreateLookTransform(const std::string&,
                                                                                        const std::string&) const
{
    return Ptv::ColorManagement::getSharedNoOpTransform();
}

Ptv::ColorManagement::ColorSpaceTransformCPtr ResolverTestEngine::doCreateFileTransform(const std::string&,
                                                                                        const std::string&, bool) const
{
    return Ptv::ColorManagement::getSharedNoOpTransform();
}

Ptv::ColorManagement::ColorSpaceTransformCPtr ResolverTestEngine::doCreateWorkingSpaceTransform() const
{
    // Null agrees with hasWorkingSpaceTransform, which returns false.
    return nullptr;
}

void FrameTestArchive::registerOnce()
{
    static const bool registered = [] {
        auto& archives = Ptv::Archive::ArchiveManager::instance();
        // The provider goes in before the URL is added, because it is what accepts the frametest
        // scheme.
        archives.addProvider(std::make_shared<FrameArchiveProvider>());
        return archives.addUrl(QStringLiteral("frametest://box"), QString(), {}, 0);
    }();
    (void)registered;
}

void FrameTestArchive::setEntry(const QString& name, const QByteArray& bytes, const QVariantMap& properties)
{
    QMutexLocker locker(&frameEntriesLock);
    frameEntries().insert(name, FrameEntry{bytes, properties});
}

QString FrameTestArchive::url(const QString& name)
{
    return QStringLiteral("frametest://box/") + name;
}

} // namespace ResolverTest
