// The image layer's shared objects read on four threads at once as the first
// thing done with them once made: a surface handed to every thread that
// reads an image, the handle and manager that cache it and the codec
// registry. Every thread must find what one thread finds alone.
// scripts/check-first-use-reads.sh holds the table to the headers.
#include "image/codec/SurfaceCodecManager.h"
#include "image/codec/SurfaceCodecOptions.h"
#include "image/core/CachedSurface.h"
#include "image/core/CachedSurfaceMgr.h"
#include "image/core/ISurfaceStore.h"
#include "image/surfaces/Surface.h"
#include "image/surfaces/SurfaceFormat.h"
#include "support/FirstUseReads.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QPoint>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace Ptv::Surfaces;
using Ptv::Image::Codec::SurfaceCodecManager;
using Ptv::Image::Codec::SurfaceCodecOptions;
using Ptv::Image::Core::CachedSurface;
using Ptv::Image::Core::CachedSurfaceMgr;
using TestSupport::FirstUseRead;
using TestSupport::onFresh;

namespace {

// Results are compared as text, so a row can join several flags: the one for Surface::holds puts
// its two answers side by side as two digits.
std::string flag(bool value)
{
    return value ? "1" : "0";
}

/// A sum of the bytes of a surface's rows, with its size and format.
std::string digest(const Surface& surface)
{
    // An empty surface gets a word of its own, so that a target which was never given a size
    // cannot be taken for one filled with zeros, whose sum is 0.
    if (surface.isEmpty())
        return "empty";
    // Each byte is weighted by its place in the row, so bytes that changed places are noticed: 1,
    // 2 gives 1*1 + 2*2 = 5, while 2, 1 gives 2*1 + 1*2 = 4. The column counter has 64 bits, so
    // the products are computed in 64 bits as well.
    std::uint64_t sum = 0;
    for (std::uint32_t y = 0; y < surface.height(); ++y) {
        const std::uint8_t* row = surface.row(y);
        for (std::uint64_t x = 0; x < surface.rowBytes(); ++x)
            sum += row[x] * (x + 1);
    }
    return std::to_string(surface.width()) + "x" + std::to_string(surface.height()) + ":" +
           std::to_string(surface.format()) + ":" + std::to_string(sum);
}

std::string digest(const Surface::SPtr& surface)
{
    // A call that leaves its shared pointer unset gives a text that can be compared, instead of a
    // null dereference in the middle of a reading thread.
    return surface ? digest(*surface) : std::string("null");
}

/// An 8 by 4 RGBA image with a gradient and half-transparent pixels.
std::shared_ptr<Surface> freshSurface()
{
    // The pixels depend on nothing but their position, so any two surfaces made here have equal
    // content. That is what allows the result of one fresh object to be compared with that of
    // another.
    auto surface = std::make_shared<Surface>(SurfaceDesc(8, 4, RGBA8), 16);
    for (std::uint32_t y = 0; y < surface->height(); ++y) {
        std::uint8_t* row = surface->row(y);
        for (std::uint32_t x = 0; x < 8; ++x) {
            // The three colour channels follow different rules, so mixing them up changes the
            // digest. Nothing wraps around in a byte: the largest values are 30 * 7 = 210, 60 * 3
            // = 180 and 7 + 3 = 10. Byte 4 of row 3, which the row for Surface::row reads, belongs
            // to the pixel at x = 1 and is 30.
            row[4 * x] = std::uint8_t(30 * x);
            row[4 * x + 1] = std::uint8_t(60 * y);
            row[4 * x + 2] = std::uint8_t(x + y);
            // Even columns get 128 and odd ones 255, so the surface has transparency to find and
            // the alpha steps have pixels that change as well as pixels that do not.
            row[4 * x + 3] = x % 2 ? 255 : 128;
        }
    }
    return surface;
}

/// A destination of the same description as the source.
Surface like(const Surface& source, SurfaceFormat format = 0)
{
    // A format of 0 stands for the source's own; otherwise only the size is taken over. The pixels
    // are not set here, so a reader that writes just a part of the target has to call
    // clearPixels() first, or its digest would depend on what the memory held.
    return Surface(SurfaceDesc(source.width(), source.height(), format ? format : source.format()), 16);
}

/// A store that keeps what it is given in memory.
class SurfacesInMemory : public Ptv::Image::Core::ISurfaceStore
{
public:
    QString store(const std::shared_ptr<Surface>& surface) override
    {
        // The lock covers the counter and the map together, so two stores at the same time cannot
        // get the same key.
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Counts up before use, so the first key is "1". Keys are not given out again after a
        // remove(), so an old key cannot lead to a newer surface.
        const QString key = QString::number(++m_next);
        // The map shares ownership of the very surface it was given and makes no copy: a later
        // load() returns the same object.
        m_kept[key] = surface;
        return key;
    }
    std::shared_ptr<Surface> load(const QString& key) override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // An unknown key gives null. It is looked up with count() first because operator[] would
        // add an empty entry for it.
        return m_kept.count(key) ? m_kept[key] : nullptr;
    }
    void remove(const QString& key) override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Erasing a key that is not there does nothing, so removing twice does no harm.
        m_kept.erase(key);
    }

