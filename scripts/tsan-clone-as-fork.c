// Linked into every program of the ThreadSanitizer build (scripts/tsan.sh),
// ahead of the runtime: turns a vfork-like clone (CLONE_VM | CLONE_VFORK)
// into a fork-like one, as the runtime itself does with vfork.
//
// QProcess (Qt 6.4, forkfd) starts a program with glibc's clone(CLONE_VM |
// CLONE_VFORK | CLONE_PIDFD). The runtime intercepts clone as it does fork:
// it prepares (ForkBefore), the child undoes that and sets itself up
// (ForkChildAfter), the parent undoes it (ForkParentAfter). With CLONE_VM
// the child shares the parent's memory, its thread-local data included, so
// the child's half runs on the parent thread's own state: the preparation
// is undone twice, and that thread's counters of ignored interceptors and
// suppressed reports fall below zero, one more with each process started.
// Non-zero, they make the runtime pass all of that thread's calls (mutex,
// condition variable) straight through and drop the reports it finds,
// while its memory accesses are still recorded: every later hand-over
// under a mutex between it and another thread is reported as a race, with
// the starting thread holding no lock. (The runtimes of GCC 12 and of
// clang 14 both go wrong there; clang's stops on a failed CHECK in
// ForkAfter.)
//
// Without CLONE_VM the child works on a copy of the parent's memory, as
// after fork: the runtime's fork handling is then right, and so is the
// child, which Qt writes to work that way too (it starts programs with
// plain fork where pidfds are missing, with the same child code). The
// parent still waits (CLONE_VFORK) until the child has started the program.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <sched.h>
#include <stdarg.h>
#include <sys/types.h>

typedef int (*CloneFunction)(int (*)(void*), void*, int, void*, ...);

int clone(int (*function)(void*), void* stack, int flags, void* argument, ...)
{
    // clone reads the three optional arguments only when the flags ask for
    // them; they are passed on as they came.
    va_list optional;
    va_start(optional, argument);
    pid_t* parentTid = va_arg(optional, pid_t*);
    void* tls = va_arg(optional, void*);
    pid_t* childTid = va_arg(optional, pid_t*);
    va_end(optional);
    if ((flags & (CLONE_VM | CLONE_VFORK)) == (CLONE_VM | CLONE_VFORK)) {
        flags &= ~CLONE_VM;
    }
    // The next clone is the runtime's interceptor, which calls glibc's.
    const CloneFunction next = (CloneFunction)dlsym(RTLD_NEXT, "clone");
    return next(function, stack, flags, argument, parentTid, tls, childTid);
}
