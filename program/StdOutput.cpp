#include "program/StdOutput.h"

#include "core/PathNames.h"


#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace Ptv::Program {

namespace {

// Why standard output failed: the system's reason of the first failed
// write, or that the stream was closed before the program started.
int& stdoutFailure()
{
    static int failure = 0;
    return failure;
}

// Whether the standard output stream was closed when the program started.
bool& stdoutWasClosed()
{
    static bool closed = false;
    return closed;
}

} // namespace

void noteStdoutWrite()
{
    if (!std::cout.good() && stdoutFailure() == 0)
        stdoutFailure() = errno;
}

void printToStdout(const QString& text)
{
    const std::string bytes = Ptv::Core::PathNames::shownBytes(text);
    std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    noteStdoutWrite();
}

void flushStdout()
{
    std::cout.flush();
}

bool checkStdout(const QString& what)
{
    errno = 0;
    std::cout.flush();
    noteStdoutWrite();
    if (std::cout.good())
        return true;
    if (stdoutFailure() == 0)
        stdoutFailure() = errno;
    const QString reason = stdoutWasClosed() ? QStringLiteral("the stream is closed")
                           : stdoutFailure() != 0 ? QString::fromLocal8Bit(std::strerror(stdoutFailure()))
                                                  : QStringLiteral("the write failed");
    const std::string message =
        Ptv::Core::PathNames::shownBytes(QStringLiteral("Could not write %1 to standard output: %2\n").arg(what, reason));
    std::cerr.write(message.data(), static_cast<std::streamsize>(message.size()));
    std::cerr.flush();
    return false;
}

void guardClosedStdout()
{
#ifdef Q_OS_UNIX
    if (::fcntl(STDOUT_FILENO, F_GETFD) != -1 || errno != EBADF)
        return;
    stdoutWasClosed() = true;
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC); // file door: closed-stdout
    if (null >= 0 && null != STDOUT_FILENO) {
        ::dup2(null, STDOUT_FILENO);
        ::close(null);
    }
    std::cout.setstate(std::ios::badbit);
#endif
}

} // namespace Ptv::Program
