#include "RunSchedule.h"

#include "support/ProcessSignals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <csignal>
#include <cstdio>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>

namespace AppTest {

RunSchedule::RunSchedule(const QString& workingFolder, std::chrono::seconds bound)
    : m_workingFolder(workingFolder)
    , m_deadline(std::chrono::steady_clock::now() + bound)
{
}

RunSchedule::~RunSchedule()
{
    for (Run& run : m_runs) {
        if (run.ended || run.process->state() == QProcess::NotRunning)
            continue;
        TestSupport::signalProcess(*run.process, SIGCONT);
        run.process->kill();
        run.process->waitForFinished();
    }
}

int RunSchedule::start(const QStringList& arguments, const StopPoint& stop,
                       const QList<QPair<QString, QString>>& extra, std::pair<int, int> openFileLimit)
{
    const QString log = QStringLiteral("%1/run%2.steps").arg(m_logs.path()).arg(m_runs.size());
    QList<QPair<QString, QString>> environment{{"LD_PRELOAD", KESTRUNE_KILL_POINT_LIBRARY},
                                               {"ASAN_OPTIONS", "verify_asan_link_order=0"},
                                               {"KESTRUNE_STEP_FOLDER", QFileInfo(m_workingFolder).canonicalFilePath()},
                                               {"KESTRUNE_STEP_LOG", log}};
    if (!stop.file.isEmpty())
        environment += {{"KESTRUNE_STOP_ON_READ", stop.file},
                        {"KESTRUNE_STOP_ON_READ_COUNT", QString::number(stop.reading)}};
    if (stop.step > 0)
        environment += {{"KESTRUNE_STOP_AT_STEP", QString::number(stop.step)}};
    if (!m_temporaryFolder.isEmpty())
        environment += {{"TMPDIR", m_temporaryFolder}};
    environment += extra;
    look();
    Run run;
    run.log = log;
    run.startTick = m_ticks;
    std::function<void()> childSetUp;
    if (openFileLimit.first > 0) {
        // Runs in the child between fork and exec: async-signal-safe calls
        // only.
        struct rlimit value;
        value.rlim_cur = rlim_t(openFileLimit.first);
        value.rlim_max = rlim_t(openFileLimit.second);
        childSetUp = [value] { ::setrlimit(RLIMIT_NOFILE, &value); };
    }
    run.process = startKestrune(arguments, m_workingFolder, environment, childSetUp);
    run.process->waitForStarted();
    m_runs.push_back(std::move(run));
    return int(m_runs.size()) - 1;
}

void RunSchedule::setTemporaryFolder(const QString& folder)
{
    m_temporaryFolder = folder;
}

void RunSchedule::watch(std::function<void(int)> callback)
{
    m_watch = std::move(callback);
}

int RunSchedule::startTick(int run) const
{
    return m_runs.at(std::size_t(run)).startTick;
}

int RunSchedule::endTick(int run) const
{
    return m_runs.at(std::size_t(run)).endTick;
}

void RunSchedule::look()
{
    // The ends first: a run seen ended ended before what the watch sees now.
    for (Run& run : m_runs)
        if (run.endTick < 0 && (run.ended || run.process->state() == QProcess::NotRunning))
            run.endTick = m_ticks;
    if (m_watch)
        m_watch(m_ticks);
    ++m_ticks;
}

std::vector<RunStep> RunSchedule::steps(int index) const
{
    std::vector<RunStep> steps;
    QFile log(m_runs.at(std::size_t(index)).log);
    if (!log.open(QIODevice::ReadOnly))
        return steps;
    for (const QByteArray& line : log.readAll().split('\n')) {
        const qsizetype first = line.indexOf(' ');
        const qsizetype second = first < 0 ? -1 : line.indexOf(' ', first + 1);
        if (first < 0)
            continue;
        RunStep step;
        step.number = line.left(first).toInt();
        // "kind:call".
        const QString named = QString::fromLatin1(line.mid(first + 1, second < 0 ? -1 : second - first - 1));
        step.kind = named.section(QLatin1Char(':'), 0, 0);
        step.call = named.section(QLatin1Char(':'), 1);
        step.path = second < 0 ? QString() : QFile::decodeName(line.mid(second + 1));
        steps.push_back(step);
    }
    return steps;
}

bool RunSchedule::stoppedAtStep(int index) const
{
    for (const RunStep& step : steps(index))
        if (step.kind == QStringLiteral("stop"))
            return true;
    return false;
}

qint64 RunSchedule::millisecondsLeft() const
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - std::chrono::steady_clock::now());
    return std::max<qint64>(0, left.count());
}

