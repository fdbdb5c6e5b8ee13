/*
 * Follows an image through ImageResolver in both directions: bytes from a file, the package or an
 * archive are decoded, colour converted and laid into a frame, and pixel edits are written back.
 * Most tests take a handle from the ImageListener, change the resource through its
 * ResourceListener or a modification, and read the first pixel again through the same handle. The
 * test colour engine halves the colour channels, so a halved value shows that a transform ran. The
 * last tests destroy the resolver or its resource from inside a callback and check what a reader
 * still gets.
 */
#include "ImageTestDoubles.h"
#include "ResourcesFixture.h"

#include <QFile>

#include <functional>
#include <memory>
#include <vector>

#include <sys/stat.h>

#include "core/LogDelegate.h"
#include "core/ScopedPushLogDelegate.h"
#include "core/UVTileCoordinate.h"
#include "data/ModificationContext.h"
#include "image/core/CachedSurface.h"
#include "image/surfaces/Surface.h"
#include "mvxdata/content/BinEmbedded.h"
#include "mvxdata/content/EmbeddedData.h"
#include "mvxdata/content/ExternalCopy.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/content/TreeController.h"
#include "mvxdatacontrol/graph/ResourceResolver.h"
#include "mvxdatacontrol/resources/ImageListener.h"
#include "mvxdatacontrol/resources/ImageResolver.h"
#include "mvxdatacontrol/resources/ResourceImage.h"
#include "mvxdatacontrol/resources/ResourceListener.h"
#include "support/TestSupport.h"

using namespace Ptv::MVXData::Content;
using namespace Ptv::MVXDataControl;
using namespace ResolverTest;
using Ptv::Core::UVTileCoordinate;
using ResourcesTest::Source;

class ImageResolverTest : public ResourcesTest::ResourcesFixture
{
protected:
    void SetUp() override
    {
        ResourcesFixture::SetUp();
        registerResolverCodecs();
        // The flag outlives a single test and one test turns it on, so it is put back before each.
        testCodecFailsToWrite = false;
    }

    /// The image resolver of the resource (no-tile), held by the test.
    ImageListener::ResolverHandle resolve(Resource* resource)
    {
        ImageListener* listener = ImageListener::getOrCreate(ImageListener::ObjectBox(resource));
        EXPECT_NE(listener, nullptr);
        // Without a listener the test has already failed, and the handle is null. Callers pass it
        // on to resolverOf unchecked, so the resource has to be a bitmap in the package.
        return listener ? listener->getImageResolver(UVTileCoordinate(0, 0)) : nullptr;
    }
    static ImageResolver& resolverOf(const ImageListener::ResolverHandle& handle)
    {
        // The reference is good only while the resource lives: once that is deleted,
        // `handle->get()` is null even for somebody who still holds the handle.
        return *dynamic_cast<ImageResolver*>(handle->get());
    }
    static Ptv::Surfaces::SurfaceDesc infoOf(const ImageListener::ResolverHandle& handle)
    {
        return resolverOf(handle).getResourceImage()->getImageInfo();
    }
    static std::vector<float> firstPixel(const ImageListener::ResolverHandle& handle)
    {
        // An image without surface gives an empty vector, so a comparison with a colour fails in
        // an orderly way. Reading an element such as `[0]` needs a loaded image.
        const auto surface = resolverOf(handle).getResourceImage()->getSurface();
        return surface ? pixelOf(*surface, 0, 0) : std::vector<float>();
    }
    /// Registers a colour-management provider for the rest of the test.
    std::shared_ptr<ResolverTestEngine> addEngine(bool icc = true, bool highPrecision = true)
    {
        // The provider and the caller share the engine, so a test can look at the requests it got.
        // `icc` switches profile support, and `highPrecision` makes the transform ask for a wider
        // format. Call this before the first resolve, as the tests here do.
        auto engine = std::make_shared<ResolverTestEngine>(icc, highPrecision);
        s.registration.add(new ResolverTestProvider(engine));
        return engine;
    }
    /// Runs one modification on the resource.
    template <typename F>
    void edit(F function)
    {
        // `source.set` needs the context that is handed out here. Objects not yet attached to a
        // resource are filled with setValueNoHistory, which takes none.
        s.modifier->executeModification(
            [&](Ptv::Data::ModificationContext& context) {
                function(context);
                return true;
            },
            QStringLiteral("test edit"));
    }
};

namespace {

// Each channel is 0 or 1, which 8 bits hold exactly as 0 and 255, so the tests can compare these
// colours without a tolerance.
const std::vector<float> resolvedRed{1, 0, 0, 1};
const std::vector<float> resolvedBlue{0, 0, 1, 1};
const std::vector<float> resolvedGreen{0, 1, 0, 1};

} // namespace

