// The guarded folder of an export: copies and moves that never replace a
// file, refusal of files that are not regular, the resolved form of paths
// through links, and exports that complete or leave the folder as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/AdvisoryLock.h"
#include "core/FileDoorQt.h"
#include "mvxdatacontrol/io/ExportFolder.h"
#include "support/FileDoorTools.h"
#include "core/Sanitizers.h"

using Ptv::MVXDataControl::ExportFolder;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace

// A link moved is copied as the file it names, and then removed from the
// folder it was found in: a link to another folder put at that folder's
// name during the copy keeps the user's file of the link's name.
TEST(ExportFolder, AMovedLinkGoesFromTheFolderItWasFoundIn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("src") && QDir(dir.path()).mkpath("elsewhere"));
    writeAll(dir.filePath("archive.bin"), "archive");
    writeAll(dir.filePath("elsewhere/a.7z"), "the user's");
    ASSERT_EQ(::symlink(QFile::encodeName(dir.filePath("archive.bin")).constData(),
                        QFile::encodeName(dir.filePath("src/a.7z")).constData()),
              0);
    const std::string src = QFile::encodeName(dir.filePath("src")).toStdString();
    TestSupport::OpenPause pause;
    std::string why;
    if (!pause.start(QFile::encodeName(dir.filePath("archive.bin")).toStdString(),
                     [&] {
                         ::rename(src.c_str(), (src + "-held").c_str());
                         ::symlink(QFile::encodeName(dir.filePath("elsewhere")).constData(), src.c_str());
                         return true;
                     },
                     why))
        GTEST_SKIP() << why;
    QString error;
    EXPECT_TRUE(ExportFolder::moveFile(dir.filePath("src/a.7z"), dir.filePath("out.7z"), &error)) << error.toStdString();
    EXPECT_GE(pause.paused(), 1);
    EXPECT_EQ(readAll(dir.filePath("out.7z")), "archive");
    EXPECT_EQ(readAll(dir.filePath("elsewhere/a.7z")), "the user's");
    EXPECT_EQ(QDir(dir.filePath("src-held")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList());
}

TEST(ExportFolder, CopiesAndMovesNeverReplaceAFile)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("source.7z");
    const QString taken = dir.filePath("taken.7z");
    const QString free = dir.filePath("free.7z");
    writeAll(source, "archive");
    writeAll(taken, "earlier");

    QString error;
    EXPECT_FALSE(ExportFolder::copyFile(source, taken, &error));
    EXPECT_TRUE(error.contains("exists already")) << error.toStdString();
    EXPECT_FALSE(ExportFolder::moveFile(source, taken, &error));
    EXPECT_EQ(readAll(taken), "earlier");
    EXPECT_EQ(readAll(source), "archive");

    EXPECT_TRUE(ExportFolder::moveFile(source, free, &error)) << error.toStdString();
    EXPECT_EQ(readAll(free), "archive");
    EXPECT_FALSE(QFileInfo::exists(source));

    // A FIFO would block a copy for ever; a missing source is named.
    const QString fifo = dir.filePath("pipe.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(ExportFolder::copyFile(fifo, dir.filePath("copy.png"), &error));
    EXPECT_TRUE(error.contains("is not a regular file")) << error.toStdString();
    EXPECT_FALSE(ExportFolder::copyFile(dir.filePath("missing.png"), dir.filePath("copy.png"), &error));
    EXPECT_TRUE(error.contains("does not exist")) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("copy.png")));
}

TEST(ExportFolder, ResolvedPathsFollowLinksAndKeepMissingParts)
{
    QTemporaryDir dir;
    const QString real = QFileInfo(dir.path()).canonicalFilePath();
    ASSERT_TRUE(QDir(real).mkpath("target/sub"));
    ASSERT_TRUE(QFile::link(real + "/target", real + "/link"));
    ASSERT_TRUE(QFile::link("target/sub", real + "/deep"));
    EXPECT_EQ(ExportFolder::resolvedPath(real + "/link/sub"), real + "/target/sub");
    EXPECT_EQ(ExportFolder::resolvedPath(real + "/link/new/deeper"), real + "/target/new/deeper");
    EXPECT_EQ(ExportFolder::resolvedPath(real + "/link/../target/./sub"), real + "/target/sub");
    // ".." after a link goes up from where the link leads.
    EXPECT_EQ(ExportFolder::resolvedPath(real + "/deep/../x"), real + "/target/x");
    EXPECT_EQ(ExportFolder::resolvedPath(real + "/deep/../../target/sub"), real + "/target/sub");
    EXPECT_EQ(ExportFolder::resolvedPath(real + "/deep/../../new/deeper"), real + "/new/deeper");
    EXPECT_TRUE(ExportFolder::contains(real + "/target", ExportFolder::resolvedPath(real + "/link/x.mvx")));
    EXPECT_FALSE(ExportFolder::contains(real + "/target", real + "/targets/x.mvx"));

    // A marker that names paths outside the folder takes nothing away.
    const QString folder = real + "/export";
    ASSERT_TRUE(QDir().mkpath(folder));
    writeAll(real + "/outside.txt", "mine");
    writeAll(folder + "/" + ExportFolder::markerFileName(),
             "kestrune export 1\n../outside.txt\n" + QFile::encodeName(real) + "/outside.txt\nold.mvx\n");
    writeAll(folder + "/old.mvx", "old");
    ExportFolder exportFolder(folder);
    QString error;
    ASSERT_TRUE(exportFolder.prepare({"new.mvx"}, &error)) << error.toStdString();
    EXPECT_EQ(readAll(real + "/outside.txt"), "mine");
    EXPECT_FALSE(QFileInfo::exists(folder + "/old.mvx"));
    ASSERT_TRUE(exportFolder.commit(&error)) << error.toStdString();
    EXPECT_EQ(readAll(real + "/outside.txt"), "mine");
    EXPECT_EQ(readAll(folder + "/" + ExportFolder::markerFileName()), "kestrune export 2\nnew.mvx\n");
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{ExportFolder::markerFileName()});
}

// The folders made for an export are removed below the folder above them,
// never through a link put on their way since they were made: a user's
// empty folders at the same names stay.
TEST(ExportFolder, EmptyFoldersAreNotRemovedThroughALinkOnTheirWay)
{
    QTemporaryDir dir;
    const QString real = QFileInfo(dir.path()).canonicalFilePath();
    const QString path = real + "/out/made/deeper";
    EXPECT_EQ(ExportFolder::missingFolders(path), (QStringList{path, real + "/out/made", real + "/out"}));
    Ptv::Core::FileDoor::Folder held;
    Ptv::Core::FileDoor::MadeFolders made;
    QString reason;
    ASSERT_TRUE(ExportFolder::makeFolder(path, held, made, reason)) << reason.toStdString();
    held.close();
    ASSERT_TRUE(QDir(real).mkpath("elsewhere/made/deeper"));
    ASSERT_EQ(::rename(QFile::encodeName(real + "/out").constData(), QFile::encodeName(real + "/away").constData()), 0);
    ASSERT_TRUE(QFile::link(real + "/elsewhere", real + "/out"));
    ExportFolder::removeMadeFolders(path, made);
    EXPECT_TRUE(QFileInfo(real + "/elsewhere/made/deeper").isDir());
    EXPECT_TRUE(QFileInfo(real + "/away/made/deeper").isDir());

    // Without the link, they go.
    ASSERT_TRUE(QFile::remove(real + "/out"));
    ASSERT_EQ(::rename(QFile::encodeName(real + "/away").constData(), QFile::encodeName(real + "/out").constData()), 0);
    ExportFolder::removeMadeFolders(path, made);
    EXPECT_FALSE(QFileInfo::exists(real + "/out"));
    EXPECT_TRUE(QFileInfo(real + "/elsewhere/made/deeper").isDir());
}

