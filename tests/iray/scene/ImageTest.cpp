/*
 * Checks how an image fills its scene element from a file or a memory buffer, and how the image
 * manager finds, reuses and drops images by key or path. The fixture writes small files into a
 * temporary directory, reads elements back through a transaction of its own, and counts the two
 * signals around a canvas change. The manager tests register sources that count their calls, so a
 * cached answer can be told from a new search. Counts add up through a test, so its steps depend
 * on their order.
 */
#include "../RendererTestSupport.h"

#include "iray/materials/TransactionGuard.h"
#include "iray/scene/Canvas.h"
#include "iray/scene/Image.h"
#include "iray/scene/ImageMgr.h"
#include "iray/scene/ImageProvider.h"
#include "iray/scene/SceneElement.h"
#include "platform/rsdk/Image.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

using namespace Ptv::IRay;

namespace {

class ImageTest : public RendererTest::RendererFixture
{
protected:
    std::string writeFile(const QString& name)
    {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Six bytes of text, not a real picture: the tests count on setFile accepting them
        // whatever the extension says.
        EXPECT_EQ(file.write("pixels"), 6);
        file.close();
        return QFileInfo(file).absoluteFilePath().toStdString();
    }
    bool visible(const std::string& name)
    {
        TransactionGuard reading = TransactionGuard::plain(context());
        return rsdk::Handle<const rsdk::IInterface>(reading->access(name.c_str())).isValid();
    }
    /// The canvas the element shows, null for none.
    rsdk::Handle<const rsdk::ICanvas> shownCanvas(const std::string& name)
    {
        TransactionGuard reading = TransactionGuard::plain(context());
        const auto image = rsdk::Handle<const rsdk::IInterface>(reading->access(name.c_str())).as<const rsdk::IImage>();
        return rsdk::Handle<const rsdk::ICanvas>(image ? image->get_canvas() : nullptr);
    }
    // A change that fails raises about but not changed, so the gap between the two counts is the
    // number of refused changes.
    struct Signals
    {
        int about = 0;
        int changed = 0;
    };
    void watch(Image& image, Signals& seen)
    {
        QObject::connect(&image, &Image::signalCanvasAboutToChanged, [&seen] { ++seen.about; });
        QObject::connect(&image, &Image::signalCanvasChanged, [&seen] { ++seen.changed; });
    }

    QTemporaryDir m_dir;
};

/// Gives a buffer for known keys and counts the questions.
class CountingProvider final : public ImageProvider
{
public:
    std::shared_ptr<Canvas> getCanvas(const std::string& key) override
    {
        // A key's first question creates its entry at zero and makes it one. Reading asked for a
        // key never asked likewise gives zero, so tests can check for no call without a lookup.
        ++asked[key];
        const auto found = buffers.find(key);
        return found == buffers.end() ? nullptr : found->second;
    }
    std::map<std::string, std::shared_ptr<Canvas>> buffers;
    std::map<std::string, int> asked;
};

TEST_F(ImageTest, FileImagesLoadOnceAndReportFailures)
{
    const std::string path = writeFile("wood.png");
    Signals seen;
    {
        Image image(&context(), "img");
        watch(image, seen);
        EXPECT_TRUE(visible("img"));
        EXPECT_TRUE(image.setFile(path));
        EXPECT_EQ(image.getFilename(), path);
        EXPECT_EQ(seen.about, 1);
        EXPECT_EQ(seen.changed, 1);

        EXPECT_TRUE(image.setFile(path)) << "the same path";
        EXPECT_EQ(seen.about, 1);

        m_sink->clear();
        const std::string missing = m_dir.filePath("missing.png").toStdString();
        EXPECT_FALSE(image.setFile(missing));
        EXPECT_TRUE(m_sink->contains("Fail to set a canvas to an Image from file '" + missing + "'", 1));
        // The failed load is announced, taking about from 1 to 2, but not completed, so changed
        // stays at 1.
        EXPECT_EQ(seen.about, 2);
        EXPECT_EQ(seen.changed, 1);
        EXPECT_EQ(image.getFilename(), path) << "the file loaded before stays";

        // A second wrapper attaches and reads the file from the element.
        Image attached(&context(), "img");
        // attached was given no file, so its path can only come from the element that image
        // filled.
        EXPECT_EQ(attached.getFilename(), path);
    }
    EXPECT_FALSE(visible("img")) << "the image that created its element removes it";
}

TEST_F(ImageTest, BufferImagesAreShownInPlace)
{
    Image image(&context(), "buffered");
    Signals seen;
    watch(image, seen);
    ASSERT_TRUE(image.setFile(writeFile("a.png")));

    const Canvas::SPtr buffer = Canvas::create(KindResult, 4, 2);
    ASSERT_TRUE(buffer);
    EXPECT_TRUE(image.setCanvas(buffer));
    EXPECT_EQ(image.getCanvas(), buffer);
    EXPECT_EQ(image.getFilename(), "") << "the file is forgotten";
    const auto shown = shownCanvas("buffered");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->get_resolution_x(), 4u);
    const auto tile = rsdk::Handle<const rsdk::ITile>(shown->get_tile(0));
    ASSERT_TRUE(tile);
    // Comparing addresses rather than pixel values is what tells sharing from an equal copy.
    EXPECT_EQ(tile->get_data(), buffer->getPixels()) << "shared, not copied";
    EXPECT_EQ(seen.about, 2);
    EXPECT_EQ(seen.changed, 2);