TEST_F(ImageResolverTest, ALinkedImageIsReadableWhenTheResolverExists)
{
    writeFile("wood.png", pngOfColor(Qt::red, 5, 3));
    Resource* resource = addResource("wood", "bitmap", Source::None, path("wood.png"));
    const auto handle = resolve(resource);
    ImageResolver& resolver = resolverOf(handle);
    // No event loop runs in this test: the decode happens inside the asking call, so the image is
    // complete as soon as the holder is returned.
    const auto image = resolver.getResourceImage();
    ASSERT_TRUE(image->isLoaded());
    EXPECT_EQ(image->getSize(), QSize(5, 3));
    EXPECT_EQ(image->getImageInfo().format, Ptv::Surfaces::BGRA8);
    EXPECT_EQ(firstPixel(handle), resolvedRed);
    EXPECT_TRUE(resolver.fileExists());
    EXPECT_TRUE(resolver.isDirectFormat());
    EXPECT_FALSE(resolver.hasSourceInDirectFormat()); // no source: the resource's own path
    EXPECT_FALSE(resolver.hasPendingEdits());
    EXPECT_EQ(resolver.getResourceIdentifier(), QStringLiteral("wood"));
    EXPECT_FALSE(resolver.hasPathVariables());
    EXPECT_EQ(resolver.getImageListener(), ImageListener::find(resource));

    writeFile("copy.png", pngOfColor(Qt::blue, 2, 2));
    // The same file format behind a linked source answers true: hasSourceInDirectFormat needs a
    // source, while isDirectFormat held above without one.
    const auto linked = resolve(addResource("copy", "bitmap", Source::Linked, path("copy.png")));
    EXPECT_EQ(firstPixel(linked), resolvedBlue);
    EXPECT_TRUE(resolverOf(linked).hasSourceInDirectFormat());
}

TEST_F(ImageResolverTest, EmbeddedBytesAreDecodedOnceAndNotKept)
{
    Resource* resource = addResource("icon", "bitmap", Source::Embedded, QString(), pngOfColor(Qt::green, 3, 3));
    const auto handle = resolve(resource);
    EXPECT_EQ(infoOf(handle).width, 3u);
    EXPECT_EQ(firstPixel(handle), resolvedGreen);
    EXPECT_TRUE(resolverOf(handle).fileExists());

    // The resource resolver read the bytes for this decode only: it holds
    // them no longer, so the image is the one live copy.
    ResourceListener* resources = ResourceListener::getOrCreate(ResourceListener::ResourceBox(resource));
    const auto bytes = resources->getResolver(UVTileCoordinate(0, 0));
    EXPECT_FALSE(dynamic_cast<ResourceResolver*>(bytes->get())->hasContent());
}

TEST_F(ImageResolverTest, AMissingFileGivesNoImageAndAWarning)
{
    Resource* resource = addResource("gone", "bitmap", Source::None, path("gone.png"));
    const auto handle = resolve(resource);
    EXPECT_FALSE(resolverOf(handle).getResourceImage()->isLoaded());
    EXPECT_EQ(resolverOf(handle).getResourceImage()->getSurface(), nullptr);
    EXPECT_FALSE(resolverOf(handle).fileExists());
    EXPECT_TRUE(s.log->texts(1, QStringLiteral("MVXDataControl/ResourceResolver"))
                    .contains(QStringLiteral("Unreachable resource")));

    // Bytes that decode to nothing: no image either.
    writeFile("text.png", "not an image");
    // The file exists but is no image, which ends like a missing one: there is a holder, and it is
    // not loaded. The temporary handle lives to the end of the whole expression, so the resolver
    // is alive during these calls.
    EXPECT_FALSE(resolverOf(resolve(addResource("t", "bitmap", Source::None, path("text.png"))))
                     .getResourceImage()
                     ->isLoaded());
}

TEST_F(ImageResolverTest, WhatIsNotARegularFileIsNeverOpened)
{
    // Opening a pipe without a writer blocks, and /dev/zero has no end, so a resolver that opened
    // either would hang the test. zero.png is a symbolic link, so the check has to look at what
    // the path leads to and not at the link.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.png")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path("zero.png")));
    for (const char* name : {"pipe.png", "zero.png"}) {
        SCOPED_TRACE(name);
        const QString file = path(QString::fromLatin1(name));
        // The path can come from the resource itself or from its linked source, and both ways have
        // to end in the same warning.
        for (const Source source : {Source::None, Source::Linked}) {
            const auto handle = resolve(addResource(name, "bitmap", source, file));
            EXPECT_FALSE(resolverOf(handle).getResourceImage()->isLoaded());
            EXPECT_TRUE(s.log->texts(1, QStringLiteral("MVXDataControl/ResourceResolver"))
                            .contains(QStringLiteral("Unreachable resource: \"%1\" is not a regular file").arg(file)));
        }
    }
}

