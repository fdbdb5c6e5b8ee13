#include "support/FileDoorTools.h"

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TestSupport {

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    m_handler = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &m_old);
    rlimit limit = m_old;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_handler);
}

bool makeFifo(const std::string& path)
{
    return ::mkfifo(path.c_str(), 0600) == 0;
}

bool isFifo(const std::string& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
}

bool returnsWithin(const std::function<void()>& call, std::chrono::milliseconds limit,
                   const std::function<void()>& release)
{
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread worker([&] {
        call();
        const std::lock_guard<std::mutex> guard(mutex);
        done = true;
        ended.notify_all();
    });
    bool inTime = false;
    {
        std::unique_lock<std::mutex> guard(mutex);
        inTime = ended.wait_for(guard, limit, [&] { return done; });
        while (!done) {
            guard.unlock();
            if (release)
                release();
            guard.lock();
            ended.wait_for(guard, std::chrono::milliseconds(20), [&] { return done; });
        }
    }
    worker.join();
    return inTime;
}

void releaseFifo(const std::string& path)
{
    // A reader waiting for a writer sees one come and go (the end of the
    // file); a writer waiting for a reader gets one that takes its bytes.
    const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0)
        ::close(writer);
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (reader >= 0) {
        char buffer[1 << 16];
        while (::read(reader, buffer, sizeof buffer) > 0) {
        }
        ::close(reader);
    }
}

} // namespace TestSupport
