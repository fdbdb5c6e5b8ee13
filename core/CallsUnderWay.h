#pragma once

namespace Ptv::Core {

/// The process-wide record of the callbacks under way that a revocation may
/// wait for (notice deliveries, watch callbacks, signal slots, warning
/// handlers), each under the address of what it calls (its subject), and of
/// the threads waiting for them. One record for every layer, so that a wait
/// that would close a cycle is seen across kinds of callbacks too.
///
/// `waitForOthers(subject)` returns once no thread but the calling one runs
/// a call of the subject: what the callback reaches may go then. A thread
/// never waits for itself (a callback revoking itself, or one its callees
/// revoke, ends later on its own stack). And it never waits for a thread
/// that is itself waiting, directly or through other waiting threads, for a
/// call under way on the calling thread: two callbacks on two threads that
/// revoke each other would wait for each other for ever. Of two such waits
/// the one that would close the cycle is not begun and answers false: the
/// subject's call on the other thread may then still run once it has
/// returned (that call ends after the calling thread's own callback
/// returns), and whoever destroys what that call reaches must keep it alive
/// until then. The other wait goes on and ends as usual.
///
/// Only waits that go through this record are seen: a callback that joins a
/// thread, or waits on a condition or a future that another thread
/// fulfils, is waiting invisibly. A revocation of that callback from the
/// thread it waits for then waits for the callback, and the callback for
/// the revocation, for ever. So a callback must never wait for a thread
/// that may revoke it (or what it belongs to); it may hand the revocation
/// to such a thread and not wait for it, or revoke itself on its own
/// thread.
///
/// An operation that revokes through such a wait passes its answer on to
/// its caller where it can (a destructor or a handle's deleter cannot) and
/// says in its header what the caller must do on false; `waitForOthers` is
/// `[[nodiscard]]`, so that a revocation dropping the answer is seen.
///
/// The record is plain C++ kept in the core, the lowest layer, so that the
/// core and the stand-ins of platform/ use it alike.
class CallsUnderWay
{
public:
    /// Marks a call of the subject under way on this thread for its scope.
    class Running
    {
    public:
        explicit Running(const void* subject);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        const void* m_subject;
    };

    /// Marks a call of the subject under way on this thread for its scope,
    /// once no other thread runs one: calls of the subject on two threads
    /// follow one another, while one nested on the same thread goes ahead.
    /// Where waiting would close a cycle (as for `waitForOthers`) it does
    /// not wait and runs alongside the other thread's call.
    class RunningAlone
    {
    public:
        explicit RunningAlone(const void* subject);
        ~RunningAlone();
        RunningAlone(const RunningAlone&) = delete;
        RunningAlone& operator=(const RunningAlone&) = delete;

    private:
        const void* m_subject;
    };

    /// Waits until no other thread runs a call of the subject; false when
    /// it returned without that, as waiting would have closed a cycle.
    [[nodiscard]] static bool waitForOthers(const void* subject);
};

} // namespace Ptv::Core
