// Where a run may save: never over a device, a FIFO or a socket (named
// directly or through a link), never a new package over its own input, and
// never over what another run merged into the same file meanwhile.
//
// The device cases use a node made here (the null device's numbers, in the
// test's own folder), never a device of the machine: a save that wrongly
// replaced it would replace that node alone.
#include "AppTestSupport.h"
#include "support/ProcessSignals.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

using namespace AppTest;

namespace {

// The kind of file system node at a path, the link itself when it is one.
enum class Node { None, Regular, Link, Fifo, CharacterDevice, Socket, Other };

Node nodeAt(const QString& path)
{
    struct stat state {};
    if (::lstat(QFile::encodeName(path).constData(), &state) != 0)
        return Node::None;
    if (S_ISREG(state.st_mode))
        return Node::Regular;
    if (S_ISLNK(state.st_mode))
        return Node::Link;
    if (S_ISFIFO(state.st_mode))
        return Node::Fifo;
    if (S_ISCHR(state.st_mode))
        return Node::CharacterDevice;
    if (S_ISSOCK(state.st_mode))
        return Node::Socket;
    return Node::Other;
}

bool makeFifo(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// A character device node with the null device's numbers, made in the
// test's folder (needs the super-user).
bool makeDevice(const QString& path)
{
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
}

bool makeSocket(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address {};
    if (name.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (socket < 0)
        return false;
    const bool bound = ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(socket);
    return bound;
}

class OutputTargets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(writeText(path("pkg.mvx"), packageXml("pkg")));
    }

    QString path(const QString& relative) const { return QDir(dir.path()).absoluteFilePath(relative); }
    ProgramRun run(const QStringList& arguments) const { return runKestrune(arguments, dir.path()); }
    // The environment of a run whose look of that number in the folder
    // fails alone, with EIO, with these variables more.
    static QList<QPair<QString, QString>> failingLook(const QString& failingFolder, int number,
                                                      const QList<QPair<QString, QString>>& more = {})
    {
        return failingCall(QStringLiteral("LOOK"), QStringLiteral("EIO"), failingFolder, number, more);
    }
    // The same, the call of that number of the kind the shim counts
    // ("LOOK", "READ", "LOCK": KESTRUNE_FAIL_<kind>) failing with the error.
    static QList<QPair<QString, QString>> failingCall(const QString& kind, const QString& error,
                                                      const QString& failingFolder, int number,
                                                      const QList<QPair<QString, QString>>& more = {})
    {
        return QList<QPair<QString, QString>>{{"LD_PRELOAD", KESTRUNE_KILL_POINT_LIBRARY},
                                              {"ASAN_OPTIONS", "verify_asan_link_order=0"},
                                              {"KESTRUNE_FAIL_FOLDER", failingFolder},
                                              {"KESTRUNE_FAIL_" + kind, QString::number(number)},
                                              {"KESTRUNE_FAIL_" + kind + "S", "1"},
                                              {"KESTRUNE_FAIL_ERRNO", error}}
            + more;
    }
    ProgramRun runFailingLook(const QStringList& arguments, const QString& failingFolder, int number,
                              const QList<QPair<QString, QString>>& more = {}) const
    {
        return runKestruneWithEnvironment(arguments, dir.path(), failingLook(failingFolder, number, more));
    }

    QTemporaryDir dir;
};

} // namespace