TEST_F(ImageResolverTest, SwitchingTheSourceServesTheNewBytes)
{
    writeFile("red.png", pngOfColor(Qt::red));
    writeFile("green.png", pngOfColor(Qt::green));
    Resource* resource = addResource("wood", "bitmap", Source::None, path("red.png"));
    // This one handle is kept to the end: each step below must make the same resolver serve other
    // bytes.
    const auto handle = resolve(resource);
    ASSERT_EQ(firstPixel(handle), resolvedRed);
    int changes = 0;
    resolverOf(handle).changed.connect([&] { ++changes; });

    // Embedded data put in place of no source.
    edit([&](Ptv::Data::ModificationContext& context) {
        auto* embedded = new BinEmbedded();
        std::string strdata;
        unsigned int length = 0;
        // Text and length belong together, since EmbeddedData::decode takes both to get the bytes
        // back.
        EmbeddedData::encode(pngOfColor(Qt::blue), strdata, length);
        embedded->strdata.setValueNoHistory(strdata);
        embedded->datalength.setValueNoHistory(length);
        resource->source.set(context, embedded);
    });
    EXPECT_EQ(firstPixel(handle), resolvedBlue);
    EXPECT_GT(changes, 0);

    // A linked copy in place of the embedded data.
    edit([&](Ptv::Data::ModificationContext& context) {
        auto* copy = new ExternalCopy();
        copy->filename.setValueNoHistory(path("green.png").toStdString());
        resource->source.set(context, copy);
    });
    EXPECT_EQ(firstPixel(handle), resolvedGreen);

    // Its file relocated, then the source removed: the resource's own path.
    ResourceListener* resources = ResourceListener::getOrCreate(ResourceListener::ResourceBox(resource));
    resources->relocate(path("red.png"));
    EXPECT_EQ(firstPixel(handle), resolvedRed);
    // The resource's own path has been red.png from the start, so the image stays red when the
    // source is gone.
    edit([&](Ptv::Data::ModificationContext& context) { resource->source.set(context, nullptr); });
    EXPECT_EQ(firstPixel(handle), resolvedRed);
    resources->relocate(path("green.png"));
    EXPECT_EQ(firstPixel(handle), resolvedGreen);

    // Undo goes back to the bytes of then, not to cached ones.
    ASSERT_TRUE(s.undoLast());
    EXPECT_EQ(firstPixel(handle), resolvedRed);
}

TEST_F(ImageResolverTest, ColourSpaceConversionWithPromotion)
{
    addEngine(true, true);
    writeFile("wood.png", pngOfColor(QColor(200, 100, 50), 2, 2));
    Resource* resource = addResource("wood", "bitmap", Source::None, path("wood.png"));
    const auto plain = resolve(resource);
    EXPECT_EQ(infoOf(plain).format, Ptv::Surfaces::BGRA8); // empty colour space: as decoded
    const std::vector<float> decoded = firstPixel(plain);

    ResourceListener::getOrCreate(ResourceListener::ResourceBox(resource))->setColorSpace("sRGB");
    EXPECT_EQ(infoOf(plain).format, Ptv::Surfaces::RGBA16); // 8-bit four channels widened first
    const std::vector<float> converted = firstPixel(plain);
    // The transform halves the colours and leaves alpha alone: red 200/255 = 0.784 becomes 0.392.
    // One 8-bit step is 1/255 = 0.0039, about eight times the tolerance.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(converted[c], decoded[c] * 0.5f, 5e-4f) << c; // finer than 8-bit steps
    EXPECT_NEAR(converted[3], 1.0f, 1e-6f);

    // "raw" passes through; a colour space the engine cannot convert leaves
    // the image as decoded.
    for (const char* space : {"raw", "unknown", "linear"}) {
        // The format goes back from RGBA16 to BGRA8 and the pixel to its decoded value, because
        // each resolve starts from the file's bytes and not from the image converted before.
        ResourceListener::getOrCreate(ResourceListener::ResourceBox(resource))->setColorSpace(space);
        EXPECT_EQ(infoOf(plain).format, Ptv::Surfaces::BGRA8) << space;
        EXPECT_EQ(firstPixel(plain), decoded) << space;
    }
}

