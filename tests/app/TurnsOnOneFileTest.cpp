// Runs that save over a file they read take turns on it: an in-place
// `update` or `edit` and a merge into the same file, two in-place edits of
// one file, exports into one folder. Each run that exits 0 has its work in
// the file (read back from disk), whatever the order the runs took. The
// run that reads the file first has a second input to load between its
// read and its save, so that without the turns the other run saves within
// that window in most rounds.
#include "edit/EditTestSupport.h"
#include "support/TestSupport.h"

#include "core/FileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace AppTest;

namespace {

// A package whose graph has many value inputs: loading it keeps a run
// busy for a while after it read the inputs before it.
QString slowPackageXml(const QString& identifier)
{
    EditTest::Graph graph;
    graph.identifier = identifier;
    graph.uid = 100;
    for (unsigned i = 0; i < 3000; ++i)
        graph.inputs += EditTest::inputXml(QStringLiteral("value%1").arg(i), 1000 + i, 256, false,
                                           QStringLiteral("<constantValueFloat1 v=\"0.5\"/>"));
    return EditTest::packageXml(identifier, EditTest::graphXml(graph));
}

constexpr int rounds = 8;

} // namespace

// An in-place `update` of base.mvx (with a slow second input) and a merge
// of alpha's instance into base.mvx at the same time: both exit 0 and
// base.mvx keeps the merged graph.
TEST(TurnsOnOneFile, AnInPlaceUpdateAndAMergeIntoTheSameFileKeepTheMerge)
{
    EditTest::EditFolder folder;
    ASSERT_TRUE(folder.write("alpha.mvx", packageXml("alpha")));
    ASSERT_TRUE(folder.write("slow.mvx", slowPackageXml("slow")));
    const QStringList update{"update", "base.mvx", "slow.mvx", "--output-path", "{inputPath}",
                             "--output-name", "{inputName}"};
    // Through another spelling of the same file: the lock is the resolved
    // file's.
    const QStringList merge{"instantiate", "alpha.mvx", "--output-path", "sub/..", "--output-name", "base",
                            "--output-merge"};
    ASSERT_TRUE(QDir().mkpath(folder.path("sub")));
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(folder.write("base.mvx", packageXml("base")));
        const QList<ProgramRun> runs = runKestruneTogether({update, merge}, folder.path(""));
        ASSERT_EQ(runs.size(), 2);
        EXPECT_EQ(runs[0].exitCode, 0) << ::testing::PrintToString(runs[0]);
        EXPECT_EQ(runs[1].exitCode, 0) << ::testing::PrintToString(runs[1]);
        const QStringList identifiers = EditTest::graphIdentifiers(EditTest::readDocument(folder.path("base.mvx")));
        EXPECT_TRUE(identifiers.contains(QStringLiteral("base"))) << identifiers.join(", ").toStdString();
        EXPECT_TRUE(identifiers.contains(QStringLiteral("alpha"))) << identifiers.join(", ").toStdString();
        EXPECT_FALSE(folder.exists(".base.mvx.lock"));
    }
}

// Two in-place edits of one file, each removing another preset: neither
// removed preset comes back.
TEST(TurnsOnOneFile, TwoInPlaceEditsOfOneFileKeepBothChanges)
{
    EditTest::EditFolder folder;
    ASSERT_TRUE(folder.write("slowA.mvx", slowPackageXml("slowA")));
    ASSERT_TRUE(folder.write("slowB.mvx", slowPackageXml("slowB")));
    const QStringList first{"edit", "noise.mvx", "slowA.mvx", "--output-path", ".", "--output-name",
                            "{inputName}", "--remove-preset", "Plain"};
    const QStringList second{"edit", "noise.mvx", "slowB.mvx", "--output-path", ".", "--output-name",
                             "{inputName}", "--remove-preset", "Empty"};
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(folder.write("noise.mvx", EditTest::noisePackageXml()));
        const QList<ProgramRun> runs = runKestruneTogether({first, second}, folder.path(""));
        ASSERT_EQ(runs.size(), 2);
        EXPECT_EQ(runs[0].exitCode, 0) << ::testing::PrintToString(runs[0]);
        EXPECT_EQ(runs[1].exitCode, 0) << ::testing::PrintToString(runs[1]);
        const QStringList labels = EditTest::presetLabels(
            EditTest::graphElement(EditTest::readDocument(folder.path("noise.mvx")), QStringLiteral("noise")));
        EXPECT_FALSE(labels.contains(QStringLiteral("Plain"))) << labels.join(", ").toStdString();
        EXPECT_FALSE(labels.contains(QStringLiteral("Empty"))) << labels.join(", ").toStdString();
        EXPECT_TRUE(labels.contains(QStringLiteral("Soft"))) << labels.join(", ").toStdString();
    }
}