// Each kind of node that is not a regular file, named directly or through a
// link, under `update` and `edit`: the save is refused before anything is
// written, the input is skipped, and the node (and the link) stay as they
// were.
TEST_F(OutputTargets, AnOutputThatIsNotARegularFileIsRefusedAndLeftAsItIs)
{
    struct Case
    {
        const char* name;
        bool (*make)(const QString& path);
        Node kind;
    };
    const Case cases[] = {
        {"fifo", makeFifo, Node::Fifo},
        {"device", makeDevice, Node::CharacterDevice},
        {"socket", makeSocket, Node::Socket},
    };
    for (const Case& c : cases) {
        const QString direct = path(QStringLiteral("%1.mvx").arg(QLatin1String(c.name)));
        if (!c.make(direct)) {
            // Only the device needs rights a test may lack.
            ASSERT_EQ(c.kind, Node::CharacterDevice) << c.name << ": " << std::strerror(errno);
            std::cout << "[ SKIPPED  ] device cases: no right to make a device node here\n";
            continue;
        }
        const QString link = path(QStringLiteral("%1-link.mvx").arg(QLatin1String(c.name)));
        ASSERT_TRUE(QFile::link(direct, link));

        for (const QString& output : {direct, link}) {
            for (const char* command : {"update", "edit"}) {
                SCOPED_TRACE(::testing::Message() << command << " to " << output.toStdString());
                // Bounded: opened for writing, a FIFO without a reader would
                // never let the run end.
                const ProgramRun result =
                    runKestruneWithin({QString::fromLatin1(command), QStringLiteral("pkg.mvx"), QStringLiteral("--output-name"),
                                       QFileInfo(output).fileName()},
                                      dir.path(), 120);
                EXPECT_EQ(result.exitCode, 1) << ::testing::PrintToString(result);
                EXPECT_TRUE(result.err.contains(QStringLiteral("Could not save output to \"%1\"").arg(output)))
                    << ::testing::PrintToString(result);
                EXPECT_TRUE(result.err.contains(QStringLiteral("Skipping pkg.mvx...")))
                    << ::testing::PrintToString(result);
                EXPECT_EQ(nodeAt(direct), c.kind);
                EXPECT_EQ(nodeAt(link), Node::Link);
                EXPECT_EQ(QFile::symLinkTarget(link), direct);
            }
        }
        // Nothing was left beside them either.
        for (const QString& file : QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden))
            EXPECT_FALSE(file.contains(QStringLiteral(".mvx.")) || file.endsWith(QStringLiteral(".lock")))
                << file.toStdString();
    }

    // A link to a regular file still saves into that file, the link kept.
    ASSERT_TRUE(writeText(path("real.mvx"), QStringLiteral("old")));
    ASSERT_TRUE(QFile::link(path("real.mvx"), path("to-real.mvx")));
    const ProgramRun saved = run({"update", "pkg.mvx", "--output-name", "to-real"});
    ASSERT_EQ(saved.exitCode, 0) << ::testing::PrintToString(saved);
    EXPECT_EQ(nodeAt(path("to-real.mvx")), Node::Link);
    EXPECT_EQ(firstValue(readText(path("real.mvx")), "identifier"), QStringLiteral("pkg"));
}

// `instantiate` and `specialization` make a new package: saved over its own
// input it would replace the graph it instances. Refused with the message
// of an output that is another input; with `--output-merge` the new graph
// joins the input's.
TEST_F(OutputTargets, ANewPackageIsNeverSavedOverItsOwnInput)
{
    const QByteArray before = TestSupport::readFile(path("pkg.mvx"));
    for (const char* command : {"instantiate", "specialization"}) {
        SCOPED_TRACE(command);
        const ProgramRun refused =
            run({QString::fromLatin1(command), "pkg.mvx", "--output-path", ".", "--output-name", "pkg"});
        EXPECT_EQ(refused.exitCode, 1) << ::testing::PrintToString(refused);
        EXPECT_TRUE(refused.err.contains(
            QStringLiteral("Output \"%1\" is input pkg.mvx of this run; it is left as it is").arg(path("pkg.mvx"))))
            << ::testing::PrintToString(refused);
        EXPECT_TRUE(refused.err.contains(QStringLiteral("Skipping pkg.mvx..."))) << ::testing::PrintToString(refused);
        EXPECT_EQ(TestSupport::readFile(path("pkg.mvx")), before);
    }
    // Through another path text to the same file.
    ASSERT_TRUE(QDir().mkpath(path("sub")));
    const ProgramRun other = run({"instantiate", "sub/../pkg.mvx", "--output-path", "sub/..", "--output-name", "pkg"});
    EXPECT_EQ(other.exitCode, 1) << ::testing::PrintToString(other);
    EXPECT_EQ(TestSupport::readFile(path("pkg.mvx")), before);

    const ProgramRun merged = run({"instantiate", "pkg.mvx", "--output-path", ".", "--output-name", "pkg", "--output-merge"});
    ASSERT_EQ(merged.exitCode, 0) << ::testing::PrintToString(merged);
    const QString xml = readText(path("pkg.mvx"));
    // The input's graph with its output, and the new one that instances it.
    const QStringList identifiers = values(xml, "identifier");
    EXPECT_TRUE(identifiers.contains(QStringLiteral("pkg")));
    EXPECT_TRUE(identifiers.contains(QStringLiteral("pkg_1"))) << identifiers.join(", ").toStdString();
    EXPECT_EQ(xml.count(QStringLiteral("<graph>")), 2);
    EXPECT_EQ(xml.count(QStringLiteral("<compInstance>")), 1);
}

