/*
 * Supplies image codecs that need no real image data. The manager is handed factories that answer
 * a capability query by peeking at the device for the tag; a codec created for that device then
 * consumes the tag and produces a surface. Encoding is not simulated: writable formats are only
 * listed.
 */
#include "TestCodecFactories.h"

#include "image/codec/SurfaceCodecManager.h"

#include <QIODevice>

namespace TestCodecs {

namespace {

using namespace Ptv::Image::Codec;

class TagCodec : public SurfaceCodec
{
public:
    explicit TagCodec(QIODevice* device)
        : device(device)
    {
    }
    bool read(std::shared_ptr<Ptv::Surfaces::Surface>& surface, SurfaceCodecOptions*) override
    {
        // Consumes the tag, so a second read on the same device succeeds only if the tag follows
        // again or the device is rewound.
        if (device->read(ImageTag.size()) != ImageTag)
            return false;
        surface = std::make_shared<Ptv::Surfaces::Surface>(
            Ptv::Surfaces::SurfaceDesc(2, 1, Ptv::Surfaces::RGBA8), Ptv::Surfaces::Surface::DefaultAlignment);
        return true;
    }
    bool write(const std::shared_ptr<Ptv::Surfaces::Surface>&, SurfaceCodecOptions*) override { return false; }

private:
    // Not owned: the device must outlive the codec's reads.
    QIODevice* device;
};

class TestFactory : public SurfaceCodecFactory
{
public:
    TestFactory(FormatList readable, FormatList writable)
        : readable(std::move(readable))
        , writable(std::move(writable))
    {
    }
    int capabilities(QIODevice* device, const QByteArray& format) override
    {
        int result = 0;
        for (const auto& pair : std::as_const(readable)) {
            // The suffix match is exact and case-sensitive, and a null device yields 0. Peeking
            // leaves the tag in place for the codec's own read.
            if (pair.first.toUtf8() == format && device && device->peek(ImageTag.size()) == ImageTag)
                result |= CanRead;
        }
        return result;
    }
    SurfaceCodec::SPtr create(QIODevice* device, const QByteArray&) override
    {
        return SurfaceCodec::SPtr(new TagCodec(device));
    }
    FormatList readableFormats() override { return readable; }
    FormatList writableFormats() override { return writable; }

private:
    FormatList readable;
    FormatList writable;
};

QPair<QString, QString> pair(const char* suffix, const char* description)
{
    return {QString::fromLatin1(suffix), QString::fromLatin1(description)};
}

} // namespace

void registerOnce()
{
    // The static's initializer runs on the first call only, so later calls add no duplicate
    // factories.
    static const bool registered = [] {
        SurfaceCodecManager& manager = SurfaceCodecManager::instance();
        manager.registerFactory(SurfaceCodecFactory::SPtr(
            new TestFactory({pair("jpg", "JPEG"), pair("jpeg", "JPEG")}, {pair("jpg", "JPEG")})));
        const FormatList both{pair("png", "PNG"), pair("timg", "Test image")};
        manager.registerFactory(SurfaceCodecFactory::SPtr(new TestFactory(both, both)));
        return true;
    }();
    (void)registered;
}

} // namespace TestCodecs
