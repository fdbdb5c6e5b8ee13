// Helpers of the tests of files that must not block, must not be cut short
// and must not be replaced by what is not theirs: a file-size limit, FIFOs,
// and a guard for a call that would hang.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <sys/resource.h>

namespace TestSupport {

// Holds the process's file-size limit at `bytes` (SIGXFSZ ignored, so that
// a write past it fails with EFBIG instead of ending the process); the
// limit and the signal's handling are put back at the end of the scope.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_handler)(int) = nullptr;
};

// Makes a FIFO at the path; false when it could not.
bool makeFifo(const std::string& path);

// Whether the path names a FIFO itself (not through a link).
bool isFifo(const std::string& path);

// Runs the call on a thread of its own and answers whether it returned
// within the limit. A call that did not is then released by calling
// `release` until it returns, so that the thread ends before this returns.
bool returnsWithin(const std::function<void()>& call, std::chrono::milliseconds limit,
                   const std::function<void()>& release);

// The descriptors the process has open (from /proc/self/fd; -1 where it
// cannot be listed).
int openDescriptors();

// The descriptors the process has open on the folder at the path or on
// anything below it (by what /proc/self/fd names; -1 where it cannot be
// listed). Unlike a count of every descriptor, it does not move with what
// other parts of the process open or close meanwhile, such as the door's
// own watches and kept folders.
int descriptorsBelow(const std::string& folder);

// Releases a call that blocks on the FIFO at the path: opens each of its
// ends without blocking and drains what was written into it.
void releaseFifo(const std::string& path);

// Stops every open of the file at the path (by any thread of any process)
// until `atOpen` has run on a thread of its own, the opener waiting: a test
// puts what it needs in place at that step (a folder exchanged for a link)
// and answers whether the open goes on (else it fails with EPERM). Through
// the system's permission events of file access, which need the privilege
// to watch the system's files: `start` answers false (with the reason)
// where they cannot be had.
class OpenPause
{
public:
    OpenPause();
    ~OpenPause();
    OpenPause(const OpenPause&) = delete;
    OpenPause& operator=(const OpenPause&) = delete;

    bool start(const std::string& path, std::function<bool()> atOpen, std::string& reason);
    /// Stops the opens of another file or folder too (from `atOpen` as
    /// well); false when it cannot be watched.
    bool add(const std::string& path);
    /// The opens stopped so far.
    int paused() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace TestSupport