TEST_F(ImageResolverTest, PromotionsBeforeAHighPrecisionTransform)
{
    // Surface format before and after the promotion a transform asking for
    // higher precision makes; float formats stay.
    const std::pair<Ptv::Surfaces::SurfaceFormat, Ptv::Surfaces::SurfaceFormat> promotions[] = {
        {1, 7},   {2, 8},   {3, 9},   {4, 9},   {5, 10},  {6, 10},  {7, 15},  {8, 16},  {9, 17},
        {10, 18}, {11, 15}, {12, 16}, {13, 17}, {14, 18}, {15, 15}, {16, 16}, {17, 17}, {18, 18},
    };
    addEngine(true, true);
    // Read a row as before and after: {1, 7} means that a surface of format 1 must come out as
    // format 7, and {15, 15} that it keeps its format. Each row has its own file, resource and
    // resolver, so no row sees the result of another.
    for (const auto& [from, to] : promotions) {
        const QString name = QStringLiteral("f%1.surface").arg(from);
        writeFile(name, rawSurfaceBytes(filledSurface(3, 2, from, 0.5f, 0.5f, 0.5f, 1.0f)));
        Resource* resource = addResource(name.toStdString(), "bitmap", Source::None, path(name), {}, "surface");
        // Set before the resolver exists, so that the first decode already runs the transform.
        resource->colorSpace.setValueNoHistory("sRGB");
        const auto handle = resolve(resource);
        EXPECT_EQ(infoOf(handle).format, to) << from;
        // 0.5 is halved to 0.25. The tolerance takes up the rounding of narrow formats: in 8 bits
        // 0.5 may be stored as 128/255 = 0.502, whose half is 0.251.
        EXPECT_NEAR(firstPixel(handle)[0], 0.25f, 0.01f) << from;
    }
}

TEST_F(ImageResolverTest, WithoutPromotionTheFormatStays)
{
    // This engine does not ask for higher precision, so Gray8 must survive while the pixel still
    // goes from 0.5 to 0.25: the transform runs in the format of the file.
    addEngine(true, false);
    writeFile("g.surface", rawSurfaceBytes(filledSurface(2, 2, Ptv::Surfaces::Gray8, 0.5f, 0.5f, 0.5f, 1.0f)));
    Resource* resource = addResource("g", "bitmap", Source::None, path("g.surface"), {}, "surface");
    resource->colorSpace.setValueNoHistory("sRGB");
    const auto handle = resolve(resource);
    EXPECT_EQ(infoOf(handle).format, Ptv::Surfaces::Gray8);
    EXPECT_NEAR(firstPixel(handle)[0], 0.25f, 0.01f);
}

TEST_F(ImageResolverTest, EmbeddedProfiles)
{
    auto engine = addEngine(true, false);
    // One profile that the engine accepts, one that it refuses and no profile at all. The handle
    // below is led through the three files in this order.
    writeFile("p.resolvertest", testCodecFile("PROFILE1"));
    writeFile("bad.resolvertest", testCodecFile("BAD"));
    writeFile("none.resolvertest", testCodecFile(QByteArray()));

    Resource* resource = addResource("p", "bitmap", Source::None, path("p.resolvertest"), {}, "resolvertest");
    resource->colorSpace.setValueNoHistory("[use_embedded_profile]");
    const auto handle = resolve(resource);
    // PROFILE1 has 8 characters, so the description shows that the profile reached the engine at
    // its full length.
    EXPECT_EQ(resolverOf(handle).getResourceImage()->getProfileDescription(),
              QStringLiteral("Test profile of 8 bytes"));
    EXPECT_NEAR(firstPixel(handle)[0], 0.25f, 0.01f); // the profile's transform ran
    EXPECT_EQ(engine->requests.back(), "icc8>linear");

    // A profile the engine refuses is named so; the image keeps its colours
    // only when there is no profile at all.
    ResourceListener* resources = ResourceListener::getOrCreate(ResourceListener::ResourceBox(resource));
    resources->relocate(path("bad.resolvertest"));
    EXPECT_EQ(resolverOf(handle).getResourceImage()->getProfileDescription(), QStringLiteral("Invalid ICC Profile"));
    // With no profile there is nothing to transform: the pixel stays at the file's 0.5, where the
    // first file gave 0.25.
    resources->relocate(path("none.resolvertest"));
    EXPECT_NEAR(firstPixel(handle)[0], 0.5f, 0.01f);
    // An image without profile keeps the description of the earlier one.
    EXPECT_EQ(resolverOf(handle).getResourceImage()->getProfileDescription(), QStringLiteral("Invalid ICC Profile"));
}

TEST_F(ImageResolverTest, ProfilesAreNotDescribedWithoutICCSupport)
{
    addEngine(false, false);
    writeFile("p.resolvertest", testCodecFile("PROFILE1"));
    Resource* resource = addResource("p", "bitmap", Source::None, path("p.resolvertest"), {}, "resolvertest");
    resource->colorSpace.setValueNoHistory("[use_embedded_profile]");
    // The colour space asks for the profile, but an engine without ICC support neither describes
    // nor applies it, so the pixel keeps the file's 0.5.
    const auto handle = resolve(resource);
    EXPECT_TRUE(resolverOf(handle).getResourceImage()->getProfileDescription().isEmpty());
    EXPECT_NEAR(firstPixel(handle)[0], 0.5f, 0.01f);
}

