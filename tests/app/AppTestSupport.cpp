/*
 * Writes package files for the tests and runs the built program on them as a child process.
 * packageXml makes the XML text, writeText puts it on disk, and values and firstValue read
 * attributes back by pattern, without an XML parser. Before a start, programEnvironment and
 * childSetUpOf prepare the process; afterwards finishRun waits for it and turns its end into a
 * ProgramRun. runProgram does all of this in one call, while startKestrune returns at once and
 * leaves the wait to its caller. The runs of one test process share a home folder, so what one run
 * stores there a later one finds.
 */
#include "AppTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include "mvxdatacontrol/io/IUpdater.h"
#include "mvxdatacontrol/io/PackageReader.h"

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace AppTest {

namespace {

// The general escaping comes first: run last, it would turn the & of a finished "&#10;" into
// "&amp;#10;".
QString escaped(const QString& text)
{
    // An attribute's value holds a newline, a return or a tab only as a
    // reference: as it is, a reader takes it for a space.
    return text.toHtmlEscaped()
        .replace(QLatin1Char('\n'), QStringLiteral("&#10;"))
        .replace(QLatin1Char('\r'), QStringLiteral("&#13;"))
        .replace(QLatin1Char('\t'), QStringLiteral("&#9;"));
}

} // namespace

// The uids are fixed by position: the graph has 100, its output 101, the instance nodes take pairs
// from 200 (200 and 201, then 202 and 203), and the resources count from 300. The ranges stay
// apart for up to 50 dependencies, whose last pair is 298 and 299. Tests may rely on these
// numbers, and two packages made here share them.
QString packageXml(const QString& identifier, const QList<Dependency>& dependencies,
                   const QList<Resource>& resources)
{
    QString xml;
    xml += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package>\n");
    xml += QStringLiteral("  <identifier v=\"%1\"/>\n").arg(escaped(identifier));
    // One arg call fills both places, since it replaces each occurrence of the lowest marker.
    xml += QStringLiteral("  <formatVersion v=\"%1\"/>\n  <updaterVersion v=\"%1\"/>\n").arg(currentVersion());
    xml += QStringLiteral("  <fileUID v=\"{00000000-0000-4000-8000-000000000001}\"/>\n  <versionUID v=\"0\"/>\n");
    if (dependencies.isEmpty()) {
        xml += QStringLiteral("  <dependencies/>\n");
    } else {
        xml += QStringLiteral("  <dependencies>\n");
        for (const Dependency& dependency : dependencies) {
            xml += QStringLiteral("    <dependency><filename v=\"%1\"/><uid v=\"%2\"/><type v=\"package\"/>"
                                  "<fileUID v=\"0\"/><versionUID v=\"0\"/></dependency>\n")
                       .arg(escaped(dependency.filename))
                       .arg(dependency.uid);
        }
        xml += QStringLiteral("  </dependencies>\n");
    }

    xml += QStringLiteral("  <content>\n    <graph>\n");
    xml += QStringLiteral("      <identifier v=\"%1\"/>\n      <uid v=\"100\"/>\n").arg(escaped(identifier));
    xml += QStringLiteral("      <graphOutputs><graphoutput><identifier v=\"output\"/><uid v=\"101\"/>"
                          "</graphoutput></graphOutputs>\n      <compNodes>\n");
    unsigned int node = 200;
    for (const Dependency& dependency : dependencies) {
        xml += QStringLiteral("        <compNode><uid v=\"%1\"/><compOutputs><compOutput><uid v=\"%2\"/>"
                              "</compOutput></compOutputs><compImplementation><compInstance>"
                              "<path v=\"pkg:///%3?dependency=%4\"/><parameters/></compInstance>"
                              "</compImplementation></compNode>\n")
                   .arg(node)
                   .arg(node + 1)
                   .arg(escaped(QFileInfo(dependency.filename).baseName()))
                   .arg(dependency.uid);
        node += 2;
    }
    xml += QStringLiteral("      </compNodes>\n      <baseParameters/>\n      <root/>\n    </graph>\n");

    unsigned int uid = 300;
    for (const Resource& resource : resources) {
        xml += QStringLiteral("    <resource><identifier v=\"%1\"/><uid v=\"%2\"/><type v=\"bitmap\"/>"
                              "<format v=\"png\"/><filepath v=\"%3\"/>")
                   .arg(escaped(resource.identifier))
                   .arg(uid++)
                   .arg(escaped(resource.filepath));
        // Without an external copy the source element is left out altogether rather than written
        // empty.
        if (!resource.externalCopy.isEmpty()) {
            xml += QStringLiteral("<source><externalcopy><filename v=\"%1\"/></externalcopy></source>")
                       .arg(escaped(resource.externalCopy));
        }
        xml += QStringLiteral("</resource>\n");
    }
    xml += QStringLiteral("  </content>\n</package>\n");
    return xml;
}

QString currentVersion()
{
    static const QString version = [] {
        const Ptv::MVXDataControl::PackageReader reader;
        const auto latest = reader.getLatestUpdater(QUrl::fromLocalFile(QStringLiteral("/current/a.mvx")));
        return latest ? latest->version().toString() : QStringLiteral("0.0.0.0");
    }();
    return version;
}

bool writeText(const QString& path, const QString& text)
{
    // mkpath also succeeds for a folder that is already there, so a file can be written over.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The count compared is that of the encoded bytes, not of the characters: "é" is one character
    // but two bytes.
    const QByteArray bytes = text.toUtf8();
    return file.write(bytes) == bytes.size();
}

QString readText(const QString& path)
{
    // A file that cannot be opened gives an empty text, so a test that must tell a missing file
    // from an empty one has to check for the file itself.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QString firstValue(const QString& xml, const QString& element)
{
    const QStringList all = values(xml, element);
    return all.isEmpty() ? QString() : all.first();
}

QStringList values(const QString& xml, const QString& element)
{
    // Matches the raw text, so v has to be the first attribute, one space after the name, and
    // references stay as written: a value "a&b" comes back as "a&amp;b". The leading < keeps "uid"
    // from matching fileUID; for packageXml("b") the uids are 100 and 101.
    const QRegularExpression expression(QStringLiteral("<%1 v=\"([^\"]*)\"").arg(QRegularExpression::escape(element)));
    QStringList result;
    auto it = expression.globalMatch(xml);
    while (it.hasNext())
        result.append(it.next().captured(1));
    return result;
}

QStringList filesBelow(const QString& folder)
{
    QStringList files;
    const QDir base(folder);
    // Hidden files count too, so a leftover dot file shows up in a comparison; a folder without
    // files does not.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(base.relativeFilePath(it.next()));
    // The iterator gives the files in no fixed order; sorted, the list can be compared with a
    // literal one.
    files.sort();
    return files;
}

QString kestruneProgram()
{
    return QStringLiteral(KESTRUNE_BINARY_DIR "/app/kestrune");
}

namespace {

// The environment of a run: the program's settings and temporary folders
// stay out of the real home.
QProcessEnvironment programEnvironment(const QList<QPair<QString, QString>>& extra = {})
{
    // Static, so the folder outlives the single run and is removed when the test process ends.
    static QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
    // LC_ALL overrides the other locale variables, so the messages do not change with the language
    // of the machine.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // Applied last, so a test can replace even the folders set above. As an empty value removes
    // the variable, a variable set to nothing cannot be asked for.
    for (const auto& [name, value] : extra) {
        if (value.isEmpty())
            environment.remove(name);
        else
            environment.insert(name, value);
    }
    return environment;
}

// The set-up of a run's process between fork and exec (async-signal-safe
// calls only): every descriptor past the standard three is closed at the
// exec, whatever the caller of the tests left open (a shell's, a build
// tool's), so that a run starts with the same descriptors, and a limit of
// open files leaves it the same room, on every machine; then the run's own
// set-up.
std::function<void()> childSetUpOf(const std::function<void()>& childSetUp)
{
    // The set-up is captured by value: the returned function does not depend on how long the
    // caller's object lives.
    return [childSetUp] {
        // Marked, not closed at once: QProcess still needs its own pipe in the child to report an
        // exec that fails.
        constexpr unsigned closeOnExec = 4; // CLOSE_RANGE_CLOEXEC
#if defined(SYS_close_range)
        // Covers descriptor 3 up to the highest possible number in one call. A kernel without the
        // call or the flag returns an error, and the loop below does the work.
        const bool marked = ::syscall(SYS_close_range, 3U, ~0U, closeOnExec) == 0;
#else
        const bool marked = false;
#endif
        if (!marked) {
            struct rlimit limit;
            // The cap keeps the loop short where the limit is huge or unlimited: a limit of 1024
            // marks 3 to 1023, an unlimited one 3 to 65535. Numbers that are not open make fcntl
            // fail, which does no harm.
            const int end = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 65536 ? int(limit.rlim_cur)
                                                                                               : 65536;
            for (int descriptor = 3; descriptor < end; ++descriptor)
                ::fcntl(descriptor, F_SETFD, FD_CLOEXEC);
        }
        // Has to come after the marking: a set-up that lowers the limit of open files would
        // otherwise shorten the loop above and let higher descriptors through. The test is needed
        // because calling an empty function throws, and plain runs pass none.
        if (childSetUp)
            childSetUp();
    };
}

// What a finished (or given up) process gives.
ProgramRun finishRun(QProcess& process, int seconds)
{
    ProgramRun run;
    // Also false for a program that could not be started, and for a process already seen to
    // finish, so a process can be handed in here once. The output is left unread in the process on
    // this path, and the exit code keeps its default of -1.
    if (!process.waitForFinished(seconds * 1000)) {
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("kestrune did not finish");
        return run;
    }
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    // A run ended by a signal gives -1, which no normal exit can give, as those lie between 0 and
    // 255.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

ProgramRun runProgram(const QStringList& arguments, const QString& workingFolder, const QString& program,
                      const std::function<void()>& childSetUp, int seconds = 300,
                      const QList<QPair<QString, QString>>& extraEnvironment = {})
{
    // The process may live on the stack because finishRun does not return before it has ended or
    // been killed and waited for.
    QProcess process;
    process.setProcessEnvironment(programEnvironment(extraEnvironment));
    process.setWorkingDirectory(workingFolder);
    process.setChildProcessModifier(childSetUpOf(childSetUp));
    process.start(program, arguments);
    return finishRun(process, seconds);
}

} // namespace

ProgramRun runKestrune(const QStringList& arguments, const QString& workingFolder, const QString& program)
{
    return runProgram(arguments, workingFolder, program, {});
}

ProgramRun runKestruneWithin(const QStringList& arguments, const QString& workingFolder, int seconds)
{
    return runProgram(arguments, workingFolder, kestruneProgram(), {}, seconds);
}

ProgramRun runKestruneWithEnvironment(const QStringList& arguments, const QString& workingFolder,
                                      const QList<QPair<QString, QString>>& environment)
{
    return runProgram(arguments, workingFolder, kestruneProgram(), {}, 300, environment);
}

QString bytesArgument(const QByteArray& bytes)
{
    // Valid UTF-8 survives the way there and back and is kept as ordinary text. An invalid byte
    // becomes a replacement character, so the result differs from the input.
    if (QString::fromUtf8(bytes).toUtf8() == bytes)
        return QString::fromUtf8(bytes);
    QString text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // One invalid byte switches the whole argument to this form: the bytes of "é" followed by
        // 0xFF become U+DCC3, U+DCA9 and U+DCFF, while ASCII stays as it is.
        text += byte < 0x80 ? QChar(byte) : QChar(char16_t(0xDC00 + byte));
    }
    return text;
}

namespace {

// Whether the argument holds bytes that are not UTF-8 (see bytesArgument),
// and its bytes as the shell's printf makes them ("\0377").
bool holdsOtherBytes(const QString& argument)
{
    for (const QChar c : argument)
        if (c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF)
            return true;
    return false;
}

QString printfBytes(const QString& argument)
{
    // First the bytes are restored (U+DCFF minus 0xDC00 is 0xFF), then each is written in octal,
    // plain letters included: "a" and U+DCFF give "\0141\0377". So no backslash, quote or newline
    // of the argument reaches printf as itself.
    QByteArray bytes;
    for (const QChar c : argument)
        bytes += c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF ? QByteArray(1, char(c.unicode() - 0xDC00))
                                                                : QString(c).toUtf8();
    QString text;
    for (const char c : bytes)
        text += QStringLiteral("\\0%1").arg(unsigned(static_cast<unsigned char>(c)), 3, 8, QLatin1Char('0'));
    return text;
}

} // namespace

std::unique_ptr<QProcess> startKestrune(const QStringList& arguments, const QString& workingFolder,
                                        const QList<QPair<QString, QString>>& environment,
                                        const std::function<void()>& childSetUp)
{
    // The caller has to keep the process until it has finished: destroying a running QProcess
    // kills it.
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment variables = programEnvironment(environment);
    process->setWorkingDirectory(workingFolder);
    process->setChildProcessModifier(childSetUpOf(childSetUp));
    // QProcess encodes arguments as text, which cannot carry the lone characters U+DC80 to U+DCFF
    // as single bytes; those arguments take the way through the shell below.
    if (std::none_of(arguments.begin(), arguments.end(), holdsOtherBytes)) {
        process->setProcessEnvironment(variables);
        process->start(kestruneProgram(), arguments);
        return process;
    }
    // The shell turns each argument back into its bytes (the x keeps a
    // last newline from the substitution) and becomes the program. A
    // library preloaded into the program is preloaded into it alone: one
    // built with a sanitizer's runtime left to the program does not load
    // into the shell.
    if (variables.contains(QStringLiteral("LD_PRELOAD"))) {
        variables.insert(QStringLiteral("KESTRUNE_PROGRAM_PRELOAD"), variables.value(QStringLiteral("LD_PRELOAD")));
        variables.remove(QStringLiteral("LD_PRELOAD"));
    }
    process->setProcessEnvironment(variables);
    // The program's path is $0. The loop goes over the arguments as they were at its start and
    // appends each decoded one, so two encoded arguments grow to four and the shift by n=2 leaves
    // the decoded pair. As exec keeps the process id and the limits, the id that QProcess knows is
    // the program's, and the child set-up still holds for it.
    QStringList shell{QStringLiteral("-c"),
                      QStringLiteral("k=\"$0\"; n=$#; for a in \"$@\"; do b=\"$(printf '%bx' \"$a\")\"; "
                                     "set -- \"$@\" \"${b%x}\"; done; shift \"$n\"; "
                                     "if [ -n \"${KESTRUNE_PROGRAM_PRELOAD+x}\" ]; then "
                                     "LD_PRELOAD=\"$KESTRUNE_PROGRAM_PRELOAD\"; export LD_PRELOAD; "
                                     "unset KESTRUNE_PROGRAM_PRELOAD; fi; exec \"$k\" \"$@\""),
                      kestruneProgram()};
    for (const QString& argument : arguments)
        shell.append(printfBytes(argument));
    process->start(QStringLiteral("/bin/sh"), shell);
    return process;
}

ProgramRun finishKestrune(QProcess& process, int seconds)
{
    return finishRun(process, seconds);
}

bool stoppedItself(qint64 pid)
{
    // 6000 rounds with a pause of 10 ms make about a minute.
    for (int round = 0; round < 6000; ++round) {
        QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = status.readAll();
        // The line reads like "123 (name) T 1 ...". The name may itself hold spaces and
        // parentheses, so the state is looked for after the last one, two characters on.
        const qsizetype end = text.lastIndexOf(')');
        if (end >= 0 && text.mid(end + 2, 1) == "T")
            return true;
        // An ended process keeps its entry until its parent collects it, so the file still opens
        // and the state has to be checked.
        if (end >= 0 && text.mid(end + 2, 1) == "Z")
            return false;
        QThread::msleep(10);
    }
    return false;
}

QList<ProgramRun> runKestruneTogether(const QList<QStringList>& argumentLists, const QString& workingFolder)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QStringList& arguments : argumentLists)
        processes.push_back(startKestrune(arguments, workingFolder));
    // The processes are waited for in turn, and the 300 seconds count from the start of each wait.
    // One that fills its output pipe meanwhile pauses until its turn comes.
    QList<ProgramRun> runs;
    for (const std::unique_ptr<QProcess>& process : processes)
        runs.append(finishRun(*process, 300));
    return runs;
}

