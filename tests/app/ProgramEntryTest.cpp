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

// TMPDIR naming nothing, or a file: there is no temporary directory. The
// log names the folders that could not be made, nothing is made in the
// current folder in its place, what needs no temporary folder (an update,
// an export into a folder) works, and what needs one (an archive) fails.
TEST(ProgramEntry, WithoutATemporaryFolderNothingIsMadeInTheCurrentFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString work = dir.filePath(QStringLiteral("work"));
    ASSERT_TRUE(writeText(work + QStringLiteral("/pkg.mvx"), packageXml(QStringLiteral("pkg"))));
    ASSERT_TRUE(writeText(dir.filePath(QStringLiteral("plain-file")), QStringLiteral("x")));

    const QString missing = dir.filePath(QStringLiteral("missing/tmp"));
    for (const QString& temporary : {missing, dir.filePath(QStringLiteral("plain-file"))}) {
        SCOPED_TRACE(temporary.toStdString());
        const QList<QPair<QString, QString>> environment{{QStringLiteral("TMPDIR"), temporary}};
        const QString runFolders = temporary + QStringLiteral("/Pentavo/kestrune/run-XXXXXX");

        const ProgramRun update =
            runKestruneWithEnvironment({"update", "pkg.mvx", "--output-path", "out"}, work, environment);
        EXPECT_EQ(update.exitCode, 0) << ::testing::PrintToString(update);
        EXPECT_TRUE(update.err.contains(QStringLiteral("Fail to create directory '%1'").arg(runFolders)))
            << ::testing::PrintToString(update);
        EXPECT_FALSE(update.err.contains(QStringLiteral("''"))) << ::testing::PrintToString(update);

        const ProgramRun folder =
            runKestruneWithEnvironment({"export", "pkg.mvx", "--output-path", "exported"}, work, environment);
        EXPECT_EQ(folder.exitCode, 0) << ::testing::PrintToString(folder);

        const ProgramRun archive = runKestruneWithEnvironment(
            {"export", "pkg.mvx", "--output-path", "archived", "--build-archive"}, work, environment);
        EXPECT_EQ(archive.exitCode, 1) << ::testing::PrintToString(archive);
        EXPECT_TRUE(archive.err.contains(QStringLiteral("Failed to generate archive.")))
            << ::testing::PrintToString(archive);
        EXPECT_FALSE(archive.err.contains(QStringLiteral("''"))) << ::testing::PrintToString(archive);

        // The inputs and the outputs, nothing else: no "tmp/..." tree, no
        // "pkg_export0".
        EXPECT_EQ(filesBelow(work), (QStringList{QStringLiteral("exported/pkg/.kestrune-export"),
                                                 QStringLiteral("exported/pkg/pkg.mvx"),
                                                 QStringLiteral("out/pkg_updated.mvx"), QStringLiteral("pkg.mvx")}));
        const QStringList folders = QDir(work).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        EXPECT_EQ(folders, (QStringList{QStringLiteral("exported"), QStringLiteral("out")}));
        // Nor the temporary folder itself.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
        ASSERT_TRUE(QDir(work + QStringLiteral("/exported")).removeRecursively());
        ASSERT_TRUE(QDir(work + QStringLiteral("/out")).removeRecursively());
    }
}

// The HTML documentation is one page, whatever subcommand is named with it,
// as the README says; the JSON description narrows to the subcommand named.
TEST(ProgramEntry, TheHtmlDocumentationIsTheWholePageAfterASubcommandToo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ProgramRun alone = runKestrune({"--doc-html"}, dir.path());
    ASSERT_EQ(alone.exitCode, 0) << ::testing::PrintToString(alone);
    for (const char* command : {"edit", "export", "info", "instantiate", "specialization", "update"})
        EXPECT_TRUE(alone.out.contains(QStringLiteral("Subcommand %1").arg(QLatin1String(command))))
            << command;
    for (const QStringList& arguments : {QStringList{"--doc-html", "edit"}, QStringList{"edit", "--doc-html"},
                                         QStringList{"--doc", "update"}}) {
        const ProgramRun named = runKestrune(arguments, dir.path());
        EXPECT_EQ(named.exitCode, 0) << ::testing::PrintToString(named);
        EXPECT_EQ(named.out, alone.out) << arguments.join(QLatin1Char(' ')).toStdString();
    }
    const ProgramRun unknown = runKestrune({"--doc-html", "edit", "--bogus"}, dir.path());
    EXPECT_EQ(unknown.exitCode, 1) << ::testing::PrintToString(unknown);

    const ProgramRun json = runKestrune({"--opt-descr", "edit"}, dir.path());
    ASSERT_EQ(json.exitCode, 0) << ::testing::PrintToString(json);
    EXPECT_TRUE(json.out.startsWith(QLatin1Char('{'))) << json.out.left(200).toStdString();
    EXPECT_TRUE(json.out.contains(QStringLiteral("\"name\": \"edit\"")));
    EXPECT_FALSE(json.out.contains(QStringLiteral("\"name\": \"update\"")));

    // The README describes both as they are.
    QFile readme(QStringLiteral(KESTRUNE_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly)) << readme.fileName().toStdString();
    const QString text = QString::fromUtf8(readme.readAll()).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("`--opt-descr` describes that subcommand only, while `--doc-html` "
                                             "prints the whole page all the same")));
    EXPECT_FALSE(text.contains(QStringLiteral("they describe that subcommand only")));
}

// A word after the options that describe the command line is read as it is
// everywhere else: one that names no subcommand is an unknown subcommand,
// and one left over after the subcommand described fails the run, with
// nothing described.
TEST(ProgramEntry, WordsTheDescriptionsDoNotReadFailTheRun)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case
    {
        QStringList arguments;
        QString error;
    };
    const QString unknown = QStringLiteral("Unknown subcommand 'bogus'.  Run 'kestrune --help' to see available "
                                           "subcommands.");
    const QList<Case> cases{
        {{"--opt-descr", "bogus"}, unknown},
        {{"--doc-html", "bogus"}, unknown},
        {{"--doc", "bogus"}, unknown},
        {{"--help", "bogus"}, unknown},
        {{"--version", "bogus"}, unknown},
        {{"--opt-descr", "edit", "export"}, QStringLiteral("Unexpected argument 'export'")},
        {{"--doc-html", "edit", "export"}, QStringLiteral("Unexpected argument 'export'")},
        {{"update", "--opt-descr", "a.mvx"}, QStringLiteral("Unexpected argument 'a.mvx'")},
        {{"info", "a.mvx", "--doc"}, QStringLiteral("Unexpected argument 'a.mvx'")},
    };
    for (const Case& c : cases) {
        const ProgramRun result = runKestrune(c.arguments, dir.path());
        EXPECT_EQ(result.exitCode, 1) << ::testing::PrintToString(result);
        EXPECT_TRUE(result.err.contains(c.error)) << ::testing::PrintToString(result);
        EXPECT_EQ(result.out, QString()) << c.arguments.join(QLatin1Char(' ')).toStdString();
    }
    // The subcommand alone is described; a subcommand's help takes no
    // notice of its inputs, as it always did.
    for (const QStringList& arguments : {QStringList{"--opt-descr", "edit"}, QStringList{"edit", "--doc-html"},
                                         QStringList{"edit", "a.mvx", "--help"}}) {
        const ProgramRun result = runKestrune(arguments, dir.path());
        EXPECT_EQ(result.exitCode, 0) << ::testing::PrintToString(result);
        EXPECT_FALSE(result.out.isEmpty()) << arguments.join(QLatin1Char(' ')).toStdString();
    }
}