TEST_F(ImageResolverTest, FullFrames)
{
    FrameTestArchive::registerOnce();
    QImage stored(2, 2, QImage::Format_ARGB32);
    stored.fill(Qt::red);
    const QByteArray png = pngOf(stored);

    struct Case
    {
        const char* name;
        std::string fullframe;
        QVariantMap properties;
        QSize size;              // of the published image
        std::vector<float> at00; // pixel (0, 0)
        std::vector<float> at22; // pixel (2, 2) when the frame holds it
    };
    // The stored image is 2x2. At offset (2, 1) in a 4x3 frame it covers x 2 to 3 and y 1 to 2, so
    // (0, 0) is background and (2, 2) is red. At offset (-1, -1) only its last pixel is left, at
    // (0, 0), and (2, 2) is background.
    const QVariant frame = QSize(4, 3);
    const QVariant offset = QPoint(2, 1);
    // The background has alpha 0 in both variants; `clearcolorblack` changes only the colour
    // channels.
    const std::vector<float> white0{1, 1, 1, 0};
    const std::vector<float> black0{0, 0, 0, 0};
    // The values "0" and "false" switch the frame off, while "False" switches it on, because the
    // comparison minds the case. A frame also needs both properties with usable values; otherwise
    // the image keeps its own 2x2. The huge frame would have 4e18 pixels and must be turned down
    // like a negative one.
    const Case cases[] = {
        {"white", "1", {{"supportsize", frame}, {"offset", offset}}, QSize(4, 3), white0, resolvedRed},
        {"black", "yes", {{"supportsize", frame}, {"offset", offset}, {"clearcolorblack", true}}, QSize(4, 3), black0,
         resolvedRed},
        {"False is on", "False", {{"supportsize", frame}, {"offset", offset}}, QSize(4, 3), white0, resolvedRed},
        {"clipped", "1", {{"supportsize", frame}, {"offset", QPoint(-1, -1)}}, QSize(4, 3), resolvedRed, white0},
        {"off", "0", {{"supportsize", frame}, {"offset", offset}}, QSize(2, 2), resolvedRed, {}},
        {"false", "false", {{"supportsize", frame}, {"offset", offset}}, QSize(2, 2), resolvedRed, {}},
        {"empty", "", {{"supportsize", frame}, {"offset", offset}}, QSize(2, 2), resolvedRed, {}},
        {"size only", "1", {{"supportsize", frame}}, QSize(2, 2), resolvedRed, {}},
        {"offset only", "1", {{"offset", offset}}, QSize(2, 2), resolvedRed, {}},
        {"negative size", "1", {{"supportsize", QSize(-4, 3)}, {"offset", offset}}, QSize(2, 2), resolvedRed, {}},
        {"huge size", "1", {{"supportsize", QSize(2000000000, 2000000000)}, {"offset", offset}}, QSize(2, 2), resolvedRed, {}},
        {"no size", "1", {{"supportsize", QStringLiteral("big")}, {"offset", offset}}, QSize(2, 2), resolvedRed, {}},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_')) + ".png";
        // The archive entry has to be there before the resolver reads its address, with the
        // properties that the frame is computed from.
        FrameTestArchive::setEntry(name, png, c.properties);
        Resource* resource = addResource(c.name, "bitmap", Source::None, FrameTestArchive::url(name));
        if (!c.fullframe.empty())
            ResourceListener::getOrCreate(ResourceListener::ResourceBox(resource))
                ->getTreeController()
                .setValueStr("fullframe", c.fullframe);
        const auto handle = resolve(resource);
        const auto surface = resolverOf(handle).getResourceImage()->getSurface();
        ASSERT_NE(surface, nullptr) << c.name;
        EXPECT_EQ(QSize(int(surface->desc.width), int(surface->desc.height)), c.size) << c.name;
        EXPECT_EQ(pixelOf(*surface, 0, 0), c.at00) << c.name;
        // Pixel (2, 2) lies outside a 2x2 image, so it may be read only in the cases where the
        // frame was made.
        if (!c.at22.empty()) {
            EXPECT_EQ(pixelOf(*surface, 2, 2), c.at22) << c.name;
        }
    }
}

TEST_F(ImageResolverTest, SettingsChangesResolveAgain)
{
    addEngine(true, false);
    writeFile("wood.png", pngOfColor(Qt::white, 2, 2));
    Resource* resource = addResource("wood", "bitmap", Source::None, path("wood.png"));
    const auto handle = resolve(resource);
    const auto before = resolverOf(handle).getResourceImage()->getCachedSurface();
    int changes = 0;
    resolverOf(handle).changed.connect([&] { ++changes; });

    ResourceListener* resources = ResourceListener::getOrCreate(ResourceListener::ResourceBox(resource));
    resources->setColorSpace("sRGB");
    // White is 1.0 and comes out as 0.5 once the transform has run.
    EXPECT_NEAR(firstPixel(handle)[0], 0.5f, 0.01f);
    EXPECT_GE(changes, 1);
    resources->setPremultipliedAlpha(false);
    EXPECT_NE(resolverOf(handle).getResourceImage()->getCachedSurface(), before);
    // Every resolve publishes a new image, even with the same pixels.
    const auto last = resolverOf(handle).getResourceImage()->getCachedSurface();
    // The value is the same as before, and writing it still makes the resolver resolve again.
    resources->setPremultipliedAlpha(false);
    EXPECT_NE(resolverOf(handle).getResourceImage()->getCachedSurface(), last);
    // Images that the resolver publishes itself are no edits, however many settings changes there
    // were.
    EXPECT_FALSE(resolverOf(handle).hasPendingEdits());
}

