#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>

#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include "IoTestSupport.h"
#include "core/FilePathMgr.h"
#include "core/Msg.h"
#include "core/ProgressTask.h"
#include "core/UrlAliases.h"
#include "mvxdata/content/Dependency.h"
#include "mvxdata/content/ExternalCopy.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/io/PackageExportJob.h"
#include "mvxdatacontrol/io/PackageReader.h"
#include "mvxdatacontrol/io/PackageWriter.h"
#include "support/TestSupport.h"

using namespace Ptv::MVXDataControl;
using namespace IoTest;
using Ptv::MVXData::Content::Package;
using Ptv::MVXData::Content::Resource;

namespace {

class PackageWriterTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString& relative) const { return QDir::cleanPath(dir.filePath(relative)); }

    /// Writes a package with one dependency and one linked resource holding
    /// the given values; answers the values as written in the file.
    QStringList written(const QString& dependency, const QString& resource, const Ptv::Core::UrlAliases& aliases,
                        const QString& target = QStringLiteral("out/pkg.mvx"))
    {
        auto package = makeSamplePackage(resource, dependency);
        EXPECT_TRUE(writePackage(*package, path(target), aliases));
        const QByteArray text = TestSupport::readFile(path(target));
        QStringList values;
        for (const QByteArray& name : {QByteArray("<filename v=\""), QByteArray("<filepath v=\"")}) {
            for (qsizetype at = text.indexOf(name); at >= 0; at = text.indexOf(name, at + 1)) {
                const qsizetype start = at + name.size();
                values.append(QString::fromUtf8(text.mid(start, text.indexOf('"', start) - start)));
            }
        }
        return values;
    }

    QTemporaryDir dir;
};

/// Limits the size of files the process writes while it lives (writes past
/// it fail instead of raising a signal).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_handler)(int) = nullptr;
};

void touch(const QString& path)
{
    TestSupport::writeFile(path, "x");
}

} // namespace

TEST_F(PackageWriterTest, FileReferencesRelativeAliasOrUnchanged)
{
    touch(path("out/textures/wood.png"));
    touch(path("lib/sub/y.mvx"));
    Ptv::Core::UrlAliases aliases;
    aliases.setAlias(QStringLiteral("lib"), path("lib"));

    // filename of ?himself, filename of the dependency, then the filepaths
    // and the copy's filename of the two resources.
    EXPECT_EQ(written(path("lib/sub/y.mvx"), path("out/textures/wood.png"), aliases),
              (QStringList{"?himself", "lib://sub/y.mvx", "textures/wood.png", "textures/wood.png",
                           "textures/wood.png"}));
    // Missing files outside every alias come out relative all the same;
    // URLs with a scheme are kept.
    EXPECT_EQ(written(QStringLiteral("pkg:///x?dependency=1"), path("common/missing.png"), aliases),
              (QStringList{"?himself", "pkg:///x?dependency=1", "../common/missing.png", "../common/missing.png",
                           "../common/missing.png"}));
    EXPECT_EQ(written(QStringLiteral("lib://pkg.mvx"), QStringLiteral("other://a/b.png"), aliases),
              (QStringList{"?himself", "lib://pkg.mvx", "other://a/b.png", "other://a/b.png", "other://a/b.png"}));
}

TEST_F(PackageWriterTest, LongestAliasFolderWins)
{
    touch(path("root/inner/deep/t.png"));
    Ptv::Core::UrlAliases aliases;
    aliases.setAlias(QStringLiteral("outer"), path("root"));
    aliases.setAlias(QStringLiteral("inner"), path("root/inner"));
    aliases.setAlias(QStringLiteral("empty"), QStringLiteral(""));
    EXPECT_EQ(written(path("root/a.mvx"), path("root/inner/deep/t.png"), aliases).mid(1),
              (QStringList{"outer://a.mvx", "inner://deep/t.png", "inner://deep/t.png", "inner://deep/t.png"}));
}

TEST_F(PackageWriterTest, FilePathRuleModesKeepPaths)
{
    touch(path("out/in.png"));
    auto keep = std::make_shared<Ptv::Core::FilePathMgr>();
    keep->setPathModeInside(1);
    keep->setPathModeOutside(1);
    auto package = makeSamplePackage(path("out/in.png"), path("elsewhere/dep.mvx"));
    ASSERT_TRUE(writePackage(*package, path("out/pkg.mvx"), Ptv::Core::UrlAliases(), keep));
    const QByteArray text = TestSupport::readFile(path("out/pkg.mvx"));
    EXPECT_TRUE(text.contains(("<filepath v=\"" + path("out/in.png") + "\"/>").toUtf8()));
    EXPECT_TRUE(text.contains(("<filename v=\"" + path("elsewhere/dep.mvx") + "\"/>").toUtf8()));
}

TEST_F(PackageWriterTest, CreatesMissingFoldersAndReplacesAnExistingFile)
{
    const QString target = path("a/b/c/pkg.mvx");
    TestSupport::writeFile(target, QByteArray(100000, 'z'));
    auto package = makeSamplePackage({}, {});
    ASSERT_TRUE(writePackage(*package, target, Ptv::Core::UrlAliases()));
    const QByteArray text = TestSupport::readFile(target);
    EXPECT_TRUE(text.startsWith("<?xml"));
    EXPECT_FALSE(text.contains('z'));
    // No indentation or line breaks between elements, and no temporary file
    // left beside the target.
    EXPECT_FALSE(text.contains("\n<"));
    EXPECT_EQ(QDir(path("a/b/c")).entryList(QDir::Files), QStringList{"pkg.mvx"});
}

