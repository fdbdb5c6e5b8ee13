/*
 * Both overloads end in one kill call; the QProcess one reads the number before the state and
 * leaves the range check to the other.
 */
#include "ProcessSignals.h"

#include <QProcess>

#include <csignal>
#include <limits>

#include <sys/types.h>

namespace TestSupport {

bool signalProcess(qint64 pid, int signal)
{
    // Without the upper bound, 4294967296 would narrow to 0 in a 32-bit pid_t.
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    return ::kill(pid_t(pid), signal) == 0;
}

bool signalProcess(const QProcess& process, int signal)
{
    const qint64 pid = process.processId();
    if (process.state() == QProcess::NotRunning)
        return false;
    return signalProcess(pid, signal);
}

} // namespace TestSupport