bool RunSchedule::pastBound() const
{
    return millisecondsLeft() == 0;
}

qint64 RunSchedule::processId(int run) const
{
    return m_runs.at(std::size_t(run)).process->processId();
}

bool RunSchedule::stopped(const Run& run) const
{
    QFile status(QStringLiteral("/proc/%1/stat").arg(run.process->processId()));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = status.readAll();
    const qsizetype end = text.lastIndexOf(')');
    // Only a stop by a signal: a process traced by another ("t") is not
    // one the schedule stopped. LeakSanitizer traces the whole process at
    // its exit, which then looked like a run stopped at a point it never
    // had, and found running again.
    return end >= 0 && text.mid(end + 2, 1) == "T";
}

RunSchedule::LockView RunSchedule::lockView(qint64 process) const
{
    // The files of the run's open descriptors below the working folder, by
    // device and number as the system lists locks ("fe:00:1234", hex
    // major and minor).
    const QString folder = QFileInfo(m_workingFolder).canonicalFilePath() + QLatin1Char('/');
    QSet<QByteArray> files;
    const QString descriptors = QStringLiteral("/proc/%1/fd").arg(process);
    for (const QString& name : QDir(descriptors).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(descriptors + QLatin1Char('/') + name);
        struct stat status {};
        if (!target.startsWith(folder)
            || (!m_temporaryFolder.isEmpty() && target.startsWith(m_temporaryFolder + QLatin1Char('/')))
            || ::stat(QFile::encodeName(descriptors + QLatin1Char('/') + name).constData(), &status) != 0)
            continue;
        files.insert(QStringLiteral("%1:%2:%3")
                         .arg(major(status.st_dev), 2, 16, QLatin1Char('0'))
                         .arg(minor(status.st_dev), 2, 16, QLatin1Char('0'))
                         .arg(status.st_ino)
                         .toLatin1());
    }
    // A held lock is listed with its process right after its kind, a
    // waiting one after "->". One reading tells both, so that a run seen
    // waiting is not counted with the locks it takes once it stopped
    // waiting.
    LockView view;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return view;
    const QByteArray pid = QByteArray::number(process);
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        const qsizetype arrow = fields.indexOf("->");
        if (arrow >= 0 && fields.size() > arrow + 4 && fields[arrow + 4] == pid)
            view.waiting = true;
        else if (arrow < 0 && fields.size() > 5 && fields[4] == pid && files.contains(fields[5]))
            ++view.held;
    }
    return view;
}

int RunSchedule::locksHeld(int index) const
{
    return lockView(processId(index)).held;
}

int RunSchedule::heldWhenSettled(int index) const
{
    return m_runs.at(std::size_t(index)).heldWhenSettled;
}

RunSchedule::State RunSchedule::settle(int index)
{
    Run& run = m_runs.at(std::size_t(index));
    run.heldWhenSettled = 0;
    while (true) {
        look();
        if (run.ended || run.process->state() == QProcess::NotRunning)
            return State::Ended;
        if (stopped(run)) {
            run.heldWhenSettled = lockView(run.process->processId()).held;
            return State::Stopped;
        }
        const LockView view = lockView(run.process->processId());
        if (view.waiting) {
            run.heldWhenSettled = view.held;
            return State::Waiting;
        }
        if (pastBound())
            return State::Running;
        if (run.process->waitForFinished(int(std::min<qint64>(20, millisecondsLeft()))))
            return State::Ended;
    }
}

bool RunSchedule::hasEnded(const Run& run) const
{
    // Until Qt takes in its end (and with it, the system its number), the
    // process is the run's, ended or not.
    return run.ended || run.process->state() == QProcess::NotRunning || run.process->processId() <= 0;
}

void RunSchedule::resume(int index)
{
    const Run& run = m_runs.at(std::size_t(index));
    if (!hasEnded(run))
        TestSupport::signalProcess(*run.process, SIGCONT);
}

void RunSchedule::kill(int index)
{
    const Run& run = m_runs.at(std::size_t(index));
    if (hasEnded(run))
        return;
    TestSupport::signalProcess(*run.process, SIGKILL);
    TestSupport::signalProcess(*run.process, SIGCONT);
}