    EXPECT_TRUE(image.setCanvas(buffer)) << "the buffer already held";
    EXPECT_EQ(seen.about, 2);

    // An empty buffer: announced, refused by the SDK, no message.
    m_sink->clear();
    // The refusal still drops what was held: about goes from 2 to 3, changed stays at 2, and
    // getCanvas is empty afterwards.
    EXPECT_FALSE(image.setCanvas(nullptr));
    EXPECT_EQ(seen.about, 3);
    EXPECT_EQ(seen.changed, 2);
    EXPECT_TRUE(m_sink->lines().empty());
    EXPECT_FALSE(image.getCanvas());
}

TEST_F(ImageTest, DefaultImageNamesGiveTheirFile)
{
    // The part after the prefix is a path relative to the working directory, and getFilename has
    // to give it back as an absolute one.
    const QString relative = QDir::current().relativeFilePath(QString::fromStdString(writeFile("default.png")));
    const std::string name = "MI_default_image_" + relative.toStdString();
    Image image(&context(), name);
    EXPECT_EQ(image.getFilename(), QFileInfo(relative).absoluteFilePath().toStdString());

    Image plain(&context(), "MI_default_image_" + m_dir.filePath("nothing.png").toStdString());
    EXPECT_EQ(plain.getFilename(), "");
}

TEST_F(ImageTest, ManagerReusesImagesWhileHeld)
{
    auto manager = context().getImageMgr().lock();
    ASSERT_TRUE(manager);
    auto provider = std::make_shared<CountingProvider>();
    provider->buffers["key"] = Canvas::create(KindResult, 2, 2);
    auto silent = std::make_shared<CountingProvider>();
    manager->addImageProvider(provider);
    // Sources are asked in the order they were added, so silent is reached only for keys that
    // provider cannot fill.
    manager->addImageProvider(silent);

    auto first = manager->getImageFromBuffer("key");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getCanvas(), provider->buffers["key"]);
    EXPECT_EQ(first->getName().rfind("image_buffer_", 0), 0u) << first->getName();
    EXPECT_EQ(manager->getImageFromBuffer("key"), first);
    EXPECT_EQ(provider->asked["key"], 1) << "an alive filled image is handed out at once";
    EXPECT_EQ(silent->asked["key"], 0) << "the first source with pixels ends the search";

    // Invalidating keeps the image object but makes the next request ask again, so provider's
    // count goes from 1 to 2 while first is still returned.
    manager->invalidate("key");
    EXPECT_EQ(manager->getImageFromBuffer("key"), first);
    EXPECT_EQ(provider->asked["key"], 2);

    // No source has pixels: the image is returned anyway.
    auto none = manager->getImageFromBuffer("other");
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->getCanvas());
    EXPECT_EQ(silent->asked["other"], 1);

    const std::string oldName = first->getName();
    EXPECT_TRUE(manager->hasImage("key"));
    // This was the last owner: the manager does not keep an image alive by itself, so the entry
    // and the element both go with it.
    first.reset();
    EXPECT_FALSE(manager->hasImage("key"));
    EXPECT_FALSE(visible(oldName));
    const auto again = manager->getImageFromBuffer("key");
    EXPECT_NE(again->getName(), oldName);
    EXPECT_FALSE(manager->hasImage("never"));
    manager->invalidate("never"); // no entry: nothing happens
}

