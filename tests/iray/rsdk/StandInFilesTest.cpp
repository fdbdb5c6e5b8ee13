// Files the renderer SDK stand-in opens at paths it is given: the scene
// import reads regular files only (a FIFO would block it for good, a device
// would never end) and bounds a line's length; the scene and element
// exports write regular files only, a FIFO refused without waiting for a
// reader.
#include "../RendererTestSupport.h"

#include "iray/materials/TransactionGuard.h"
#include "iray/scene/Scene.h"
#include "platform/rsdk/ImportExport.h"
#include "support/RunOnStack.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace Ptv::IRay;

namespace {

class StandInFilesTest : public RendererTest::RendererFixture
{
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        ASSERT_TRUE(m_folder.isValid());
    }
    std::string path(const char* name) const { return m_folder.filePath(QString::fromLatin1(name)).toStdString(); }
    std::string fifo(const char* name) const
    {
        const std::string made = path(name);
        EXPECT_EQ(::mkfifo(made.c_str(), 0600), 0);
        return made;
    }
    /// A scene file of one root group, as the export writes it.
    std::string sceneFile(const char* name) const
    {
        Scene scene(&context(), std::string(name) + "_scene", nullptr, std::string(name) + "_root");
        const std::string file = path(name);
        EXPECT_TRUE(scene.exportScene(file));
        return file + ".mi";
    }

    struct Outcome
    {
        std::uint32_t error = 0;
        std::vector<std::string> messages;
    };
    Outcome import(const std::string& file) const
    {
        const auto api = apiComponent<rsdk::IImport_api>(&context());
        TransactionGuard guard(context());
        const rsdk::Handle<const rsdk::IString> uri(api->convert_filename_to_uri(file.c_str()));
        const rsdk::Handle<const rsdk::IImport_result> result(
            api->import_elements(guard.get(), uri->get_c_str(), nullptr, nullptr));
        Outcome outcome;
        outcome.error = result->get_error_number();
        for (std::size_t i = 0; i < result->get_messages_length(); ++i)
            outcome.messages.push_back(result->get_message(i));
        return outcome;
    }
    Outcome exportScene(const std::string& file, const char* rootGroup) const
    {
        const auto api = apiComponent<rsdk::IExport_api>(&context());
        TransactionGuard guard(context());
        const rsdk::Handle<const rsdk::IString> uri(api->convert_filename_to_uri(file.c_str()));
        const rsdk::Handle<const rsdk::IExport_result> result(
            api->export_scene(guard.get(), uri->get_c_str(), rootGroup, "", "", nullptr));
        Outcome outcome;
        outcome.error = result->get_error_number();
        for (std::size_t i = 0; i < result->get_messages_length(); ++i)
            outcome.messages.push_back(result->get_message(i));
        return outcome;
    }

    QTemporaryDir m_folder;
};

} // namespace

TEST_F(StandInFilesTest, SceneImportReadsRegularFilesOnly)
{
    const std::string scene = sceneFile("linked");
    const std::string link = path("link.mi");
    ASSERT_EQ(::symlink(scene.c_str(), link.c_str()), 0);
    EXPECT_EQ(import(link).error, 0u) << "a link to a regular file is read";

    const struct
    {
        const char* what;
        std::string path;
    } refused[] = {{"a FIFO without a writer", fifo("pipe.mi")},
                   {"a device that never ends", "/dev/zero"},
                   {"a folder", m_folder.path().toStdString()}};
    for (const auto& c : refused) {
        const Outcome outcome = import(c.path);
        EXPECT_EQ(outcome.error, 4u) << c.what;
        EXPECT_EQ(outcome.messages, std::vector<std::string>{"'" + c.path + "' is not a regular file"}) << c.what;
    }
}

TEST_F(StandInFilesTest, SceneImportBoundsALine)
{
    // The header, then one line of 64 MiB and a byte without an end: a
    // sparse file, so that the test writes next to nothing.
    const std::string file = path("long.mi");
    {
        QFile out(QString::fromStdString(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write("rsdk-scene 1\n"), 13);
        ASSERT_TRUE(out.resize(13 + (qint64(64) << 20) + 1));
    }
    const Outcome outcome = import(file);
    EXPECT_EQ(outcome.error, 6u);
    EXPECT_EQ(outcome.messages, std::vector<std::string>{"line 2: a line longer than 67108864 bytes"});
}

TEST_F(StandInFilesTest, ExportsWriteRegularFilesOnly)
{
    Scene scene(&context(), "written_scene", nullptr, "written_root");
    const std::string pipe = fifo("pipe.mi");
    const Outcome outcome = exportScene(pipe, "written_root");
    EXPECT_EQ(outcome.error, 4u) << "refused without waiting for a reader";
    EXPECT_EQ(outcome.messages, std::vector<std::string>{"cannot write file '" + pipe + "'"});

    // A link to a regular file is written through; the file is replaced
    // whole.
    const std::string target = path("target.mi");
    {
        QFile out(QString::fromStdString(target));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_GT(out.write(std::string(100000, 'x').c_str()), 0);
    }
    const std::string link = path("written.mi");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    EXPECT_EQ(exportScene(link, "written_root").error, 0u);
    QFile written(QString::fromStdString(target));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    EXPECT_TRUE(text.startsWith("rsdk-scene 1\n"));
    EXPECT_FALSE(text.contains("xxx")) << "nothing of the former content is left";
    EXPECT_EQ(import(link).error, 0u);
}

TEST_F(StandInFilesTest, SceneImportBoundsWhatAnAttributeTypeMakes)
{
    // Each size alone is small; together they would make 10^18 values, and
    // 10,000 brackets one level of value each.
    std::string deep = "Float32";
    for (int i = 0; i < 10000; ++i)
        deep += "[]";
    const struct
    {
        const char* what;
        std::string type;
        bool read;
    } cases[] = {{"sizes multiplied", "Float32[999999][999999][999999]", false},
                 {"brackets without end", deep, false},
                 {"seventeen levels", "Float32[][][][][][][][][][][][][][][][][]", false},
                 {"sixteen levels", "Float32[][][][][][][][][][][][][][][][]", true},
                 {"a million values", "Float32[1024][1024]", true}};
    for (const auto& c : cases) {
        const std::string file = path("typed.mi");
        {
            QFile out(QString::fromStdString(file));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            const std::string text = "rsdk-scene 1\nelement \"o\" Options\nattr \"a\" " + c.type + " [ 0 ]\nend\n";
            ASSERT_EQ(out.write(text.data(), qint64(text.size())), qint64(text.size()));
        }
        bool ran = false;
        Outcome outcome;
        ASSERT_TRUE(TestSupport::runOnSmallStack([&] {
            outcome = import(file);
            ran = true;
        }));
        ASSERT_TRUE(ran) << c.what;
        if (c.read) {
            // The value does not fit a fixed size of 1024; a deferred one
            // of no element does.
            const bool fits = c.type.back() == ']' && c.type[c.type.size() - 2] == '[';
            EXPECT_EQ(outcome.error == 0, fits) << c.what;
        } else {
            EXPECT_EQ(outcome.error, 6u) << c.what;
            EXPECT_EQ(outcome.messages, std::vector<std::string>{"line 3: unknown attribute type '" + c.type + "'"})
                << c.what;
        }
    }
}