// Two runs merging into one file at the same time: each takes its turn, so
// the file holds both graphs, whether it was there before or not, in every
// round. Without the lock one graph is lost in most rounds.
TEST_F(OutputTargets, ConcurrentMergesIntoOneFileKeepEveryGraph)
{
    ASSERT_TRUE(writeText(path("alpha.mvx"), packageXml("alpha")));
    ASSERT_TRUE(writeText(path("beta.mvx"), packageXml("beta")));
    ASSERT_TRUE(writeText(path("base.mvx"), packageXml("base")));
    const QStringList alpha{"instantiate", "alpha.mvx", "--output-name", "merged", "--output-merge"};
    const QStringList beta{"instantiate", "beta.mvx", "--output-name", "merged", "--output-merge"};
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const bool existing = round % 2 == 1;
        QFile::remove(path("merged.mvx"));
        if (existing) {
            ASSERT_TRUE(QFile::copy(path("base.mvx"), path("merged.mvx")));
        }
        const QList<ProgramRun> runs = runKestruneTogether({alpha, beta}, dir.path());
        ASSERT_EQ(runs.size(), 2);
        EXPECT_EQ(runs[0].exitCode, 0) << ::testing::PrintToString(runs[0]);
        EXPECT_EQ(runs[1].exitCode, 0) << ::testing::PrintToString(runs[1]);
        // Read back from the file: both saves reported, both graphs there.
        const QStringList identifiers = values(readText(path("merged.mvx")), "identifier");
        EXPECT_TRUE(identifiers.contains(QStringLiteral("alpha"))) << identifiers.join(", ").toStdString();
        EXPECT_TRUE(identifiers.contains(QStringLiteral("beta"))) << identifiers.join(", ").toStdString();
        if (existing) {
            EXPECT_TRUE(identifiers.contains(QStringLiteral("base"))) << identifiers.join(", ").toStdString();
        }
        // The lock file goes with the last run.
        EXPECT_FALSE(QFileInfo::exists(path(".merged.mvx.lock")));
    }
}

// A look in the output's folder that fails alone (a failing disk), at each
// of the run's looks there in turn: a merge never takes the output for
// missing and replaces it by a package without its graphs. It merges into
// it, or fails and leaves it as it was.
TEST_F(OutputTargets, AFailedLookAtAnOutputToMergeIntoNeverReplacesIt)
{
    ASSERT_TRUE(writeText(path("alpha.mvx"), packageXml("alpha")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("out")));
    const QString failingFolder = QFileInfo(path("out")).canonicalFilePath();
    const QStringList into{"--output-path", "out", "--output-name", "merged", "--output-merge"};
    const QStringList commands[] = {QStringList{"instantiate", "alpha.mvx"} + into, QStringList{"edit", "alpha.mvx"} + into};
    for (const QStringList& arguments : commands) {
        SCOPED_TRACE(arguments.first().toStdString());
        int failed = 0;
        for (int number = 1; number <= 30; ++number) {
            SCOPED_TRACE(number);
            ASSERT_TRUE(writeText(path("out/merged.mvx"), packageXml("base")));
            const ProgramRun result = runFailingLook(arguments, failingFolder, number);
            ASSERT_TRUE(result.exitCode == 0 || result.exitCode == 1) << ::testing::PrintToString(result);
            failed += result.exitCode == 0 ? 0 : 1;
            const QStringList identifiers = values(readText(path("out/merged.mvx")), "identifier");
            EXPECT_TRUE(identifiers.contains(QStringLiteral("base")))
                << identifiers.join(", ").toStdString() << ::testing::PrintToString(result);
            if (result.exitCode == 0) {
                EXPECT_TRUE(identifiers.contains(QStringLiteral("alpha"))) << identifiers.join(", ").toStdString();
            }
        }
        EXPECT_GT(failed, 0) << "no look in the output's folder was struck";
    }
}

