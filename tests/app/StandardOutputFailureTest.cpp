// Texts the program writes to standard output (the `info` report, the
// option description, the HTML documentation, the help) fail the run when
// standard output does not take them: a full device, a file-size limit, a
// closed stream. The run exits 1 and says on standard error what could not
// be written; a whole text exits 0.
#include "edit/EditTestSupport.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <sys/resource.h>
#include <unistd.h>

using namespace AppTest;

namespace {

// How standard output of the run is broken.
enum class Broken { No, FullDevice, FileSizeLimit, Closed };

struct OutputRun
{
    int exitCode = -1;
    QString err;
    qint64 written = 0;
};

OutputRun runWithStdout(const QStringList& arguments, const QString& folder, Broken broken)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), folder + QStringLiteral("/home"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/home/config"));
    process.setProcessEnvironment(environment);
    const QString outFile = folder + QStringLiteral("/stdout.txt");
    QFile::remove(outFile);
    if (broken == Broken::FullDevice)
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
    else
        process.setStandardOutputFile(outFile);
    if (broken == Broken::FileSizeLimit) {
        // Runs in the child between fork and exec: async-signal-safe calls
        // only. SIGXFSZ at its default, as a shell leaves it: the program
        // itself makes a write past the limit fail instead of ending it.
        process.setChildProcessModifier([] {
            ::signal(SIGXFSZ, SIG_DFL);
            struct rlimit limit;
            limit.rlim_cur = 4096;
            limit.rlim_max = 4096;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    } else if (broken == Broken::Closed) {
        process.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
    }
    process.start(kestruneProgram(), arguments);
    OutputRun run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.err = QString::fromUtf8(process.readAllStandardError());
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.written = QFile(outFile).size();
    return run;
}

std::ostream& operator<<(std::ostream& out, const OutputRun& run)
{
    return out << "exit " << run.exitCode << ", " << run.written << " bytes written\n" << run.err.toStdString();
}

} // namespace

TEST(StandardOutputFailure, ATextThatCannotBeWrittenFailsTheRun)
{
    EditTest::EditFolder folder;
    // A report far longer than the file-size limit: many graphs.
    QString graphs;
    for (int i = 0; i < 40; ++i) {
        EditTest::Graph graph = EditTest::noiseGraph();
        graph.identifier = QStringLiteral("noise%1").arg(i);
        graph.uid = 100 + unsigned(i);
        graphs += EditTest::graphXml(graph);
    }
    ASSERT_TRUE(folder.write("many.mvx", EditTest::packageXml(QStringLiteral("many"), graphs)));

    struct Text
    {
        const char* name;
        QStringList arguments;
        QString what;
    };
    const QList<Text> texts{
        {"info", {"info", "many.mvx"}, QStringLiteral("the report of many.mvx")},
        {"opt-descr", {"--opt-descr"}, QStringLiteral("the option description")},
        {"doc-html", {"--doc-html"}, QStringLiteral("the HTML documentation")},
        {"help", {"edit", "--help"}, QStringLiteral("the help text")},
    };
    for (const Text& text : texts) {
        SCOPED_TRACE(text.name);
        const OutputRun whole = runWithStdout(text.arguments, folder.path(""), Broken::No);
        ASSERT_EQ(whole.exitCode, 0) << whole;
        for (const Broken broken : {Broken::FullDevice, Broken::FileSizeLimit, Broken::Closed}) {
            SCOPED_TRACE(int(broken));
            // The help is shorter than the limit: it goes out whole there.
            if (broken == Broken::FileSizeLimit && whole.written <= 4096)
                continue;
            const OutputRun cut = runWithStdout(text.arguments, folder.path(""), broken);
            EXPECT_EQ(cut.exitCode, 1) << cut;
            EXPECT_TRUE(cut.err.contains(QStringLiteral("Could not write %1 to standard output").arg(text.what)))
                << cut;
        }
    }
}