ProgramRun runKestruneWithFileSizeLimit(const QStringList& arguments, const QString& workingFolder,
                                        qint64 fileSizeLimit)
{
    // Runs in the child between fork and exec: async-signal-safe calls only.
    // SIGXFSZ at its default, as a shell leaves it: the program itself
    // makes a write past the limit fail instead of ending the run.
    const rlim_t limit = static_cast<rlim_t>(fileSizeLimit);
    // Soft and hard limit are both set, so an unprivileged program cannot raise the limit again.
    // Pipes are not subject to it, so the output still arrives in full.
    return runProgram(arguments, workingFolder, kestruneProgram(), [limit] {
        ::signal(SIGXFSZ, SIG_DFL);
        struct rlimit value;
        value.rlim_cur = limit;
        value.rlim_max = limit;
        ::setrlimit(RLIMIT_FSIZE, &value);
    });
}

ProgramRun runKestruneWithOpenFileLimit(const QStringList& arguments, const QString& workingFolder, qint64 soft,
                                        qint64 hard)
{
    // Runs in the child between fork and exec: async-signal-safe calls only.
    struct rlimit value;
    // The soft limit must not exceed the hard one, and raising the hard one above the caller's
    // needs privileges; otherwise setrlimit changes nothing.
    value.rlim_cur = static_cast<rlim_t>(soft);
    value.rlim_max = static_cast<rlim_t>(hard);
    // The kill-point library, whose variables are not set, makes the
    // sanitizer's looks at types that a run at its limit could not make
    // without descriptors (see tests/support/SanitizerTypeLook.c).
    const QString sanitizerOptions = qEnvironmentVariable("ASAN_OPTIONS");
    // The options the tests were given are kept and one is appended: "a=1" becomes
    // "a=1:verify_asan_link_order=0". Without it the AddressSanitizer runtime refuses to start
    // behind another preloaded library.
    return runProgram(arguments, workingFolder, kestruneProgram(), [value] { ::setrlimit(RLIMIT_NOFILE, &value); },
                      300,
                      {{"LD_PRELOAD", KESTRUNE_KILL_POINT_LIBRARY},
                       {"ASAN_OPTIONS", sanitizerOptions + (sanitizerOptions.isEmpty() ? "" : ":")
                                            + "verify_asan_link_order=0"}});
}