TEST_F(PackageWriterTest, FolderOrFileThatCannotBeMadeFails)
{
    // A folder that cannot be created: a plain file stands in its way.
    touch(path("blocker"));
    auto package = makeSamplePackage({}, {});
    EXPECT_FALSE(writePackage(*package, path("blocker/sub/pkg.mvx"), Ptv::Core::UrlAliases()));

    // A target that cannot be opened: a folder of that name.
    QDir().mkpath(path("folder.mvx"));
    EXPECT_FALSE(writePackage(*package, path("folder.mvx"), Ptv::Core::UrlAliases()));
    EXPECT_TRUE(QFileInfo(path("folder.mvx")).isDir());
}

TEST_F(PackageWriterTest, WriteFailureAfterOpeningIsReportedAndKeepsTheOldFile)
{
    // Files may not grow past 4 KiB while the package is written: the write
    // fails after the file has been opened.
    const QString target = path("keep.mvx");
    const QByteArray old = "old content";
    TestSupport::writeFile(target, old);
    auto package = makeSamplePackage({}, {});
    package->desc.setValueNoHistory(std::string(64 * 1024, 'd'));
    bool written = true;
    {
        FileSizeLimit limit(4096);
        written = writePackage(*package, target, Ptv::Core::UrlAliases());
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(TestSupport::readFile(target), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.mvx"});

    // With room again the same package is saved.
    EXPECT_TRUE(writePackage(*package, target, Ptv::Core::UrlAliases()));
    EXPECT_GT(QFileInfo(target).size(), 64 * 1024);
}

// A text whose bytes are not UTF-8 cannot be saved as it is: the save fails
// and the file on disk stays the previous one, byte for byte, readable as
// it was.
TEST_F(PackageWriterTest, TextThatIsNotUtf8FailsTheSaveAndKeepsTheOldFile)
{
    struct Case
    {
        const char* label;
        std::string text;
    };
    const Case cases[] = {
        {"Latin-1 name", "Caf\xe9 texture"},
        {"encoded lone surrogate", "a\xed\xb0\x80"},
        {"cut sequence", "euro \xe2\x82"},
        {"overlong slash", "folder\xc0\xafname"},
    };
    const QString target = path("keep.mvx");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto saved = makeSamplePackage({}, {});
        saved->desc.setValueNoHistory("saved before");
        ASSERT_TRUE(writePackage(*saved, target, Ptv::Core::UrlAliases()));
        const QByteArray old = TestSupport::readFile(target);

        auto package = makeSamplePackage({}, {});
        package->desc.setValueNoHistory(c.text);
        EXPECT_FALSE(writePackage(*package, target, Ptv::Core::UrlAliases()));
        EXPECT_EQ(TestSupport::readFile(target), old);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.mvx"});

        // A fresh reader finds the package saved before.
        PackageReader reader;
        auto report = QSharedPointer<Ptv::Core::Msg>::create();
        std::unique_ptr<Package> back(reader.read(QUrl::fromLocalFile(target), report));
        ASSERT_NE(back, nullptr) << report->toString(2).toStdString();
        EXPECT_EQ(back->desc.value(), "saved before");
        EXPECT_EQ(serialise(*back), serialise(*saved));
    }
}

TEST_F(PackageWriterTest, WrittenAndReadBackIsTheSameTree)
{
    touch(path("out/textures/wood.png"));
    touch(path("lib/base.mvx"));
    Ptv::Core::UrlAliases aliases;
    aliases.setAlias(QStringLiteral("lib"), path("lib"));
    auto original = makeSamplePackage(path("out/textures/wood.png"), path("out/deps/missing.mvx"));
    ASSERT_TRUE(writePackage(*original, path("out/pkg.mvx"), aliases));

    PackageReader reader;
    auto report = QSharedPointer<Ptv::Core::Msg>::create();
    std::unique_ptr<Package> back(reader.read(QUrl::fromLocalFile(path("out/pkg.mvx")), report));
    ASSERT_NE(back, nullptr) << report->toString(2).toStdString();
    EXPECT_EQ(serialise(*back), serialise(*original));

    // Written again from what was read: the same bytes.
    ASSERT_TRUE(writePackage(*back, path("out/again.mvx"), aliases));
    EXPECT_EQ(TestSupport::readFile(path("out/again.mvx")), TestSupport::readFile(path("out/pkg.mvx")));
}

TEST(PackageExportJobEnd, AListenerThatThrowsAtTheJobsEndLeavesTheProcessAlive)
{
    // The job gives the progress task its message back from its destructor:
    // a listener's exception at that announcement stops there.
    Ptv::Core::ProgressTask task;
    task.setMessage(QStringLiteral("before"));
    int heard = 0;
    {
        Ptv::MVXDataControl::PackageExportJob job(Ptv::Core::UrlAliases(), std::make_shared<Ptv::Core::FilePathMgr>(),
                                                  &task);
        task.setMessage(QStringLiteral("exporting"));
        QObject::connect(&task, &Ptv::Core::ProgressTask::messageChanged, [&heard](const QString&) {
            ++heard;
            throw std::runtime_error("a listener failed");
        });
    }
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(task.message(), QStringLiteral("before"));
}
