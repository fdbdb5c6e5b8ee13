/*
 * Checks which folders, files and settings objects the application settings hand out, and what
 * they log when something is missing. Requests go to the process-wide ApplicationSettings, which
 * answers through a replaceable delegate; many tests install one whose install folder is
 * temporary, then write files there and look them up. The version is a second piece of
 * process-wide state, changed only through a guard object that puts it back. The fixture supplies
 * a private home folder and restores the delegate, so tests can replace it freely. Log captures
 * are opened just before the calls whose messages count.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include "CoreTestSupport.h"
#include "core/ApplicationSettings.h"
#include "core/ApplicationSettingsDefaultDelegate.h"
#include "core/ApplicationVersion.h"
#include "core/ISettings.h"
#include "core/IniSettingsFile.h"
#include "core/TempFiles.h"
#include "support/TestSupport.h"

using namespace Ptv::Core;

namespace {

/// A default delegate whose install folder is a folder of the test.
class InstallDirDelegate : public ApplicationSettingsDefaultDelegate
{
public:
    explicit InstallDirDelegate(const QString& installDir)
        : installDir(installDir)
    {
    }
    // The search looks here before the folder of the test program, so a file that a test writes
    // here is the one found.
    QDir getApplicationInstallDir() override { return QDir(installDir); }

    QString installDir;
};

/// Computes the documents folder without creating it.
class LocationProbe : public ApplicationSettingsDefaultDelegate
{
public:
    // Reads the version at each call, so the ScopedVersion of a test has to exist before this is
    // asked.
    QDir documentsDir()
    {
        const ApplicationVersion& version = ApplicationVersion::instance();
        return standardLocationDir(QStandardPaths::DocumentsLocation, ApplicationVersion::organizationName(),
                                   ApplicationVersion::applicationName(), version.major, version.minor);
    }
};

/// Sets the process-wide version for the test and restores it afterwards.
class ScopedVersion
{
public:
    // The copy is taken in the initialiser list, before the body overwrites the shared version.
    explicit ScopedVersion(int majorNumber)
        : saved(ApplicationVersion::instance())
    {
        ApplicationVersion::instance().init(majorNumber, 0, 3, 2112, "c0ffee");
    }
    // Puts a default-constructed version in place, which stands for a program that never called
    // init.
    ScopedVersion()
        : saved(ApplicationVersion::instance())
    {
        ApplicationVersion::instance() = ApplicationVersion();
    }
    // Runs also when a failed ASSERT leaves the test early. Two guards alive at once must end in
    // reverse order, or the older copy is not the one that remains.
    ~ScopedVersion() { ApplicationVersion::instance() = saved; }

private:
    ApplicationVersion saved;
};

/// Private home folder and the process-wide settings' delegate restored
/// after each test.
class ApplicationSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { saved = ApplicationSettings::instance().delegate(); }
    // The home folder is a member and outlives TearDown, so the delegate goes back while the
    // private home is still in place.
    void TearDown() override { ApplicationSettings::instance().setDelegate(saved); }

    CoreTest::PrivateHome home;
    QSharedPointer<ApplicationSettings::IDelegate> saved;
};

} // namespace

// The two folders are created on the first call in the process only, so
// this test comes before every other use of them.
TEST_F(ApplicationSettingsTest, DataAndDocumentsFoldersAreCreated)
{
    ApplicationSettingsDefaultDelegate delegate;
    EXPECT_TRUE(delegate.getApplicationDocumentsDir().exists());
    EXPECT_TRUE(delegate.getApplicationDataDir().exists());
    // Shows that the private home is in effect and that the folder was not made in the real one of
    // the user.
    EXPECT_TRUE(delegate.getApplicationDocumentsDir().absolutePath().startsWith(home.path()));
}

TEST_F(ApplicationSettingsTest, VersionDecidesGroupAndFolders)
{
    struct Case
    {
        int majorNumber; // -1: version not set
        const char* group;
        const char* suffix;
    };
    // Versions 7 and 15 use neither group nor subfolder, while 5, 6 and an unset version, which
    // counts as 0, get both: 5 gives the group 5_x and the subfolder /5.
    const Case cases[] = {{15, "", ""}, {7, "", ""}, {5, "5_x", "/5"}, {6, "6_x", "/6"}, {-1, "0_x", "/0"}};
    for (const Case& c : cases) {
        // Made anew in each round and destroyed at its end, so the original version is back before
        // the next case saves its copy.
        std::unique_ptr<ScopedVersion> version =
            c.majorNumber < 0 ? std::make_unique<ScopedVersion>() : std::make_unique<ScopedVersion>(c.majorNumber);
        LocationProbe delegate;
        EXPECT_EQ(delegate.getApplicationSettings()->group(), c.group) << c.majorNumber;

        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        EXPECT_TRUE(data.startsWith(home.path())) << data.toStdString();
        EXPECT_EQ(delegate.getApplicationCacheDir().path(), cache + c.suffix);
        // An explicit version overrides the current one: 4 gives /4 and 9 gives no subfolder in
        // every case of the table.
        EXPECT_EQ(delegate.getApplicationDataDir(4, 1).path(), data + "/4");
        EXPECT_EQ(delegate.getApplicationDataDir(9, 1).path(), data);
        EXPECT_EQ(delegate.documentsDir().path(), docs + "/PentavoTests/kestrune-tests" + c.suffix);
    }
}

TEST_F(ApplicationSettingsTest, OneSettingsObjectServesEveryRequest)
{
    ApplicationSettings& settings = ApplicationSettings::instance();
    settings.setDelegate(QSharedPointer<ApplicationSettings::IDelegate>(new ApplicationSettingsDefaultDelegate()));
    const QSharedPointer<ISettings> one = settings.getSettings();
    // ASSERT, because two null pointers compare equal and the checks below would then pass without
    // any settings.
    ASSERT_TRUE(one);
    EXPECT_EQ(settings.getUserPreferences(), one);
    // The name makes no difference here: the default delegate returns its one object for it.
    EXPECT_EQ(settings.createSettings("x"), one);
    EXPECT_EQ(settings.getApplicationSettings(), one);
    EXPECT_EQ(settings.getDefaultSettings(), one);
    EXPECT_EQ(settings.getAllSettings(), QList<QSharedPointer<ISettings>>({one}));
    EXPECT_EQ(settings.getApplicationTempDir().path(), TempFiles::instance().tempDirPath());
    EXPECT_EQ(settings.getApplicationDir().path(), QCoreApplication::applicationDirPath());
    // One folder with the default delegate; FindingFiles gets two, as its install folder is not
    // the folder of the program.
    EXPECT_EQ(settings.getSearchDirectories("x").size(), 1);

    // Drops the delegate. Requests then give a null pointer or an empty list, so callers have to
    // be ready for both; TearDown sets a delegate again.
    settings.reset();
    EXPECT_TRUE(settings.getSettings().isNull());
    EXPECT_TRUE(settings.getAllSettings().isEmpty());
}

TEST_F(ApplicationSettingsTest, AllSettingsReversed)
{
    struct ListDelegate : InstallDirDelegate
    {
        using InstallDirDelegate::InstallDirDelegate;
        QList<QSharedPointer<ISettings>> getAllSettings() override { return list; }
        QList<QSharedPointer<ISettings>> list;
    };
    QTemporaryDir dir;
    // Kept under its own type, so that the test can fill the list and later compare its pointers
    // with the reversed ones.
    auto delegate = QSharedPointer<ListDelegate>::create(dir.path());
    for (const char* name : {"a.ini", "b.ini", "c.ini"})
        delegate->list.append(QSharedPointer<ISettings>(new IniSettingsFile(dir.filePath(name))));
    ApplicationSettings::instance().setDelegate(delegate);
    const QList<QSharedPointer<ISettings>> reversed = ApplicationSettings::instance().getAllSettingsReversed();
    // ASSERT, since the next lines index the list up to 2.
    ASSERT_EQ(reversed.size(), 3);
    EXPECT_EQ(reversed[0], delegate->list[2]);
    EXPECT_EQ(reversed[1], delegate->list[1]);
    EXPECT_EQ(reversed[2], delegate->list[0]);
}

TEST_F(ApplicationSettingsTest, FindingFiles)
{
    QTemporaryDir install;
    TestSupport::writeFile(QDir(install.path()).filePath("tool.exe"), "x");
    // Both names exist, so the checks on findExecutable can tell whether the suffix was added.
    TestSupport::writeFile(QDir(install.path()).filePath("tool.exe.exe"), "x");
    TestSupport::writeFile(QDir(install.path()).filePath("data/file.txt"), "x");
    ApplicationSettings& settings = ApplicationSettings::instance();
    settings.setDelegate(QSharedPointer<ApplicationSettings::IDelegate>(new InstallDirDelegate(install.path())));

    const QList<QDir> search = settings.getSearchDirectories("any");
    ASSERT_EQ(search.size(), 2);
    EXPECT_EQ(search[0], QDir(install.path()));
    EXPECT_EQ(search[1], QDir(QCoreApplication::applicationDirPath()));

    CoreTest::LogCapture capture;
    // The answer is the cleaned path, with the step through ".." taken out.
    EXPECT_EQ(settings.findFile("data/../data/file.txt"), QDir(install.path()).filePath("data/file.txt"));
    // A folder counts as found just as a file does.
    EXPECT_EQ(settings.findFile("data"), QDir(install.path()).filePath("data"));
    EXPECT_EQ(settings.findExecutable("tool"), QDir(install.path()).filePath("tool.exe"));
    // The suffix is added even to a name that already ends in it, so "tool.exe" finds
    // "tool.exe.exe" although a file "tool.exe" is there too.
    EXPECT_EQ(settings.findExecutable("tool.exe"), QDir(install.path()).filePath("tool.exe.exe"));
    EXPECT_TRUE(capture.lines().isEmpty());

    // lookupFile and findFile both answer a miss with an empty string, but only findFile logs it.
    // The quiet one is called first, so the single line below must come from the other.
    EXPECT_EQ(settings.lookupFile("nowhere.txt"), "");
    EXPECT_TRUE(capture.lines().isEmpty());
    EXPECT_EQ(settings.findFile("nowhere.txt"), "");
    ASSERT_EQ(capture.lines().size(), 1);
    EXPECT_EQ(capture.lines()[0].level, 1);
    EXPECT_EQ(capture.lines()[0].category, "ApplicationSettings");
    EXPECT_EQ(capture.lines()[0].text, "File not found: nowhere.txt");
}

// A folder searched whose look fails (one on its way may not be searched)
// may hold the file: the search stops there, saying why, rather than
// finding another file of the name in a later folder.
TEST_F(ApplicationSettingsTest, AFailedLookStopsTheSearchAndSaysWhy)
{
    QTemporaryDir install;
    TestSupport::writeFile(QDir(install.path()).filePath("shut/data/file.txt"), "x");
    ApplicationSettings& settings = ApplicationSettings::instance();
    settings.setDelegate(QSharedPointer<ApplicationSettings::IDelegate>(new InstallDirDelegate(install.path())));
    const QString shut = QDir(install.path()).filePath("shut");
    // Without search permission on this folder, looking at a path below it fails with an error
    // other than "no such file". The mode goes back to 0700 before the final check, as the
    // temporary folder could not be emptied otherwise.
    ASSERT_EQ(::chmod(QFile::encodeName(shut).constData(), 0), 0);
    const bool answered = TestSupport::runHonouringPermissions([&] {
        CoreTest::LogCapture capture;
        const QString found = settings.findFile("shut/data/file.txt");
        // The number of lines is tested before the first one is read. A mismatch leaves by _exit,
        // which runs no destructors, so the temporary folder is not removed from in here.
        if (!found.isEmpty() || capture.lines().size() != 1
            || !capture.lines()[0].text.startsWith(QStringLiteral("cannot look at %1/data/file.txt: ").arg(shut)))
            ::_exit(10);
    });
    ::chmod(QFile::encodeName(shut).constData(), 0700);
    EXPECT_TRUE(answered) << "a failed look was taken for no file there";
}

TEST_F(ApplicationSettingsTest, ResourcesFolder)
{
    QTemporaryDir install;
    ApplicationSettings& settings = ApplicationSettings::instance();
    settings.setDelegate(QSharedPointer<ApplicationSettings::IDelegate>(new InstallDirDelegate(install.path())));
    {
        CoreTest::LogCapture capture;
        // A miss gives a default QDir, which is the current folder and not an invalid value; only
        // the two log lines tell the caller.
        EXPECT_EQ(ApplicationSettings::getResourcesDir(), QDir());
        EXPECT_EQ(capture.texts("ApplicationSettings"),
                  QStringList({"File not found: resources", "Resources Path not found"}));
    }
    // The same delegate finds the folder as soon as it exists, so the earlier miss is not
    // remembered.
    QDir(install.path()).mkdir("resources");
    EXPECT_EQ(ApplicationSettings::getResourcesDir().path(), QDir(install.path()).filePath("resources"));
}

TEST_F(ApplicationSettingsTest, UniqueTemporaryFolders)
{
    ApplicationSettings& settings = ApplicationSettings::instance();
    settings.setDelegate(QSharedPointer<ApplicationSettings::IDelegate>(new ApplicationSettingsDefaultDelegate()));
    const QDir temp(TempFiles::instance().tempDirPath());
    // With 0 and 1 taken, the first free number is 2; the folder made for it pushes the next
    // request on to 3.
    ASSERT_TRUE(temp.mkpath("pkg_export0"));
    ASSERT_TRUE(temp.mkpath("pkg_export1"));
    bool ok = false;
    const QDir created = settings.createUniqueTempDir("pkg_export", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(created.path(), temp.filePath("pkg_export2"));
    EXPECT_TRUE(created.exists());
    EXPECT_EQ(settings.createUniqueTempDir("pkg_export").path(), temp.filePath("pkg_export3"));

    // An empty prefix is replaced by one that starts with "tmp", and two such requests still get
    // different folders.
    const QDir first = settings.createUniqueTempDir("");
    const QDir second = settings.createUniqueTempDir("");
    EXPECT_TRUE(first.path().startsWith(temp.filePath("tmp")));
    EXPECT_NE(first.path(), second.path());
    EXPECT_TRUE(second.exists());

    ASSERT_TRUE(TestSupport::writeFile(temp.filePath("blocker"), "x"));
    CoreTest::LogCapture capture;
    // Nothing can be created below a regular file, so the call has to give up instead of trying
    // number after number. The flag was true from the first request, so false shows that this call
    // wrote it.
    const QDir failed = settings.createUniqueTempDir("blocker/sub", &ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(failed.exists());
    EXPECT_EQ(capture.lines().size(), 1);
    EXPECT_EQ(capture.lines()[0].level, 1);

    // The temporary folder belongs to the whole process; folders left there would shift the
    // numbers expected when the test is run again.
    for (const char* name : {"pkg_export0", "pkg_export1", "pkg_export2", "pkg_export3", "blocker"})
        QDir(temp.filePath(name)).removeRecursively();
    // removeRecursively works on folders only, so the file needs its own removal.
    QFile::remove(temp.filePath("blocker"));
    QDir(first.path()).removeRecursively();
    QDir(second.path()).removeRecursively();
}

TEST_F(ApplicationSettingsTest, DirectoryReport)
{
    QTemporaryDir install;
    QDir(install.path()).mkdir("resources");
    ApplicationSettings& settings = ApplicationSettings::instance();
    settings.setDelegate(QSharedPointer<ApplicationSettings::IDelegate>(new InstallDirDelegate(install.path())));
    // The library paths are shared by the process, so they are kept here and set back before the
    // checks.
    const QStringList libraryPaths = QCoreApplication::libraryPaths();

    CoreTest::LogCapture capture;
    QCoreApplication::setLibraryPaths({"/plugins/a", "/plugins/b"});
    settings.logDirectories();
    // The second report covers the other branch: an empty list gives one closing message in place
    // of the heading and its entries.
    QCoreApplication::setLibraryPaths({});
    settings.logDirectories();
    QCoreApplication::setLibraryPaths(libraryPaths);

    const QString docs = settings.getApplicationDocumentsDir().absolutePath();
    const QStringList expectedStart = {"ApplicationInstallDir: " + QDir(install.path()).absolutePath(),
                                       "ApplicationResourceDir: " + QDir(install.path()).filePath("resources"),
                                       "ApplicationDocumentsDir: " + docs};
    // Both reports are in one capture, so the three opening lines are expected twice, each time
    // followed by its own plugin part.
    EXPECT_EQ(capture.texts("ApplicationSettings"),
              expectedStart + QStringList({"Plugins Directories:", "   /plugins/a", "   /plugins/b"}) + expectedStart
                  + QStringList({"No Plugins path found !"}));
    EXPECT_EQ(capture.lines().last().level, 1);
}
