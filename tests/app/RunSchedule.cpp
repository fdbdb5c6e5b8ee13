#include "RunSchedule.h"

#include <QFile>

#include <algorithm>
#include <csignal>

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
        ::kill(pid_t(run.process->processId()), SIGCONT);
        run.process->kill();
        run.process->waitForFinished();
    }
}

int RunSchedule::start(const QStringList& arguments, const StopPoint& stop)
{
    QList<QPair<QString, QString>> environment;
    if (!stop.file.isEmpty())
        environment = {{"LD_PRELOAD", KESTRUNE_KILL_POINT_LIBRARY},
                       {"ASAN_OPTIONS", "verify_asan_link_order=0"},
                       {"KESTRUNE_STOP_ON_READ", stop.file},
                       {"KESTRUNE_STOP_ON_READ_COUNT", QString::number(stop.reading)}};
    Run run;
    run.process = startKestrune(arguments, m_workingFolder, environment);
    run.process->waitForStarted();
    m_runs.push_back(std::move(run));
    return int(m_runs.size()) - 1;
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
    return end >= 0 && (text.mid(end + 2, 1) == "T" || text.mid(end + 2, 1) == "t");
}

bool RunSchedule::waitingForLock(const Run& run) const
{
    // A taker blocked on a lock is listed after "->" with its process.
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    const QByteArray pid = QByteArray::number(run.process->processId());
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        const qsizetype arrow = fields.indexOf("->");
        if (arrow >= 0 && fields.size() > arrow + 4 && fields[arrow + 4] == pid)
            return true;
    }
    return false;
}

RunSchedule::State RunSchedule::settle(int index)
{
    Run& run = m_runs.at(std::size_t(index));
    while (true) {
        if (run.ended || run.process->state() == QProcess::NotRunning)
            return State::Ended;
        if (stopped(run))
            return State::Stopped;
        if (waitingForLock(run))
            return State::Waiting;
        if (pastBound())
            return State::Running;
        if (run.process->waitForFinished(int(std::min<qint64>(20, millisecondsLeft()))))
            return State::Ended;
    }
}

void RunSchedule::resume(int run)
{
    ::kill(pid_t(processId(run)), SIGCONT);
}

void RunSchedule::kill(int run)
{
    ::kill(pid_t(processId(run)), SIGKILL);
    ::kill(pid_t(processId(run)), SIGCONT);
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
        if (stopped(run))
            resume(index);
        ended = process.waitForFinished(int(std::min<qint64>(20, millisecondsLeft())));
    }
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

ProgramRun RunSchedule::runToEnd(const QStringList& arguments)
{
    return finish(start(arguments));
}

RunSchedule::Played RunSchedule::play(const std::vector<Step>& steps)
{
    // Runs by the order of their Start steps.
    std::vector<int> runs;
    Played played;
    for (const Step& step : steps) {
        if (step.kind == Step::Kind::Start) {
            runs.push_back(start(step.arguments, step.stop));
            continue;
        }
        if (step.kind == Step::Kind::Do) {
            if (step.action)
                step.action();
            continue;
        }
        const int run = runs.at(std::size_t(step.run));
        switch (step.kind) {
        case Step::Kind::Settle:
            played.settled.push_back(settle(run));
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
    for (const int run : runs)
        played.runs.push_back(finish(run));
    return played;
}

} // namespace AppTest
