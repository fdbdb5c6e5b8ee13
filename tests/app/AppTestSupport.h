// Helpers of the tool's tests: package files written into temporary
// folders, and runs of the built kestrune program.
#pragma once

#include "../archive/ArchiveTestTools.h" // readable Qt strings in failure messages

#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <ostream>

namespace AppTest {

// A dependency of a test package: the file name as written, and its uid.
struct Dependency
{
    QString filename;
    unsigned int uid = 0;
};

// A bitmap resource of a test package: the file path as written and, for a
// resource copied next to its package, the external copy's file name.
struct Resource
{
    QString identifier;
    QString filepath;
    QString externalCopy;
};

// The version of package files that need no update (the newest updater's).
QString currentVersion();

// Package file text: one graph named after the identifier with one output,
// an instance node per dependency, the dependencies and the resources.
QString packageXml(const QString& identifier, const QList<Dependency>& dependencies = {},
                   const QList<Resource>& resources = {});

// Writes the text to the file (UTF-8), creating its folder; false on error.
bool writeText(const QString& path, const QString& text);
QString readText(const QString& path);

// The value of the first element named `element` with a "v" attribute, or a
// null string.
QString firstValue(const QString& xml, const QString& element);
// Every "v" value of the elements named `element`, in document order.
QStringList values(const QString& xml, const QString& element);

// Every file below the folder, as paths relative to it, sorted.
QStringList filesBelow(const QString& folder);

// The path of the built program.
QString kestruneProgram();

struct ProgramRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the built kestrune program with the arguments in the working folder;
// its home and configuration folders point into a private temporary folder.
ProgramRun runKestrune(const QStringList& arguments, const QString& workingFolder,
                       const QString& program = kestruneProgram());

// The same, given up after the seconds (the run then has no exit code).
ProgramRun runKestruneWithin(const QStringList& arguments, const QString& workingFolder, int seconds);

// The same with these environment variables set (or, for an empty value,
// removed) on top of the test's own.
ProgramRun runKestruneWithEnvironment(const QStringList& arguments, const QString& workingFolder,
                                      const QList<QPair<QString, QString>>& environment);

// The program started with the arguments in the working folder (as
// `runKestrune` runs it), and its end waited for, given up after the
// seconds (the run then has no exit code; what it printed before is read
// by the caller through the process).
// An argument of the bytes, as startKestrune takes it: bytes that are not
// UTF-8 are held as the characters U+DC80..U+DCFF, and a run given such an
// argument is started through the shell, which passes the bytes as they are.
QString bytesArgument(const QByteArray& bytes);

std::unique_ptr<QProcess> startKestrune(const QStringList& arguments, const QString& workingFolder,
                                        const QList<QPair<QString, QString>>& environment = {},
                                        const std::function<void()>& childSetUp = {});
ProgramRun finishKestrune(QProcess& process, int seconds);

// Whether the process stopped itself (its state in /proc is "T"), asked a
// bounded number of times; false once it ended.
bool stoppedItself(qint64 pid);

// Runs of the program with each argument list, all started before any is
// waited for, so that they run at the same time; in argument list order.
QList<ProgramRun> runKestruneTogether(const QList<QStringList>& argumentLists, const QString& workingFolder);

// The same under a file-size limit (RLIMIT_FSIZE, in bytes), SIGXFSZ at its
// default as a shell leaves it: a write that would make a file larger fails
// as on a full disk, the program ignoring the signal.
ProgramRun runKestruneWithFileSizeLimit(const QStringList& arguments, const QString& workingFolder,
                                        qint64 fileSizeLimit);

// The same under a limit of open files (RLIMIT_NOFILE): the soft limit and
// the hard limit it may be raised to.
ProgramRun runKestruneWithOpenFileLimit(const QStringList& arguments, const QString& workingFolder, qint64 soft,
                                        qint64 hard);

// The same with the stack of the program's threads limited to the bytes
// (RLIMIT_STACK): work that takes a stack frame per level of its input runs
// out of it early.
ProgramRun runKestruneWithStackLimit(const QStringList& arguments, const QString& workingFolder, qint64 stackBytes);

// The first line of a sanitizer's report in what a run printed on standard
// error (a finding of the sanitizer the build has, which ends the run that
// makes it), or an empty text where there is none.
QString sanitizerReport(const QString& err);

inline void PrintTo(const ProgramRun& run, std::ostream* out)
{
    *out << "exit " << run.exitCode << "\n--- stdout\n"
         << run.out.toStdString() << "--- stderr\n"
         << run.err.toStdString();
}

} // namespace AppTest
