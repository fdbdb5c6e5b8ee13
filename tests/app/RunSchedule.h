// Runs of the real program that meet, driven through a schedule: a run
// started with a stop point stops itself there (the kill-point shim,
// KillPointShim.c), and the schedule waits until a run has settled (stopped,
// waiting for a file lock that another holds, or ended), resumes it
// (SIGCONT) or kills it (SIGKILL). Every wait of one schedule shares one
// bound, so that a run that waits for ever fails its test and never hangs
// it. A schedule is a list of steps (`Step`), so that schedules can be
// written as tables or drawn from a seed and replayed.
#pragma once

#include "AppTestSupport.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

namespace AppTest {

// Where a run stops itself: right after it opened the file (an absolute
// path, links resolved) for reading the `reading`th time, or right after
// its `step`th step below the working folder (a reading, a change, a
// write, a lock taken, refused or released; see KillPointShim.c). None
// when the file is empty and the step 0.
struct StopPoint
{
    QString file;
    int reading = 1;
    int step = 0;
};

// One step a run took below the working folder, as the shim logged it:
// its kind ("read", "change", "write", "lock", "busy", "wait", "release")
// and the path.
struct RunStep
{
    int number = 0;
    QString kind;
    QString path;
    /// The name of the function the program called.
    QString call;
};

class RunSchedule
{
public:
    enum class State { Running, Stopped, Waiting, Ended };

    // Runs in the working folder; every wait of the schedule together ends
    // at the bound.
    explicit RunSchedule(const QString& workingFolder, std::chrono::seconds bound = std::chrono::seconds(120));
    // Every run still there is resumed and killed.
    ~RunSchedule();

    RunSchedule(const RunSchedule&) = delete;
    RunSchedule& operator=(const RunSchedule&) = delete;

    // Starts a run of the program; its index. `environment` is set for the
    // run. Every run is preloaded with the kill-point shim, which logs its
    // steps below the working folder (`steps`). `openFileLimit`, when
    // positive, is the run's limit of open files (soft, hard), set in the
    // child before the program starts.
    int start(const QStringList& arguments, const StopPoint& stop = {},
              const QList<QPair<QString, QString>>& environment = {}, std::pair<int, int> openFileLimit = {});
    // Every run started from now on takes the folder (absolute, links
    // resolved) as its temporary folder (TMPDIR); the locks of files below
    // it are the runs' own (their run folders'), not counted among those
    // they hold (`locksHeld`).
    void setTemporaryFolder(const QString& folder);
    // The steps the run took so far, in order, and whether it stopped at
    // its step (`stoppedAtStep`).
    std::vector<RunStep> steps(int run) const;
    bool stoppedAtStep(int run) const;
    // Waits until the run stopped itself, waits for a lock another holds
    // or ended; Running when the bound passed first.
    State settle(int run);
    // A run that ended is signalled no more: Qt answers 0 as the number
    // of a process it saw end, and a signal to 0 goes to the caller's whole
    // process group (every run of every schedule of the test program, and
    // of programs started beside it), and the number of one the system
    // took back may be another process's.
    void resume(int run);
    void kill(int run);
    // Resumes the run and waits for its end; past the bound it is killed,
    // and its result (exit code -1) says so. Once the schedule's steps are
    // over (`play` finishing its runs), every run that stops meanwhile is
    // resumed too: a run resumed while it waited stops at its point after
    // its last resume, and may hold what the one waited for waits for.
    ProgramRun finish(int run);
    // The run started, through the end, within the bound.
    ProgramRun runToEnd(const QStringList& arguments);

    // The locks the run holds now (not those it waits for) of files below
    // the working folder, as the system lists them: the run's locks of its
    // own (of its temporary folder) are no one else's to wait for.
    int locksHeld(int run) const;
    // The locks the run held (as `locksHeld` counts them) when `settle`
    // last found it stopped or waiting, from the reading of the system's
    // list that found it waiting; 0 once it ended.
    int heldWhenSettled(int run) const;
    // Whether the bound passed.
    bool pastBound() const;
    // Called at every step of `play` and at every look at a run that
    // `settle` and `finish` take while they wait (every 20 ms), with the
    // tick: the number of calls before. The tick at which a run started and
    // the first at which the schedule saw it ended (`startTick`,
    // `endTick`) tell which of what the callback saw the run may have seen.
    void watch(std::function<void(int)> callback);
    int startTick(int run) const;
    int endTick(int run) const;
    qint64 processId(int run) const;

    // One step of a schedule: start a run (its arguments and stop point),
    // settle, resume, kill or finish the run of that number (the runs
    // numbered in the order of the schedule's Start steps), or do something
    // between (`action`).
    struct Step
    {
        enum class Kind { Start, Settle, Resume, Kill, Finish, Do } kind;
        int run = 0;
        QStringList arguments = {};
        StopPoint stop = {};
        std::function<void()> action = {};
        QList<QPair<QString, QString>> environment = {};
        std::pair<int, int> openFileLimit = {};
    };
    // What a schedule came to: the state each Settle step found, in order,
    // with the locks the run held then below the working folder (see
    // `locksHeld`), and the result of each of its runs, by number (every run
    // finished at the end).
    // `strayed` numbers the runs found running at a step between (a Do
    // step) where the schedule had left them stopped: resumed by something
    // else, the steps between met a running program where the schedule
    // says it met a stopped one.
    struct Played
    {
        std::vector<State> settled;
        std::vector<int> held;
        std::vector<ProgramRun> runs;
        std::vector<int> strayed;
        // The steps each run took (see `steps`), and its ticks (see
        // `watch`), by number.
        std::vector<std::vector<RunStep>> steps;
        std::vector<int> startTicks;
        std::vector<int> endTicks;
    };
    // Plays the steps in order.
    Played play(const std::vector<Step>& steps);

private:
    struct Run
    {
        std::unique_ptr<QProcess> process;
        bool ended = false;
        QString log;
        int startTick = 0;
        int endTick = -1;
        ProgramRun result;
        int heldWhenSettled = 0;
    };
    // Whether the process waits for a lock, and the locks it holds below
    // the working folder, from one reading of the system's list.
    struct LockView
    {
        bool waiting = false;
        int held = 0;
    };
    qint64 millisecondsLeft() const;
    bool stopped(const Run& run) const;
    // Whether the schedule has seen the run's process end (its number then
    // names no run of the schedule).
    bool hasEnded(const Run& run) const;
    LockView lockView(qint64 process) const;
    // Resumes each run that stopped: of the one given, or of every run once
    // the steps are over.
    void resumeStopped(int run);

    // Calls the watch once more; notes the end of every run it finds ended.
    void look();

    QString m_workingFolder;
    QString m_temporaryFolder;
    QTemporaryDir m_logs;
    std::function<void(int)> m_watch;
    int m_ticks = 0;
    bool m_stepsOver = false;
    std::chrono::steady_clock::time_point m_deadline;
    std::vector<Run> m_runs;
};

// The number of the file at the path (0 when there is none).
std::uint64_t fileNumberOf(const QString& path);

// Gives the file at the path a number past the other file's, as a save
// does (a new file with its bytes put at its name), unless it has one
// already, so that runs that order files by their numbers meet them in a
// chosen order. False when no number past the other's came.
bool renumberPast(const QString& path, const QString& other);

inline std::ostream& operator<<(std::ostream& out, RunSchedule::State state)
{
    const char* names[] = {"running", "stopped", "waiting", "ended"};
    return out << names[int(state)];
}

} // namespace AppTest
