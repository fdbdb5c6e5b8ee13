// The renderer layer's setters that announce a change before making it
// (image canvas and file, texture image, parameter texture), and the
// transaction announcement each of them makes on the way, under every
// listener action: a setter goes on only while it lives, and what it
// leaves equals what a fresh wrapper of the same element reads. A slot
// announcing again calls the setter again from inside the announcement,
// the thread a slot waits for makes a counted opening (which runs on any
// thread; the wrappers belong to one thread), and a slot's exception
// reaches the caller of the setter, which then works when called again.
#include "../RendererTestSupport.h"

#include "iray/materials/Parameter.h"
#include "iray/materials/TransactionGuard.h"
#include "iray/scene/Canvas.h"
#include "iray/scene/Image.h"
#include "iray/scene/Texture.h"
#include "iray/types/MDLTypeTextureReference.h"
#include "platform/rsdk/Image.h"
#include "platform/rsdk/Scene.h"
#include "support/AnnouncementSlotEdits.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>

using namespace Ptv::IRay;

namespace {

/// A setter under test, and the announcement its slot listens to.
struct SetterCase
{
    const char* name;
    enum Setter { ImageCanvas, ImageFile, TextureImage, ParameterTexture } setter;
    /// The slot listens to the context's transaction announcement, which
    /// the setter makes after its own; else to the setter's own.
    bool onTransaction = false;
};

const SetterCase setterCases[] = {
    {"ImageCanvas", SetterCase::ImageCanvas},
    {"ImageFile", SetterCase::ImageFile},
    {"TextureImage", SetterCase::TextureImage},
    {"ParameterTexture", SetterCase::ParameterTexture},
    {"ImageCanvasTransaction", SetterCase::ImageCanvas, true},
    {"ImageFileTransaction", SetterCase::ImageFile, true},
    {"TextureImageTransaction", SetterCase::TextureImage, true},
};

class SetterAnnouncementsTest : public RendererTest::RendererFixture,
                                public testing::WithParamInterface<std::tuple<std::size_t, std::size_t>>
{
protected:
    const SetterCase& setter() const { return setterCases[std::get<0>(GetParam())]; }
    const TestSupport::AnnouncementSlotEdit& edit() const
    {
        return TestSupport::listenerActions().at(std::get<1>(GetParam()));
    }

    std::string writeFile(const QString& name) const
    {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write("pixels"), 6);
        file.close();
        return QFileInfo(file).absoluteFilePath().toStdString();
    }
    /// The image element's texture image name as a fresh read gives it.
    std::string textureImageOf(const std::string& name) const
    {
        const TransactionGuard reading = TransactionGuard::plain(context());
        const auto texture =
            rsdk::Handle<const rsdk::IInterface>(reading->access(name.c_str())).as<const rsdk::ITexture>();
        const char* image = texture ? texture->get_image() : nullptr;
        return image ? image : "";
    }