TEST_F(ImageResolverTest, EditsOfEmbeddedImagesAreStoredInThePackage)
{
    Resource* resource = addResource("icon", "bitmap", Source::Embedded, QString(), pngOfColor(Qt::red, 2, 2));
    const auto handle = resolve(resource);
    ImageResolver& resolver = resolverOf(handle);
    EXPECT_TRUE(resolver.commit()); // nothing pending

    // A surface set from outside counts as an edit: it replaces the whole image in the holder, and
    // the resolver keeps it pending until a commit has written it.
    resolver.getResourceImage()->setSurface(std::make_shared<Ptv::Image::Core::CachedSurface>(
        nullptr, filledSurface(2, 2, Ptv::Surfaces::BGRA8, 0, 0, 1, 1)));
    EXPECT_TRUE(resolver.hasPendingEdits());
    EXPECT_TRUE(resolver.commit());
    EXPECT_FALSE(resolver.hasPendingEdits());

    // The package holds the new image: read back from the stored text.
    auto* embedded = resource->source.childAs<BinEmbedded>();
    QByteArray stored;
    ASSERT_TRUE(EmbeddedData::decode(embedded->strdata.value(), embedded->datalength.value(), stored));
    // Read with plain Qt and not through a resolver, so this tests the stored bytes themselves.
    // The second resource then shows that a new resolver reads them too.
    EXPECT_EQ(QImage::fromData(stored).pixelColor(1, 1), QColor(Qt::blue));
    const auto again = resolve(addResource("again", "bitmap", Source::Embedded, QString(), stored));
    EXPECT_EQ(firstPixel(again), resolvedBlue);
}

TEST_F(ImageResolverTest, EditsThatCannotBeEncodedStayPending)
{
    testCodecFailsToWrite = true;
    Resource* resource = addResource("t", "bitmap", Source::Embedded, QString(), testCodecFile("profile"),
                                     "resolvertest");
    const std::string before = resource->source.childAs<BinEmbedded>()->strdata.value();
    const auto handle = resolve(resource);
    ImageResolver& resolver = resolverOf(handle);
    resolver.getResourceImage()->setSurface(std::make_shared<Ptv::Image::Core::CachedSurface>(
        nullptr, filledSurface(2, 2, Ptv::Surfaces::RGBA8, 1, 1, 1, 1)));
    // A failed commit must leave everything as it was: the old text stays in the package, and the
    // edit stays pending so that it can be tried again.
    EXPECT_FALSE(resolver.commit());
    EXPECT_TRUE(resolver.hasPendingEdits());
    EXPECT_EQ(resource->source.childAs<BinEmbedded>()->strdata.value(), before);

    // A format nobody writes: the same.
    resource->format.setValueNoHistory("nope");
    EXPECT_FALSE(resolver.commit());
    EXPECT_TRUE(resolver.hasPendingEdits());

    // Once the codec writes, the edit goes through.
    testCodecFailsToWrite = false;
    resource->format.setValueNoHistory("resolvertest");
    // No new edit is needed: the surface left pending by the failed attempts is the one written
    // now.
    EXPECT_TRUE(resolver.commit());
    EXPECT_FALSE(resolver.hasPendingEdits());
    EXPECT_NE(resource->source.childAs<BinEmbedded>()->strdata.value(), before);
}

TEST_F(ImageResolverTest, LinkedFilesAreWrittenOnlyWhenAskedFor)
{
    const QByteArray original = pngOfColor(Qt::red, 2, 2);
    writeFile("wood.png", original);
    Resource* resource = addResource("wood", "bitmap", Source::None, path("wood.png"));
    const auto handle = resolve(resource);
    ImageResolver& resolver = resolverOf(handle);
    resolver.getResourceImage()->setSurface(std::make_shared<Ptv::Image::Core::CachedSurface>(
        nullptr, filledSurface(2, 2, Ptv::Surfaces::BGRA8, 0, 0, 1, 1)));

    // Committing (also through a settings change) leaves the user's file.
    EXPECT_FALSE(resolver.commit());
    ImageListener::find(resource)->commitResolvers();
    // Compared byte for byte, so even a file written again with the same pixels would be noticed.
    EXPECT_EQ(TestSupport::readFile(path("wood.png")), original);
    EXPECT_TRUE(resolver.hasPendingEdits());

    // Asked for, the file is replaced as a whole.
    EXPECT_TRUE(resolver.commit(ImageResolver::PackageAndLinkedFile));
    EXPECT_FALSE(resolver.hasPendingEdits());
    // Read from the disk again, past the resolver and its image, so the blue pixel can only come
    // from the written file.
    EXPECT_EQ(QImage(path("wood.png")).pixelColor(0, 0), QColor(Qt::blue));
}

