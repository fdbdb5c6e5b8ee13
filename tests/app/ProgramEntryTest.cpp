// The program's entry as a user meets it: version, subcommands, exit codes.
#include "AppTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace AppTest;

TEST(ProgramEntry, AnswersTheGlobalOptionsAndRejectsMissingOrUnknownSubcommands)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    const ProgramRun version = runKestrune({"--version"}, dir.path());
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.contains("15.0.3")) << ::testing::PrintToString(version);
    EXPECT_TRUE(version.out.contains("2112"));
    EXPECT_TRUE(version.out.contains("ce35c36e"));

    const ProgramRun none = runKestrune({}, dir.path());
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_TRUE(none.err.contains("A subcommand must be provided.  Run 'kestrune --help' to see available "
                                  "subcommands."))
        << ::testing::PrintToString(none);

    const ProgramRun unknown = runKestrune({"frobnicate"}, dir.path());
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.contains("Unknown subcommand 'frobnicate'."));

    const ProgramRun help = runKestrune({"--help"}, dir.path());
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("export")) << ::testing::PrintToString(help);
    EXPECT_TRUE(help.out.contains("update"));
}

TEST(ProgramEntry, TheProgramNameIsTheExecutablesBaseName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString copy = dir.filePath("kestrune.test.bin");
    ASSERT_TRUE(QFile::copy(kestruneProgram(), copy));
    ASSERT_TRUE(QFile::setPermissions(copy, QFile::permissions(kestruneProgram())));

    const ProgramRun help = runKestrune({"update", "--help"}, dir.path(), copy);
    const QString& out = help.out;
    EXPECT_TRUE(out.contains("kestrune [<global_option>...] update")) << out.toStdString();
    EXPECT_TRUE(out.contains("{inputName}_updated")) << out.toStdString();
}

TEST(ProgramEntry, EveryStartRemovesTheTemporaryFoldersOfEndedRuns)
{
    // A run that was killed left its private folder, its lock file free;
    // a run that only prints its version still clears it at start.
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString application = temp.filePath(QStringLiteral("Pentavo/kestrune"));
    const QString ended = application + QStringLiteral("/run-Ended1");
    ASSERT_TRUE(QDir().mkpath(ended + QStringLiteral("/work")));
    for (const QString& name : {QStringLiteral("/.run.lock"), QStringLiteral("/work/left.tmp")}) {
        QFile file(ended + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temp.path());
    environment.insert(QStringLiteral("HOME"), temp.filePath(QStringLiteral("home")));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(kestruneProgram(), {QStringLiteral("--version")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(ended));
    // The run's own folder went at its end too.
    EXPECT_TRUE(QDir(application).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}