private:
    // Guards m_next and m_kept. Each of the three methods takes it for its whole length, as the
    // readers may reach the store from several threads.
    std::mutex m_mutex;
    int m_next = 0;
    std::map<QString, std::shared_ptr<Surface>> m_kept;
};

/// A handle of a fresh surface under a manager of its own, and the
/// manager.
struct Cached
{
    // The handle is built from the manager, so the manager has to be ready first. Members are
    // initialised in the order of their declaration, not in the order of this list.
    Cached()
        : manager(std::make_shared<CachedSurfaceMgr>(std::make_shared<SurfacesInMemory>()))
        , handle(std::make_unique<CachedSurface>(manager, freshSurface()))
    {
    }
    // Lets the handle go while this object still holds a reference to the manager.
    ~Cached() { handle.reset(); }
    // Has to stay declared above the handle, whose initialiser uses it.
    std::shared_ptr<CachedSurfaceMgr> manager;
    std::unique_ptr<CachedSurface> handle;
};

// Keeps the order of the list, so the same formats in another order count as a different result.
// An empty list gives an empty text.
std::string formatsText(const Ptv::Image::Codec::FormatList& formats)
{
    std::string text;
    for (const auto& pair : formats)
        text += pair.first.toStdString() + "=" + pair.second.toStdString() + ";";
    return text;
}