// A look at an input that fails alone (a failing disk), at each of the run's
// looks in the input's folder in turn, under an in-place `edit` and a merge
// (which holds the package the input depends on too): a look that failed
// tells nothing of a change, so no run blames another run or a change for
// it. One that fails names the system's reason, and
// the input holds what it held or the whole edit.
TEST_F(OutputTargets, AFailedLookAtAnInputNamesItsReasonAndNoOtherRun)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("in")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("out")));
    const QString failingFolder = QFileInfo(path("in")).canonicalFilePath();
    const QStringList commands[] = {
        {"edit", "in/alpha.mvx", "--output-path", "{inputPath}", "--output-name", "{inputName}"},
        {"edit", "in/alpha.mvx", "--output-path", "out", "--output-name", "merged", "--output-merge"},
    };
    for (const QStringList& arguments : commands) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        bool lookNamed = false;
        for (int number = 1; number <= 60; ++number) {
            SCOPED_TRACE(number);
            ASSERT_TRUE(writeText(path("in/alpha.mvx"), packageXml("alpha", {{"beta.mvx", 7}})));
            ASSERT_TRUE(writeText(path("in/beta.mvx"), packageXml("beta")));
            QFile::remove(path("out/merged.mvx"));
            const ProgramRun result = runFailingLook(arguments, failingFolder, number);
            ASSERT_TRUE(result.exitCode == 0 || result.exitCode == 1) << ::testing::PrintToString(result);
            EXPECT_FALSE(result.err.contains(QStringLiteral("another run"))) << ::testing::PrintToString(result);
            EXPECT_FALSE(result.err.contains(QStringLiteral("changed since"))) << ::testing::PrintToString(result);
            if (result.exitCode != 0) {
                EXPECT_TRUE(result.err.contains(QStringLiteral("Input/output error"))) << ::testing::PrintToString(result);
            }
            lookNamed = lookNamed || result.err.contains(QStringLiteral("cannot look at"));
            EXPECT_TRUE(values(readText(path("in/alpha.mvx")), "identifier").contains(QStringLiteral("alpha")));
        }
        EXPECT_TRUE(lookNamed) << "no run failed at a look at its input it had read";
    }
}