namespace {

// What a folder holds: every file below it, relative, with its bytes.
QMap<QString, QByteArray> exportFolderContent(const QString& folder)
{
    QMap<QString, QByteArray> content;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        content.insert(QDir(folder).relativeFilePath(file), readAll(file));
    }
    return content;
}

} // namespace

TEST(ExportFolder, ARolledBackExportLeavesTheFolderAsItFoundIt)
{
    QTemporaryDir dir;
    const QString real = QFileInfo(dir.path()).canonicalFilePath();

    // A folder that was not there goes again, with the folders made for it.
    const QString created = real + "/made/for/export";
    ExportFolder fresh(created);
    QString error;
    ASSERT_TRUE(fresh.prepare({"a.mvx", "dependencies/t.png"}, &error)) << error.toStdString();
    ASSERT_TRUE(QDir().mkpath(created + "/dependencies"));
    writeAll(created + "/a.mvx", "new");
    writeAll(created + "/dependencies/t.png", "new");
    ASSERT_TRUE(fresh.rollBack(&error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(real + "/made"));

    // An earlier export comes back, with its marker, beside the user's file.
    const QString folder = real + "/export";
    ASSERT_TRUE(QDir().mkpath(folder + "/dependencies"));
    writeAll(folder + "/" + ExportFolder::markerFileName(), "kestrune export 2\na.mvx\ndependencies/t.png\n");
    writeAll(folder + "/a.mvx", "old a");
    writeAll(folder + "/dependencies/t.png", "old t");
    writeAll(folder + "/notes.txt", "mine");
    const QMap<QString, QByteArray> before = exportFolderContent(folder);

    ExportFolder earlier(folder);
    ASSERT_TRUE(earlier.prepare({"a.mvx", "dependencies/u.png"}, &error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder + "/a.mvx"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/dependencies/t.png"));
    // Killed now, a later export would take back all of it.
    const QByteArray marker = readAll(folder + "/" + ExportFolder::markerFileName());
    for (const char* listed : {"a.mvx", "dependencies/u.png", ".kestrune-export-earlier/a.mvx",
                               ".kestrune-export-earlier/dependencies/t.png"})
        EXPECT_TRUE(marker.contains(QByteArray(listed) + '\n')) << listed << "\n" << marker.constData();
    ASSERT_TRUE(QDir().mkpath(folder + "/dependencies"));
    writeAll(folder + "/a.mvx", "new a");
    writeAll(folder + "/dependencies/u.png", "new u");
    ASSERT_TRUE(earlier.rollBack(&error)) << error.toStdString();
    EXPECT_EQ(exportFolderContent(folder), before);

    // An export killed after `prepare`: the next one takes back what it
    // wrote and what it had set aside.
    auto killed = std::make_unique<ExportFolder>(folder);
    ASSERT_TRUE(killed->prepare({"a.mvx"}, &error)) << error.toStdString();
    writeAll(real + "/half.mvx", "half");
    ASSERT_TRUE(killed->copyFileInto(real + "/half.mvx", folder + "/a.mvx", &error)) << error.toStdString();
    killed.reset();
    ExportFolder next(folder);
    ASSERT_TRUE(next.prepare({"b.mvx"}, &error)) << error.toStdString();
    writeAll(folder + "/b.mvx", "b");
    ASSERT_TRUE(next.commit(&error)) << error.toStdString();
    EXPECT_EQ(exportFolderContent(folder).keys(),
              (QStringList{ExportFolder::markerFileName(), "b.mvx", "notes.txt"}));

    // A failure in `prepare` leaves it as it was too: a planned file that
    // no export wrote is refused before anything moves.
    ASSERT_TRUE(QDir().mkpath(folder + "/dependencies"));
    writeAll(folder + "/dependencies/mine.png", "mine");
    const QMap<QString, QByteArray> withMine = exportFolderContent(folder);
    EXPECT_FALSE(earlier.prepare({"a.mvx", "dependencies/mine.png"}, &error));
    EXPECT_EQ(exportFolderContent(folder), withMine);
}

namespace {

// Runs the step in a child whose open files are limited to those open now
// and `more`: its exit status (the step's), or -1 when it did not end.
int withFewDescriptors(int more, const std::function<int(const std::function<void(bool)>&)>& stepOf)
{
    const pid_t child = ::fork();
    if (child == 0) {
        struct rlimit before {};
        ::getrlimit(RLIMIT_NOFILE, &before);
        const auto limit = [&](bool on) {
            struct rlimit now = before;
            const int probe = ::dup(0);
            if (probe >= 0)
                ::close(probe);
            if (on)
                now.rlim_cur = rlim_t(probe + more);
            ::setrlimit(RLIMIT_NOFILE, &now);
        };
        ::_exit(stepOf(limit));
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// Descriptors running out at any step of an export over an earlier one:
// a prepare that fails leaves the folder as it was (the earlier export in
// place, no journal, no set-aside folder) or names what it left, and a
// commit whose tidying fails names what is left.
TEST(ExportFolder, AnExportOutOfDescriptorsLeavesTheFolderAsItWasOrNamesWhatIsLeft)
{
    QTemporaryDir dir;
    const QString real = QFileInfo(dir.path()).canonicalFilePath();
    const QStringList files{"a.txt", "sub/b.txt", "c.txt"};
    writeAll(real + "/old", "old");
    writeAll(real + "/new", "new");
    const auto exportInto = [&](const QString& folder, const QString& payload) {
        ExportFolder exportFolder(folder);
        QString error;
        if (!exportFolder.prepare(files, &error))
            return false;
        for (const QString& file : files) {
            if (!QDir().mkpath(QFileInfo(folder + "/" + file).path())
                || !exportFolder.copyFileInto(payload, folder + "/" + file, &error))
                return false;
        }
        return exportFolder.commit(&error);
    };
    const auto tidy = [](const QString& folder) {
        QString problem;
        for (const QString& name : {ExportFolder::journalFileName(), ExportFolder::earlierExportFolderName()})
            if (QFileInfo::exists(folder + "/" + name))
                problem += " " + name + " is left;";
        return problem;
    };
    for (int phase = 0; phase < 2; ++phase) {
        const bool committing = phase == 1;
        int more = 0;
        for (; more < 64; ++more) {
            SCOPED_TRACE((committing ? "commit with " : "prepare with ") + std::to_string(more) + " descriptors more");
            const QString folder = real + QStringLiteral("/%1-%2").arg(phase).arg(more);
            ASSERT_TRUE(exportInto(folder, real + "/old"));
            const int status = withFewDescriptors(more, [&](const std::function<void(bool)>& limit) {
                ExportFolder exportFolder(folder);
                QString error;
                QString leftOver;
                limit(!committing);
                bool ok = exportFolder.prepare(files, &error);
                limit(false);
                if (!committing) {
                    if (ok)
                        return exportFolder.rollBack(&error) ? 1 : 2;
                    // What could not be taken back is told, for the export
                    // to say that the next one removes it.
                    if (exportFolder.preparedLeftForNext() != error.contains("taking the export back failed too"))
                        return 6;
                    // The earlier export is whole in its place, and nothing
                    // of this one is left, or the failure says what is.
                    QString problem = tidy(folder);
                    for (const QString& file : files)
                        if (readAll(folder + "/" + file) != "old")
                            problem += " " + file + " of the earlier export is not in its place;";
                    if (problem.isEmpty() || error.contains("next export"))
                        return 0;
                    std::fprintf(stderr, "%s after: %s\n", qPrintable(problem), qPrintable(error));
                    return 3;
                }
                for (const QString& file : files)
                    if (!ok || !QDir().mkpath(QFileInfo(folder + "/" + file).path())
                        || !exportFolder.copyFileInto(real + "/new", folder + "/" + file, &error))
                        return 4;
                limit(true);
                ok = exportFolder.commit(&error, &leftOver);
                limit(false);
                if (!ok)
                    return exportFolder.rollBack(&error) || error.contains("next export") ? 0 : 5;
                QString problem = tidy(folder);
                if (readAll(folder + "/" + ExportFolder::markerFileName()).contains(ExportFolder::earlierExportFolderName().toUtf8()))
                    problem += " the marker still names the earlier export;";
                if (problem.isEmpty())
                    return 1;
                if (!leftOver.isEmpty())
                    return 0;
                std::fprintf(stderr, "%s with nothing said\n", qPrintable(problem));
                return 3;
            });
            ASSERT_TRUE(status == 0 || status == 1) << status;
            if (status == 1)
                break;
        }
        EXPECT_LT(more, 64) << "the export never succeeded";
    }

    // A file put into the set-aside folder while the export ran keeps it
    // after the commit: the commit stands and names it.
    const QString folder = real + "/kept";
    ASSERT_TRUE(exportInto(folder, real + "/old"));
    ExportFolder exportFolder(folder);
    QString error;
    ASSERT_TRUE(exportFolder.prepare(files, &error)) << error.toStdString();
    writeAll(folder + "/" + ExportFolder::earlierExportFolderName() + "/mine.txt", "mine");
    for (const QString& file : files) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(folder + "/" + file).path()));
        ASSERT_TRUE(exportFolder.copyFileInto(real + "/new", folder + "/" + file, &error)) << error.toStdString();
    }
    QString leftOver;
    ASSERT_TRUE(exportFolder.commit(&error, &leftOver)) << error.toStdString();
    EXPECT_TRUE(leftOver.contains(ExportFolder::earlierExportFolderName())) << leftOver.toStdString();
    EXPECT_EQ(readAll(folder + "/" + ExportFolder::earlierExportFolderName() + "/mine.txt"), "mine");
}

TEST(ExportFolder, AnExportKilledWhilePuttingTheEarlierOneBackLeavesAFolderToExportInto)
{
    // Killed at the end of its roll-back: the earlier export is back in its
    // place, but the marker still names it where it had been set aside.
    QTemporaryDir dir;
    const QString folder = QFileInfo(dir.path()).canonicalFilePath() + "/export";
    ASSERT_TRUE(QDir().mkpath(folder + "/dependencies"));
    writeAll(folder + "/" + ExportFolder::markerFileName(),
             "kestrune export 1\n.kestrune-export-earlier/a.mvx\n.kestrune-export-earlier/dependencies/t.png\n"
             "a.mvx\ndependencies/u.png\n");
    writeAll(folder + "/a.mvx", "old a");
    writeAll(folder + "/dependencies/t.png", "old t");

    ExportFolder next(folder);
    QString error;
    ASSERT_TRUE(next.prepare({"a.mvx", "dependencies/t.png"}, &error)) << error.toStdString();
    ASSERT_TRUE(QDir().mkpath(folder + "/dependencies"));
    writeAll(folder + "/a.mvx", "new a");
    writeAll(folder + "/dependencies/t.png", "new t");
    ASSERT_TRUE(next.commit(&error)) << error.toStdString();
    EXPECT_EQ(exportFolderContent(folder).keys(),
              (QStringList{ExportFolder::markerFileName(), "a.mvx", "dependencies/t.png"}));
    EXPECT_EQ(readAll(folder + "/a.mvx"), "new a");
}

TEST(ExportFolder, AFolderHoldingOnlyTheTemporaryOfAMarkerIsAnExportsOwn)
{
    // A first export killed while it wrote its marker; a file of the user's
    // named alike but not of that form keeps the folder the user's.
    QTemporaryDir dir;
    const QString folder = QFileInfo(dir.path()).canonicalFilePath() + "/export";
    ASSERT_TRUE(QDir().mkpath(folder));
    writeAll(folder + "/..kestrune-export.ab12cd.tmp", "kestrune export 1\na.mvx\n");
    writeAll(folder + "/..kestrune-export.x9y8z7.tmp", "kestrune export 1\n");

    ExportFolder next(folder);
    QString error;
    ASSERT_TRUE(next.prepare({"a.mvx"}, &error)) << error.toStdString();
    writeAll(folder + "/a.mvx", "a");
    ASSERT_TRUE(next.commit(&error)) << error.toStdString();
    EXPECT_EQ(exportFolderContent(folder).keys(), (QStringList{ExportFolder::markerFileName(), "a.mvx"}));

    const QString users = QFileInfo(dir.path()).canonicalFilePath() + "/users";
    ASSERT_TRUE(QDir().mkpath(users));
    writeAll(users + "/..kestrune-export.ab12cd.tmp", "x");
    writeAll(users + "/..kestrune-export.mine.tmp", "mine");
    ExportFolder refused(users);
    EXPECT_FALSE(refused.prepare({"a.mvx"}, &error));
    EXPECT_TRUE(QFileInfo::exists(users + "/..kestrune-export.mine.tmp"));
    EXPECT_TRUE(QFileInfo::exists(users + "/..kestrune-export.ab12cd.tmp"));
}

TEST(ExportFolder, AKilledExportTakesBackOnlyTheFilesItWrote)
{
    // An earlier export, replaced by an export killed once it had written
    // one of its files (through the folder, which notes it) but not the
    // others; then the user puts a file at one of the names it had not
    // written yet.
    QTemporaryDir dir;
    const QString real = QFileInfo(dir.path()).canonicalFilePath();
    const QString folder = real + "/export";
    ASSERT_TRUE(QDir().mkpath(folder + "/dependencies"));
    writeAll(folder + "/" + ExportFolder::markerFileName(), "kestrune export 2\na.mvx\ndependencies/t.png\n");
    writeAll(folder + "/a.mvx", "old a");
    writeAll(folder + "/dependencies/t.png", "old t");
    const QMap<QString, QByteArray> earlier = exportFolderContent(folder);
    writeAll(real + "/source.png", "new");

    QString error;
    auto killed = std::make_unique<ExportFolder>(folder);
    ASSERT_TRUE(killed->prepare({"a.mvx", "dependencies/u.png", "dependencies/v.png"}, &error)) << error.toStdString();
    ASSERT_TRUE(QDir().mkpath(folder + "/dependencies"));
    ASSERT_TRUE(killed->copyFileInto(real + "/source.png", folder + "/a.mvx", &error)) << error.toStdString();
    ASSERT_TRUE(killed->copyFileInto(real + "/source.png", folder + "/dependencies/v.png", &error))
        << error.toStdString();
    killed.reset();
    // What it wrote and the user then replaced is the user's too.
    ASSERT_TRUE(QFile::remove(folder + "/dependencies/v.png"));
    writeAll(folder + "/dependencies/v.png", "my v");
    writeAll(folder + "/dependencies/u.png", "my u");

    // The next export puts the earlier export back and takes away the
    // killed one's file, but refuses to take the user's files for its own.
    ExportFolder next(folder);
    EXPECT_FALSE(next.prepare({"a.mvx", "dependencies/u.png"}, &error));
    EXPECT_TRUE(error.contains("which no earlier export wrote")) << error.toStdString();
    QMap<QString, QByteArray> expected = earlier;
    expected.insert("dependencies/u.png", "my u");
    expected.insert("dependencies/v.png", "my v");
    EXPECT_EQ(exportFolderContent(folder), expected);

    // Once the user's files are gone, an export goes as ever.
    ASSERT_TRUE(QFile::remove(folder + "/dependencies/u.png"));
    ASSERT_TRUE(QFile::remove(folder + "/dependencies/v.png"));
    ExportFolder again(folder);
    ASSERT_TRUE(again.prepare({"a.mvx", "dependencies/u.png"}, &error)) << error.toStdString();
    ASSERT_TRUE(QDir().mkpath(folder + "/dependencies"));
    ASSERT_TRUE(again.copyFileInto(real + "/source.png", folder + "/a.mvx", &error)) << error.toStdString();
    ASSERT_TRUE(again.copyFileInto(real + "/source.png", folder + "/dependencies/u.png", &error))
        << error.toStdString();
    ASSERT_TRUE(again.commit(&error)) << error.toStdString();
    EXPECT_EQ(exportFolderContent(folder).keys(),
              (QStringList{ExportFolder::markerFileName(), "a.mvx", "dependencies/u.png"}));
}

TEST(ExportFolder, AKilledFirstExportTakenBackLeavesNoExport)
{
    // A first export killed once it had written one file and made the
    // folder of another: a failed export after it leaves no export behind,
    // neither the killed one's file nor a marker that would pass it for a
    // complete export, nor the folder it made (a failure before the next
    // export writes a file would leave an unmarked folder holding it, which
    // no later export takes for its own).
    QTemporaryDir dir;
    const QString real = QFileInfo(dir.path()).canonicalFilePath();
    const QString folder = real + "/export";
    writeAll(real + "/source.png", "new");
    QString error;
    auto killed = std::make_unique<ExportFolder>(folder);
    ASSERT_TRUE(killed->prepare({"a.mvx", "dependencies/t.png"}, &error)) << error.toStdString();
    ASSERT_TRUE(killed->copyFileInto(real + "/source.png", folder + "/a.mvx", &error)) << error.toStdString();
    ASSERT_TRUE(QDir().mkpath(folder + "/dependencies"));
    killed.reset();

    ExportFolder failing(folder);
    ASSERT_TRUE(failing.prepare({"a.mvx", "dependencies/t.png"}, &error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder + "/a.mvx"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/dependencies"));
    ASSERT_TRUE(failing.copyFileInto(real + "/source.png", folder + "/a.mvx", &error)) << error.toStdString();
    ASSERT_TRUE(failing.rollBack({"a.mvx"}, &error)) << error.toStdString();
    EXPECT_EQ(exportFolderContent(folder), (QMap<QString, QByteArray>{}));
}

// A file the export wrote and another process replaced since (a file of
// its own renamed onto the name) stays when the export is taken back.
TEST(ExportFolder, ARollBackLeavesAFileReplacedAtANameItWrote)
{
    QTemporaryDir dir;
    const QString folder = QFileInfo(dir.path()).canonicalFilePath() + "/export";
    const QString source = dir.filePath("source.png");
    writeAll(source, "new");
    const QStringList planned{"a.png", "b.png"};
    ExportFolder failing(folder);
    QString error;
    ASSERT_TRUE(failing.prepare(planned, &error)) << error.toStdString();
    for (const QString& name : planned)
        ASSERT_TRUE(failing.copyFileInto(source, folder + "/" + name, &error)) << error.toStdString();
    writeAll(folder + "/.theirs", "theirs");
    ASSERT_EQ(::rename(QFile::encodeName(folder + "/.theirs").constData(), QFile::encodeName(folder + "/a.png").constData()),
              0);
    ASSERT_TRUE(failing.rollBack(planned, &error)) << error.toStdString();
    EXPECT_EQ(exportFolderContent(folder), (QMap<QString, QByteArray>{{"a.png", "theirs"}}));
}

TEST(ExportFolder, AFileMadeWhereAKilledExportsFileWasRemovedIsTheUsers)
{
    // An export killed once it had written v.png; the user removes it and
    // makes a file of the same size there, its time of change set to that
    // of the removed one. The system gives the new file the number the
    // removed one freed: only the file's birth tells it from the export's.
    QTemporaryDir dir;
    const QString real = QFileInfo(dir.path()).canonicalFilePath();
    const QString folder = real + "/export";
    ASSERT_TRUE(QDir().mkpath(folder));
    writeAll(folder + "/" + ExportFolder::markerFileName(), "kestrune export 2\na.mvx\n");
    writeAll(folder + "/a.mvx", "old a");
    const QMap<QString, QByteArray> earlier = exportFolderContent(folder);
    writeAll(real + "/source.png", "new v");

    QString error;
    auto killed = std::make_unique<ExportFolder>(folder);
    ASSERT_TRUE(killed->prepare({"a.mvx", "dependencies/v.png"}, &error)) << error.toStdString();
    ASSERT_TRUE(QDir().mkpath(folder + "/dependencies"));
    const QString written = folder + "/dependencies/v.png";
    ASSERT_TRUE(killed->copyFileInto(real + "/source.png", written, &error)) << error.toStdString();
    killed.reset();
    struct stat exported {};
    ASSERT_EQ(::stat(QFile::encodeName(written).constData(), &exported), 0);
    struct stat mine {};
    for (int round = 0; round < 20 && (round == 0 || mine.st_ino != exported.st_ino); ++round) {
        ASSERT_TRUE(QFile::remove(written));
        writeAll(written, "mine!");
        const struct timespec times[2] = {exported.st_atim, exported.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(written).constData(), times, 0), 0);
        ASSERT_EQ(::stat(QFile::encodeName(written).constData(), &mine), 0);
    }
    EXPECT_EQ(mine.st_size, exported.st_size);
    EXPECT_EQ(mine.st_mtim.tv_nsec, exported.st_mtim.tv_nsec);

    ExportFolder next(folder);
    EXPECT_FALSE(next.prepare({"a.mvx", "dependencies/v.png"}, &error));
    EXPECT_TRUE(error.contains("which no earlier export wrote")) << error.toStdString();
    QMap<QString, QByteArray> expected = earlier;
    expected.insert("dependencies/v.png", "mine!");
    EXPECT_EQ(exportFolderContent(folder), expected);
}

namespace {

// The peak of the memory the process has taken, in bytes.
long long peakMemory()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<long long>(usage.ru_maxrss) * 1024;
}

// Appends empty lines to the file.
void appendEmptyLines(const QString& path, qsizetype lines)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    ASSERT_EQ(file.write(QByteArray(lines, '\n')), lines);
}

// In a process of its own: whether the next export's recovery of the killed
// one took back its file, taking less than `bound` bytes more memory.
int recoversWithin(const QString& folder, long long bound)
{
    const long long before = peakMemory();
    ExportFolder next(folder);
    QString error;
    const bool recovered = next.prepare({"a.mvx"}, &error) && !QFileInfo::exists(folder + "/a.mvx");
    return recovered && peakMemory() - before < bound ? 0 : 1;
}

} // namespace

TEST(ExportFolder, AMarkerOrJournalOfEmptyLinesCostsNoMoreThanItsBytes)
{
#ifdef KESTRUNE_THREAD_SANITIZER
    GTEST_SKIP() << "the thread sanitizer keeps shadow memory for every byte the recovery reads, "
                    "which counts in the peak";
#endif
    // The marker and the journal of an export killed once it had written
    // its file, each with millions of empty lines after what it says: each
    // line is read where it stands in the file, not kept apart.
    constexpr qsizetype lines = qsizetype(24) << 20;
    const QStringList grown{ExportFolder::markerFileName(), ExportFolder::journalFileName()};
    for (const QString& name : grown) {
        SCOPED_TRACE(name.toStdString());
        QTemporaryDir dir;
        const QString real = QFileInfo(dir.path()).canonicalFilePath();
        const QString folder = real + "/export";
        writeAll(real + "/source.mvx", "a");
        QString error;
        auto killed = std::make_unique<ExportFolder>(folder);
        ASSERT_TRUE(killed->prepare({"a.mvx"}, &error)) << error.toStdString();
        ASSERT_TRUE(killed->copyFileInto(real + "/source.mvx", folder + "/a.mvx", &error)) << error.toStdString();
        killed.reset();
        appendEmptyLines(folder + "/" + name, lines);
        // The child ends at once with its answer: what the process's
        // globals hold at exit (the event dispatcher's) is no leak of the
        // recovery's, and the leak check at exit would count it.
        EXPECT_EXIT(std::_Exit(recoversWithin(folder, 4 * lines)), testing::ExitedWithCode(0), "");
    }
}

TEST(ExportFolder, AFileTheUserPutWhereAKilledExportHadWrittenKeepsTheEarlierExportAside)
{
    // An export killed once it had written a.mvx over the place of the
    // earlier export's a.mvx (set aside); the user then replaces a.mvx. The
    // next export removes nothing of the user's, keeps the earlier a.mvx
    // where it was set aside and says why it refuses the folder.
    QTemporaryDir dir;
    const QString real = QFileInfo(dir.path()).canonicalFilePath();
    const QString folder = real + "/export";
    ASSERT_TRUE(QDir().mkpath(folder));
    writeAll(folder + "/" + ExportFolder::markerFileName(), "kestrune export 1\na.mvx\n");
    writeAll(folder + "/a.mvx", "old a");
    writeAll(real + "/source.mvx", "new a");

    QString error;
    auto killed = std::make_unique<ExportFolder>(folder);
    ASSERT_TRUE(killed->prepare({"a.mvx"}, &error)) << error.toStdString();
    ASSERT_TRUE(killed->copyFileInto(real + "/source.mvx", folder + "/a.mvx", &error)) << error.toStdString();
    killed.reset();
    ASSERT_TRUE(QFile::remove(folder + "/a.mvx"));
    writeAll(folder + "/a.mvx", "my a");

    ExportFolder next(folder);
    EXPECT_FALSE(next.prepare({"a.mvx"}, &error));
    EXPECT_TRUE(error.contains("holds a.mvx, which no earlier export wrote")) << error.toStdString();
    EXPECT_EQ(readAll(folder + "/a.mvx"), "my a");
    EXPECT_EQ(readAll(folder + "/" + ExportFolder::earlierExportFolderName() + "/a.mvx"), "old a");
}

// The journal of an export under way is the file its `prepare` made: a
// link put at its name while the export runs (to a file outside the
// folder) is not written through. The note of the file being placed is
// refused, so the file is not placed, the export knows to take itself back,
// and the outside file stays as it was; a journal that was a link when the
// export began is replaced by a file of its own, the link's file untouched.
TEST(ExportFolder, AJournalReplacedWhileTheExportRunsIsNotWrittenThrough)
{
    QTemporaryDir dir;
    const QString real = QFileInfo(dir.path()).canonicalFilePath();
    const QString folder = real + "/export";
    const QString journal = folder + "/" + ExportFolder::journalFileName();
    const QString outside = real + "/outside.txt";
    writeAll(outside, "the user's\n");
    writeAll(real + "/source.png", "new");
    ASSERT_TRUE(QDir().mkpath(folder));

    QString error;
    ExportFolder swapped(folder);
    ASSERT_TRUE(swapped.prepare({"a.png", "b.png"}, &error)) << error.toStdString();
    ASSERT_TRUE(swapped.copyFileInto(real + "/source.png", folder + "/a.png", &error)) << error.toStdString();
    EXPECT_FALSE(swapped.journalReplaced());
    ASSERT_TRUE(QFile::remove(journal));
    ASSERT_TRUE(QFile::link(outside, journal));
    EXPECT_FALSE(swapped.copyFileInto(real + "/source.png", folder + "/b.png", &error));
    EXPECT_TRUE(error.contains("was replaced while the export ran")) << error.toStdString();
    EXPECT_TRUE(swapped.journalReplaced());
    EXPECT_FALSE(QFileInfo::exists(folder + "/b.png"));
    EXPECT_EQ(readAll(outside), "the user's\n");
    ASSERT_TRUE(swapped.rollBack({"a.png"}, &error)) << error.toStdString();
    EXPECT_EQ(readAll(outside), "the user's\n");
    EXPECT_TRUE(exportFolderContent(folder).isEmpty()) << exportFolderContent(folder).keys().join(", ").toStdString();
    EXPECT_TRUE(QFileInfo(outside).isFile());

    // A journal that is a link before the export begins, beside the marker
    // of an earlier export: the export makes its own.
    writeAll(folder + "/" + ExportFolder::markerFileName(), "kestrune export 1\n");
    ASSERT_TRUE(QFile::link(outside, journal));
    ExportFolder linked(folder);
    ASSERT_TRUE(linked.prepare({"a.png"}, &error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo(journal).isSymLink());
    ASSERT_TRUE(linked.copyFileInto(real + "/source.png", folder + "/a.png", &error)) << error.toStdString();
    EXPECT_TRUE(readAll(journal).endsWith(" a.png\n")) << readAll(journal).constData();
    ASSERT_TRUE(linked.commit(&error)) << error.toStdString();
    EXPECT_EQ(readAll(outside), "the user's\n");
}

// The note of a file is in the journal, read through a fresh opening, once
// the call a save makes right before placing the file returns; a note
// asked for before the export began is refused.
TEST(ExportFolder, AFileIsNotedInTheJournalWhenItsPlacingIsAllowed)
{
    QTemporaryDir dir;
    const QString real = QFileInfo(dir.path()).canonicalFilePath();
    const QString folder = real + "/export";
    const QString journal = folder + "/" + ExportFolder::journalFileName();

    ExportFolder early(folder);
    std::string reason;
    EXPECT_FALSE(early.journalOf(folder + "/a.mvx")(Ptv::Core::FileDoor::FileIdentity{}, reason));
    EXPECT_FALSE(reason.empty());

    QString error;
    ExportFolder running(folder);
    ASSERT_TRUE(running.prepare({"a.mvx", "dependencies/t.png"}, &error)) << error.toStdString();
    Ptv::Core::FileDoor::FileIdentity identity;
    identity.device = 11;
    identity.inode = 22;
    identity.size = 33;
    int notes = 0;
    for (const QString& relative : {QStringLiteral("dependencies/t.png"), QStringLiteral("a.mvx")}) {
        SCOPED_TRACE(relative.toStdString());
        reason.clear();
        ASSERT_TRUE(running.journalOf(folder + "/" + relative)(identity, reason)) << reason;
        ++notes;
        const QByteArray text = readAll(journal);
        EXPECT_TRUE(text.startsWith("kestrune export journal 2\n")) << text.constData();
        EXPECT_TRUE(text.endsWith(QStringLiteral("11 22 33 0 0 0 0 %1\n").arg(relative).toUtf8())) << text.constData();
        EXPECT_EQ(text.count('\n'), notes + 1) << text.constData();
    }
    ASSERT_TRUE(running.rollBack({}, &error)) << error.toStdString();
}

namespace {

// The descriptors the process holds open.
int openDescriptors()
{
    return int(QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

} // namespace

// The export folder moved away while the export runs and a link to a
// folder elsewhere put at its name: the note of the next file is refused,
// so that file is not placed in the folder the link names.
TEST(ExportFolder, AnExportFolderReplacedByALinkWhileTheExportRunsPlacesNothingThere)
{
    QTemporaryDir dir;
    const QString real = QFileInfo(dir.path()).canonicalFilePath();
    const QString folder = real + "/export";
    const QString elsewhere = real + "/elsewhere";
    writeAll(real + "/source.png", "new");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(elsewhere));

    QString error;
    ExportFolder target(folder);
    ASSERT_TRUE(target.prepare({"a.png", "b.png"}, &error)) << error.toStdString();
    ASSERT_TRUE(target.copyFileInto(real + "/source.png", folder + "/a.png", &error)) << error.toStdString();
    ASSERT_TRUE(QDir().rename(folder, real + "/moved"));
    ASSERT_TRUE(QFile::link(elsewhere, folder));
    EXPECT_FALSE(target.copyFileInto(real + "/source.png", folder + "/b.png", &error));
    EXPECT_TRUE(target.journalReplaced());
    EXPECT_TRUE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty())
        << QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(", ").toStdString();
}

// The export folder moved away between `prepare` and the export's end,
// another folder of the user's or a link to one put at its name: what
// stands at the name is left as it is (no marker written there, none of its
// files removed), the commit refuses to make the export complete, naming
// the folder, and the roll-back puts the earlier export back whole in the
// folder the export began in.
TEST(ExportFolder, AFolderPutAtTheExportFoldersNameIsLeftUntouched)
{
    for (const bool link : {false, true}) {
        for (const bool committing : {true, false}) {
            SCOPED_TRACE(std::string(link ? "a link" : "a folder") + (committing ? ", commit" : ", roll-back"));
            QTemporaryDir dir;
            const QString real = QFileInfo(dir.path()).canonicalFilePath();
            const QString folder = real + "/export";
            const QString moved = real + "/moved";
            const QString user = real + "/user";
            writeAll(real + "/first.png", "first");
            writeAll(real + "/second.png", "second");
            const QStringList planned{"a.png", "sub/b.png"};
            QString error;
            {
                ExportFolder first(folder);
                ASSERT_TRUE(first.prepare(planned, &error)) << error.toStdString();
                ASSERT_TRUE(QDir().mkpath(folder + "/sub"));
                for (const QString& name : planned)
                    ASSERT_TRUE(first.copyFileInto(real + "/first.png", folder + "/" + name, &error)) << error.toStdString();
                ASSERT_TRUE(first.commit(&error)) << error.toStdString();
            }
            const QMap<QString, QByteArray> earlier = exportFolderContent(folder);

            ExportFolder second(folder);
            ASSERT_TRUE(second.prepare(planned, &error)) << error.toStdString();
            ASSERT_TRUE(QDir().mkpath(folder + "/sub"));
            for (const QString& name : planned)
                ASSERT_TRUE(second.copyFileInto(real + "/second.png", folder + "/" + name, &error)) << error.toStdString();
            // The user's files at the names the export lists, set aside or
            // written, and at its marker's.
            for (const QString& name : planned + QStringList{ExportFolder::markerFileName(),
                                                             ExportFolder::earlierExportFolderName() + "/a.png",
                                                             ExportFolder::earlierExportFolderName() + "/sub/b.png"}) {
                ASSERT_TRUE(QDir().mkpath(QFileInfo(user + "/" + name).path()));
                writeAll(user + "/" + name, "the user's");
            }
            const QMap<QString, QByteArray> users = exportFolderContent(user);
            ASSERT_TRUE(QDir().rename(folder, moved));
            if (link)
                ASSERT_TRUE(QFile::link(user, folder));
            else
                ASSERT_TRUE(QDir().rename(user, folder));
            const QString standing = link ? user : folder;

            if (committing) {
                EXPECT_FALSE(second.commit(&error));
                EXPECT_TRUE(error.contains(folder) && error.contains("moved or replaced")) << error.toStdString();
                EXPECT_EQ(exportFolderContent(standing), users);
            }
            EXPECT_TRUE(second.rollBack(&error)) << error.toStdString();
            EXPECT_EQ(exportFolderContent(standing), users);
            EXPECT_EQ(exportFolderContent(moved), earlier);
            // Ended, the export has nothing more to take back.
            EXPECT_TRUE(second.rollBack(&error)) << error.toStdString();
            EXPECT_EQ(exportFolderContent(standing), users);
            EXPECT_EQ(exportFolderContent(moved), earlier);
        }
    }
}

// The journal is held open for the export alone: once the export is
// committed or taken back, its descriptors are closed, while the folder
// object lives on, and a note asked for then is refused.
TEST(ExportFolder, AnEndedExportHoldsNoDescriptor)
{
    for (const bool committed : {true, false}) {
        SCOPED_TRACE(committed);
        QTemporaryDir dir;
        const QString real = QFileInfo(dir.path()).canonicalFilePath();
        const QString folder = real + "/export";
        writeAll(real + "/source.png", "new");
        const int before = openDescriptors();
        QString error;
        ExportFolder target(folder);
        ASSERT_TRUE(target.prepare({"a.png"}, &error)) << error.toStdString();
        ASSERT_TRUE(target.copyFileInto(real + "/source.png", folder + "/a.png", &error)) << error.toStdString();
        if (committed) {
            ASSERT_TRUE(target.commit(&error)) << error.toStdString();
        } else {
            ASSERT_TRUE(target.rollBack({"a.png"}, &error)) << error.toStdString();
        }
        EXPECT_EQ(openDescriptors(), before);
        std::string reason;
        EXPECT_FALSE(target.journalOf(folder + "/b.png")(Ptv::Core::FileDoor::FileIdentity{}, reason));
        EXPECT_FALSE(QFileInfo::exists(folder + "/" + ExportFolder::journalFileName()));
    }
}

// A name holds any byte but the separator: the marker and the journal keep
// each name whole, a newline and a backslash included, and read back
// exactly what they wrote. Markers and journals of the first version, one
// name a line as it is, still read.
TEST(ExportFolder, MarkersAndJournalsKeepEveryNameWhole)
{
    QTemporaryDir dir;
    const QString real = QFileInfo(dir.path()).canonicalFilePath();
    const QString folder = real + "/export";
    writeAll(real + "/source.png", "new");
    const QStringList names{"a.mvx", "dependencies/pl\nanks.png", "dependencies/back\\slash.png",
                            "dependencies/not\\na newline.png", "dependencies/\n", "dependencies/ends\\"};
    QString error;
    const auto exportNames = [&](const QByteArray& content) {
        ExportFolder target(folder);
        if (!target.prepare(names, &error))
            return false;
        writeAll(real + "/source.png", content);
        EXPECT_TRUE(QDir().mkpath(folder + "/dependencies"));
        for (const QString& name : names) {
            if (!target.copyFileInto(real + "/source.png", folder + "/" + name, &error))
                return false;
        }
        return target.commit(&error);
    };
    ASSERT_TRUE(exportNames("first")) << error.toStdString();
    QStringList expected = names;
    expected.append(ExportFolder::markerFileName());
    expected.sort();
    EXPECT_EQ(exportFolderContent(folder).keys(), expected);
    // A second export takes the first one's files for an export's.
    ASSERT_TRUE(exportNames("second")) << error.toStdString();
    EXPECT_EQ(exportFolderContent(folder).keys(), expected);
    for (const QString& name : names)
        EXPECT_EQ(readAll(folder + "/" + name), "second") << name.toStdString();

    // An export killed once it had written two of the names: the next one
    // takes back exactly what it wrote, through its journal.
    {
        ExportFolder killed(folder);
        ASSERT_TRUE(killed.prepare(names, &error)) << error.toStdString();
        ASSERT_TRUE(QDir().mkpath(folder + "/dependencies"));
        for (const QString& name : {names.at(1), names.at(3)})
            ASSERT_TRUE(killed.copyFileInto(real + "/source.png", folder + "/" + name, &error)) << error.toStdString();
    }
    ExportFolder next(folder);
    ASSERT_TRUE(next.prepare({"b.mvx"}, &error)) << error.toStdString();
    ASSERT_TRUE(next.rollBack({}, &error)) << error.toStdString();
    EXPECT_EQ(exportFolderContent(folder).keys(), expected);
    for (const QString& name : names)
        EXPECT_EQ(readAll(folder + "/" + name), "second") << name.toStdString();

    // A marker and a journal of the first version: an export under way
    // that had set the earlier a.mvx aside and written c.png, the journal
    // noting it as that version did.
    const QString older = real + "/older";
    ASSERT_TRUE(QDir().mkpath(older + "/" + ExportFolder::earlierExportFolderName()));
    writeAll(older + "/" + ExportFolder::earlierExportFolderName() + "/a.mvx", "earlier a");
    writeAll(older + "/c.png", "half");
    Ptv::Core::FileDoor::FileIdentity identity;
    ASSERT_TRUE(Ptv::Core::FileDoorQt::identityOf(older + "/c.png", identity));
    const QByteArray note = QByteArray::number(qulonglong(identity.device)) + ' '
        + QByteArray::number(qulonglong(identity.inode)) + ' ' + QByteArray::number(qulonglong(identity.size)) + ' '
        + QByteArray::number(qlonglong(identity.modifiedSeconds)) + ' '
        + QByteArray::number(identity.modifiedNanoseconds) + ' ' + QByteArray::number(qlonglong(identity.bornSeconds))
        + ' ' + QByteArray::number(identity.bornNanoseconds) + " c.png\n";
    writeAll(older + "/" + ExportFolder::markerFileName(),
             "kestrune export 1\n.kestrune-export-under-way\n.kestrune-export-earlier/a.mvx\na.mvx\nc.png\n");
    writeAll(older + "/" + ExportFolder::journalFileName(), "kestrune export journal 1\n" + note);
    ExportFolder recovering(older);
    ASSERT_TRUE(recovering.prepare({"a.mvx"}, &error)) << error.toStdString();
    ASSERT_TRUE(recovering.rollBack({}, &error)) << error.toStdString();
    EXPECT_EQ(exportFolderContent(older).keys(), (QStringList{ExportFolder::markerFileName(), "a.mvx"}));
    EXPECT_EQ(readAll(older + "/a.mvx"), "earlier a");
}

namespace {

// One export of the planned files into the folder, each file holding the
// tag, with short pauses between the files so that exports of two
// processes would interleave; whether it went through.
bool exportTagged(const QString& folder, const QString& source, const QStringList& planned, const QByteArray& tag,
                  unsigned seed)
{
    ExportFolder target(folder);
    QString error;
    if (!target.prepare(planned, &error))
        return false;
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(tag) != tag.size())
        return false;
    file.close();
    if (!QDir().mkpath(folder + "/dependencies"))
        return false;
    for (const QString& name : planned) {
        seed = seed * 1103515245u + 12345u;
        ::usleep((seed >> 16) % 2000);
        if (!target.copyFileInto(source, folder + "/" + name, &error))
            return false;
    }
    return target.commit(&error);
}

} // namespace

// Two processes export into one folder through the library, round after
// round, both at once: each export waits for the other's to end, so both
// go through and the folder holds one whole export, never a mix or an
// export taken back under the feet of the one writing it. A second export
// of the same thread into a folder it is writing is refused, not waited
// for.
TEST(ExportFolder, ExportsIntoOneFolderTakeTurnsWhoeverDrivesThem)
{
    QTemporaryDir dir;
    const QString real = QFileInfo(dir.path()).canonicalFilePath();
    const QString folder = real + "/out/export";
    const QStringList planned{"a.mvx", "dependencies/b.png", "dependencies/c.png", "dependencies/d.png",
                              "dependencies/e.png"};
    constexpr int rounds = 30;

    int toChild[2];
    int toParent[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(toParent), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (int round = 0; round < rounds; ++round) {
            char go = 0;
            if (::read(toChild[0], &go, 1) != 1)
                ::_exit(2);
            const char done =
                exportTagged(folder, real + "/child.png", planned, "child " + QByteArray::number(round), 7u + round)
                ? '1'
                : '0';
            if (::write(toParent[1], &done, 1) != 1)
                ::_exit(3);
        }
        ::_exit(0);
    }

    int whole = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        const char go = 'g';
        ASSERT_EQ(::write(toChild[1], &go, 1), 1);
        const bool parentDone =
            exportTagged(folder, real + "/parent.png", planned, "parent " + QByteArray::number(round), 11u + round);
        char childDone = 0;
        ASSERT_EQ(::read(toParent[0], &childDone, 1), 1);
        EXPECT_TRUE(parentDone);
        EXPECT_EQ(childDone, '1');

        // One whole export: every planned file from one of them, the marker
        // naming them as complete, nothing set aside, no journal.
        const QMap<QString, QByteArray> content = exportFolderContent(folder);
        QStringList expected = planned;
        expected.append(ExportFolder::markerFileName());
        expected.sort();
        EXPECT_EQ(content.keys(), expected);
        const QByteArray first = content.value(planned.first());
        EXPECT_TRUE(first == "parent " + QByteArray::number(round) || first == "child " + QByteArray::number(round))
            << first.constData();
        bool same = true;
        for (const QString& name : planned)
            same = same && content.value(name) == first;
        EXPECT_TRUE(same);
        QByteArray marker = "kestrune export 2\n";
        for (const QString& name : planned)
            marker += name.toUtf8() + '\n';
        EXPECT_EQ(content.value(ExportFolder::markerFileName()), marker);
        if (same && content.keys() == expected)
            ++whole;
        if (::testing::Test::HasFailure())
            break;
    }
    ::close(toChild[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(toChild[0]);
    ::close(toParent[0]);
    ::close(toParent[1]);
    EXPECT_EQ(whole, rounds);
    // The lock file goes with the lock.
    EXPECT_EQ(QDir(real + "/out").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"export"});

    ExportFolder writing(folder);
    QString error;
    ASSERT_TRUE(writing.prepare({"a.mvx"}, &error)) << error.toStdString();
    ExportFolder again(folder);
    EXPECT_FALSE(again.prepare({"a.mvx"}, &error));
    EXPECT_TRUE(error.contains("another export of this thread")) << error.toStdString();
    ASSERT_TRUE(writing.rollBack({}, &error)) << error.toStdString();
    ASSERT_TRUE(again.prepare({"a.mvx"}, &error)) << error.toStdString();
    ASSERT_TRUE(again.rollBack({}, &error)) << error.toStdString();
}

// A driver that took the folder's lock with its own lends it to its exports:
// each prepare of the thread uses it in turn, none waits for it (which would
// be waiting for itself), a second export at once is refused, and the lock
// is held until the lender goes.
TEST(ExportFolder, ExportsUseTheLockTheirDriverLends)
{
    QTemporaryDir dir;
    const QString real = QFileInfo(dir.path()).canonicalFilePath();
    const QString folder = real + "/export";
    const QString lockFile = ExportFolder::lockFilePathOf(folder);
    auto lent = std::make_unique<ExportFolder::LentLock>(folder, std::make_unique<Ptv::Core::AdvisoryLock>(lockFile));
    QString error;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ExportFolder writing(folder);
        ASSERT_TRUE(writing.prepare({"a.mvx"}, &error)) << error.toStdString();
        ExportFolder again(folder);
        EXPECT_FALSE(again.prepare({"a.mvx"}, &error));
        EXPECT_TRUE(error.contains("another export of this thread")) << error.toStdString();
        writeAll(folder + "/a.mvx", "a");
        ASSERT_TRUE(writing.commit(&error)) << error.toStdString();
        EXPECT_TRUE(QFileInfo::exists(lockFile));
    }
    lent.reset();
    EXPECT_FALSE(QFileInfo::exists(lockFile));
    ExportFolder after(folder);
    ASSERT_TRUE(after.prepare({"a.mvx"}, &error)) << error.toStdString();
    ASSERT_TRUE(after.rollBack({}, &error)) << error.toStdString();
}

// A file of the export written from bytes goes as a copy does: below the
// folder held, noted in the journal (a failed export takes it back), never
// over what stands at its name nor through a link on its way; once the
// folder is moved away and a link put at its name, nothing is written
// there and the export says that its folder was moved.
TEST(ExportFolder, AFileWrittenFromBytesGoesTheWayOfACopy)
{
    QTemporaryDir dir;
    const QString real = QFileInfo(dir.path()).canonicalFilePath();
    const QString folder = real + "/export";
    const QString outside = real + "/outside";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(outside));

    QString error;
    ExportFolder exporting(folder);
    ASSERT_TRUE(exporting.prepare({"a.mvx", "dependencies/b.mvx", "linked/c.mvx", "d.mvx"}, &error)) << error.toStdString();
    ASSERT_TRUE(exporting.makeFolderOf(folder + "/dependencies/b.mvx", &error)) << error.toStdString();
    ASSERT_TRUE(exporting.writeFileInto(folder + "/dependencies/b.mvx", "package b", &error)) << error.toStdString();
    EXPECT_EQ(readAll(folder + "/dependencies/b.mvx"), "package b");
    EXPECT_TRUE(readAll(folder + "/" + ExportFolder::journalFileName()).endsWith(" dependencies/b.mvx\n"));
    // What stands at the name stays.
    writeAll(folder + "/a.mvx", "the user's");
    EXPECT_FALSE(exporting.writeFileInto(folder + "/a.mvx", "package a", &error));
    EXPECT_TRUE(error.contains("exists already")) << error.toStdString();
    EXPECT_EQ(readAll(folder + "/a.mvx"), "the user's");
    ASSERT_TRUE(QFile::remove(folder + "/a.mvx"));
    // A link on the way below the folder is not followed.
    ASSERT_TRUE(QFile::link(outside, folder + "/linked"));
    EXPECT_FALSE(exporting.writeFileInto(folder + "/linked/c.mvx", "package c", &error));
    EXPECT_FALSE(QFileInfo::exists(outside + "/c.mvx"));
    ASSERT_TRUE(QFile::remove(folder + "/linked"));
    EXPECT_FALSE(exporting.writeFileInto(real + "/e.mvx", "package e", &error));
    EXPECT_FALSE(QFileInfo::exists(real + "/e.mvx"));
    // The folder moved away, a link put at its name: nothing goes there.
    ASSERT_TRUE(QDir().rename(folder, real + "/moved"));
    ASSERT_TRUE(QFile::link(outside, folder));
    EXPECT_FALSE(exporting.writeFileInto(folder + "/d.mvx", "package d", &error));
    EXPECT_FALSE(QFileInfo::exists(outside + "/d.mvx"));
    EXPECT_FALSE(QFileInfo::exists(real + "/moved/d.mvx"));
    EXPECT_TRUE(exporting.journalReplaced());
    EXPECT_TRUE(exporting.journalReplacedWhy().contains("was moved or replaced while the export ran"))
        << exporting.journalReplacedWhy().toStdString();
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(real + "/moved", folder));
    // Taken back, the file written goes with what the export made.
    ASSERT_TRUE(exporting.rollBack({"dependencies/b.mvx"}, &error)) << error.toStdString();
    EXPECT_TRUE(exportFolderContent(folder).isEmpty()) << exportFolderContent(folder).keys().join(", ").toStdString();
}