// A source that adds sources from inside its call (enough that the
// manager's list moves) does not break the search under way: the source
// after it is still asked, and the added ones from the next search on.
TEST_F(ImageTest, ASourceAddedFromInsideASearchIsAskedFromTheNextSearchOn)
{
    auto manager = context().getImageMgr().lock();
    ASSERT_TRUE(manager);
    struct AddingProvider final : ImageProvider
    {
        std::shared_ptr<Canvas> getCanvas(const std::string&) override
        {
            // The pointer doubles as a run-once flag: it is empty from the second call on, so
            // sources are added during the first search only.
            if (!manager)
                return nullptr;
            for (auto& each : added) {
                each = std::make_shared<CountingProvider>();
                manager->addImageProvider(each);
            }
            manager.reset();
            // The memory the list was moved out of is handed out again,
            // cleared: a walk that went on over it would find no source.
            for (std::size_t size = 16; size <= 256; size *= 2) {
                // Sizes 16, 32, 64, 128 and 256 with eight blocks each make 40 blocks; make_unique
                // fills them with zeros, and scrub keeps them so that none is freed and reused
                // within the loop.
                for (int i = 0; i < 8; ++i)
                    scrub.push_back(std::make_unique<char[]>(size));
            }
            return nullptr;
        }
        std::shared_ptr<ImageMgr> manager;
        std::vector<std::unique_ptr<char[]>> scrub;
        std::vector<std::shared_ptr<CountingProvider>> added = std::vector<std::shared_ptr<CountingProvider>>(64);
    };
    auto adding = std::make_shared<AddingProvider>();
    adding->manager = manager;
    auto follower = std::make_shared<CountingProvider>();
    manager->addImageProvider(adding);
    // Registered after adding, so it is the entry still waiting when the list grows in the middle
    // of the walk.
    manager->addImageProvider(follower);

    EXPECT_FALSE(manager->getImageFromBuffer("first")->getCanvas());
    EXPECT_EQ(follower->asked["first"], 1);
    for (const auto& each : adding->added) {
        // A filled slot proves that adding was really called; without this the zero counts below
        // could mean nothing was registered.
        ASSERT_TRUE(each);
        EXPECT_EQ(each->asked["first"], 0);
    }
    EXPECT_FALSE(manager->getImageFromBuffer("second")->getCanvas());
    EXPECT_EQ(follower->asked["second"], 1);
    for (const auto& each : adding->added)
        EXPECT_EQ(each->asked["second"], 1);
}

TEST_F(ImageTest, ManagerFileImages)
{
    auto manager = context().getImageMgr().lock();
    ASSERT_TRUE(manager);
    const std::string path = writeFile("stone.png");
    const auto image = manager->getImageFromFile(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getName().rfind("image_file_" + path + "_", 0), 0u);
    EXPECT_EQ(image->getFilename(), path);

    Signals seen;
    watch(*image, seen);
    // For a file, invalidating leads to no reload, unlike a buffer key; watch is connected after
    // the first load, so the expected count is 0.
    manager->invalidate(path);
    EXPECT_EQ(manager->getImageFromFile(path), image);
    EXPECT_EQ(seen.about, 0) << "an invalidated file is not loaded again";

    const auto missing = manager->getImageFromFile(m_dir.filePath("none.png").toStdString());
    ASSERT_TRUE(missing) << "returned even when the file cannot be loaded";
    // The empty filename is how a caller can tell that the load failed.
    EXPECT_EQ(missing->getFilename(), "");
}

} // namespace
