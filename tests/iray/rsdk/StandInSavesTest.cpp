// The renderer SDK stand-in's savers (the scene export and the MDLE export)
// write through the file door: a save cut short by a file-size limit (as a
// full disk cuts it) fails and leaves the earlier file whole, where writing
// in place cut it to the new text's first bytes; a FIFO at the target is
// refused without waiting for a reader and stays a FIFO.
#include "../MDLFixtures.h"

#include "iray/scene/Scene.h"
#include "platform/rsdk/Data.h"
#include "platform/rsdk/Mdl.h"
#include "platform/rsdk/Neuray.h"
#include "platform/rsdk/TypedData.h"
#include "support/FileDoorTools.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <string>

using namespace Ptv::IRay;

namespace {

class StandInSavesTest : public RendererTest::MDLFixture
{
protected:
    void SetUp() override
    {
        MDLFixture::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(importModule("saved.mdl", "mdl 1.7;\nexport float f(float a = 1.0) = a;\n"));
    }
    std::string path(const char* name) const { return m_folder.filePath(QString::fromLatin1(name)).toStdString(); }

    /// Exports an MDLE of the module's function to the path.
    std::int32_t exportMdle(const std::string& file) const
    {
        const rsdk::Handle<rsdk::IMdle_api> api(
            static_cast<rsdk::IMdle_api*>(context().getNeuray()->get_api_component(rsdk::Iid::MdleApi)));
        const rsdk::Handle<rsdk::ITransaction> transaction(context().getGlobalScope()->create_transaction());
        const auto data = rsdk::queryInterface<rsdk::IStructure>(
            rsdk::Handle<rsdk::IInterface>(transaction->create("Mdle_data")).get());
        const auto name = rsdk::queryInterface<rsdk::IString>(
            rsdk::Handle<rsdk::IInterface>(transaction->create("String")).get());
        name->set_c_str("mdl::saved::f(float)");
        data->set_value("prototype_name", name.get());
        const std::int32_t code = api->export_mdle(transaction.get(), file.c_str(), data.get(), nullptr);
        transaction->commit();
        return code;
    }

    QTemporaryDir m_folder;
};

} // namespace

// Each saver over an earlier file, with a file-size limit below the new
// text's length: the save fails and the earlier file reads back whole.
TEST_F(StandInSavesTest, ASaveCutShortLeavesTheEarlierFile)
{
    const Scene scene(&context(), "limited_scene", nullptr, "limited_root");
    const struct
    {
        const char* what;
        std::string file;
        std::function<bool()> save;
    } savers[] = {{"the scene export", path("scene.mi"), [&] { return scene.exportScene(path("scene.mi")); }},
                  {"the MDLE export", path("module.mdle"), [&] { return exportMdle(path("module.mdle")) == 0; }}};
    const QByteArray earlier(20000, 'e');
    for (const auto& saver : savers) {
        const QString file = QString::fromStdString(saver.file);
        ASSERT_TRUE(TestSupport::writeFile(file, earlier));
        bool saved = true;
        {
            const TestSupport::FileSizeLimit limit(8);
            saved = saver.save();
        }
        EXPECT_FALSE(saved) << saver.what;
        EXPECT_EQ(TestSupport::readFile(file), earlier) << saver.what;
        // Without the limit the save goes through, and replaces the file.
        EXPECT_TRUE(saver.save()) << saver.what;
        EXPECT_NE(TestSupport::readFile(file), earlier) << saver.what;
    }
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"module.mdle", "scene.mi"}));
}

// A FIFO at the target: refused at once, and left as it is.
TEST_F(StandInSavesTest, AFifoTargetIsRefusedAndKept)
{
    const Scene scene(&context(), "piped_scene", nullptr, "piped_root");
    for (const char* name : {"pipe.mi", "pipe.mdle"}) {
        const std::string fifo = path(name);
        ASSERT_TRUE(TestSupport::makeFifo(fifo));
        bool saved = true;
        EXPECT_TRUE(TestSupport::returnsWithin(
            [&] { saved = std::string(name) == "pipe.mi" ? scene.exportScene(fifo) : exportMdle(fifo) == 0; },
            std::chrono::seconds(10), [&] { TestSupport::releaseFifo(fifo); }))
            << name;
        EXPECT_FALSE(saved) << name;
        EXPECT_TRUE(TestSupport::isFifo(fifo)) << name;
    }
}