TEST_F(ImageResolverTest, AChangeOfAlphaModeCommitsEmbeddedEditsFirst)
{
    Resource* resource = addResource("icon", "bitmap", Source::Embedded, QString(), pngOfColor(Qt::red, 2, 2));
    const auto handle = resolve(resource);
    resolverOf(handle).getResourceImage()->setSurface(std::make_shared<Ptv::Image::Core::CachedSurface>(
        nullptr, filledSurface(2, 2, Ptv::Surfaces::BGRA8, 0, 1, 0, 1)));
    // The change resolves the image again from the stored bytes. If the edit were not written
    // before that, it would be lost and the pixel would be red again.
    ResourceListener::getOrCreate(ResourceListener::ResourceBox(resource))->setPremultipliedAlpha(false);
    EXPECT_FALSE(resolverOf(handle).hasPendingEdits());
    EXPECT_EQ(firstPixel(handle), resolvedGreen); // written, then read back
}

// A user of the image lets the resolver go when told of a change: of an
// image published by someone else, of an image resolved again for a new
// colour space or for new bytes. Nothing of the resolver is touched
// afterwards, and the image stays for the readers holding it.
TEST_F(ImageResolverTest, AUserMayLetTheResolverGoWhenToldOfAChange)
{
    // Without an engine the colour space case would have no transform to run.
    addEngine(true, false);
    writeFile("red.png", pngOfColor(Qt::red, 2, 2));
    writeFile("blue.png", pngOfColor(Qt::blue, 2, 2));
    struct Case
    {
        const char* name;
        std::function<void(Resource&, Ptv::Resource::ResourceImage&)> change;
    };
    const std::vector<Case> cases = {
        {"an image published by someone else",
         [](Resource&, Ptv::Resource::ResourceImage& image) {
             image.setSurface(std::make_shared<Ptv::Image::Core::CachedSurface>(
                 nullptr, filledSurface(2, 2, Ptv::Surfaces::BGRA8, 0, 1, 0, 1)));
         }},
        {"a new colour space",
         [](Resource& resource, Ptv::Resource::ResourceImage&) {
             ResourceListener::getOrCreate(ResourceListener::ResourceBox(&resource))->setColorSpace("sRGB");
         }},
        {"new bytes",
         [this](Resource& resource, Ptv::Resource::ResourceImage&) {
             ResourceListener::getOrCreate(ResourceListener::ResourceBox(&resource))->relocate(path("blue.png"));
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Resource* resource = addResource(test.name, "bitmap", Source::None, path("red.png"));
        // Built directly, because a resolver from the listener would be held there as well. Here
        // the unique_ptr is the one owner, and reset() really destroys the resolver.
        auto resolver =
            std::make_unique<ImageResolver>(ImageResolver::ResourceBox(resource), UVTileCoordinate::invalid());
        // This share keeps the image holder alive beyond the resolver. The first case also
        // publishes through it, so the resolver is destroyed while a call on the holder is still
        // running.
        const QSharedPointer<Ptv::Resource::ResourceImage> image = resolver->getResourceImage();
        ASSERT_TRUE(image->isLoaded());
        int told = 0;
        // The function destroys the object whose signal is being emitted, so neither the emission
        // nor the code after it may touch the resolver. `told` also shows that the change is
        // announced once and not again afterwards.
        resolver->changed.connect([&resolver, &told] {
            ++told;
            resolver.reset();
        });
        test.change(*resource, *image);
        EXPECT_EQ(resolver, nullptr);
        EXPECT_EQ(told, 1);
        EXPECT_TRUE(image->isLoaded());
    }
}

namespace {

/// A log sink that runs an action at each line it hears.
class ActingLogSink : public Ptv::Core::Log::AbstractDelegate
{
public:
    explicit ActingLogSink(std::function<void()> action) : m_action(std::move(action)) {}
    // The line itself is not looked at. One read may log several lines, so the action has to stand
    // being run more than once.
    void log(int, const QString&, const QString&) override { m_action(); }

private:
    std::function<void()> m_action;
};

} // namespace

// A log sink lets the resolver go during the first decode (the warning of
// a file that cannot be read): the reader that asked still gets the image
// holder, and nothing of the resolver is read afterwards.
TEST_F(ImageResolverTest, ALogSinkMayLetTheResolverGoDuringTheFirstDecode)
{
    struct Case
    {
        const char* name;
        /// Asks the resolver; answers the image holder it saw (null when
        /// the question answers none).
        std::function<QSharedPointer<Ptv::Resource::ResourceImage>(ImageResolver&)> ask;
        bool answer;
    };
    // The two questions about the format have to decode first, too, so they can lose their
    // resolver halfway. They must then answer false instead of reading on.
    const std::vector<Case> cases = {
        {"the image", [](ImageResolver& resolver) { return resolver.getResourceImage(); }, true},
        {"whether its format is direct",
         [](ImageResolver& resolver) {
             EXPECT_FALSE(resolver.isDirectFormat());
             return QSharedPointer<Ptv::Resource::ResourceImage>();
         },
         false},
        {"whether it has a source in a direct format",
         [](ImageResolver& resolver) {
             EXPECT_FALSE(resolver.hasSourceInDirectFormat());
             return QSharedPointer<Ptv::Resource::ResourceImage>();
         },
         false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Resource* resource = addResource(test.name, "bitmap", Source::Linked, path("missing.png"));
        auto resolver =
            std::make_unique<ImageResolver>(ImageResolver::ResourceBox(resource), UVTileCoordinate::invalid());
        int heard = 0;
        // Pushed after the resolver is built, so what the sink hears comes from the question asked
        // below. A second line is harmless, since reset() on an empty unique_ptr does nothing.
        const Ptv::Core::Log::ScopedPushLogDelegate sink(QSharedPointer<ActingLogSink>::create([&] {
            ++heard;
            resolver.reset();
        }));
        // The object behind `*resolver` is destroyed during this call, so the answer has to come
        // back as a share of its own and not as a reference into the resolver.
        const QSharedPointer<Ptv::Resource::ResourceImage> image = test.ask(*resolver);
        EXPECT_EQ(resolver, nullptr);
        // Makes sure that the sink really ran; without a logged line the test would prove nothing.
        EXPECT_GE(heard, 1);
        EXPECT_EQ(!image.isNull(), test.answer);
        if (image) {
            EXPECT_FALSE(image->isLoaded());
        }
    }
}

// A log sink deletes the resource when its bytes cannot be read: the
// resolver of its bytes goes with it, read directly or by the first decode
// of its image; the readers get nothing read and the image holder.
TEST_F(ImageResolverTest, ALogSinkMayDeleteTheResourceWhoseBytesCannotBeRead)
{
    for (const bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "the bytes read directly" : "the first decode of the image");
        Resource* resource = addResource(direct ? "direct" : "decoded", "bitmap", Source::Linked, path("missing.png"));
        const auto image = resolve(resource);
        // Both handles are taken before the sink is pushed: after the first logged line the
        // resource may be gone, and its listeners can no longer be asked.
        ResourceListener* resources = ResourceListener::getOrCreate(ResourceListener::ResourceBox(resource));
        const auto bytes = resources->getResolver(UVTileCoordinate(0, 0));
        int heard = 0;
        const Ptv::Core::Log::ScopedPushLogDelegate sink(QSharedPointer<ActingLogSink>::create([&] {
            // Only the first line deletes. The pointer dangles afterwards, so a second run without
            // this check would delete the resource twice.
            if (heard++ == 0)
                delete package->content.takeNoHistory(resource);
        }));
        if (direct) {
            // The resolver is deleted in the middle of its own getContent(), which still has to
            // return, with empty content.
            EXPECT_TRUE(dynamic_cast<ResourceResolver*>(bytes->get())->getContent().isEmpty());
        } else {
            // The image resolver goes as well, since its resource owns the listener. The reader
            // still gets a holder, just not a loaded one.
            const QSharedPointer<Ptv::Resource::ResourceImage> holder = resolverOf(image).getResourceImage();
            ASSERT_FALSE(holder.isNull());
            EXPECT_FALSE(holder->isLoaded());
        }
        // The outer pointer belongs to the test and stays; the resolver in it went with the
        // resource, whichever way the bytes were read.
        EXPECT_EQ(bytes->get(), nullptr);
        EXPECT_GE(heard, 1);
    }
}

TEST_F(ImageResolverTest, AResolverOfAGoneResourceIsEmpty)
{
    writeFile("wood.png", pngOfColor(Qt::red, 2, 2));
    Resource* resource = addResource("wood", "bitmap", Source::None, path("wood.png"));
    const auto handle = resolve(resource);
    // The holder has to be fetched before the deletion. Afterwards `handle->get()` is null, and
    // resolverOf would dereference it.
    const QSharedPointer<Ptv::Resource::ResourceImage> image = resolverOf(handle).getResourceImage();
    delete package->content.takeNoHistory(resource);
    EXPECT_EQ(handle->get(), nullptr);
    // A reader's copy of the image holder stays valid.
    EXPECT_TRUE(image->isLoaded());
}
