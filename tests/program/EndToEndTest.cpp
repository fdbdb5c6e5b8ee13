// Runs the built kestrune program and checks what it prints and returns.
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

#include "ProgramTestTools.h"

namespace {

// What one run of the program left behind. The exit code stays at -1 when the program did not end
// normally, so a later comparison with 0 or 1 fails as well.
struct Result
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts a process of its own for each call and returns after it has ended. Trouble is recorded
// with ADD_FAILURE, which does not leave the calling test, so a result comes back in that case
// too.
Result runKestrune(const QStringList& arguments)
{
    QProcess process;
    process.setProgram(QStringLiteral(KESTRUNE_BINARY_DIR "/app/kestrune"));
    process.setArguments(arguments);
    process.start();
    Result result;
    // waitForFinished returns false after one minute and also when the program could not be
    // started. A crash does count as finished, which is why the exit status is checked too.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "kestrune did not finish: " << process.errorString().toStdString();
        process.kill();
        // The process must be gone before the QProcess object is destroyed at the return.
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitCode();
    // QProcess collects both channels while it waits, so reading after the end loses nothing.
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

} // namespace

TEST(Kestrune, Version)
{
    const Result r = runKestrune({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, QStringLiteral("version 15.0.3 (build 2112 commit 0xce35c36e)\n"));
    EXPECT_EQ(r.err, QString());
}

TEST(Kestrune, MissingAndUnknownSubcommandsAndOptions)
{
    struct Case
    {
        QStringList arguments;
        QString err;
    };
    // Each case ends with code 1, one error line and empty standard output. In the last one the
    // word after the unknown option gets no message of its own.
    const QList<Case> cases{
        {{}, "[ERROR][CLIParser]A subcommand must be provided.  Run 'kestrune --help' to see available "
             "subcommands.\n"},
        {{"foo"}, "[ERROR][CLIParser]Unknown subcommand 'foo'.  Run 'kestrune --help' to see available "
                  "subcommands.\n"},
        {{"--no-such-option"}, "[ERROR][CLIParser]Unknown option 'no-such-option'.\n"},
        {{"-v", "--no-such-option", "x"}, "[ERROR][CLIParser]Unknown option 'no-such-option'.\n"},
    };
    for (const Case& c : cases) {
        // Adds the arguments to failure messages, since all cases share the same checks.
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Result r = runKestrune(c.arguments);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, QString());
    }
}

TEST(Kestrune, HelpAtWidth80WhenRedirected)
{
    const Result r = runKestrune({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    // The commands listed between the usage lines and the global options
    // are those the entry registers.
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("Usage:\n"
                                                "------\n"
                                                "      kestrune [<global_option>...] <command> [<option>...] "
                                                "<inputs>...\n")))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.endsWith(ProgramTest::globalOptionsText)) << r.out.toStdString();
}

TEST(Kestrune, DocumentationOutputs)
{
    const Result html = runKestrune({"--doc-html"});
    EXPECT_EQ(html.exitCode, 0);
    // Just the start is compared, because the rest depends on the registered commands.
    EXPECT_TRUE(html.out.startsWith("<h1>\n  kestrune\n</h1>\n"));

    const Result json = runKestrune({"--opt-descr"});
    EXPECT_EQ(json.exitCode, 0);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.out.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_TRUE(document.isArray());
    // The global options, then one entry per registered command.
    EXPECT_GE(document.array().size(), 1);
}
