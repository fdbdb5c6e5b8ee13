// Saving settings files under a file-size limit: the old file must survive
// byte for byte, keep its permission bits, and the failure must be told.
// The limited writes run in a process of their own (this test program,
// started again on the helper below).

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <ostream>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "core/DefaultSettings.h"
#include "support/FileDoorTools.h"
#include "support/TestSupport.h"

using Ptv::Core::DefaultSettings;

namespace {

const char* const saveFileVariable = "KESTRUNE_TEST_SETTINGS_SAVE_FILE";
const char* const saveFormatVariable = "KESTRUNE_TEST_SETTINGS_SAVE_FORMAT";
const char* const saveRoadVariable = "KESTRUNE_TEST_SETTINGS_SAVE_ROAD";
constexpr rlim_t saveSizeLimit = 16 * 1024;
constexpr int helperExitBase = 10;

/// A file of about 4 KiB of settings.
void writeSettingsFile(const QString& path, DefaultSettings::Format format)
{
    DefaultSettings settings(path, format);
    for (int i = 0; i < 60; ++i)
        settings.setValue(QStringLiteral("group%1/key%2").arg(i % 4).arg(i), QString(48, QLatin1Char('a' + i % 26)));
    settings.sync();
    ASSERT_EQ(settings.status(), QSettings::NoError);
}

const QFileDevice::Permissions ownerReadWriteGroupRead =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
    | QFileDevice::ReadGroup;

struct SaveCase
{
    DefaultSettings::Format format;
    const char* road; // "sync", "events" (the automatic save) or "destructor"
};

void PrintTo(const SaveCase& c, std::ostream* os)
{
    *os << (c.format == DefaultSettings::Xml ? "xml" : "ini") << " file, saved by " << c.road;
}

class SettingsSaveUnderLimit : public ::testing::TestWithParam<SaveCase>
{
};

} // namespace

// Runs only in the process the tests below start.
TEST(SettingsSaveHelper, SaveUnderFileSizeLimit)
{
    const QString path = qEnvironmentVariable(saveFileVariable);
    if (path.isEmpty()) {
        GTEST_SKIP() << "run by SettingsSaveUnderLimit in a process of its own";
    }
    const auto format = DefaultSettings::Format(qEnvironmentVariableIntValue(saveFormatVariable));
    const QString road = qEnvironmentVariable(saveRoadVariable);

    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{saveSizeLimit, saveSizeLimit};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);

    int status = 0;
    {
        DefaultSettings settings(path, format);
        settings.setValue(QStringLiteral("group1/big"), QString(64 * 1024, QLatin1Char('z')));
        if (road == QLatin1String("sync"))
            settings.sync();
        else if (road == QLatin1String("events"))
            QCoreApplication::processEvents();
        status = int(settings.status());
    }
    std::_Exit(helperExitBase + status);
}

TEST_P(SettingsSaveUnderLimit, OldFileSurvivesAndTheFailureIsTold)
{
    const SaveCase c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = QStringLiteral("settings.") + DefaultSettings::formatExtension(c.format);
    const QString path = dir.filePath(name);
    writeSettingsFile(path, c.format);
    ASSERT_TRUE(QFile::setPermissions(path, ownerReadWriteGroupRead));
    const QByteArray before = TestSupport::readFile(path);
    ASSERT_LT(before.size(), qsizetype(saveSizeLimit));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(saveFileVariable), path);
    environment.insert(QString::fromLatin1(saveFormatVariable), QString::number(int(c.format)));
    environment.insert(QString::fromLatin1(saveRoadVariable), QString::fromLatin1(c.road));
    QProcess helper;
    helper.setProcessEnvironment(environment);
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=SettingsSaveHelper.SaveUnderFileSizeLimit")});
    ASSERT_TRUE(helper.waitForFinished(120000));
    ASSERT_EQ(helper.exitStatus(), QProcess::NormalExit);
    if (QLatin1String(c.road) != QLatin1String("destructor")) {
        EXPECT_EQ(helper.exitCode(), helperExitBase + int(QSettings::AccessError));
    }

    EXPECT_EQ(TestSupport::readFile(path), before);
    EXPECT_EQ(QFileInfo(path).permissions(), ownerReadWriteGroupRead);
    // Nothing left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{name});
}