// A file another program replaced after the run read it, while the run's
// look at it (when it noted what it read, or at any later step) failed
// alone: an in-place `edit` of the input and a merge into an existing
// output never save over the newer file. Where the run could not tell
// what it read from what stands there, it refuses the save and names the
// reason. The run stops right after its second opening of the file (the
// first one checks that it can be read), the file is replaced, and the
// run goes on.
TEST_F(OutputTargets, AFileReplacedWhileALookAtItFailedIsNeverSavedOver)
{
    struct Case
    {
        const char* name;
        const char* file;
        const char* kept;
        QStringList arguments;
    };
    const Case cases[] = {
        {"in place", "in/alpha.mvx", "alpha",
         {"edit", "in/alpha.mvx", "--output-path", "{inputPath}", "--output-name", "{inputName}"}},
        {"merged into", "out/merged.mvx", "base",
         {"edit", "in/alpha.mvx", "--output-path", "out", "--output-name", "merged", "--output-merge"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool lookNamed = false;
        for (int number = 1; number <= 30; ++number) {
            SCOPED_TRACE(number);
            ASSERT_TRUE(writeText(path("in/alpha.mvx"), packageXml("alpha")));
            ASSERT_TRUE(writeText(path("out/merged.mvx"), packageXml("base")));
            ASSERT_TRUE(writeText(path("newer.mvx"), packageXml("newer")));
            const QString file = QFileInfo(path(QString::fromLatin1(c.file))).canonicalFilePath();
            const QByteArray newer = TestSupport::readFile(path("newer.mvx"));
            const std::unique_ptr<QProcess> process = startKestrune(
                c.arguments, dir.path(),
                failingLook(QFileInfo(file).path(), number,
                            {{"KESTRUNE_STOP_ON_READ", file}, {"KESTRUNE_STOP_ON_READ_COUNT", "2"}}));
            ASSERT_TRUE(process->waitForStarted());
            if (!stoppedItself(process->processId())) {
                // The struck look ended the run before it read the file a
                // second time: nothing was replaced, and the file keeps its
                // graph.
                const ProgramRun result = finishKestrune(*process, 300);
                EXPECT_TRUE(result.exitCode == 0 || result.exitCode == 1) << ::testing::PrintToString(result);
                EXPECT_TRUE(values(readText(file), "identifier").contains(QLatin1String(c.kept)))
                    << ::testing::PrintToString(result);
                continue;
            }
            const bool replaced =
                ::rename(QFile::encodeName(path("newer.mvx")).constData(), QFile::encodeName(file).constData()) == 0;
            TestSupport::signalProcess(*process, SIGCONT);
            ASSERT_TRUE(replaced);
            const ProgramRun result = finishKestrune(*process, 300);
            EXPECT_EQ(result.exitCode, 1) << ::testing::PrintToString(result);
            EXPECT_EQ(TestSupport::readFile(file), newer) << ::testing::PrintToString(result);
            lookNamed = lookNamed || result.err.contains(QStringLiteral("cannot look at"));
        }
        EXPECT_TRUE(lookNamed) << "no run that read the file failed to look at it";
    }
}

// A package the input depends on, saved over by another run (which makes
// it depend on the merge's output) right after the merge opened it to read
// it and before it took its lock: the merge never goes through with what
// it read, which would close a ring of the two packages. It stops naming
// the other run, or refuses the graph as it would after that save, and
// the output keeps what it held.
TEST_F(OutputTargets, ADependencySavedOverWhileTheMergeReadsItStopsTheMerge)
{
    const QStringList arguments{"edit", "in/alpha.mvx", "--output-path", "out", "--output-name", "merged", "--output-merge"};
    for (int count = 1; count <= 2; ++count) {
        SCOPED_TRACE(count);
        ASSERT_TRUE(writeText(path("in/alpha.mvx"), packageXml("alpha", {{"beta.mvx", 7}})));
        ASSERT_TRUE(writeText(path("in/beta.mvx"), packageXml("beta")));
        ASSERT_TRUE(writeText(path("in/newer.mvx"), packageXml("beta", {{"../out/merged.mvx", 9}})));
        ASSERT_TRUE(writeText(path("out/merged.mvx"), packageXml("base")));
        const QByteArray base = TestSupport::readFile(path("out/merged.mvx"));
        const QString beta = QFileInfo(path("in/beta.mvx")).canonicalFilePath();
        const std::unique_ptr<QProcess> process = startKestrune(
            arguments, dir.path(),
            {{"LD_PRELOAD", KESTRUNE_KILL_POINT_LIBRARY},
             {"ASAN_OPTIONS", "verify_asan_link_order=0"},
             {"KESTRUNE_STOP_ON_READ", beta},
             {"KESTRUNE_STOP_ON_READ_COUNT", QString::number(count)}});
        ASSERT_TRUE(process->waitForStarted());
        ASSERT_TRUE(stoppedItself(process->processId()));
        const bool replaced =
            ::rename(QFile::encodeName(path("in/newer.mvx")).constData(), QFile::encodeName(beta).constData()) == 0;
        TestSupport::signalProcess(*process, SIGCONT);
        ASSERT_TRUE(replaced);
        const ProgramRun result = finishKestrune(*process, 300);
        EXPECT_EQ(result.exitCode, 1) << ::testing::PrintToString(result);
        EXPECT_TRUE(result.err.contains(QStringLiteral("was saved by another run"))
                    || result.err.contains(QStringLiteral("depends on the output")))
            << ::testing::PrintToString(result);
        EXPECT_EQ(TestSupport::readFile(path("out/merged.mvx")), base) << ::testing::PrintToString(result);
    }
}

// A merge holds the lock of each package it reads (its input from before
// it reads it, the package the input depends on once loaded), where a look
// at one of the run's files, an opening of one (out of descriptors) or a
// lock of one (refused by the system) fails alone: a package whose look or
// lock failed is never taken for missing or for one no run may lock, and
// read without its lock. A merge that exits 0 took both locks, the input's
// before the dependency was read; one that cannot look at or lock a
// package ends naming the reason.
TEST_F(OutputTargets, AMergeThatCannotLookAtAPackageItReadsEndsWithTheReason)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("in")));
    const QString failingFolder = QFileInfo(path("in")).canonicalFilePath();
    const QString log = path("steps.log");
    const QStringList arguments{"edit", "in/alpha.mvx", "--output-path", "out", "--output-name", "merged", "--output-merge"};
    // The number of the first step of the kind at a path ending so; 0 for
    // none.
    const auto firstStep = [](const QStringList& steps, const QString& kind, const QString& ending) {
        for (const QString& step : steps) {
            const QStringList words = step.split(QLatin1Char(' '));
            if (words.size() >= 3 && words[1].startsWith(kind + QLatin1Char(':')) && words.last().endsWith(ending))
                return words[0].toInt();
        }
        return 0;
    };
    struct Case
    {
        const char* kind;
        const char* error;
        // The system's reason, and what some run that ends says.
        const char* reason;
        const char* ending;
    };
    const Case cases[] = {
        {"LOOK", "EIO", "Input/output error", "cannot look at"},
        {"READ", "EMFILE", "Too many open files", "cannot be locked"},
        {"LOCK", "ENOLCK", "No locks available", "cannot be locked"},
        {"LOCK", "EIO", "Input/output error", "cannot be locked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.error);
        int ended = 0;
        for (int number = 1; number <= 60; ++number) {
            SCOPED_TRACE(number);
            ASSERT_TRUE(writeText(path("in/alpha.mvx"), packageXml("alpha", {{"beta.mvx", 7}})));
            ASSERT_TRUE(writeText(path("in/beta.mvx"), packageXml("beta")));
            QFile::remove(path("out/merged.mvx"));
            QFile::remove(log);
            const ProgramRun result = runKestruneWithEnvironment(
                arguments, dir.path(),
                failingCall(QLatin1String(c.kind), QLatin1String(c.error), failingFolder, number,
                            {{"KESTRUNE_STEP_FOLDER", failingFolder}, {"KESTRUNE_STEP_LOG", log}}));
            ASSERT_TRUE(result.exitCode == 0 || result.exitCode == 1) << ::testing::PrintToString(result);
            if (result.exitCode != 0) {
                EXPECT_TRUE(result.err.contains(QLatin1String(c.reason))) << ::testing::PrintToString(result);
                ended += result.err.contains(QLatin1String(c.ending)) ? 1 : 0;
                continue;
            }
            const QStringList steps = readText(log).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            const int alphaLocked = firstStep(steps, QStringLiteral("lock"), QStringLiteral("/in/.alpha.mvx.lock"));
            const int betaRead = firstStep(steps, QStringLiteral("read"), QStringLiteral("/in/beta.mvx"));
            EXPECT_GT(alphaLocked, 0) << ::testing::PrintToString(result) << steps.join('\n').toStdString();
            EXPECT_LT(alphaLocked, betaRead) << steps.join('\n').toStdString();
            EXPECT_GT(firstStep(steps, QStringLiteral("lock"), QStringLiteral("/in/.beta.mvx.lock")), 0)
                << ::testing::PrintToString(result) << steps.join('\n').toStdString();
        }
        EXPECT_GT(ended, 0) << "no merge failed to look at or lock a package it reads";
    }
}