// Two exports of one package into one folder at the same time: each run
// that exits 0 leaves the whole export (package and dependency), and a
// run's roll-back never takes what the other wrote.
TEST(TurnsOnOneFile, ExportsIntoOneFolderTakeTurns)
{
    EditTest::EditFolder folder;
    ASSERT_TRUE(folder.write("lib/noise.mvx", packageXml("noise")));
    ASSERT_TRUE(folder.write("lib/wood.png", QStringLiteral("bitmap bytes")));
    ASSERT_TRUE(folder.write("material.mvx", packageXml("material", {{"lib/noise.mvx", 7}},
                                                         {{"wood", "lib/wood.png", QString()}})));
    ASSERT_TRUE(QFile::link("out", folder.path("outlink")));
    const QStringList first{"export", "material.mvx", "--output-path", "out"};
    const QStringList second{"export", "material.mvx", "--output-path", "outlink"};
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(QDir(folder.path("out")).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(folder.path("out")));
        const QList<ProgramRun> runs = runKestruneTogether({first, second}, folder.path(""));
        ASSERT_EQ(runs.size(), 2);
        bool succeeded = false;
        for (const ProgramRun& run : runs) {
            EXPECT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
            succeeded = succeeded || run.exitCode == 0;
        }
        if (!succeeded)
            continue;
        const QStringList files = filesBelow(folder.path("out/material"));
        EXPECT_TRUE(files.contains(QStringLiteral("material.mvx"))) << files.join(", ").toStdString();
        EXPECT_TRUE(files.contains(QStringLiteral("dependencies/noise.mvx"))) << files.join(", ").toStdString();
        EXPECT_TRUE(files.contains(QStringLiteral("dependencies/wood.png"))) << files.join(", ").toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder.path("out/.material.lock")));
    }
}