QString sanitizerReport(const QString& err)
{
    // The first form is that of the undefined behaviour checks, which print "file:line: runtime
    // error: ..."; the others name their tool, as in "==12==ERROR: AddressSanitizer: ...".
    static const QRegularExpression report(QStringLiteral(
        "runtime error: |(ERROR|WARNING): (Address|Leak|Thread|Memory|UndefinedBehavior)Sanitizer"));
    for (const QString& line : err.split(QLatin1Char('\n')))
        if (line.contains(report))
            return line.trimmed();
    return {};
}

ProgramRun runKestruneWithStackLimit(const QStringList& arguments, const QString& workingFolder, qint64 stackBytes)
{
    // Runs in the child between fork and exec: async-signal-safe calls only.
    // The main thread's stack and the default of the threads it starts
    // follow the soft limit.
    const rlim_t limit = static_cast<rlim_t>(stackBytes);
    return runProgram(arguments, workingFolder, kestruneProgram(), [limit] {
        // The present values are read first so that the hard limit stays as inherited; if they
        // cannot be read, the run goes on with the stack it has.
        struct rlimit value;
        if (::getrlimit(RLIMIT_STACK, &value) != 0)
            return;
        value.rlim_cur = limit;
        ::setrlimit(RLIMIT_STACK, &value);
    });
}

} // namespace AppTest