    void closeOwner()
    {
        m_manager->stop();
        m_manager->release();
        m_manager.reset();
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_P(SetterAnnouncementsTest, SettersGoOnOnlyWhileTheyLive)
{
    const SetterCase& test = setter();
    const TestSupport::AnnouncementSlotEdit& slotEdit = edit();
    using Listen = std::function<QMetaObject::Connection(const std::function<void()>&)>;

    // The emitter is held here alone; the step reaches it through a plain
    // pointer, as a caller that does not own it would.
    std::shared_ptr<QObject> emitter;
    std::function<bool()> step;
    Listen listen;
    std::function<void()> expectAsFresh;
    const std::string path = writeFile("a.png");
    const auto canvas = Canvas::create(KindResult, 4, 2);
    auto image = std::make_shared<Image>(&context(), "texture_image");
    auto value = Texture::create(context());
    switch (test.setter) {
    case SetterCase::ImageCanvas:
    case SetterCase::ImageFile: {
        auto target = std::make_shared<Image>(&context(), "target");
        Image* raw = target.get();
        if (test.setter == SetterCase::ImageCanvas) {
            step = [raw, canvas] { return raw->setCanvas(canvas); };
            expectAsFresh = [this, raw, canvas] {
                EXPECT_EQ(raw->getCanvas(), canvas);
                const TransactionGuard reading = TransactionGuard::plain(context());
                const auto shown =
                    rsdk::Handle<const rsdk::IInterface>(reading->access("target")).as<const rsdk::IImage>();
                ASSERT_TRUE(shown);
                const rsdk::Handle<const rsdk::ICanvas> held(shown->get_canvas());
                ASSERT_TRUE(held);
                EXPECT_EQ(held->get_resolution_x(), 4u);
            };
        } else {
            step = [raw, path] { return raw->setFile(path); };
            expectAsFresh = [this, raw, path] {
                EXPECT_EQ(raw->getFilename(), path);
                EXPECT_EQ(Image(&context(), "target").getFilename(), path);
            };
        }
        listen = [raw](const std::function<void()>& slot) {
            return QObject::connect(raw, &Image::signalCanvasAboutToChanged, slot);
        };
        emitter = std::move(target);
        break;
    }
    case SetterCase::TextureImage: {
        auto target = Texture::create(context());
        Texture* raw = target.get();
        const std::string name = raw->getName();
        step = [raw, image] { return raw->setImage(image); };
        expectAsFresh = [this, raw, image, name] {
            EXPECT_EQ(raw->getImage(), image);
            EXPECT_EQ(textureImageOf(name), "texture_image");
        };
        listen = [raw](const std::function<void()>& slot) {
            return QObject::connect(raw, &Texture::signalImageAboutToChanged, slot);
        };
        emitter = std::move(target);
        break;
    }
    case SetterCase::ParameterTexture: {
        auto target = std::make_shared<Parameter>("map", MDLTypeTextureReference::create(0));
        Parameter* raw = target.get();
        step = [raw, value] {
            raw->setTexture(value); // answers nothing; the parameter may be gone after it
            return true;
        };
        expectAsFresh = [raw, value] { EXPECT_EQ(raw->getTexture(), value); };
        listen = [raw](const std::function<void()>& slot) {
            return QObject::connect(raw, &Parameter::signalTextureAboutToChanged, slot);
        };
        emitter = std::move(target);
        break;
    }
    }
    if (test.onTransaction) {
        listen = [this](const std::function<void()>& slot) {
            return QObject::connect(&context(), &Context::signalTransactionTimeStampChanged, slot);
        };
    }

    std::shared_ptr<Image> sibling;
    TestSupport::AnnouncementWorld world;
    world.dropEmitter = [&] { emitter.reset(); };
    world.closeOwner = [&] { closeOwner(); };
    world.addSibling = [&] {
        if (m_manager)
            sibling = std::make_shared<Image>(&context(), "sibling");
    };
    world.removeSibling = [&] { sibling.reset(); };
    world.emitAgain = [&] { step(); };
    Context* shared = &context();
    world.waitForOther = [shared] { TestSupport::waitForAnotherThread([shared] { TransactionGuard elsewhere(*shared); }); };
    world.addSibling();

    std::atomic<bool> fired{false};
    QMetaObject::Connection connection;
    const std::function<void()> disconnect = [&] { QObject::disconnect(connection); };
    connection = listen([&] {
        if (fired.exchange(true))
            return;
        slotEdit.edit(world, disconnect);
    });
    bool done = false;
    if (TestSupport::runStepUnderAction(slotEdit.throwsOut, true, [&] { done = step(); })) {
        // The setter left is usable: called again, it works.
        done = step();
    }
    EXPECT_TRUE(fired);
    if (!emitter || !m_manager) {
        // Nothing is left to set, or no renderer to set it in.
        EXPECT_FALSE(done && test.setter != SetterCase::ParameterTexture);
    } else {
        EXPECT_TRUE(done);
        expectAsFresh();
    }
    // What holds renderer elements goes before the fixture's check that no
    // handle is left.
    QObject::disconnect(connection);
    step = {};
    expectAsFresh = {};
    emitter.reset();
    sibling.reset();
    value.reset();
    image.reset();
}

INSTANTIATE_TEST_SUITE_P(Edits, SetterAnnouncementsTest,
                         testing::Combine(testing::Range<std::size_t>(0, std::size(setterCases)),
                                          testing::Range<std::size_t>(0, TestSupport::listenerActions().size())),
                         [](const testing::TestParamInfo<std::tuple<std::size_t, std::size_t>>& info) {
                             return std::string(setterCases[std::get<0>(info.param)].name) + "_"
                                    + TestSupport::tableCaseName(
                                        TestSupport::listenerActions().at(std::get<1>(info.param)).name);
                         });