// An in-place `update -r` of a tree where the lock of tree/ro/b.mvx cannot
// be taken (its folder is read-only, its name is a folder or a dangling
// link): b.mvx is skipped with its message and left as it is, while
// tree/rw/a.mvx is updated; the exit code is 1.
TEST(TurnsOnOneFile, AnOutputThatCannotBeLockedSkipsItsInputOnly)
{
    struct Case
    {
        const char* name;
        bool readOnlyFolder;
        bool lockIsFolder;
        bool lockIsDanglingLink;
    };
    const QList<Case> cases{
        {"read-only folder", true, false, false},
        {"lock name is a folder", false, true, false},
        {"lock name is a dangling link", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The superuser writes into a read-only folder.
        if (c.readOnlyFolder && ::geteuid() == 0)
            continue;
        EditTest::EditFolder folder;
        // Written by hand: a save writes other bytes.
        ASSERT_TRUE(folder.write("tree/rw/a.mvx", packageXml("a")));
        ASSERT_TRUE(folder.write("tree/ro/b.mvx", packageXml("b")));
        if (c.lockIsFolder) {
            ASSERT_TRUE(QDir().mkpath(folder.path("tree/ro/.b.mvx.lock")));
        }
        if (c.lockIsDanglingLink) {
            ASSERT_TRUE(QFile::link(folder.path("tree/nowhere/lock"), folder.path("tree/ro/.b.mvx.lock")));
        }
        const QByteArray before = folder.bytes("tree/ro/b.mvx");
        const QByteArray rwBefore = folder.bytes("tree/rw/a.mvx");
        if (c.readOnlyFolder) {
            ASSERT_TRUE(QFile::setPermissions(folder.path("tree/ro"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }

        const ProgramRun run =
            folder.run({"update", "-r", "tree", "--output-path", "{inputPath}", "--output-name", "{inputName}"});
        if (c.readOnlyFolder)
            QFile::setPermissions(folder.path("tree/ro"),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(run.exitCode, 1) << ::testing::PrintToString(run);
        EXPECT_TRUE(run.err.contains(QStringLiteral("cannot be locked"))) << ::testing::PrintToString(run);
        EXPECT_TRUE(run.err.contains(QStringLiteral("Skipping tree/ro/b.mvx..."))) << ::testing::PrintToString(run);
        EXPECT_EQ(folder.bytes("tree/ro/b.mvx"), before);
        EXPECT_NE(folder.bytes("tree/rw/a.mvx"), rwBefore) << ::testing::PrintToString(run);
        EXPECT_EQ(EditTest::graphIdentifiers(EditTest::readDocument(folder.path("tree/rw/a.mvx"))),
                  QStringList{"a"});
    }
}

// Two runs saving in place over crossed hard links of two files (the first
// names X before Y, the second Y before X) while the test holds X's lock:
// both wait, each saying so once on standard error (without --verbose),
// and once the lock is let go both end. Runs that held what they took
// while waiting for the rest would hold one file each and wait for the
// other for ever.
TEST(TurnsOnOneFile, RunsOnCrossedHardLinksOfTwoFilesDoNotWaitForEachOther)
{
    EditTest::EditFolder folder;
    ASSERT_TRUE(folder.write("x.mvx", packageXml("x")));
    ASSERT_TRUE(folder.write("y.mvx", packageXml("y")));
    for (const auto& [link, target] : std::vector<std::pair<const char*, const char*>>{
             {"ax.mvx", "x.mvx"}, {"by.mvx", "y.mvx"}, {"cy.mvx", "y.mvx"}, {"dx.mvx", "x.mvx"}, {"hx.mvx", "x.mvx"}})
        ASSERT_EQ(::link(QFile::encodeName(folder.path(target)).constData(),
                         QFile::encodeName(folder.path(link)).constData()),
                  0)
            << link;
    std::string lockFile;
    std::string reason;
    ASSERT_TRUE(Ptv::Core::FileLock::lockFileOf(folder.path("hx.mvx").toStdString(), lockFile, reason)) << reason;
    auto held = std::make_unique<Ptv::Core::FileLock>(lockFile, std::function<void()>(),
                                                      folder.path("hx.mvx").toStdString());
    ASSERT_TRUE(held->isLocked()) << held->errorText();

    const QStringList inPlace{"--output-path", "{inputPath}", "--output-name", "{inputName}"};
    std::vector<std::unique_ptr<QProcess>> runs;
    runs.push_back(startKestrune(QStringList{"update", "ax.mvx", "by.mvx"} + inPlace, folder.path("")));
    runs.push_back(startKestrune(QStringList{"update", "cy.mvx", "dx.mvx"} + inPlace, folder.path("")));
    // Both are waiting (each has taken what it could) before the lock goes.
    std::vector<QString> told(runs.size());
    const auto waiting = [&] {
        bool all = true;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            runs[i]->waitForReadyRead(100);
            told[i] += QString::fromUtf8(runs[i]->readAllStandardError());
            all = all && told[i].contains(QStringLiteral("Waiting for another run"));
        }
        return all;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!waiting() && std::chrono::steady_clock::now() < deadline) {
    }
    EXPECT_TRUE(told[0].contains("Waiting") && told[1].contains("Waiting")) << told[0].toStdString() << told[1].toStdString();
    held.reset();
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const ProgramRun run = finishKestrune(*runs[i], 60);
        EXPECT_EQ(run.exitCode, 0) << i << ": " << told[i].toStdString() << ::testing::PrintToString(run);
        // Once for each file it waits for: after the test's lock goes, a
        // run may still wait its turn for the other run's file.
        QStringList waits;
        for (const QString& line : (told[i] + run.err).split(QLatin1Char('\n')))
            if (line.contains(QStringLiteral("Waiting for another run that saves")))
                waits.append(line);
        EXPECT_GE(waits.size(), 1) << i << ": " << told[i].toStdString() << ::testing::PrintToString(run);
        EXPECT_EQ(QSet<QString>(waits.cbegin(), waits.cend()).size(), waits.size())
            << i << ": " << told[i].toStdString() << ::testing::PrintToString(run);
    }
}

// One run saving in place over both names of a hard-linked file: the
// locks it takes share the file's lock, so that it does not wait for
// itself, and each name gets its save.
TEST(TurnsOnOneFile, ARunOnBothNamesOfAHardLinkedFileDoesNotWaitForItself)
{
    EditTest::EditFolder folder;
    ASSERT_TRUE(folder.write("x.mvx", packageXml("x")));
    ASSERT_EQ(::link(QFile::encodeName(folder.path("x.mvx")).constData(), QFile::encodeName(folder.path("hx.mvx")).constData()),
              0);
    const QByteArray before = folder.bytes("x.mvx");
    const ProgramRun run =
        runKestruneWithin({"update", "x.mvx", "hx.mvx", "--output-path", ".", "--output-name", "{inputName}"},
                          folder.path(""), 60);
    EXPECT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
    EXPECT_NE(folder.bytes("x.mvx"), before);
    EXPECT_NE(folder.bytes("hx.mvx"), before);
    EXPECT_FALSE(folder.exists(".x.mvx.lock"));
    EXPECT_FALSE(folder.exists(".hx.mvx.lock"));
}

// An in-place `update` of 600 small packages under the usual soft limit of
// open files (1,024), each package's lock keeping two files open (and the
// locks one of their folder): under a hard limit a login has (4,096)
// every package is saved; under a hard
// limit as low as the soft one, the packages whose locks do not fit are
// skipped with a message naming the limit, and the others are saved.
TEST(TurnsOnOneFile, AnInPlaceRunOfManyFilesFitsTheLimitOfOpenFiles)
{
    constexpr int packages = 600;
    struct rlimit own {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
    struct Case
    {
        const char* name;
        qint64 hard;
        bool allSaved;
    };
    const QList<Case> cases{{"hard limit 4096", 4096, true}, {"hard limit 1024", 1024, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A hard limit can only be lowered.
        if (own.rlim_max != RLIM_INFINITY && rlim_t(c.hard) > own.rlim_max) {
            ADD_FAILURE() << "the test's own hard limit of open files is below " << c.hard;
            continue;
        }
        EditTest::EditFolder folder;
        QStringList names;
        QList<QByteArray> written;
        for (int i = 0; i < packages; ++i) {
            names.append(QStringLiteral("p%1.mvx").arg(i, 3, 10, QLatin1Char('0')));
            // Written by hand: a save writes other bytes.
            ASSERT_TRUE(folder.write(names.back(), packageXml(QStringLiteral("p%1").arg(i))));
            written.append(folder.bytes(names.back()));
        }
        const ProgramRun run = runKestruneWithOpenFileLimit(
            QStringList{"update"} + names + QStringList{"--output-path", ".", "--output-name", "{inputName}"},
            folder.path(""), 1024, c.hard);
        int saved = 0;
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString& name = names[i];
            const bool changed = folder.bytes(name) != written[i];
            saved += changed ? 1 : 0;
            if (!changed) {
                EXPECT_TRUE(run.err.contains(QStringLiteral("Skipping %1...").arg(name))) << name.toStdString();
            }
            EXPECT_FALSE(folder.exists("." + name + ".lock")) << name.toStdString();
        }
        if (c.allSaved) {
            EXPECT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
            EXPECT_EQ(saved, packages);
        } else {
            EXPECT_EQ(run.exitCode, 1) << ::testing::PrintToString(run);
            EXPECT_GT(saved, 0);
            EXPECT_LT(saved, packages);
            EXPECT_TRUE(run.err.contains(QStringLiteral("the limit of open files of a process (ulimit -n")))
                << run.err.left(2000).toStdString();
            EXPECT_FALSE(run.err.contains(QStringLiteral("At least one input file cannot be correctly loaded")));
        }
    }
}

// Under a low limit of open files (a hard limit of 64 or 32, which the run
// cannot raise) the locks of a few files still fit beside what the rest of
// the run needs: an in-place `update` of two packages and an export of a
// package with a dependency each lock their files, exit 0 and leave their
// work in place.
TEST(TurnsOnOneFile, ARunUnderALowLimitOfOpenFilesTakesItsFewLocks)
{
    struct Case
    {
        const char* name;
        QStringList arguments;
        const char* written;
    };
    const QList<Case> cases{
        {"in-place update", {"update", "a.mvx", "b.mvx", "--output-path", ".", "--output-name", "{inputName}"}, "b.mvx"},
        {"export", {"export", "material.mvx", "--output-path", "out"}, "out/material/dependencies/noise.mvx"},
    };
    for (const qint64 limit : {64, 32}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " under " + std::to_string(limit));
            EditTest::EditFolder folder;
            ASSERT_TRUE(folder.write("a.mvx", packageXml("a")));
            ASSERT_TRUE(folder.write("b.mvx", packageXml("b")));
            ASSERT_TRUE(folder.write("lib/noise.mvx", packageXml("noise")));
            ASSERT_TRUE(folder.write("material.mvx", packageXml("material", {{"lib/noise.mvx", 7}})));
            const QByteArray before = folder.bytes("b.mvx");
            const ProgramRun run = runKestruneWithOpenFileLimit(c.arguments, folder.path(""), limit, limit);
            EXPECT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
            EXPECT_FALSE(run.err.contains(QStringLiteral("cannot be locked"))) << ::testing::PrintToString(run);
            EXPECT_TRUE(folder.exists(c.written));
            if (c.arguments.first() == QStringLiteral("update")) {
                EXPECT_NE(folder.bytes("b.mvx"), before);
            }
        }
    }
}
