/*
 * Counts open descriptors, caps file size, makes and unblocks FIFOs, times calls that may hang and
 * holds file opens until a callback has answered. Two parts start a thread. The timed call shares
 * a flag with its worker under a mutex and joins it before returning. The open watcher gets events
 * from the kernel and a stop byte through a pipe, and its destructor joins it before closing the
 * descriptors it reads.
 */
#include "support/FileDoorTools.h"

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TestSupport {

int openDescriptors()
{
    DIR* listing = ::opendir("/proc/self/fd");
    if (!listing)
        return -1;
    int count = 0;
    while (const dirent* entry = ::readdir(listing))
        if (entry->d_name[0] != '.')
            ++count;
    ::closedir(listing);
    // The listing's own.
    return count - 1;
}

int descriptorsBelow(const std::string& folder)
{
    DIR* listing = ::opendir("/proc/self/fd");
    if (!listing)
        return -1;
    int count = 0;
    while (const dirent* entry = ::readdir(listing)) {
        if (entry->d_name[0] == '.')
            continue;
        char target[4096];
        const ssize_t length =
            ::readlinkat(::dirfd(listing), entry->d_name, target, sizeof target);
        // A length that fills the buffer may be a cut path, so it is skipped rather than compared.
        if (length <= 0 || std::size_t(length) >= sizeof target)
            continue;
        const std::string named(target, std::size_t(length));
        // The added slash keeps out neighbours that share a prefix: for /tmp/a, /tmp/a/x counts
        // and /tmp/ab does not.
        if (named == folder || named.compare(0, folder.size() + 1, folder + "/") == 0)
            ++count;
    }
    ::closedir(listing);
    return count;
}

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    // The signal is ignored before the limit drops and restored after it rises again, so no write
    // meets the limit with the old handling in place.
    m_handler = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &m_old);
    rlimit limit = m_old;
    // The soft limit alone changes; a lowered hard limit could not be raised again without
    // privilege.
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

// The call must not throw: an exception leaving the worker's function ends the process.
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
        // The answer is fixed here, so a call that returns after a release still counts as late.
        inTime = ended.wait_for(guard, limit, [&] { return done; });
        while (!done) {
            // The worker needs this mutex to set the flag, so it is not held while the release
            // runs. The release repeats about every 20 ms, since one may come before the call
            // blocks or the call may block again.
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
        // Ends at zero (no writer left) or at an error, such as EAGAIN when a writer is there but
        // the FIFO is empty.
        while (::read(reader, buffer, sizeof buffer) > 0) {
        }
        ::close(reader);
    }
}

struct OpenPause::Impl
{
    int events = -1;
    int stop[2] = {-1, -1};
    std::function<bool()> atOpen;
    std::atomic<int> paused{0};
    std::thread watcher;

    // Each opener stays blocked until its response is written. The callback runs on this same
    // thread, so it must not open a watched path itself: nobody would be left to answer.
    void watch()
    {
        alignas(fanotify_event_metadata) char buffer[4096];
        for (;;) {
            pollfd waiting[2] = {{events, POLLIN, 0}, {stop[0], POLLIN, 0}};
            if (::poll(waiting, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (waiting[1].revents)
                return;
            const ssize_t size = ::read(events, buffer, sizeof buffer);
            if (size <= 0)
                continue;
            auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
            for (ssize_t left = size; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
                // A negative descriptor marks an event without a file, such as a queue overflow,
                // which takes no response.
                if (event->fd < 0)
                    continue;
                bool allow = true;
                if (event->mask & FAN_OPEN_PERM) {
                    // Counted before the callback, which therefore sees its own open included.
                    ++paused;
                    allow = atOpen();
                }
                const fanotify_response response{event->fd, std::uint32_t(allow ? FAN_ALLOW : FAN_DENY)};
                while (::write(events, &response, sizeof response) < 0 && errno == EINTR) {
                }
                ::close(event->fd);
            }
        }
    }
};

OpenPause::OpenPause()
    : d(std::make_unique<Impl>())
{
}

OpenPause::~OpenPause()
{
    if (d->watcher.joinable()) {
        const char end = 0;
        while (::write(d->stop[1], &end, 1) < 0 && errno == EINTR) {
        }
        d->watcher.join();
    }
    // Members still at -1 were never opened, as after a failed start.
    for (int descriptor : {d->events, d->stop[0], d->stop[1]})
        if (descriptor >= 0)
            ::close(descriptor);
}

// Succeeds at most once per object, because assigning over a running thread ends the process. The
// callback is stored before the watcher starts, so the thread reads it without a lock.
bool OpenPause::start(const std::string& path, std::function<bool()> atOpen, std::string& reason)
{
    d->atOpen = std::move(atOpen);
    d->events = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC);
    if (d->events < 0 || ::fanotify_mark(d->events, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_ONDIR, AT_FDCWD, path.c_str()) != 0
        || ::pipe2(d->stop, O_CLOEXEC) != 0) {
        reason = std::string("no permission events of file access here: ") + std::strerror(errno);
        return false;
    }
    d->watcher = std::thread([this] { d->watch(); });
    return true;
}

bool OpenPause::add(const std::string& path)
{
    return d->events >= 0 && ::fanotify_mark(d->events, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_ONDIR, AT_FDCWD, path.c_str()) == 0;
}

int OpenPause::paused() const
{
    return d->paused.load();
}

} // namespace TestSupport