// Each row joins the name of an operation, a function that makes a new object and a reader that
// turns the result into text. The readers get a const Surface, so only const methods can be called
// on the shared one. Whatever they write to is a local of the reader, which leaves the source as
// the one surface the threads have in common. A note in brackets tells apart rows for overloads of
// one method.
std::vector<FirstUseRead> surfaceRows()
{
    using S = Surface;
    const auto fresh = freshSurface;
    return {
        onFresh("Surface::isEmpty", fresh, [](const S& s) { return flag(s.isEmpty()); }),
        onFresh("Surface::width", fresh, [](const S& s) { return std::to_string(s.width()); }),
        onFresh("Surface::height", fresh, [](const S& s) { return std::to_string(s.height()); }),
        onFresh("Surface::stride", fresh, [](const S& s) { return std::to_string(s.stride()); }),
        onFresh("Surface::format", fresh, [](const S& s) { return std::to_string(s.format()); }),
        onFresh("Surface::row", fresh, [](const S& s) { return std::to_string(s.row(3)[4]); }),
        onFresh("Surface::rowBytes", fresh, [](const S& s) { return std::to_string(s.rowBytes()); }),
        onFresh("Surface::holds", fresh,
                [](const S& s) { return flag(s.holds(s.height(), s.rowBytes())) + flag(s.holds(s.height() + 1, s.rowBytes())); }),
        onFresh("Surface::byteSize", fresh, [](const S& s) { return std::to_string(s.byteSize()); }),
        onFresh("Surface::memoryRange", fresh, [](const S& s) { return std::to_string(s.memoryRange().second); }),
        onFresh("Surface::subSurface", fresh, [](const S& s) { return digest(s.subSurface(1, 1, 4, 2)); }),
        onFresh("Surface::subSurfaceLTRB", fresh, [](const S& s) { return digest(s.subSurfaceLTRB(1, 1, 5, 3)); }),
        onFresh("Surface::view", fresh, [](const S& s) { return digest(s.view()); }),
        onFresh("Surface::hasTransparency", fresh, [](const S& s) { return flag(s.hasTransparency()); }),
        onFresh("Surface::copyTo", fresh,
                [](const S& s) {
                    // Covers both overloads in one reading: a surface that already has the right
                    // size, and an empty shared pointer that the call has to fill.
                    Surface copy = like(s);
                    s.copyTo(copy);
                    Surface::SPtr shared;
                    s.copyTo(shared);
                    return digest(copy) + "|" + digest(shared);
                }),
        onFresh("Surface::copyInto", fresh,
                [](const S& s) {
                    Surface target(SurfaceDesc(12, 6, RGBA8), 16);
                    // The 8 by 4 source does not cover the 12 by 6 target. The pixels around it
                    // keep what they held, so they need a fixed value before the digest reads
                    // them.
                    target.clearPixels();
                    s.copyInto(target, 2, 1);
                    return digest(target);
                }),
        onFresh("Surface::pasteInto", fresh,
                [](const S& s) {
                    // The target is smaller than the source and the position is negative, so the
                    // paste has to be cut off at the edges. Starting at row 1 it leaves row 0
                    // alone, which is why the target is cleared first.
                    Surface target(SurfaceDesc(6, 3, RGBA8), 16);
                    target.clearPixels();
                    s.pasteInto(target, -1, 1);
                    return digest(target);
                }),
        onFresh("Surface::pasteInto (into a shared surface)", fresh,
                [](const S& s) {
                    // Starts out null, unlike the target of the row above. Whether the call makes
                    // a surface or leaves the pointer alone, digest() has a text for it.
                    Surface::SPtr target;
                    s.pasteInto(target, QPoint(-1, 1));
                    return digest(target);
                }),
        onFresh("Surface::copyRect", fresh, [](const S& s) { return digest(s.copyRect(2, 1, 3, 3)); }),
        onFresh("Surface::premultiplyAlpha", fresh,
                [](const S& s) {
                    // Not cleared, so the digest is repeatable only because the call writes each
                    // pixel of the target. The same holds for the other readers that pass a plain
                    // like() surface.
                    Surface target = like(s);
                    s.premultiplyAlpha(target);
                    return digest(target);
                }),
        onFresh("Surface::premultiplyAlpha (into a shared surface)", fresh,
                [](const S& s) {
                    Surface::SPtr target;
                    s.premultiplyAlpha(target);
                    return digest(target);
                }),
        onFresh("Surface::extractChannel (into a surface)", fresh,
                [](const S& s) {
                    // Handed over without a size or format; the call has to set both. If it did
                    // nothing, the digest would read "empty".
                    Surface channel;
                    s.extractChannel(channel, 1);
                    return digest(channel);
                }),
        onFresh("Surface::extractChannel", fresh,
                [](const S& s) {
                    Surface::SPtr channel;
                    s.extractChannel(channel, 1);
                    return digest(channel);
                }),
        onFresh("Surface::copyChannel", fresh,
                [](const S& s) {
                    Surface target = like(s);
                    // Just one of the four channels is written, so the other three need a fixed
                    // value for the digest to be the same on each thread.
                    target.clearPixels();
                    s.copyChannel(0, target, 2);
                    return digest(target);
                }),
        onFresh("Surface::linearToSRGB", fresh,
                [](const S& s) {
                    Surface target = like(s);
                    s.linearToSRGB(target);
                    return digest(target);
                }),
        onFresh("Surface::sRGBToLinear", fresh,
                [](const S& s) {
                    Surface target = like(s);
                    s.sRGBToLinear(target);
                    return digest(target);
                }),
        onFresh("Surface::convertTo", fresh,
                [](const S& s) {
                    Surface::SPtr converted;
                    s.convertTo(converted, RGBAFloat);
                    return digest(converted);
                }),
        onFresh("Surface::convertTo (into a surface, dithered)", fresh,
                [](const S& s) {
                    Surface converted;
                    const std::uint8_t noDither = 0;
                    s.convertTo(converted, RGBAFloat, noDither);
                    return digest(converted);
                }),
        onFresh("Surface::convertPixels", fresh,
                [](const S& s) {
                    // The target already has the destination format and size here, whereas
                    // convertTo() above is given an empty surface.
                    Surface target = like(s, RGBAFloat);
                    const std::uint8_t noDither = 0;
                    s.convertPixels(target, RGBAFloat, noDither);
                    return digest(target);
                }),
        onFresh("Surface::convertComponentType", fresh,
                [](const S& s) {
                    // RGBA8 and RGBAFloat both have four channels, so only the type of the
                    // components differs between source and target.
                    Surface target = like(s, RGBAFloat);
                    const std::uint8_t noDither = 0;
                    s.convertComponentType(target, ComponentFloat, noDither);
                    return digest(target);
                }),
        onFresh("Surface::convertChannelCount", fresh,
                [](const S& s) {
                    // The counterpart of the row above: the components stay 8 bits wide and the
                    // channel count drops from four to three, so the target's format has to be one
                    // with three channels.
                    Surface target(SurfaceDesc(s.width(), s.height(), BGR8), 16);
                    s.convertChannelCount(target, 3);
                    return digest(target);
                }),
        onFresh("Surface::swapRedBlue", fresh,
                [](const S& s) {
                    Surface::SPtr swapped;
                    return flag(s.swapRedBlue(swapped)) + digest(swapped);
                }),
        onFresh("Surface::swapRedBlue (into a surface)", fresh,
                [](const S& s) {
                    Surface swapped;
                    s.swapRedBlue(swapped);
                    return digest(swapped);
                }),
        onFresh("Surface::copyFlippedTo", fresh,
                [](const S& s) {
                    Surface::SPtr flipped;
                    s.copyFlippedTo(flipped);
                    return digest(flipped);
                }),
    };
}

