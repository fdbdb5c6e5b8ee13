/*
 * Checks which image resolvers an ImageListener hands out for a bitmap resource, which of them it
 * keeps alive itself, and when their changes reach its imageChanged signal. The fixture writes
 * images of different sizes, so the size alone tells which file a resolver decoded. The tests
 * change a resource through its ResourceListener and watch the ImageListener's signal and handles.
 * The last part wraps the same setup in an emitter point and gives it to a table of listener
 * actions.
 */
#include "ImageTestDoubles.h"
#include "ResourcesFixture.h"

#include <QPointer>

#include "core/UVTileCoordinate.h"
#include "image/core/CachedSurface.h"
#include "mvxdata/content/BinEmbedded.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/graph/UVTileUsageRecorder.h"
#include "mvxdatacontrol/resources/ImageListener.h"
#include "mvxdatacontrol/resources/ImageResolver.h"
#include "mvxdatacontrol/resources/ResourceImage.h"
#include "mvxdatacontrol/resources/ResourceListener.h"
#include "support/EmitterRowSlotEdits.h"

#include <functional>
#include <memory>
#include <vector>

using namespace Ptv::MVXData::Content;
using namespace Ptv::MVXDataControl;
using namespace ResolverTest;
using Ptv::Core::UVTileCoordinate;
using ResourcesTest::Source;

class ImageListenerTest : public ResourcesTest::ResourcesFixture
{
protected:
    // The sizes 4x2, 8x8 and 16x8 must stay different, because the tests recognise a decoded file
    // by its size. The two tile files are what `tile_$(udim).png` gives for the tiles (0, 0) and
    // (1, 0).
    void SetUp() override
    {
        ResourcesFixture::SetUp();
        registerResolverCodecs();
        writeFile("wood.png", pngOfColor(Qt::red, 4, 2));
        writeFile("tile_1001.png", pngOfColor(Qt::red, 8, 8));
        writeFile("tile_1002.png", pngOfColor(Qt::green, 16, 8));
    }

    static ImageListener::ObjectBox box(Resource* resource) { return ImageListener::ObjectBox(resource); }
    // A handle is a shared pointer to a unique_ptr, so `handle->get()` is the resolver itself.
    // Nothing is checked here: the resource must still be there, since deleting it leaves the
    // inner pointer null.
    static QSize sizeOf(const ImageListener::ResolverHandle& handle)
    {
        return dynamic_cast<ImageResolver*>(handle->get())->getResourceImage()->getSize();
    }
};