ProgramRun RunSchedule::finish(int index)
{
    Run& run = m_runs.at(std::size_t(index));
    if (run.ended)
        return run.result;
    QProcess& process = *run.process;
    // Resumed whenever it stops: the schedule is over for it, and a stop
    // point may come after the last resume.
    bool ended = process.state() == QProcess::NotRunning;
    while (!ended && !pastBound()) {
        look();
        resumeStopped(index);
        ended = process.waitForFinished(int(std::min<qint64>(20, millisecondsLeft())));
    }
    look();
    ended = ended || process.state() == QProcess::NotRunning;
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    run.result.out = QString::fromUtf8(process.readAllStandardOutput());
    run.result.err = QString::fromUtf8(process.readAllStandardError());
    run.result.exitCode = ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (!ended)
        run.result.err += QStringLiteral("\n(kestrune did not end within the schedule's bound: killed)\n");
    run.ended = true;
    return run.result;
}

void RunSchedule::resumeStopped(int index)
{
    for (std::size_t i = 0; i < m_runs.size(); ++i) {
        if ((m_stepsOver || int(i) == index) && !hasEnded(m_runs[i]) && stopped(m_runs[i]))
            resume(int(i));
    }
}

ProgramRun RunSchedule::runToEnd(const QStringList& arguments)
{
    return finish(start(arguments));
}

RunSchedule::Played RunSchedule::play(const std::vector<Step>& steps)
{
    // Runs by the order of their Start steps, and whether the schedule
    // left each stopped (settled so, and no step resumed it since).
    std::vector<int> runs;
    std::vector<bool> leftStopped;
    Played played;
    // A run left stopped is stopped still: else something else resumed it.
    const auto checkStopped = [&] {
        for (std::size_t i = 0; i < runs.size(); ++i) {
            if (leftStopped[i] && !stopped(m_runs.at(std::size_t(runs[i])))) {
                leftStopped[i] = false;
                played.strayed.push_back(int(i));
            }
        }
    };
    for (const Step& step : steps) {
        look();
        if (step.kind == Step::Kind::Start) {
            runs.push_back(start(step.arguments, step.stop, step.environment, step.openFileLimit));
            leftStopped.push_back(false);
            continue;
        }
        if (step.kind == Step::Kind::Do) {
            checkStopped();
            if (step.action)
                step.action();
            checkStopped();
            continue;
        }
        const int run = runs.at(std::size_t(step.run));
        leftStopped.at(std::size_t(step.run)) = false;
        switch (step.kind) {
        case Step::Kind::Settle:
            played.settled.push_back(settle(run));
            played.held.push_back(heldWhenSettled(run));
            leftStopped.at(std::size_t(step.run)) = played.settled.back() == State::Stopped;
            break;
        case Step::Kind::Resume:
            resume(run);
            break;
        case Step::Kind::Kill:
            kill(run);
            break;
        default:
            finish(run);
            break;
        }
    }
    m_stepsOver = true;
    for (const int run : runs) {
        played.runs.push_back(finish(run));
        played.steps.push_back(this->steps(run));
        played.startTicks.push_back(startTick(run));
        played.endTicks.push_back(endTick(run));
    }
    return played;
}

std::uint64_t fileNumberOf(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? std::uint64_t(status.st_ino) : 0;
}

bool renumberPast(const QString& path, const QString& other)
{
    // A file system that gives numbers back gives a new file the lowest
    // free one it finds, which may lie below the other's: empty files made
    // and kept meanwhile use the free numbers up (others' removals on a busy
    // file system free more), so that one comes past the other's within a
    // bounded number of tries, and takes the bytes.
    const std::uint64_t past = fileNumberOf(other);
    if (fileNumberOf(path) > past)
        return true;
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    QStringList made;
    bool renumbered = false;
    for (int attempt = 0; attempt < 200000 && !renumbered; ++attempt) {
        const QString candidate = QStringLiteral("%1.renumbered-%2").arg(path).arg(attempt);
        QFile file(candidate);
        if (!file.open(QIODevice::WriteOnly))
            break;
        if (fileNumberOf(candidate) <= past) {
            made.append(candidate);
            continue;
        }
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            file.remove();
            break;
        }
        file.close();
        renumbered = ::rename(QFile::encodeName(candidate).constData(), QFile::encodeName(path).constData()) == 0;
        if (!renumbered)
            QFile::remove(candidate);
    }
    for (const QString& candidate : made)
        QFile::remove(candidate);
    return renumbered;
}

} // namespace AppTest