// Making a Cached builds a store, a manager and a handle of its own each time, so the statistics
// come from one surface and not from what other rows left behind. The readers get a const Cached,
// but constness does not pass through its smart pointers: they can call non-const methods of the
// handle and the manager too.
std::vector<FirstUseRead> cacheRows()
{
    return {
        onFresh("CachedSurface::isInMemory", std::make_shared<Cached>,
                [](const Cached& c) { return flag(c.handle->isInMemory()); }),
        onFresh("CachedSurface::byteSize", std::make_shared<Cached>,
                [](const Cached& c) { return std::to_string(c.handle->byteSize()); }),
        onFresh("CachedSurface::desc", std::make_shared<Cached>,
                [](const Cached& c) { return std::to_string(c.handle->desc().width); }),
        // Readers on other threads take the surface through its own lock.
        onFresh("CachedSurface::getSurface", std::make_shared<Cached>,
                [](const Cached& c) { return digest(c.handle->getSurface(true, true)); }),
        onFresh("CachedSurfaceMgr::getStats", std::make_shared<Cached>,
                [](const Cached& c) {
                    // Both numbers are taken from one result, so they belong to the same moment.
                    const auto stats = c.manager->getStats();
                    return std::to_string(stats.surfaceCount) + "," + std::to_string(stats.totalMemory);
                }),
        onFresh("SurfaceCodecManager::readableFormats", std::make_shared<SurfaceCodecManager>,
                [](const SurfaceCodecManager& m) { return formatsText(m.readableFormats()); }),
        onFresh("SurfaceCodecManager::writableFormats", std::make_shared<SurfaceCodecManager>,
                [](const SurfaceCodecManager& m) { return formatsText(m.writableFormats()); }),
        onFresh("SurfaceCodecManager::formatForSuffix", std::make_shared<SurfaceCodecManager>,
                [](const SurfaceCodecManager& m) {
                    // The suffix comes from the registry itself, so the row depends on no
                    // particular codec. An empty list has to be caught beforehand, as first() may
                    // not be called on one.
                    const auto& readable = m.readableFormats();
                    return readable.isEmpty() ? std::string("-")
                                              : m.formatForSuffix(readable.first().first.toUtf8()).toStdString();
                }),
        onFresh("SurfaceCodecManager::suffixesForFormat", std::make_shared<SurfaceCodecManager>,
                [](const SurfaceCodecManager& m) {
                    // Goes round in a circle, from the first suffix to its format and from there
                    // to the suffixes of that format, so two lookups of the registry are read in
                    // one go.
                    const auto& readable = m.readableFormats();
                    return readable.isEmpty()
                               ? std::string("-")
                               : formatsText(m.suffixesForFormat(m.formatForSuffix(readable.first().first.toUtf8())));
                }),
        onFresh("SurfaceCodecManager::getOptionValues", std::make_shared<SurfaceCodecManager>,
                [](const SurfaceCodecManager& m) {
                    // Each call fills options of its own, so the manager is the one object the
                    // threads share. Only the returned flag is compared.
                    SurfaceCodecOptions options;
                    return flag(m.getOptionValues(options, 0, "raw"));
                }),
        onFresh("SurfaceCodecManager::getOptionDescriptions", std::make_shared<SurfaceCodecManager>,
                [](const SurfaceCodecManager& m) {
                    SurfaceCodecOptions options;
                    return flag(m.getOptionDescriptions(options, 0, "raw"));
                }),
        onFresh("SurfaceCodecManager::factories", std::make_shared<SurfaceCodecManager>,
                [](const SurfaceCodecManager& m) { return std::to_string(m.factories().size()); }),
    };
}