TEST_F(ImageListenerTest, OnlyLoadedBitmapsHaveOne)
{
    Resource* bitmap = addResource("wood", "bitmap", Source::None, path("wood.png"));
    ImageListener* listener = ImageListener::getOrCreate(box(bitmap));
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(ImageListener::getOrCreate(box(bitmap)), listener);
    EXPECT_EQ(ImageListener::find(bitmap), listener);
    EXPECT_EQ(ImageListener::findOrAttach(bitmap), listener);
    EXPECT_TRUE(ImageListener::isBitmap(box(bitmap)));

    // The type has to match exactly: another case, a trailing blank or another type gives no
    // listener, although each of these resources points at a readable image.
    for (const char* type : {"Bitmap", "bitmap ", "svg", ""}) {
        Resource* other = addResource(std::string("r") + type, type, Source::None, path("wood.png"));
        EXPECT_EQ(ImageListener::getOrCreate(box(other)), nullptr) << type;
        EXPECT_FALSE(ImageListener::isBitmap(box(other))) << type;
        EXPECT_EQ(ImageListener::find(other), nullptr) << type;
    }
    // This one has the right type but was never added to a package, and that alone is enough to
    // get no listener.
    Resource loose;
    loose.type.setValueNoHistory("bitmap");
    EXPECT_EQ(ImageListener::getOrCreate(box(&loose)), nullptr);
    EXPECT_FALSE(ImageListener::isBitmap(box(&loose)));
    EXPECT_EQ(ImageListener::getOrCreate({}), nullptr);
    EXPECT_EQ(ImageListener::findOrAttach(package), nullptr); // not a resource

    // The resource owns it.
    QPointer<ImageListener> guard(listener);
    // takeNoHistory gives the resource out of the package, so the test deletes it. The QPointer
    // turns null when the listener dies with it; the plain `listener` pointer must not be used
    // from here on.
    delete package->content.takeNoHistory(bitmap);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(ImageListenerTest, TheImageOfAPathWithoutVariablesIsHeldAndFollowed)
{
    Resource* resource = addResource("wood", "bitmap", Source::None, path("wood.png"));
    ImageListener* listener = ImageListener::getOrCreate(box(resource));
    EXPECT_FALSE(listener->hasPathVariables());
    int changes = 0;
    QObject::connect(listener, &ImageListener::imageChanged, [&] { ++changes; });

    // A weak pointer adds no owner, so expired() tells whether anybody else still holds the
    // resolver.
    std::weak_ptr<std::unique_ptr<Resolver>> held;
    {
        // Without path variables every tile has the one resolver.
        const auto first = listener->getImageResolver(UVTileCoordinate(0, 0));
        const auto second = listener->getImageResolver(UVTileCoordinate(3, 1));
        EXPECT_EQ(first, second);
        EXPECT_EQ(sizeOf(first), QSize(4, 2));
        held = first;
    }
    // The listener holds it when the callers let go, and announces its new
    // images: nobody needs to hold it for the resource to be followed.
    EXPECT_FALSE(held.expired());
    // The same resolver decodes the other file: the size goes from 4x2 to 16x8 while the handle
    // stays equal to the one seen first.
    ResourceListener::getOrCreate(ResourceListener::ResourceBox(resource))->relocate(path("tile_1002.png"));
    EXPECT_GT(changes, 0);
    EXPECT_EQ(sizeOf(listener->getImageResolver(UVTileCoordinate(0, 0))), QSize(16, 8));
    EXPECT_EQ(listener->getImageResolver(UVTileCoordinate(0, 0)), held.lock());
}

TEST_F(ImageListenerTest, ImageChangesOfTheHeldResolverAreAnnounced)
{
    Resource* resource = addResource("wood", "bitmap", Source::None, path("wood.png"));
    ImageListener* listener = ImageListener::getOrCreate(box(resource));
    int changes = 0;
    QObject::connect(listener, &ImageListener::imageChanged, [&] { ++changes; });
    // Without a tile variable in the path, an invalid coordinate is good enough to get the
    // resolver. Asking for it emits nothing.
    const auto handle = listener->getImageResolver(UVTileCoordinate::invalid());
    EXPECT_EQ(changes, 0);

    ResourceListener::getOrCreate(ResourceListener::ResourceBox(resource))->relocate(path("tile_1002.png"));
    EXPECT_GT(changes, 0);
    EXPECT_EQ(sizeOf(handle), QSize(16, 8));

    // A pixel edit published by a holder is announced too.
    const int before = changes;
    dynamic_cast<ImageResolver*>(handle->get())
        ->getResourceImage()
        ->setSurface(std::make_shared<Ptv::Image::Core::CachedSurface>(
            nullptr, filledSurface(1, 1, Ptv::Surfaces::RGBA8, 0, 0, 0, 1)));
    EXPECT_EQ(changes, before + 1);
}

TEST_F(ImageListenerTest, TilesWithoutRecorderLiveWhileHeld)
{
    // The variable becomes 1001 + u + 10 * v: tile (0, 0) reads tile_1001.png (8x8) and tile (1,
    // 0) reads tile_1002.png (16x8).
    Resource* resource = addResource("tiles", "bitmap", Source::None, path("tile_$(udim).png"));
    ImageListener* listener = ImageListener::getOrCreate(box(resource));
    EXPECT_TRUE(listener->hasPathVariables());
    int changes = 0;
    QObject::connect(listener, &ImageListener::imageChanged, [&] { ++changes; });

    auto second = listener->getImageResolver(UVTileCoordinate(1, 0));
    EXPECT_EQ(sizeOf(second), QSize(16, 8));
    EXPECT_EQ(listener->getImageResolver(UVTileCoordinate(1, 0)), second);
    const auto first = listener->getImageResolver(UVTileCoordinate(0, 0));
    EXPECT_NE(first, second);
    EXPECT_EQ(sizeOf(first), QSize(8, 8));

    // Not in use: its changes do not reach the listener's signal.
    ResourceListener::getOrCreate(ResourceListener::ResourceBox(resource))->setColorSpace("x");
    EXPECT_EQ(changes, 0);

    std::weak_ptr<std::unique_ptr<Resolver>> released = second;
    // `second` is the last strong handle of its tile, so letting it go destroys the resolver.
    // Asking for the tile again makes a new one from the same file.
    second.reset();
    EXPECT_TRUE(released.expired());
    EXPECT_EQ(sizeOf(listener->getImageResolver(UVTileCoordinate(1, 0))), QSize(16, 8));
}

TEST_F(ImageListenerTest, ARecorderDecidesTheTilesInUse)
{
    auto recorder = s.registration.add(new UVTileUsageRecorder());
    recorder->useTile(UVTileCoordinate(1, 0));
    Resource* resource = addResource("tiles", "bitmap", Source::None, path("tile_$(udim).png"));
    ImageListener* listener = ImageListener::getOrCreate(box(resource));
    int changes = 0;
    QObject::connect(listener, &ImageListener::imageChanged, [&] { ++changes; });

    // Tile (1, 0) was in use before the listener came: it is held.
    std::weak_ptr<std::unique_ptr<Resolver>> inUse = listener->getImageResolver(UVTileCoordinate(1, 0));
    EXPECT_FALSE(inUse.expired());

    recorder->useTile(UVTileCoordinate(0, 0));
    recorder->useTile(UVTileCoordinate(0, 0)); // a second use adds nothing
    std::weak_ptr<std::unique_ptr<Resolver>> later = listener->getImageResolver(UVTileCoordinate(0, 0));
    EXPECT_FALSE(later.expired());

    // A change reaches the signal once per tile in use.
    ResourceListener::getOrCreate(ResourceListener::ResourceBox(resource))->setColorSpace("x");
    EXPECT_EQ(changes, 2); // one new image of each tile
    changes = 0;

    // Uses are counted: tile (0, 0) has two, so the first release leaves one and the resolver
    // stays, and the second leaves none and the resolver goes.
    recorder->releaseTile(UVTileCoordinate(0, 0));
    EXPECT_FALSE(later.expired()); // one use left
    recorder->releaseTile(UVTileCoordinate(0, 0));
    EXPECT_TRUE(later.expired());
    recorder->releaseTile(UVTileCoordinate(5, 5)); // never used: nothing
    // Only tile (1, 0) is still in use, so a change that gave two signals before now gives one.
    ResourceListener::getOrCreate(ResourceListener::ResourceBox(resource))->setColorSpace("y");
    EXPECT_EQ(changes, 1);
}

TEST_F(ImageListenerTest, CommitWritesPendingEditsOfLiveResolvers)
{
    Resource* resource = addResource("icon", "bitmap", Source::Embedded, QString(), pngOfColor(Qt::red, 2, 2));
    ImageListener* listener = ImageListener::getOrCreate(box(resource));
    const std::string before = resource->source.childAs<BinEmbedded>()->strdata.value();
    listener->commitResolvers(); // nothing alive, nothing pending
    EXPECT_EQ(resource->source.childAs<BinEmbedded>()->strdata.value(), before);

    const auto handle = listener->getImageResolver(UVTileCoordinate::invalid());
    auto* resolver = dynamic_cast<ImageResolver*>(handle->get());
    // Publishing a blue surface over the red image makes an edit pending. Its encoded text must
    // differ from the red one, which is how the test sees that the commit wrote something.
    resolver->getResourceImage()->setSurface(std::make_shared<Ptv::Image::Core::CachedSurface>(
        nullptr, filledSurface(2, 2, Ptv::Surfaces::BGRA8, 0, 0, 1, 1)));
    listener->commitResolvers();
    EXPECT_FALSE(resolver->hasPendingEdits());
    EXPECT_NE(resource->source.childAs<BinEmbedded>()->strdata.value(), before);
}

TEST_F(ImageListenerTest, HandlesOfAGoneResourceAreEmpty)
{
    Resource* resource = addResource("tiles", "bitmap", Source::None, path("tile_$(udim).png"));
    ImageListener* listener = ImageListener::getOrCreate(box(resource));
    const auto handle = listener->getImageResolver(UVTileCoordinate(0, 0));
    ASSERT_NE(handle->get(), nullptr);
    // Deleting the resource empties the inner pointer, while the test's share keeps the outer one
    // alive. Whoever holds a handle has to look at `handle->get()` again after anything that can
    // delete the resource.
    delete package->content.takeNoHistory(resource);
    EXPECT_NE(handle, nullptr);
    EXPECT_EQ(handle->get(), nullptr);
}

// ---- Every listener action ----------------------------------------------------------------

namespace {

/// The listener of a bitmap resource whose image is held (the resource owns
/// the listener: dropping it deletes the resource): moving the resource to
/// the other image is the change each call announces. With `resolved`,
/// the image was read once before, so that each change decodes it again
/// and publishes the new one (ImageResolver's resolve) before it is told.
class ImagePoint : public TestSupport::EmitterPoint
{
public:
    explicit ImagePoint(bool resolved)
    {
        // The fixture is a plain member here and not run by the test framework, so SetUp has to be
        // called by hand before anything else uses it.
        m_data.SetUp();
        m_resource = m_data.addResource("wood", "bitmap", Source::None, m_data.path("wood.png"));
        m_listener = ImageListener::getOrCreate(ImageListener::ObjectBox(m_resource));
        m_handle = m_listener->getImageResolver(UVTileCoordinate::invalid());
        if (resolved) {
            EXPECT_EQ(dynamic_cast<ImageResolver*>(m_handle->get())->getResourceImage()->getSize(), QSize(4, 2));
        }
        // The handle goes first, then the resource and with it the listener. Afterwards m_resource
        // is null and m_listener dangles, so neither listen() nor reach() may follow.
        drop = [this] {
            m_handle.reset();
            delete m_data.package->content.takeNoHistory(m_resource);
            m_resource = nullptr;
        };
    }
    std::function<void()> listen(std::function<void()> heard) override
    {
        // The direct connection runs `heard` inside the emit, so an action that drops the point
        // does so in the middle of the signal. With the listener as context the connection ends
        // with it, and disconnecting it later does nothing.
        const QMetaObject::Connection connection = QObject::connect(
            m_listener, &ImageListener::imageChanged, m_listener, [heard] { heard(); }, Qt::DirectConnection);
        return [connection] { QObject::disconnect(connection); };
    }
    void reach() override
    {
        // Call 1 goes to tile_1002.png, call 2 back to wood.png, call 3 to tile_1002.png again, so
        // each call really changes the path.
        const QString file = m_data.path(++m_calls % 2 == 1 ? "tile_1002.png" : "wood.png");
        ResourceListener::getOrCreate(ResourceListener::ResourceBox(m_resource))->relocate(file);
    }

private:
    /// The images of the fixture.
    class Images : public ImageListenerTest
    {
    public:
        using ImageListenerTest::SetUp;
        using ImageListenerTest::addResource;
        using ImageListenerTest::package;
        using ImageListenerTest::path;
        // testing::Test leaves TestBody pure virtual, so Images needs a body before it can be a
        // member.
        void TestBody() override {}
    };

    // Declared first and so destroyed last: m_handle is released while the fixture still exists.
    Images m_data;
    Resource* m_resource = nullptr;
    ImageListener* m_listener = nullptr;
    ImageListener::ResolverHandle m_handle;
    int m_calls = 0;
};

const std::vector<TestSupport::EmitterRow>& imageRows()
{
    // The rows hold factories, so each run gets a fresh point with its own fixture. The vector is
    // static, which keeps the returned reference valid.
    static const std::vector<TestSupport::EmitterRow> rows = {
        {"ImageListener imageChanged", [] { return std::make_unique<ImagePoint>(false); }},
        {"ImageResolver imageChanged of a resolved image", [] { return std::make_unique<ImagePoint>(true); }},
    };
    return rows;
}

} // namespace

KESTRUNE_LISTENER_ACTION_TABLE(ImageListenerActionsTest, imageRows);