INSTANTIATE_TEST_SUITE_P(
    Roads, SettingsSaveUnderLimit,
    ::testing::Values(SaveCase{DefaultSettings::Xml, "sync"}, SaveCase{DefaultSettings::Ini, "sync"},
                      SaveCase{DefaultSettings::Xml, "events"}, SaveCase{DefaultSettings::Ini, "events"},
                      SaveCase{DefaultSettings::Xml, "destructor"}, SaveCase{DefaultSettings::Ini, "destructor"}),
    [](const ::testing::TestParamInfo<SaveCase>& info) {
        return std::string(info.param.format == DefaultSettings::Xml ? "Xml" : "Ini") + "_" + info.param.road;
    });

TEST(SettingsSave, ReplacedFileKeepsItsPermissionBitsAndValues)
{
    for (const DefaultSettings::Format format : {DefaultSettings::Xml, DefaultSettings::Ini}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kept.") + DefaultSettings::formatExtension(format));
        writeSettingsFile(path, format);
        ASSERT_TRUE(QFile::setPermissions(path, ownerReadWriteGroupRead));
        {
            DefaultSettings settings(path, format);
            settings.setValue(QStringLiteral("added"), QStringLiteral("new value"));
            settings.sync();
            EXPECT_EQ(settings.status(), QSettings::NoError);
        }
        EXPECT_EQ(QFileInfo(path).permissions(), ownerReadWriteGroupRead);
        EXPECT_TRUE(TestSupport::readFile(path).contains("new value"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
}

// The second names a save gives the settings file's contents while it runs
// are made and removed in the folder the save began in: with that folder
// exchanged for a link once the save is under way, none is left in it, and
// none is made or taken at the link's end.
TEST(SettingsSave, TheSecondNamesOfASaveStayInTheFolderItBeganIn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("settings")) && QDir(dir.path()).mkpath(QStringLiteral("elsewhere")));
    const QString path = dir.filePath(QStringLiteral("settings/s.ini"));
    writeSettingsFile(path, DefaultSettings::Ini);
    const std::string folder = QFile::encodeName(dir.filePath(QStringLiteral("settings"))).toStdString();
    std::atomic<bool> exchanged{false};
    {
        DefaultSettings settings(path, DefaultSettings::Ini);
        settings.setValue(QStringLiteral("added"), QStringLiteral("new value"));
        // At the first open of the file the save makes, the folder goes.
        TestSupport::OpenPause pause;
        std::string why;
        const bool started = pause.start(QFile::encodeName(path).toStdString(),
                                         [&] {
                                             if (!exchanged)
                                                 exchanged = ::rename(folder.c_str(), (folder + "-held").c_str()) == 0
                                                             && ::symlink(QFile::encodeName(dir.filePath(QStringLiteral("elsewhere"))).constData(),
                                                                          folder.c_str())
                                                                    == 0;
                                             return true;
                                         },
                                         why);
        if (!started)
            GTEST_SKIP() << why;
        settings.sync();
    }
    ASSERT_TRUE(exchanged) << "the save opened its file at no step";
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("settings-held"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("s.ini")});
    for (const QString& name : QDir(dir.filePath(QStringLiteral("elsewhere"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        EXPECT_FALSE(name.startsWith(QLatin1Char('.'))) << name.toStdString() << " was made at the link's end";
}

// QSettings writes the file as a new one of its own: the save gives its
// contents to the file it replaced, through the door, so that the file
// keeps its extended attributes (and, for the super-user, whom QSettings
// lets replace any file, a read-only file stays as it was, and another
// user's file keeps its owner).
TEST(SettingsSave, TheFileKeepsItsRulesAndAReadOnlyOneIsLeft)
{
    for (const DefaultSettings::Format format : {DefaultSettings::Xml, DefaultSettings::Ini}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ruled.") + DefaultSettings::formatExtension(format));
        writeSettingsFile(path, format);
        const std::string bytes = QFile::encodeName(path).toStdString();
        const bool attributes = ::setxattr(bytes.c_str(), "user.kept", "yes", 3, 0) == 0;
        const bool owner = ::geteuid() == 0 && ::chown(bytes.c_str(), 65534, 65534) == 0;
        {
            DefaultSettings settings(path, format);
            settings.setValue(QStringLiteral("added"), QStringLiteral("new value"));
            settings.sync();
            EXPECT_EQ(settings.status(), QSettings::NoError);
        }
        EXPECT_TRUE(TestSupport::readFile(path).contains("new value"));
        char value[8] = {};
        if (attributes) {
            EXPECT_EQ(::getxattr(bytes.c_str(), "user.kept", value, sizeof value), 3) << "the attribute was dropped";
        }
        struct stat status {};
        ASSERT_EQ(::stat(bytes.c_str(), &status), 0);
        if (owner) {
            EXPECT_EQ(status.st_uid, 65534u) << "the owner was dropped";
        }

        // Read-only: left as it was, and the failure told.
        ASSERT_EQ(::chmod(bytes.c_str(), 0444), 0);
        const QByteArray before = TestSupport::readFile(path);
        {
            DefaultSettings settings(path, format);
            settings.setValue(QStringLiteral("refused"), QStringLiteral("refused value"));
            settings.sync();
            EXPECT_EQ(settings.status(), QSettings::AccessError);
        }
        EXPECT_EQ(TestSupport::readFile(path), before);
        ASSERT_EQ(::stat(bytes.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0444u);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
}

// The private folder of the working copy goes with the settings through the
// door's removal: with the folder moved away and a link put at its name
// meanwhile (to a folder of the user's), the folder held is emptied where it
// lies, and the folder the link leads to keeps what it holds.
TEST(SettingsSave, TheWorkingFolderGoesWithoutFollowingALinkAtItsName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString temporary = dir.filePath(QStringLiteral("tmp"));
    const QString victim = dir.filePath(QStringLiteral("victim"));
    ASSERT_TRUE(QDir().mkpath(temporary));
    ASSERT_TRUE(QDir().mkpath(victim));
    ASSERT_TRUE(TestSupport::writeFile(victim + QStringLiteral("/kept.txt"), "kept"));
    const QByteArray before = qgetenv("TMPDIR");
    const bool hadBefore = qEnvironmentVariableIsSet("TMPDIR");
    qputenv("TMPDIR", temporary.toLocal8Bit());
    {
        DefaultSettings settings(dir.filePath(QStringLiteral("linked.ini")), DefaultSettings::Ini);
        settings.setValue(QStringLiteral("key"), QStringLiteral("value"));
        settings.sync();
        const QStringList work = QDir(temporary).entryList({QStringLiteral("kestrune-settings-*")}, QDir::Dirs);
        ASSERT_EQ(work.size(), 1);
        const QString folder = temporary + QLatin1Char('/') + work.front();
        ASSERT_EQ(::rename(folder.toLocal8Bit().constData(), (temporary + QStringLiteral("/aside")).toLocal8Bit().constData()), 0);
        ASSERT_EQ(::symlink(victim.toLocal8Bit().constData(), folder.toLocal8Bit().constData()), 0);
    }
    if (hadBefore)
        qputenv("TMPDIR", before);
    else
        qunsetenv("TMPDIR");
    EXPECT_TRUE(QFileInfo::exists(victim + QStringLiteral("/kept.txt")));
    EXPECT_TRUE(QDir(temporary + QStringLiteral("/aside")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_TRUE(TestSupport::readFile(dir.filePath(QStringLiteral("linked.ini"))).contains("value"));
}