std::vector<FirstUseRead> rows()
{
    // The rows of the surface come first, then those of the cache and the codecs. The temporary
    // list from cacheRows() lives until the loop ends, so its rows can be moved out instead of
    // copied.
    std::vector<FirstUseRead> all = surfaceRows();
    for (auto& row : cacheRows())
        all.push_back(std::move(row));
    return all;
}

// Needs no set-up: the parameter carries the function that makes the object under test, so each
// case starts with one nobody has read yet.
class ImageFirstUseReads : public ::testing::TestWithParam<FirstUseRead>
{
};

} // namespace

TEST_P(ImageFirstUseReads, FourThreadsReadingFirstFindWhatOneFindsAlone)
{
    TestSupport::expectFirstReadsAgree(GetParam());
}

// The table is built when the tests are registered, outside any test body. Its rows hold functions
// that make objects rather than the objects, so an object is not made before its case needs it.
INSTANTIATE_TEST_SUITE_P(ImageLayer, ImageFirstUseReads, ::testing::ValuesIn(TestSupport::firstUseTable(rows())),
                         [](const ::testing::TestParamInfo<FirstUseRead>& info) {
                             // googletest wants case names that are unique and consist of letters,
                             // digits and underscores. Operations such as "Surface::copyChannel"
                             // contain colons, and some have blanks and brackets, so they cannot
                             // be used as they are.
                             return TestSupport::firstUseCaseName(info.param.operation);
                         });
