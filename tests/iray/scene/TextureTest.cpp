/*
 * Tests the Texture wrapper together with the database element behind it, covering gamma,
 * generated names, image changes with their signals, and cloning. Several results are checked both
 * through the wrapper's getters and by reading the element in a separate plain transaction. A
 * texture that made its element removes it when destroyed, while one attached to an existing name
 * leaves it in place. Some tests remove the element under a living wrapper to see how its calls
 * fail.
 */
#include "../RendererTestSupport.h"

#include "iray/materials/TransactionGuard.h"
#include "iray/scene/Image.h"
#include "iray/scene/Texture.h"
#include "platform/rsdk/Scene.h"

#include <regex>

using namespace Ptv::IRay;

namespace {

class TextureTest : public RendererTest::RendererFixture
{
protected:
    bool visible(const std::string& name)
    {
        TransactionGuard reading = TransactionGuard::plain(context());
        return rsdk::Handle<const rsdk::IInterface>(reading->access(name.c_str())).isValid();
    }
    std::string imageOf(const std::string& texture)
    {
        TransactionGuard reading = TransactionGuard::plain(context());
        const auto element =
            rsdk::Handle<const rsdk::IInterface>(reading->access(texture.c_str())).as<const rsdk::ITexture>();
        return element && element->get_image() ? element->get_image() : "<none>";
    }
    // Stores a texture that no wrapper owns, for the tests to attach to by name. It returns void
    // because the ASSERT macros leave the function with a plain return.
    void storeTexture(const std::string& name, const char* image)
    {
        TransactionGuard guard(context());
        const auto texture = rsdk::Handle<rsdk::IInterface>(guard->create("Texture")).as<rsdk::ITexture>();
        ASSERT_TRUE(texture);
        texture->set_image(image);
        ASSERT_EQ(guard->store(texture.get(), name.c_str()), 0);
    }
};

TEST_F(TextureTest, GammaModes)
{
    const auto texture = Texture::create(context());
    ASSERT_TRUE(texture);
    struct Case
    {
        std::int32_t mode;
        bool accepted;
        float gamma;
    };
    // The order of the rows matters: the refused modes 3 and -1 expect 1.0 because mode 2 left
    // that value. Mode 0 comes last, so the gamma is 0.0 for the check after the loop.
    const Case cases[] = {{1, true, 2.2f}, {2, true, 1.0f}, {3, false, 1.0f}, {-1, false, 1.0f}, {0, true, 0.0f}};
    for (const Case& c : cases) {
        EXPECT_EQ(texture->setGammaMode(c.mode), c.accepted) << c.mode;
        EXPECT_EQ(texture->getGamma(), c.gamma) << c.mode;
    }

    // An equal gamma opens no counted transaction.
    const auto stamp = context().getTransactionTimeStamp();
    const auto created = control()->transactions_created();
    // The current value is read first and equals 0.0, so the call succeeds without writing.
    EXPECT_TRUE(texture->setGamma(0.0f));
    EXPECT_EQ(context().getTransactionTimeStamp(), stamp);
    EXPECT_EQ(control()->transactions_created(), created + 1) << "only the reading one";
}

TEST_F(TextureTest, NamesAndOwnership)
{
    const auto image = std::make_shared<Image>(&context(), "img");
    std::string name;
    {
        const auto texture = Texture::create(context(), image);
        ASSERT_TRUE(texture);
        name = texture->getName();
        EXPECT_TRUE(std::regex_match(name, std::regex("texture_img_[0-9]+_[0-9]+"))) << name;
        EXPECT_EQ(texture->getImage(), image);
        EXPECT_EQ(imageOf(name), "img");
        EXPECT_TRUE(std::regex_match(Texture::create(context())->getName(), std::regex("texture_[0-9]+_[0-9]+")));
    }
    EXPECT_FALSE(visible(name)) << "an owning texture removes its element";
    EXPECT_TRUE(visible("img")) << "the image lives with its holders";

    const auto stored = control()->elements_stored();
    // The null is typed as a shared_ptr to select the overload that takes an image. Unlike a call
    // without that argument, it is refused and stores nothing.
    EXPECT_FALSE(Texture::create(context(), std::shared_ptr<Image>()));
    EXPECT_EQ(control()->elements_stored(), stored);

    // Attaching: the image wrapper is built from the element's image name,
    // and neither element goes with the wrappers.
    storeTexture("kept", "kept_image");
    {
        const auto attached = Texture::create(context(), std::string("kept"));
        ASSERT_TRUE(attached->getImage());
        EXPECT_EQ(attached->getImage()->getName(), "kept_image");
    }
    EXPECT_TRUE(visible("kept"));

    // An existing texture without an image is attached to quietly.
    storeTexture("bare", nullptr);
    // Cleared after the storing, so the empty log below speaks for the attach, the gamma change
    // and the wrapper's end.
    m_sink->clear();
    {
        const auto bare = Texture::create(context(), std::string("bare"));
        EXPECT_FALSE(bare->getImage());
        EXPECT_TRUE(bare->setGammaMode(2));
    }
    EXPECT_TRUE(m_sink->lines().empty());
    EXPECT_TRUE(visible("bare"));
}

TEST_F(TextureTest, SetImageSignals)
{
    const auto texture = Texture::create(context());
    const auto first = std::make_shared<Image>(&context(), "first");
    const auto second = std::make_shared<Image>(&context(), "second");
    int about = 0;
    int changed = 0;
    QObject::connect(texture.get(), &Texture::signalImageAboutToChanged, [&] { ++about; });
    QObject::connect(texture.get(), &Texture::signalImageChanged, [&] { ++changed; });

    EXPECT_FALSE(texture->setImage(nullptr));
    EXPECT_TRUE(texture->setImage(first));
    EXPECT_FALSE(texture->setImage(first)) << "the image already held";
    // Three calls, one announcement: null and the image already held are turned away before the
    // first signal.
    EXPECT_EQ(about, 1);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(imageOf(texture->getName()), "first");

    // The element is gone: announced, then refused.
    {
        TransactionGuard guard(context());
        ASSERT_EQ(guard->remove(texture->getName().c_str()), 0);
    }
    // The announcement precedes the write, so about rises to 2 while changed stays at 1, and the
    // wrapper keeps its former image.
    EXPECT_FALSE(texture->setImage(second));
    EXPECT_EQ(about, 2);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(texture->getImage(), first);
    EXPECT_EQ(texture->getGamma(), 0.0f);
    EXPECT_FALSE(texture->setGamma(2.2f));
}

TEST_F(TextureTest, ClonesShareTheImageAndOwnTheirCopy)
{
    const auto image = std::make_shared<Image>(&context(), "shared_img");
    const auto source = Texture::create(context(), image);
    ASSERT_TRUE(source->setGammaMode(1));
    std::string copyName;
    {
        const auto copy = source->clone();
        ASSERT_TRUE(copy);
        copyName = copy->getName();
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // clone's name begins with the source's name and an underscore.
        EXPECT_EQ(copyName.rfind(source->getName() + "_", 0), 0u) << copyName;
        // The clone shares the same image wrapper, while the gamma is copied: 2.2 from mode 1.
        EXPECT_EQ(copy->getImage().get(), image.get());
        EXPECT_EQ(copy->getGamma(), 2.2f);
        EXPECT_TRUE(visible(copyName));
    }
    EXPECT_FALSE(visible(copyName)) << "a clone takes its copy with it";
    EXPECT_TRUE(visible(source->getName()));

    // A refused copy gives nothing, logged.
    {
        TransactionGuard guard(context());
        // The wrapper stays while its element goes, so there is nothing left to copy. The expected
        // message says 'source' literally, not the generated texture name.
        ASSERT_EQ(guard->remove(source->getName().c_str()), 0);
    }
    m_sink->clear();
    EXPECT_FALSE(source->clone());
    EXPECT_TRUE(m_sink->contains("There is no DB element named 'source' visible in this transaction.", 1));
}

} // namespace
