/*
 * Reads whole package files from a temporary folder and checks what comes out: the package or
 * null, the `updated` flag and the tree of report messages. The path under test runs from choosing
 * the importer over opening the device and reading the version to the updaters, the XML and the
 * final checks of the package. Refusals for version or by the user must come before the backup and
 * before any updater runs, which the tests see from call counts and from a missing ".autosave"
 * folder. Updaters are registered per test and have to be in place before the read.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "IoTestSupport.h"
#include "core/Msg.h"
#include "core/UrlAliases.h"
#include "core/XmlValueConverterURLPrefixReplacement.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/io/MVXImporter.h"
#include "mvxdatacontrol/io/PackageReader.h"
#include "mvxdatacontrol/io/PackageWriter.h"
#include "support/TestSupport.h"

using namespace Ptv::MVXDataControl;
using namespace IoTest;
using Ptv::Core::Msg;
using Ptv::MVXData::Content::Package;

namespace {

class PackageReaderTest : public testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no test goes on without a folder
    // to write to.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QUrl file(const QString& name, const QByteArray& text) { return writePackageFile(dir.path(), name, text); }

    /// Reads with a fresh report; keeps the result in `package`.
    Package* read(const QUrl& url, int flags = 0, const PackageReader::ConfirmCallback& confirm = {},
                  bool* updated = nullptr, const PackageReader::Converters* converters = nullptr)
    {
        // The report is replaced before the read and the package after it. Pointers into a package
        // from an earlier `read` are therefore stale after the next one, while its report survives
        // where a shared pointer is still held.
        report = QSharedPointer<Msg>::create();
        package.reset(reader.read(url, report, nullptr, confirm, converters, updated, flags));
        return package.get();
    }

    // Declared first and so destroyed last: the folder outlives the reader and the package read
    // from it.
    QTemporaryDir dir;
    PackageReader reader;
    // The reader's own steps, with the updaters each test registers.
    UpdatersSetAside updatersSetAside;
    QSharedPointer<Msg> report;
    std::unique_ptr<Package> package;
};

// Serves as both format and updater version of files that need no update.
const QString current = QStringLiteral("1.1.0.202501");

} // namespace

// --- Current-format files ---------------------------------------------------

TEST_F(PackageReaderTest, CurrentFormatFileReadsWithoutUpdate)
{
    const QUrl url = file("plain.mvx", packageText(current, current));
    // Starts as true, so the check below passes only if the read itself writes false.
    bool updated = true;
    ASSERT_NE(read(url, 0, {}, &updated), nullptr) << report->toString(2).toStdString();
    EXPECT_FALSE(updated);
    EXPECT_TRUE(report->children().isEmpty());
    EXPECT_EQ(package->formatVersion.value(), "1.1.0.202501");
    EXPECT_EQ(package->updaterVersion.value(), "1.1.0.202501");
    EXPECT_FALSE(QDir(dir.filePath(".autosave")).exists());
}

namespace {

// Counts the object itself and then goes down into its children. The counters are shared by the
// whole recursion, so the caller has to start them at zero.
void packageReaderCountInitialised(const Ptv::Data::BaseObject* object, int& objects, int& initialised)
{
    ++objects;
    if (object->isInitialized())
        ++initialised;
    object->forEachChild([&](Ptv::Data::BaseObject* child) {
        packageReaderCountInitialised(child, objects, initialised);
        return false;
    });
}

} // namespace

TEST_F(PackageReaderTest, ReadPackageIsInitialisedThroughout)
{
    // Every object of a package read from a file is initialised, so that
    // registering it in the packages list has nothing left to mark.
    auto sample = makeSamplePackage(QStringLiteral("textures/wood.png"), QStringLiteral("lib://base.mvx"));
    const QString path = dir.filePath("initialised.mvx");
    ASSERT_TRUE(writePackage(*sample, path, Ptv::Core::UrlAliases()));
    ASSERT_NE(read(QUrl::fromLocalFile(path)), nullptr) << report->toString(2).toStdString();
    int objects = 0;
    int initialised = 0;
    packageReaderCountInitialised(package.get(), objects, initialised);
    // Guards the comparison below, which would also hold for a nearly empty tree, such as one
    // object of one.
    EXPECT_GT(objects, 50);
    EXPECT_EQ(initialised, objects);
}

TEST_F(PackageReaderTest, AutosaveNameIsReadLikeThePackage)
{
    // The autosave suffix is matched in lower case: ".PTVAUTOSAVE" finds no importer.
    EXPECT_NE(read(file("plain.mvx.ptvautosave", packageText(current, current))), nullptr);
    EXPECT_EQ(read(file("plain.mvx.PTVAUTOSAVE", packageText(current, current))), nullptr);
    // `value(0)` gives an empty string when the report has no entries, so the check fails instead
    // of reading past the end.
    EXPECT_EQ(childTexts(report).value(0), QStringLiteral("No importer found"));
}

TEST_F(PackageReaderTest, FileReferencesBecomeAbsoluteThenPassTheConverters)
{
    auto sample = makeSamplePackage(QStringLiteral("textures/wood.png"), QStringLiteral("lib://base.mvx"));
    const QString path = dir.filePath("refs.mvx");
    ASSERT_TRUE(writePackage(*sample, path, Ptv::Core::UrlAliases()));

    auto converter = std::make_shared<Ptv::Core::XmlValueConverterURLPrefixReplacement>(
        QStringLiteral("lib"), QList<QDir>{QDir(dir.filePath("library"))});
    PackageReader::Converters converters{converter};
    ASSERT_NE(read(QUrl::fromLocalFile(path), 0, {}, nullptr, &converters), nullptr);
    // This dependency's name is kept as it stands: neither the package's folder nor the converter
    // is applied to it.
    EXPECT_EQ(package->dependencies.itemAt(0)->filename.value(), "?himself");
    EXPECT_EQ(QString::fromStdString(package->dependencies.itemAt(1)->filename.value()),
              QDir(dir.filePath("library")).absoluteFilePath("base.mvx"));
    // The index relies on the order in which `makeSamplePackage` fills the content. The cast and
    // the check after it catch a change of that order.
    const auto* resource = dynamic_cast<Ptv::MVXData::Content::Resource*>(package->content.at(2));
    ASSERT_NE(resource, nullptr);
    // A relative reference is resolved against the folder of the package file, not against the
    // working directory.
    EXPECT_EQ(QString::fromStdString(resource->filepath.value()), dir.filePath("textures/wood.png"));
}

// --- Failures and their report texts -------------------------------------------

TEST_F(PackageReaderTest, NoImporterReportsUrlAndVersion)
{
    // The file is not created, yet the report speaks of the importer and not of a failed open: the
    // choice of importer comes first.
    const QUrl url = QUrl::fromLocalFile(dir.filePath("pkg.txt"));
    EXPECT_EQ(read(url), nullptr);
    ASSERT_EQ(report->children().size(), 1);
    const auto entry = report->children().at(0);
    EXPECT_EQ(entry->text(), QStringLiteral("No importer found"));
    EXPECT_EQ(entry->type(), int(Msg::Error));
    ASSERT_EQ(entry->children().size(), 2);
    // This entry shows the bare path, while the other failures quote the whole URL.
    EXPECT_EQ(entry->children().at(0)->text(), QStringLiteral("Url: ") + url.path());
    EXPECT_EQ(entry->children().at(0)->type(), int(Msg::Info));
    // This is the application version that limits the choice of importers, not a 1.1.0.x version
    // as found in package files.
    EXPECT_EQ(entry->children().at(1)->text(), QStringLiteral("Current Format Version: 3.0.0.0"));
}

TEST_F(PackageReaderTest, NullReportStillFailsQuietly)
{
    // The report is optional, so the failing steps have to cope with a null one: here once without
    // an importer and once with content that is no package.
    EXPECT_EQ(reader.read(QUrl::fromLocalFile(dir.filePath("pkg.txt"))), nullptr);
    EXPECT_EQ(reader.read(file("bad.mvx", "junk")), nullptr);
}

TEST_F(PackageReaderTest, DeviceFailures)
{
    // The suffix is accepted, so an importer is found, but it makes no device for this scheme.
    // That is reported differently from a device that fails to open.
    const QUrl remote(QStringLiteral("http://example.invalid/a.mvx"));
    EXPECT_EQ(read(remote), nullptr);
    EXPECT_EQ(childTexts(report), QStringList{QStringLiteral("Failed to create device for \"%1\"").arg(remote.toString())});

    const QUrl missing = QUrl::fromLocalFile(dir.filePath("missing.mvx"));
    EXPECT_EQ(read(missing), nullptr);
    // The reason comes with it: a missing file is not a failing one.
    const QStringList texts = childTexts(report);
    ASSERT_EQ(texts.size(), 1);
    // The message is checked by its start, which names the URL, and by its end, which is the
    // system's reason.
    EXPECT_TRUE(texts.first().startsWith(QStringLiteral("Failed to open \"%1\": ").arg(missing.toString()))) << texts.first().toStdString();
    EXPECT_TRUE(texts.first().endsWith(QStringLiteral("No such file or directory"))) << texts.first().toStdString();
}

TEST_F(PackageReaderTest, UnreadableVersion)
{
    // Both version texts are left out. The read then stops with a message of its own, before any
    // complaint about the XML or the package.
    const QUrl url = file("noversion.mvx", packageText({}, {}));
    EXPECT_EQ(read(url), nullptr);
    EXPECT_EQ(childTexts(report),
              QStringList{QStringLiteral("Failed to read version of URL \"%1\"").arg(url.toString())});
}

TEST_F(PackageReaderTest, NotXmlAndWrongRoot)
{
    // The version stands before the broken part and is still found, so the file gets past the
    // version step and fails when the XML is read.
    const QUrl junk = file("junk.mvx", "<formatVersion v=\"1.1.0.202501\"/><<<not xml");
    EXPECT_EQ(read(junk), nullptr);
    ASSERT_EQ(report->children().size(), 2);
    // Just the start is compared, because the rest is the parser's own description of the error.
    EXPECT_TRUE(report->children().at(0)->text().startsWith(QStringLiteral("Xml read error :\n")));
    EXPECT_EQ(report->children().at(1)->text(), QStringLiteral("Failed to create package"));

    // This text is well-formed and has a version, so the root element's name is what makes it
    // fail.
    const QUrl root = file("root.mvx", "<notpackage><formatVersion v=\"1.1.0.202501\"/></notpackage>");
    EXPECT_EQ(read(root), nullptr);
    EXPECT_EQ(childTexts(report), (QStringList{QStringLiteral("Xml read error :\nReading Xml Error: Bad root"),
                                               QStringLiteral("Failed to create package")}));
}

TEST_F(PackageReaderTest, InvalidPackage)
{
    // One case is valid and each of the others changes a single thing: the case of the filter's
    // name, the number of outputs, or the name as a whole.
    struct Case
    {
        const char* filter;
        int outputs;
        bool valid;
    };
    for (const Case& c : {Case{"blend", 1, true}, Case{"Blend", 1, false}, Case{"blend", 0, false},
                          Case{"nosuchfilter", 1, false}}) {
        Package sample;
        sample.identifier.setValueNoHistory("p");
        // Without a version the read would stop before the package is checked, and the cases would
        // prove nothing about validity.
        sample.formatVersion.setValueNoHistory(current.toStdString());
        sample.content.pushBackNoHistory(makeFilterGraph("g", c.filter, c.outputs));
        const QString path = dir.filePath(QStringLiteral("valid_%1_%2.mvx").arg(c.filter).arg(c.outputs));
        ASSERT_TRUE(writePackage(sample, path, Ptv::Core::UrlAliases()));
        EXPECT_EQ(read(QUrl::fromLocalFile(path)) != nullptr, c.valid) << c.filter;
        if (!c.valid) {
            // The single entry shows that the XML was read without complaint and that the check of
            // the finished package refused it.
            EXPECT_EQ(childTexts(report), QStringList{QStringLiteral("Invalid package")});
        }
    }
}

TEST_F(PackageReaderTest, UnknownFeatureIsRefusedNamingTheFirstOption)
{
    // No feature updater is registered, so neither option is known. The message names "alpha", the
    // first in the file, and says nothing of "beta".
    const QByteArray body = "<featureVersions><option><name v=\"alpha\"/><value v=\"1\"/></option>"
                            "<option><name v=\"beta\"/><value v=\"2\"/></option></featureVersions>"
                            "<dependencies/><content/>";
    EXPECT_EQ(read(file("features.mvx", packageText(current, current, body))), nullptr);
    EXPECT_EQ(childTexts(report),
              QStringList{QStringLiteral("Cannot open package: the feature 'alpha' is not supported by this application")});
}

// --- With updaters registered ----------------------------------------------------

class PackageReaderUpdateTest : public PackageReaderTest
{
protected:
    // As a member of the derived fixture it is destroyed before the base's `updatersSetAside` and
    // `reader`.
    Registration registration;
};

TEST_F(PackageReaderUpdateTest, TooNewFileIsRefusedWhenNothingApplies)
{
    registration.add(new TestFormatUpdater(500, 1));
    EXPECT_EQ(read(file("new.mvx", packageText("1.1.0.600", "1.1.0.600"))), nullptr);
    EXPECT_EQ(childTexts(report),
              QStringList{QStringLiteral("Application is too old to open URL\nURL : \"%1\"\nCurrent application "
                                         "manages format version \"1.1.0.500\" instead of \"1.1.0.600\"")
                              .arg(QUrl::fromLocalFile(dir.filePath("new.mvx")).toString())});
}

TEST_F(PackageReaderUpdateTest, TooNewFormatIsRefusedEvenWhenAnUpdaterWouldApply)
{
    // The file's updater version 100 would select this updater, but its format version 600 is
    // above the 500 the application manages. The format check wins.
    auto updater = registration.add(new TestFormatUpdater(500, 1));
    EXPECT_EQ(read(file("mixed.mvx", packageText("1.1.0.600", "1.1.0.100"))), nullptr);
    ASSERT_EQ(report->children().size(), 1);
    EXPECT_TRUE(report->children().at(0)->text().startsWith(QStringLiteral("Application is too old to open URL")));
    EXPECT_EQ(updater->calls, 0);
    EXPECT_FALSE(QDir(dir.filePath(".autosave")).exists());
}

TEST_F(PackageReaderUpdateTest, TooOldFileIsRefusedBeforeAnyBackup)
{
    auto updater = registration.add(new TestFormatUpdater(500, 1, 0, updaterVersion(50)));
    EXPECT_EQ(read(file("old.mvx", packageText("1.1.0.10", "1.1.0.10"))), nullptr);
    EXPECT_EQ(childTexts(report),
              QStringList{QStringLiteral("Cannot open package: the format is too old, and is not supported anymore")});
    EXPECT_EQ(updater->calls, 0);
    EXPECT_FALSE(QDir(dir.filePath(".autosave")).exists());
}

TEST_F(PackageReaderUpdateTest, BackupWithFlagsZeroAndNoneWithFlagsOne)
{
    registration.add(new TestFormatUpdater(500, 1));
    // The two versions differ on purpose: the backup's name below shows that the updater version
    // 120 is used, not the format version 100.
    const QByteArray text = packageText("1.1.0.100", "1.1.0.120");
    const QUrl url = file("wood.mvx", text);

    // This read has to come first, as the ".autosave" folder left by a read with backup would hide
    // a wrong result.
    ASSERT_NE(read(url, PackageReader::NoBackup), nullptr);
    EXPECT_FALSE(QDir(dir.filePath(".autosave")).exists());

    bool updated = false;
    // The same file is updated a second time, since the earlier read left the file on disk at its
    // old version.
    ASSERT_NE(read(url, 0, {}, &updated), nullptr) << report->toString(2).toStdString();
    EXPECT_TRUE(updated);
    const QString backup = QDir(dir.filePath(".autosave")).absoluteFilePath("wood_1_1_0_120.mvx");
    ASSERT_TRUE(QFileInfo::exists(backup));
    // The backup holds the bytes from before the update, so none of the updater's changes may be
    // in it.
    EXPECT_EQ(TestSupport::readFile(backup), text);
    ASSERT_FALSE(report->children().isEmpty());
    // The backup notice is the last entry of the report, after those of the updaters.
    const auto notice = report->children().last();
    EXPECT_EQ(notice->text(), QStringLiteral("Backup file generation done (\"%1\")").arg(backup));
    EXPECT_EQ(notice->type(), int(Msg::AutoChange));

    // An older backup of the same name is replaced.
    TestSupport::writeFile(backup, "stale");
    ASSERT_NE(read(url), nullptr);
    EXPECT_EQ(TestSupport::readFile(backup), text);
}

// Package files of one base name each get their own backup, named after the
// whole name before the suffix: neither replaces the other's.
TEST_F(PackageReaderUpdateTest, EachPackageFileGetsItsOwnBackup)
{
    registration.add(new TestFormatUpdater(500, 1));
    const QByteArray first = packageText("1.1.0.100", "1.1.0.120").replace("<identifier v=\"p\"/>", "<identifier v=\"first\"/>");
    const QByteArray second = packageText("1.1.0.100", "1.1.0.120").replace("<identifier v=\"p\"/>", "<identifier v=\"second\"/>");
    // If `replace` found nothing to change, both texts would be equal and one backup overwriting
    // the other would go unnoticed.
    ASSERT_NE(first, second);
    const QDir autosave(dir.filePath(".autosave"));
    const struct
    {
        const char* name;
        QByteArray text;
        // The name is cut at its last dot: "wood.v1.mvx" keeps "wood.v1". Cut at the first dot,
        // both files would share "wood_1_1_0_120.mvx".
        const char* backup;
    } cases[] = {{"wood.v1.mvx", first, "wood.v1_1_1_0_120.mvx"}, {"wood.v2.mvx", second, "wood.v2_1_1_0_120.mvx"}};
    for (const auto& c : cases) {
        ASSERT_NE(read(file(c.name, c.text)), nullptr) << report->toString(2).toStdString();
        EXPECT_EQ(report->children().last()->text(),
                  QStringLiteral("Backup file generation done (\"%1\")").arg(autosave.absoluteFilePath(c.backup)));
    }
    // Compared after both reads, because an overwritten first backup shows only then.
    for (const auto& c : cases)
        EXPECT_EQ(TestSupport::readFile(autosave.absoluteFilePath(c.backup)), c.text) << c.backup;
    // Hidden entries are listed too, so a leftover helper file in the folder would fail the test.
    EXPECT_EQ(autosave.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"wood.v1_1_1_0_120.mvx", "wood.v2_1_1_0_120.mvx"}));
}

// A backup that could not be written is reported failed, also when an older
// one of that name stands where it was to go (read-only, as the folder).
TEST_F(PackageReaderUpdateTest, ABackupNotWrittenIsNotDone)
{
    registration.add(new TestFormatUpdater(500, 1));
    const QUrl url = file("wood.mvx", packageText("1.1.0.100", "1.1.0.120"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(".autosave"));
    const QString backup = QDir(dir.filePath(".autosave")).absoluteFilePath("wood_1_1_0_120.mvx");
    TestSupport::writeFile(backup, "older");
    // Both permissions matter: the read-only file blocks writing in place, and the read-only
    // folder below blocks putting a new file in its stead.
    ASSERT_TRUE(QFile::setPermissions(backup, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ASSERT_TRUE(QFile::setPermissions(dir.filePath(".autosave"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // A failed backup does not stop the read. The package is still returned and the failure stands
    // in the report.
    ASSERT_NE(read(url), nullptr);
    // Write permission is given back so that the temporary folder can be removed at the end.
    QFile::setPermissions(dir.filePath(".autosave"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(TestSupport::readFile(backup), "older");
    const QStringList texts = childTexts(report);
    // The report has to hold the failure and must not hold the success message, even though a file
    // of that name exists.
    EXPECT_TRUE(texts.contains(QStringLiteral("Backup file generation failed \"%1\"").arg(backup))) << texts.join('\n').toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("Backup file generation done (\"%1\")").arg(backup)));
}

// Where ".autosave" is no folder of its own (a file, a link that names
// nothing or another folder) or something else than a regular file stands
// at the backup's name, the backup is reported failed and nothing is
// written through the link.
TEST_F(PackageReaderUpdateTest, ABackupThatHasNoPlaceIsReportedFailed)
{
    registration.add(new TestFormatUpdater(500, 1));
    const QByteArray text = packageText("1.1.0.100", "1.1.0.120");
    const QString autosave = dir.filePath(".autosave");
    const QString backup = autosave + "/wood_1_1_0_120.mvx";
    const QString elsewhere = dir.filePath("elsewhere");
    // Each case puts one obstacle in place and returns whether that worked, so a failed setup is
    // not taken for a failed backup.
    const struct
    {
        const char* what;
        std::function<bool()> put;
    } cases[] = {
        {"a file", [&] { return TestSupport::writeFile(autosave, "notes"); }},
        {"a dangling link", [&] { return QFile::link(dir.filePath("nothing"), autosave); }},
        {"a link to another folder", [&] { return QDir().mkdir(elsewhere) && QFile::link(elsewhere, autosave); }},
        {"a FIFO at the backup", [&] { return QDir().mkdir(autosave) && ::mkfifo(QFile::encodeName(backup).constData(), 0644) == 0; }},
        {"a folder at the backup", [&] { return QDir().mkpath(backup); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.put());
        // The file is written anew in each round, and the read has to succeed in spite of the
        // obstacle.
        ASSERT_NE(read(file("wood.mvx", text)), nullptr) << report->toString(2).toStdString();
        const QStringList texts = childTexts(report);
        EXPECT_TRUE(texts.contains(QStringLiteral("Backup file generation failed \"%1\"").arg(backup)))
            << texts.join('\n').toStdString();
        // Matters for the link to another folder: a backup written through the link would turn up
        // there.
        EXPECT_FALSE(QFileInfo::exists(elsewhere + "/wood_1_1_0_120.mvx"));
        // The link check is needed for the dangling link, which does not count as a file. Removing
        // a link takes away the link and leaves its target alone.
        if (QFileInfo(autosave).isSymLink() || QFileInfo(autosave).isFile())
            ASSERT_TRUE(QFile::remove(autosave));
        else
            ASSERT_TRUE(QDir(autosave).removeRecursively());
        // In the rounds that do not create this folder there is nothing to remove and the call has
        // no effect.
        QDir(elsewhere).removeRecursively();
    }
}

// A backup that already holds exactly the bytes to back up (another run's
// reading that package at the same time) is done, even where it could not
// be written again.
TEST_F(PackageReaderUpdateTest, ABackupAlreadyThereIsDone)
{
    registration.add(new TestFormatUpdater(500, 1));
    const QByteArray text = packageText("1.1.0.100", "1.1.0.120");
    const QUrl url = file("wood.mvx", text);
    ASSERT_TRUE(QDir(dir.path()).mkdir(".autosave"));
    const QString backup = QDir(dir.filePath(".autosave")).absoluteFilePath("wood_1_1_0_120.mvx");
    ASSERT_TRUE(TestSupport::writeFile(backup, text));
    // Only the file is made read-only here. Its content already equals the package, so success can
    // be reported without writing it in place.
    ASSERT_TRUE(QFile::setPermissions(backup, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ASSERT_NE(read(url), nullptr) << report->toString(2).toStdString();
    EXPECT_EQ(TestSupport::readFile(backup), text);
    // The message is the same as for a backup just written, so the user need not tell the two
    // apart.
    EXPECT_EQ(report->children().last()->text(), QStringLiteral("Backup file generation done (\"%1\")").arg(backup));
}

TEST_F(PackageReaderUpdateTest, SilentUpdateOnEmptyReportGivesNoBackupNotice)
{
    // An updater with this flag leaves no entry in the report.
    registration.add(new TestFormatUpdater(500, 1, Ptv::Core::Extensions::IUpdater::NoTrace));
    ASSERT_NE(read(file("quiet.mvx", packageText("1.1.0.100", "1.1.0.100"))), nullptr);
    // The backup notice is left out as well when the report would otherwise stay empty. The next
    // check shows that the backup itself is still made.
    EXPECT_TRUE(report->children().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(".autosave/quiet_1_1_0_100.mvx")));
}

TEST_F(PackageReaderUpdateTest, ChainRewritesTextAndStampsVersions)
{
    // Registered as 300, 200, 400, 100 and run as 200, 300, 400. The one at 100 is not newer than
    // the file and is skipped.
    auto first = registration.add(new TestFormatUpdater(300, 1));
    auto second = registration.add(new TestFormatUpdater(200, 0));
    auto late = registration.add(new TestPackageUpdater(400, 0));
    auto skipped = registration.add(new TestFormatUpdater(100, 1));
    // Without a backup there is no backup notice, so the report holds just the entries of the
    // updaters.
    ASSERT_NE(read(file("chain.mvx", packageText("1.1.0.100", "1.1.0.100")), PackageReader::NoBackup), nullptr);
    EXPECT_EQ(skipped->calls, 0);
    EXPECT_EQ(first->calls, 1);
    EXPECT_EQ(second->calls, 1);
    EXPECT_EQ(childTexts(report), (QStringList{"1.1.0.200 : format 200", "1.1.0.300 : format 300",
                                               "1.1.0.400 : package 400"}));
    // The last non-zero format version and the newest version are stamped.
    EXPECT_EQ(package->formatVersion.value(), "1.1.0.300");
    // The two stamps come from different updaters: 300 is the last with a non-zero format version,
    // while 400 is the newest of all.
    EXPECT_EQ(package->updaterVersion.value(), "1.1.0.400");
    // The package updater is called once for each stage, first 0 and then 1.
    EXPECT_EQ(late->stages, (QList<int>{0, 1}));
}

TEST_F(PackageReaderUpdateTest, MissingUpdaterVersionUsesTheFormatVersion)
{
    auto updater = registration.add(new TestFormatUpdater(500, 1));
    // With no updater version in the file, its format version 400 takes that place, and the
    // updater at 500 is newer.
    ASSERT_NE(read(file("noupdater.mvx", packageText("1.1.0.400", {})), PackageReader::NoBackup), nullptr);
    EXPECT_EQ(updater->calls, 1);
    ASSERT_NE(read(file("newer.mvx", packageText("1.1.0.500", {})), PackageReader::NoBackup), nullptr);
    // The count is unchanged after the second file: at format version 500 it is no longer older
    // than the updater.
    EXPECT_EQ(updater->calls, 1);
}

TEST_F(PackageReaderUpdateTest, ZeroUpdaterVersionSelectsNothing)
{
    auto updater = registration.add(new TestFormatUpdater(500, 1));
    auto stages = registration.add(new TestPackageUpdater(500, 0));
    // A version of zeros is a version that was read, unlike a missing one, so the file opens. It
    // selects no updater, although 500 is newer than zero.
    ASSERT_NE(read(file("zero.mvx", packageText("0.0.0.0", "0.0.0.0"))), nullptr);
    EXPECT_EQ(updater->calls, 0);
    EXPECT_TRUE(stages->stages.isEmpty());
}

TEST_F(PackageReaderUpdateTest, FailingFormatUpdaterStopsTheChain)
{
    auto one = registration.add(new TestFormatUpdater(201));
    auto two = registration.add(new TestFormatUpdater(202));
    auto three = registration.add(new TestFormatUpdater(203));
    auto four = registration.add(new TestFormatUpdater(204));
    // Takes the place of the updater's usual work. `entry` is the updater's own entry in the
    // report and is null when there is none, hence the test before its use.
    three->rewrite = [](QIODevice*, const QSharedPointer<Msg>& entry) {
        if (entry)
            entry->addChild(QStringLiteral("broken"), Msg::Error);
        return false;
    };
    EXPECT_EQ(read(file("fail.mvx", packageText("1.1.0.100", "1.1.0.100")), PackageReader::NoBackup), nullptr);
    // The entry of the failing updater is kept with its details, and the failure follows as an
    // entry of its own at the top level. The updater at 204 leaves no trace because it is not
    // reached.
    EXPECT_EQ(childTexts(report), (QStringList{"1.1.0.201 : format 201", "1.1.0.202 : format 202",
                                               "1.1.0.203 : format 203",
                                               "Failed to apply format updater \"format 203\""}));
    EXPECT_EQ(report->children().at(2)->children().size(), 1);
    EXPECT_EQ(four->calls, 0);
}

TEST_F(PackageReaderUpdateTest, NoTraceUpdatersGetNoEntryAndANullReport)
{
    // The values 2 and 3 share the bit that keeps an updater out of the report. The other bit of 3
    // keeps it from being offered for confirmation.
    auto silent = registration.add(new TestFormatUpdater(201, 0, 2));
    auto failing = registration.add(new TestFormatUpdater(202, 0, 3));
    failing->rewrite = [](QIODevice*, const QSharedPointer<Msg>&) { return false; };
    EXPECT_EQ(read(file("silent.mvx", packageText("1.1.0.100", "1.1.0.100")), PackageReader::NoBackup), nullptr);
    // Silence covers the updater's own entry, not its failure, which is still reported with its
    // title.
    EXPECT_EQ(childTexts(report), QStringList{"Failed to apply format updater \"format 202\""});
    ASSERT_EQ(silent->reports.size(), 1);
    EXPECT_TRUE(silent->reports.at(0).isNull());
}

TEST_F(PackageReaderUpdateTest, DeviceLeftClosedByAnUpdaterCannotBeResetToItsStart)
{
    auto closing = registration.add(new TestFormatUpdater(201));
    closing->rewrite = [](QIODevice* device, const QSharedPointer<Msg>&) {
        // The updater claims success but leaves the device closed, and going back to the start
        // then fails. This is an error apart from a failing updater, so the updater's entry comes
        // first.
        device->close();
        return true;
    };
    EXPECT_EQ(read(file("closed.mvx", packageText("1.1.0.100", "1.1.0.100")), PackageReader::NoBackup), nullptr);
    EXPECT_EQ(childTexts(report), (QStringList{"1.1.0.201 : format 201", "Failed to reset device read position"}));
}

TEST_F(PackageReaderUpdateTest, PackageUpdatersRunBothStagesAroundTheUrlConversion)
{
    QStringList log;
    auto a = registration.add(new TestPackageUpdater(301));
    // Takes part in both stages like the others but has no entry in the report.
    auto b = registration.add(new TestPackageUpdater(302, 0, 3));
    auto c = registration.add(new TestPackageUpdater(303));
    for (TestPackageUpdater* updater : {a.get(), b.get(), c.get()})
        updater->log = &log;
    a->messages[1] = QStringList{"one", "two"};
    c->messages[0] = QStringList{"early"};
    c->messages[1] = QStringList{"late"};
    const QByteArray body = "<dependencies><dependency><filename v=\"deps/lib.mvx\"/><uid v=\"4\"/><type v=\"package\"/>"
                            "<fileUID v=\"0\"/><versionUID v=\"0\"/></dependency></dependencies><content/>";
    const QUrl url = file("stages.mvx", packageText("1.1.0.100", "1.1.0.100", body));
    ASSERT_NE(read(url, PackageReader::NoBackup), nullptr) << report->toString(2).toStdString();
    // All updaters finish the first stage before any starts the second, so none sees converted
    // URLs early.
    EXPECT_EQ(log, (QStringList{"package 301:0", "package 302:0", "package 303:0", "package 301:1", "package 302:1",
                                "package 303:1"}));
    // The first stage sees the text as it stands in the file, and the second sees the absolute
    // path made from it.
    EXPECT_EQ(a->seenDependency[0], QStringLiteral("deps/lib.mvx"));
    EXPECT_EQ(a->seenDependency[1], dir.filePath("deps/lib.mvx"));
    ASSERT_EQ(childTexts(report), (QStringList{"1.1.0.301 : package 301", "1.1.0.303 : package 303"}));
    EXPECT_EQ(childTexts(report->children().at(0)), (QStringList{"one", "two"}));
    // Messages of both stages end up in one entry, in the order of the stages, because the second
    // stage finds the entry made by the first.
    EXPECT_EQ(childTexts(report->children().at(1)), (QStringList{"early", "late"}));
    // Package updaters without a format version leave the format version.
    EXPECT_EQ(package->formatVersion.value(), "1.1.0.100");
    // The updater version is still raised to that of the last package updater.
    EXPECT_EQ(package->updaterVersion.value(), "1.1.0.303");
}

TEST_F(PackageReaderUpdateTest, FailingPackageUpdaterKeepsItsEntry)
{
    auto failing = registration.add(new TestPackageUpdater(301));
    // The failure comes in the first stage, so the URL conversion and the second stage are not
    // reached.
    failing->failStage = 0;
    failing->messages[0] = QStringList{"why"};
    auto next = registration.add(new TestPackageUpdater(302));
    EXPECT_EQ(read(file("pfail.mvx", packageText("1.1.0.100", "1.1.0.100")), PackageReader::NoBackup), nullptr);
    EXPECT_EQ(childTexts(report), (QStringList{"1.1.0.301 : package 301", "Failed to update package"}));
    // The updaters after the failing one are not called, not even for the stage that failed.
    EXPECT_TRUE(next->stages.isEmpty());
}

TEST_F(PackageReaderUpdateTest, ConfirmationOffersUpdatersThatNeedIt)
{
    auto asked = registration.add(new TestFormatUpdater(201));
    // The flag 1 marks an updater that needs no confirmation. It would apply to the file but is
    // not among those offered.
    registration.add(new TestPackageUpdater(202, 0, 1));
    QStringList offered;
    auto refuse = [&](const PackageReader::UpdaterList& updaters, const QUrl&, const DataVersion& version) {
        for (const auto& updater : updaters)
            offered.append(updater->title());
        EXPECT_EQ(version, updaterVersion(100));
        return false;
    };
    EXPECT_EQ(read(file("confirm.mvx", packageText("1.1.0.100", "1.1.0.100")), 0, refuse), nullptr);
    EXPECT_EQ(offered, QStringList{"format 201"});
    EXPECT_EQ(childTexts(report), QStringList{"Update process stopped by user"});
    EXPECT_EQ(asked->calls, 0);
    // The question comes before the backup, so a refusal leaves nothing behind in the folder.
    EXPECT_FALSE(QDir(dir.filePath(".autosave")).exists());

    // A read without a callback goes ahead unasked, as the other tests with a due update show.
    auto accept = [](const PackageReader::UpdaterList&, const QUrl&, const DataVersion&) { return true; };
    EXPECT_NE(read(file("confirm.mvx", packageText("1.1.0.100", "1.1.0.100")), 0, accept), nullptr);
}

TEST_F(PackageReaderUpdateTest, ExceptionsBecomeReportEntries)
{
    // With flag 2 the updater has no entry of its own, so the report holds just the text of the
    // exception.
    auto throwing = registration.add(new TestFormatUpdater(201, 0, 2));
    throwing->rewrite = [](QIODevice*, const QSharedPointer<Msg>&) -> bool { throw std::runtime_error("boom"); };
    EXPECT_EQ(read(file("throw.mvx", packageText("1.1.0.100", "1.1.0.100")), PackageReader::NoBackup), nullptr);
    EXPECT_EQ(childTexts(report), QStringList{"boom"});
    // A thrown value that is no standard exception carries no text, so a fixed message takes its
    // place. In both cases the read returns null and lets nothing escape.
    throwing->rewrite = [](QIODevice*, const QSharedPointer<Msg>&) -> bool { throw 42; };
    EXPECT_EQ(read(file("throw.mvx", packageText("1.1.0.100", "1.1.0.100")), PackageReader::NoBackup), nullptr);
    EXPECT_EQ(childTexts(report), QStringList{"Unknown exception"});
}

// --- Feature versions --------------------------------------------------------------

TEST_F(PackageReaderUpdateTest, FeatureVerdicts)
{
    // The feature "fx" appears twice with different values, which tells an update for each option
    // from one for each updater.
    const QByteArray body = "<featureVersions><option><name v=\"fx\"/><value v=\"1\"/></option>"
                            "<option><name v=\"fx\"/><value v=\"2\"/></option>"
                            "<option><name v=\"gl\"/><value v=\"9\"/></option></featureVersions>"
                            "<dependencies/><content/>";
    const QUrl url = file("features.mvx", packageText(current, current, body));
    auto fx = registration.add(new TestFeatureUpdater("fx"));
    auto gl = registration.add(new TestFeatureUpdater("gl"));
    // The keys are feature name and value. As the results below show, 3 asks for an update, 2
    // accepts the value as it is and 1 refuses it.
    fx->verdicts = {{"fx:1", 3}, {"fx:2", 3}};
    gl->verdicts = {{"gl:9", 2}};

    bool updated = false;
    ASSERT_NE(read(url, 0, {}, &updated), nullptr) << report->toString(2).toStdString();
    // The flag is also set by a feature update alone, with no format or package updater
    // registered.
    EXPECT_TRUE(updated);
    // Two options ask for an update, yet the updater runs once.
    EXPECT_EQ(fx->updates, 1);
    EXPECT_EQ(gl->updates, 0);
    // The feature update has an entry, but there is no backup notice as after a version update.
    EXPECT_EQ(childTexts(report), QStringList{"fx"});

    // One refused value is enough to refuse the package, although "fx:1" still asks for an update.
    // The report has no "fx" entry, so the verdicts are gathered before any update runs.
    fx->verdicts["fx:2"] = 1;
    EXPECT_EQ(read(url), nullptr);
    EXPECT_EQ(childTexts(report),
              QStringList{"Cannot open package: the version '2' of feature 'fx' is not supported by this application"});

    // The verdict is put back first, so that the failure comes from the update itself and not from
    // a refusal.
    fx->verdicts["fx:2"] = 3;
    fx->m_succeed = false;
    EXPECT_EQ(read(url), nullptr);
    EXPECT_EQ(childTexts(report), (QStringList{"fx", "Failed to update package"}));
    // The entry of the failed updater keeps what it had reported, and the general failure follows
    // it at the top level.
    EXPECT_EQ(childTexts(report->children().at(0)), QStringList{"updated fx"});
}
