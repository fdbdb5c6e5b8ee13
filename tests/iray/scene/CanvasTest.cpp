/*
 * Checks canvas buffers and the objects that present them to the SDK: pixel type tables, component
 * conversion, tile access, subsampling, size limits, buffers made over surfaces or by the SDK, and
 * the memory observer. Most tests create a buffer, wrap it in a canvas, write or read through the
 * canvas's tile and compare with the buffer's raw memory. The observer sits in one slot for the
 * whole process, so each test that installs one takes it out again before the observer ends. The
 * last two tests replace the observer while other threads are calling it.
 */
#include "../RendererTestSupport.h"

#include "iray/scene/BaseCanvas.h"
#include "iray/scene/Canvas.h"
#include "iray/scene/CanvasMemoryObserver.h"
#include "core/CallsUnderWay.h"
#include "support/TestSupport.h"
#include "iray/scene/IRayCanvas.h"
#include "iray/scene/IRayTile.h"
#include "image/surfaces/Surface.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>

using namespace Ptv::IRay;
using Ptv::Surfaces::Surface;
using Ptv::Surfaces::SurfaceDesc;

namespace {

// The handle takes over the reference that the new canvas starts with. A null buffer is allowed
// and makes an empty canvas.
rsdk::Handle<IRayCanvas> present(const Canvas::SPtr& canvas)
{
    return rsdk::Handle<IRayCanvas>(new IRayCanvas(canvas));
}

// The handle takes over the reference returned by get_tile. Callers pass a temporary canvas and go
// on using the tile, so a tile has to stay usable after the last outside handle on its canvas is
// gone.
rsdk::Handle<rsdk::ITile> tileOf(const rsdk::Handle<IRayCanvas>& canvas)
{
    return rsdk::Handle<rsdk::ITile>(canvas->get_tile(0));
}

TEST(CanvasTest, TypeTables)
{
    EXPECT_EQ(pixelTypeName(PixelRgb16), "Rgb_16");
    // A number outside the table gives empty text here, whereas canvasTypeName falls back to "Rgb"
    // below.
    EXPECT_EQ(pixelTypeName(14), "");
    EXPECT_EQ(pixelTypeFromName("Color"), PixelColor);
    EXPECT_EQ(pixelTypeFromName("Rgb"), PixelRgb);
    EXPECT_EQ(pixelTypeFromName("rgb"), NoPixelType);
    // Rgb takes four bytes per pixel in a buffer but three in a tile, so the two sizes must not be
    // swapped when memory is measured or addressed.
    EXPECT_EQ(bytesPerPixel(PixelRgb), 4u);
    EXPECT_EQ(tileBytesPerPixel(PixelRgb), 3u);
    EXPECT_EQ(bytesPerPixel(-1), 0u);
    EXPECT_EQ(canvasTypeName(99), "Rgb");
    // A canvas the SDK makes for 16-bit pixels holds 16-bit pixels.
    EXPECT_EQ(canvasTypeName(PixelRgb16), "Rgb_16");
    EXPECT_EQ(canvasKindName(KindIrradiance), "irradiance");
    EXPECT_EQ(canvasKindName(KindPlain), "");
    // An unknown kind is treated as a result, in its name and in its pixel type alike.
    EXPECT_EQ(canvasKindName(40), "result");
    EXPECT_EQ(canvasKindPixelType(KindNormal), PixelFloat32x3);
    EXPECT_EQ(canvasKindPixelType(40), PixelRgba);
}

TEST(CanvasTest, ComponentConversions)
{
    struct Case
    {
        float value;
        unsigned byte;
        unsigned word;
        unsigned long long full;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Values are clamped to 0..1 first, and NaN counts as 0. The 8 and 16 bit results drop the
    // fraction: 0.5 * 255 = 127.5 becomes 127 and 0.5 * 65535 = 32767.5 becomes 32767. The 32 bit
    // result for 0.5 is exactly half of 2^32.
    const std::vector<Case> cases = {{1.5f, 255, 65535, 4294967295ull},
                                     {1.0f, 255, 65535, 4294967295ull},
                                     {0.5f, 127, 32767, 2147483648ull},
                                     {0.0f, 0, 0, 0},
                                     {-0.5f, 0, 0, 0},
                                     {nan, 0, 0, 0},
                                     {std::numeric_limits<float>::infinity(), 255, 65535, 4294967295ull}};
    for (const Case& c : cases) {
        EXPECT_EQ(TileComponents::encode<unsigned char>(c.value), c.byte) << c.value;
        EXPECT_EQ(TileComponents::encode<unsigned short>(c.value), c.word) << c.value;
        EXPECT_EQ(TileComponents::encode<unsigned int>(c.value), c.full) << c.value;
    }
    EXPECT_FLOAT_EQ(TileComponents::decode<unsigned char>(255), 1.0f);
    EXPECT_FLOAT_EQ(TileComponents::decode<unsigned short>(65535), 1.0f);
    EXPECT_FLOAT_EQ(TileComponents::decode<unsigned int>(2147483648u), 0.5f);
}

TEST(CanvasTest, TilesReadAndWriteTheBuffer)
{
    struct Case
    {
        CanvasKind kind;
        std::vector<float> written;
        std::vector<float> read; // empty: the output is left as it was
    };
    // What is read back depends on the layout. Eight bit results come back in steps of 1/255, so
    // 0.2 is 51/255. Float results keep values outside 0..1. Depth has one component, which is
    // repeated in red, green and blue with alpha 1. Irradiance has three, so the fourth value
    // written is dropped and alpha reads as 1.
    const std::vector<Case> cases = {
        {KindResult, {0.2f, 0.4f, 0.6f, 0.8f}, {51 / 255.f, 102 / 255.f, 153 / 255.f, 204 / 255.f}},
        {KindResultFp, {0.25f, -2.0f, 7.5f, 1.0f}, {0.25f, -2.0f, 7.5f, 1.0f}},
        {KindDepth, {3.5f, 9, 9, 9}, {3.5f, 3.5f, 3.5f, 1.0f}},
        {KindIrradiance, {1, 2, 3, 9}, {1, 2, 3, 1}},
        {KindMaterialId, {1.0f, 0, 0, 0}, {1.0f, 1.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        // Width and height differ so that swapped coordinates would show. The first positions
        // outside are x = 4 and y = 3, which are tried below.
        const Canvas::SPtr buffer = Canvas::create(c.kind, 4, 3);
        ASSERT_TRUE(buffer);
        const auto canvas = present(buffer);
        EXPECT_EQ(canvas->getName(), canvasKindName(c.kind));
        EXPECT_EQ(std::string(canvas->get_type()), pixelTypeName(canvasKindPixelType(c.kind)));
        const auto tile = tileOf(canvas);
        ASSERT_TRUE(tile);
        tile->set_pixel(2, 1, c.written.data());
        // The start value lies outside all expected results, so a component that get_pixel skips
        // fails the comparison.
        float out[4] = {-9, -9, -9, -9};
        tile->get_pixel(2, 1, out);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(out[i], c.read[i], 1e-6) << canvasKindName(c.kind) << " " << i;
        // Outside the tile nothing is read or written.
        float untouched[4] = {-9, -9, -9, -9};
        tile->get_pixel(4, 0, untouched);
        tile->set_pixel(0, 3, c.written.data());
        EXPECT_EQ(untouched[0], -9.0f);
    }

    // A layout that gives no colour leaves the output as it was.
    const Canvas::SPtr pairs = Canvas::create(
        PixelFloat32x2, std::make_shared<Surface>(SurfaceDesc(2, 2, Ptv::Surfaces::GrayAlphaFloat), 64));
    ASSERT_TRUE(pairs);
    const auto pairTile = tileOf(present(pairs));
    const float pair[4] = {0.5f, 0.75f, 9, 9};
    pairTile->set_pixel(1, 1, pair);
    float kept[4] = {-1, -1, -1, -1};
    pairTile->get_pixel(1, 1, kept);
    EXPECT_EQ(kept[0], -1.0f);
    // The write did reach the memory: pixel (1, 1) of a buffer two pixels wide with two floats
    // each starts at (1 * 2 + 1) * 2 = 6, and its second component is float 7.
    EXPECT_EQ(reinterpret_cast<const float*>(pairs->getPixels())[7], 0.75f);
}

TEST(CanvasTest, EmptyCanvasAndLayers)
{
    // A canvas without a buffer answers every query with a neutral value, so callers have to
    // expect a null tile and a size of zero.
    const auto empty = present(nullptr);
    EXPECT_EQ(empty->get_tile(0), nullptr);
    EXPECT_EQ(empty->get_resolution_x(), 0u);
    EXPECT_EQ(empty->get_resolution_y(), 0u);
    EXPECT_EQ(empty->get_gamma(), 1.0f);

    const Canvas::SPtr buffer = Canvas::create(KindResult, 2, 2);
    buffer->setGamma(2.2f);
    const auto canvas = present(buffer);
    // There is a single layer, number 0, and a request for any later one gives null.
    EXPECT_EQ(canvas->get_tile(1), nullptr);
    EXPECT_EQ(canvas->get_layers_size(), 1u);
    EXPECT_EQ(canvas->get_gamma(), 2.2f);
    // Setting the gamma through the presented canvas does not reach the buffer, whose own value
    // stays at 2.2.
    canvas->set_gamma(1.0f);
    EXPECT_EQ(buffer->getGamma(), 2.2f);
    // Queries answer the canvas, its base and the root interface.
    for (rsdk::Iid id : {rsdk::Iid::Canvas, rsdk::Iid::CanvasBase, rsdk::Iid::Interface})
        EXPECT_TRUE(rsdk::Handle<rsdk::IInterface>(canvas->get_interface(id)).isValid());
    EXPECT_FALSE(rsdk::Handle<rsdk::IInterface>(canvas->get_interface(rsdk::Iid::Tile)).isValid());
}

TEST(CanvasTest, SubsampledTileKeepsTheFullRowLength)
{
    const Canvas::SPtr buffer = Canvas::create(KindResultFp, 100, 50);
    ASSERT_TRUE(buffer);
    const auto canvas = present(buffer);
    // The divisor shrinks the reported size from 100 x 50 to 50 x 25 while the buffer keeps its
    // memory and its layout.
    canvas->tile()->setDivisor(2);
    EXPECT_EQ(canvas->get_resolution_x(), 50u);
    EXPECT_EQ(canvas->get_resolution_y(), 25u);
    const float value[4] = {1, 2, 3, 4};
    canvas->tile()->set_pixel(1, 1, value);
    const float* pixels = reinterpret_cast<const float*>(buffer->getPixels());
    // Row 1 still begins after 100 pixels, so pixel (1, 1) is number 101 and its third component
    // is float 101 * 4 + 2. With rows of the reduced width it would be pixel 51.
    EXPECT_EQ(pixels[101 * 4 + 2], 3.0f);
    // The part beyond the subsampled resolution is not addressed.
    canvas->tile()->set_pixel(60, 0, value);
    EXPECT_EQ(pixels[60 * 4], 0.0f);
}

TEST(CanvasTest, SizesAreChecked)
{
    EXPECT_FALSE(Canvas::create(KindResult, 0, 10));
    // A width of 2^33 does not fit 32 bits. In the next two calls each side does fit, but the byte
    // count does not fit 64 bits: 2^31 * 2^31 pixels of 16 bytes are 2^66, which would wrap to 0
    // and pass as a tiny buffer if multiplied unchecked.
    EXPECT_FALSE(Canvas::create(KindResult, std::uint64_t(1) << 33, 1));
    EXPECT_FALSE(Canvas::create(KindResultFp, std::uint64_t(1) << 31, std::uint64_t(1) << 31));
    EXPECT_FALSE(Canvas::create(KindResult, 0xFFFFFFFFull, 0xFFFFFFFFull));
}

// Keeps the balance of bytes announced and bytes released. It is signed so that releasing too much
// shows as a negative number, and not atomic because its test uses a single thread.
class CountingObserver final : public CanvasMemoryObserver
{
public:
    void allocated(std::uint64_t bytes) override { live += static_cast<std::int64_t>(bytes); }
    void released(std::uint64_t bytes) override { live -= static_cast<std::int64_t>(bytes); }
    std::int64_t live = 0;
};

TEST(CanvasTest, MemoryObserverSeesEveryBuffer)
{
    CountingObserver observer;
    EXPECT_TRUE(setCanvasMemoryObserver(&observer));
    {
        const Canvas::SPtr buffer = Canvas::create(KindIrradiance, 10, 10);
        // 10 * 10 pixels of three 4-byte floats are 1200 bytes. Presenting the buffer adds
        // nothing, since the canvas refers to the same memory.
        EXPECT_EQ(observer.live, 1200);
        const auto canvas = present(buffer);
        EXPECT_EQ(observer.live, 1200);
    }
    EXPECT_EQ(observer.live, 0);
    // The slot holds a plain pointer, so it is emptied before the local observer goes out of
    // scope.
    EXPECT_TRUE(setCanvasMemoryObserver(nullptr));
}

TEST(CanvasTest, BuffersOverSurfaces)
{
    struct Case
    {
        Ptv::Surfaces::SurfaceFormat format;
        std::int32_t pixelType; // 14: no buffer
        // Whether the buffer uses the surface's own memory instead of a converted copy.
        bool shared;
    };
    using namespace Ptv::Surfaces;
    // Formats whose layout equals a pixel type are shared, as RGBAFloat and RGB16 are. RGBAHalf
    // and BGRA8 are converted into new memory. The formats with two components give no buffer when
    // no pixel type is named.
    const std::vector<Case> cases = {{GrayAlpha8, NoPixelType, false}, {RGBAHalf, PixelFloat32x4, false},
                                     {RGBAFloat, PixelColor, true},    {BGRA8, PixelRgba, false},
                                     {RGB16, PixelRgb16, true},        {GrayAlphaFloat, NoPixelType, false}};
    for (const Case& c : cases) {
        auto surface = std::make_shared<Surface>(SurfaceDesc(3, 2, c.format), Surface::DefaultAlignment);
        surface->fill(0.5f, 0.25f, 1.0f, 1.0f);
        const Canvas::SPtr buffer = Canvas::create(surface);
        if (c.pixelType == NoPixelType) {
            EXPECT_FALSE(buffer) << int(c.format);
            continue;
        }
        ASSERT_TRUE(buffer) << int(c.format);
        EXPECT_EQ(buffer->getPixelType(), c.pixelType);
        EXPECT_EQ(buffer->getKind(), KindPlain);
        EXPECT_EQ(buffer->getPixels() == surface->pixels, c.shared) << int(c.format);
        const auto tile = tileOf(present(buffer));
        float out[4] = {};
        tile->get_pixel(2, 1, out);
        // The tolerance covers the rounding of the 8 bit format, where one step is about 0.004.
        EXPECT_NEAR(out[0], 0.5f, 0.01f) << int(c.format);
        EXPECT_NEAR(out[1], 0.25f, 0.01f) << int(c.format);
    }

    // Rows with padding are taken as a packed copy, never addressed packed
    // over padded memory.
    auto padded = std::make_shared<Surface>(SurfaceDesc(3, 2, RGBAFloat), Surface::DefaultAlignment);
    // Two rows of 16 floats each. Three pixels fill 12 of them, so four floats of padding end
    // every row and the second row begins at float 16, not at 12.
    std::vector<float> block(2 * 16, 0.0f);
    Surface::SPtr view = std::make_shared<Surface>(block.data(), [] {
        SurfaceDesc desc(3, 2, RGBAFloat);
        desc.stride = 16 * sizeof(float);
        return desc;
    }());
    block[16 + 2 * 4] = 0.75f; // pixel (2, 1), red
    const Canvas::SPtr fromPadded = Canvas::create(view);
    ASSERT_TRUE(fromPadded);
    EXPECT_NE(fromPadded->getPixels(), reinterpret_cast<std::uint8_t*>(block.data()));
    float out[4] = {};
    tileOf(present(fromPadded))->get_pixel(2, 1, out);
    EXPECT_EQ(out[0], 0.75f);

    // A surface of another pixel size is refused for a given pixel type.
    EXPECT_FALSE(Canvas::create(PixelColor, std::make_shared<Surface>(SurfaceDesc(2, 2, RGBA8), 64)));

    // A surface value is copied into a packed, aligned surface.
    Surface value(SurfaceDesc(2, 2, RGBA8), 64);
    value.fill(1, 0, 0, 1);
    const Canvas::SPtr copied = Canvas::create(value);
    ASSERT_TRUE(copied);
    // Different addresses show that the pixels were copied, so the buffer does not depend on the
    // local surface.
    EXPECT_NE(copied->getPixels(), value.pixels);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(copied->getPixels()) % 64, 0u);
}

class SdkCanvasTest : public RendererTest::RendererFixture
{
};

TEST_F(SdkCanvasTest, BuffersMadeByTheSdk)
{
    for (PixelType type : {PixelRgba, PixelRgb16, PixelColor}) {
        const Canvas::SPtr buffer = Canvas::create(&context(), type, 8, 4);
        ASSERT_TRUE(buffer) << type;
        EXPECT_EQ(buffer->getKind(), KindPlain);
        const auto tile = tileOf(present(buffer));
        const float value[4] = {1.0f, 0.5f, 0.25f, 1.0f};
        // The last pixel is inside the SDK's memory for every type.
        tile->set_pixel(7, 3, value);
        float out[4] = {};
        tile->get_pixel(7, 3, out);
        EXPECT_NEAR(out[1], 0.5f, 0.01f) << type;
    }
    const Canvas::SPtr rgbea = Canvas::create(&context(), PixelRgbea, 2, 2);
    ASSERT_TRUE(rgbea);
    const auto rgbeaTile = tileOf(present(rgbea));
    const float value[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    rgbeaTile->set_pixel(1, 0, value);
    EXPECT_EQ(rgbea->getPixels()[5], 255);
    // An Rgbea tile accepts a write but gives no colour on reading, so the output keeps its -1.
    float kept[4] = {-1, -1, -1, -1};
    rgbeaTile->get_pixel(1, 0, kept);
    EXPECT_EQ(kept[0], -1.0f);
    EXPECT_TRUE(Canvas::create(&context(), KindResultFp, 2, 2));
    // A number that is no pixel type and a missing context both give a null buffer.
    EXPECT_FALSE(Canvas::create(&context(), PixelType(40), 2, 2));
    EXPECT_FALSE(Canvas::create(nullptr, PixelRgba, 2, 2));
}

TEST_F(SdkCanvasTest, BaseCanvasIsItsOwnTile)
{
    const rsdk::Handle<rsdk::IImage_api> api(
        static_cast<rsdk::IImage_api*>(context().getNeuray()->get_api_component(rsdk::Iid::ImageApi)));
    ASSERT_TRUE(api);
    const rsdk::Handle<rsdk::ICanvas> made(api->create_canvas("Color", 8, 4, 1, false, 0.0f));
    ASSERT_TRUE(made);
    const rsdk::Handle<BaseCanvas> base(new BaseCanvas(made.get()));
    // With divisor 2 the 8 x 4 canvas reports 4 x 2. Unlike the subsampled tile above, this one
    // numbers its pixels by the reduced width and packs them from the start of the SDK canvas.
    base->setDivisor(2);
    EXPECT_EQ(base->get_resolution_x(), 4u);
    EXPECT_EQ(base->get_resolution_y(), 2u);
    const rsdk::Handle<rsdk::ITile> tile(base->get_tile(0));
    // The canvas is cast to its tile base before the addresses are compared, because with several
    // base classes each base part can have an address of its own.
    EXPECT_EQ(static_cast<const void*>(tile.get()), static_cast<const void*>(static_cast<rsdk::ITile*>(base.get())));
    const float value[4] = {1, 2, 3, 4};
    // Pixel (1, 1) of the 4-wide canvas is index 5: SDK pixel (5, 0).
    base->set_pixel(1, 1, value);
    float out[4] = {};
    // Reading from the SDK's tile bypasses the mapping and shows where the value really went. The
    // read through the canvas afterwards shows that both directions map alike.
    base->sdkTile()->get_pixel(5, 0, out);
    EXPECT_EQ(out[2], 3.0f);
    base->get_pixel(1, 1, out);
    EXPECT_EQ(out[3], 4.0f);
}

} // namespace

TEST(CanvasTest, ReplacingTheMemoryObserverWaitsForItsCallsOnOtherThreads)
{
    // Another thread makes and drops buffers without pause while this one
    // installs an observer, lets it be called, takes it out and ends it: no
    // call may still run in the ended observer.
    struct Observer final : CanvasMemoryObserver
    {
        // The counter belongs to the test and not to the observer, because it is read after the
        // observers have been destroyed.
        explicit Observer(std::atomic<int>& late) : late(late) {}
        ~Observer() override { alive = false; }
        void allocated(std::uint64_t) override { call(); }
        void released(std::uint64_t) override { call(); }
        void call()
        {
            // Counted on entry, so the test's thread stops waiting while this call is still in its
            // loop. That makes it likely that the observer is replaced in the middle of a call.
            ++calls;
            // Keeps the call busy long enough to overlap the replacement, and leaves early once
            // the observer has been ended.
            for (int i = 0; i < 2000 && alive; ++i)
                spin.fetch_add(1, std::memory_order_relaxed);
            if (!alive)
                ++late;
        }
        std::atomic<int>& late;
        std::atomic<bool> alive{true};
        std::atomic<int> calls{0};
        std::atomic<int> spin{0};
    };
    std::atomic<int> late{0};
    std::atomic<bool> stop{false};
    // Each buffer is a temporary that is dropped at once, so every pass can make one call to
    // allocated and one to released.
    std::thread maker([&] {
        while (!stop)
            Canvas::create(KindResult, 4, 4);
    });
    for (int round = 0; round < 200; ++round) {
        auto observer = std::make_unique<Observer>(late);
        EXPECT_TRUE(setCanvasMemoryObserver(observer.get()));
        // Without a call first, the observer could be taken out before the other thread ever met
        // it, and the round would test nothing.
        while (observer->calls == 0)
            std::this_thread::yield();
        // The observer may be destroyed on the next line only because this call returns true after
        // the calls still running in it have ended.
        EXPECT_TRUE(setCanvasMemoryObserver(nullptr));
        observer.reset();
    }
    stop = true;
    maker.join();
    EXPECT_EQ(late, 0);
}

// The observer replaced from inside a callback (marked under way) that the
// observer's call on another thread waits for: waiting for that call would
// never end, so one of the two waits is not begun. When it is the
// replacement's, it answers false while the replaced observer is still
// being called, which ends once the callback has returned; the caller keeps
// the observer until then and then waits for it. Bounded by a time-out:
// threads still waiting then are left (with what they use) and the test
// fails.
TEST(CanvasTest, ReplacingTheObserverTellsWhenItCouldNotWaitForItsCalls)
{
    // Everything the two threads of one round share. Both hold it by shared pointer, so the
    // observer inside stays alive even if the test gives up on a thread that never returns.
    struct Round
    {
        struct Observer final : CanvasMemoryObserver
        {
            explicit Observer(Round& round) : round(round) {}
            void allocated(std::uint64_t) override
            {
                // The flag also tells the replacing thread that the observer's call has begun.
                if (round.inside.exchange(true))
                    return; // once, in the maker's first buffer
                // Waits for the callback under way on the replacing thread.
                round.observerWaited = Ptv::Core::CallsUnderWay::waitForOthers(&round.callback);
                // Set after the wait has ended or was declined, so a refusal can be checked
                // against a call that was really still running.
                round.left = true;
            }
            void released(std::uint64_t) override {}
            Round& round;
        };
        Observer observer{*this};
        // Its address alone is used, as the key under which the callback is marked as under way.
        int callback = 0;
        std::atomic<bool> inside{false};
        std::atomic<bool> left{false};
        std::atomic<bool> observerWaited{false};
        std::atomic<bool> stillCalledAtRefusal{false};
        // Stays -1 until the replacement has answered, then holds 1 if it waited for the
        // observer's calls and 0 if it could not.
        std::atomic<int> answer{-1};
        std::atomic<int> returned{0};
    };
    int refused = 0;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        auto shared = std::make_shared<Round>();
        Round* r = shared.get();
        std::thread replacer([shared] {
            {
                // The mark lasts until the end of this inner scope. The observer's call waits for
                // it, so it has to be lifted before that call can end.
                const Ptv::Core::CallsUnderWay::Running callback(&shared->callback);
                EXPECT_TRUE(setCanvasMemoryObserver(&shared->observer));
                TestSupport::waitUntil([&] { return shared->inside.load(); }, 10000);
                // Lets the observer's call begin its wait.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                const bool waited = setCanvasMemoryObserver(nullptr);
                shared->stillCalledAtRefusal = !waited && !shared->left.load();
                shared->answer = waited ? 1 : 0;
            }
            // Counted outside the scope, when the callback's mark is already gone.
            shared->returned.fetch_add(1);
        });
        std::thread maker([shared] {
            // The maker builds a single buffer, so it waits for the observer to be installed. A
            // buffer built earlier would go unheard and the round would never meet the cycle.
            TestSupport::waitUntil([&] { return canvasMemoryObserver() != nullptr; }, 10000);
            Canvas::create(KindResult, 4, 4);
            shared->returned.fetch_add(1);
        });
        if (!TestSupport::waitUntil([&] { return r->returned.load() == 2; }, 30000)) {
            ADD_FAILURE() << r->returned.load() << " of 2 threads returned";
            // Joining a stuck thread would hang the whole test program, so both are let go after
            // the failure is recorded.
            replacer.detach();
            maker.detach();
            new std::shared_ptr<Round>(std::move(shared)); // kept for the stuck threads
            return;
        }
        replacer.join();
        maker.join();
        ASSERT_NE(r->answer.load(), -1);
        // Exactly one of the two waits was not begun.
        EXPECT_NE(r->answer.load() == 0, !r->observerWaited.load());
        // Which side gives way depends on which wait began first, so both outcomes are accepted
        // and the refusals are counted.
        if (r->answer.load() == 0) {
            ++refused;
            EXPECT_TRUE(r->stillCalledAtRefusal.load()) << "refused while no call was left";
        }
        // Waiting is possible here because this thread is not inside the callback. It has to
        // succeed before the round, and the observer in it, is given up.
        EXPECT_TRUE(Ptv::Core::CallsUnderWay::waitForOthers(&r->observer)) << "the call has ended";
    }
    // At least one of the ten rounds has to end in a refusal, or the check of the false answer
    // would never have run.
    EXPECT_GT(refused, 0) << "the replacement never met the cycle";
}
