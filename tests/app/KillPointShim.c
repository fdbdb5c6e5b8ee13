/* Preloaded into runs of the program by tests that kill it on its way: it
 * counts the calls that change the file system below one folder (files
 * created or opened for writing, renames, links, removals, folders made and
 * removed) and kills the process with SIGKILL right after the Nth of them,
 * as a power cut or a kill would stop it there.
 *
 *   KESTRUNE_KILL_FOLDER  the absolute folder whose changes count
 *   KESTRUNE_KILL_AFTER   N (1 for the first change); nothing is killed
 *                         without it
 *   KESTRUNE_NO_UNNAMED_FILES  when set, a file without a name (O_TMPFILE)
 *                         is refused as by a file system that has none, so
 *                         that saves go through named temporary files
 *   KESTRUNE_FAIL_WRITE   N: the Nth write to a file below the folder
 *                         (KESTRUNE_FAIL_FOLDER, else KESTRUNE_KILL_FOLDER)
 *                         fails, as on a full disk or a failing device:
 *                         write, pwrite, writev, pwritev, fsync and
 *                         fdatasync of a descriptor opened for writing
 *                         there (an unnamed file made in such a folder
 *                         included) count, one call each
 *   KESTRUNE_FAIL_ERRNO   the error of the failing writes and steps:
 *                         ENOSPC (the default), EIO, EDQUOT, EFBIG, EMFILE,
 *                         ENFILE, ENOMEM, ENOLCK or EINTR
 *   KESTRUNE_FAIL_STEP    N: the Nth change below that folder (a change as
 *                         KESTRUNE_KILL_AFTER counts them: a file created
 *                         or opened for writing, a rename, a link, a
 *                         removal, a folder made or removed) fails before
 *                         it is made, with the error of KESTRUNE_FAIL_ERRNO
 *                         (as on a full disk, a failing device, a process
 *                         out of descriptors); KESTRUNE_FAIL_STEPS tells
 *                         how many fail from the Nth on, as
 *                         KESTRUNE_FAIL_WRITES does for writes
 *   KESTRUNE_FAIL_WRITES  how many writes fail from the Nth on, 1 when not
 *                         set; 0 for every later one (a disk that stays
 *                         full)
 *   KESTRUNE_FAIL_READ    N: the Nth reading below the folder of failing
 *                         calls fails before it is made, with the error of
 *                         KESTRUNE_FAIL_ERRNO: an opening for reading, or a
 *                         read (read, pread, readv) of a descriptor opened
 *                         there; KESTRUNE_FAIL_READS tells how many fail from
 *                         the Nth on, as KESTRUNE_FAIL_WRITES does
 *   KESTRUNE_FAIL_LOOK    N: the Nth look below the folder of failing
 *                         calls fails before it is made, with the error of
 *                         KESTRUNE_FAIL_ERRNO: a look at a path there (stat,
 *                         lstat, fstatat, statx) or at a descriptor opened
 *                         there (fstat); KESTRUNE_FAIL_LOOKS tells how many
 *                         fail from the Nth on, as KESTRUNE_FAIL_WRITES does
 *   KESTRUNE_FAIL_LOCK    N: the Nth take of a lock (flock without LOCK_UN)
 *                         of a file below that folder fails with the error
 *                         of KESTRUNE_FAIL_ERRNO (ENOLCK, EINTR, ...);
 *                         KESTRUNE_FAIL_LOCKS tells how many from the Nth on
 *   KESTRUNE_FAIL_MATCH   when set, only writes to files whose path as
 *                         opened holds this text count
 *   KESTRUNE_STOP_ON_READ  an absolute path: the process stops itself
 *                         (SIGSTOP) right after it opened that file for
 *                         reading the Nth time (KESTRUNE_STOP_ON_READ_COUNT,
 *                         1 when not set), so that a test changes what is
 *                         at the path before it goes on (SIGCONT)
 *   KESTRUNE_STEP_FOLDER  an absolute folder whose steps count: every opening
 *                         for reading below it, every change (as above),
 *                         every write (as KESTRUNE_FAIL_WRITE counts them)
 *                         and every take, refusal and release of a lock
 *                         (flock) of a file below it
 *   KESTRUNE_STOP_AT_STEP N: the process stops itself (SIGSTOP) right after
 *                         the Nth of those steps, as at a reading above
 *   KESTRUNE_COUNT_CALL   a call's name ("renameat2", "unlinkat",
 *                         "fsync", ...): the numbers of KESTRUNE_KILL_AFTER,
 *                         KESTRUNE_FAIL_STEP and KESTRUNE_FAIL_WRITE count
 *                         only the changes or writes made by that call (the
 *                         Nth renameat2), so that a point named so stays on
 *                         its call when more calls are counted; once a call
 *                         failed, the failures that follow it (as many as
 *                         asked) are of any call
 *   KESTRUNE_STEP_LOG     an absolute path outside that folder: each step
 *                         is added to it as a line "N kind:call path"
 *                         (kinds read, change, write, lock, busy, wait,
 *                         release; "wait" is a lock asked for without
 *                         LOCK_NB, before it is granted; the call is the
 *                         name of the function the program called), the
 *                         stop as "N stop"
 *   KESTRUNE_LEAVE_DESCRIPTORS  N: the process starts with all but N of
 *                         the descriptors its limit of open files allows
 *                         taken (see the end of the file)
 *
 * A change is also a name given to a file (link, linkat: of a file without
 * a name too), a folder made (mkdir, mkdirat; one that exists is none), and
 * a change of an open file other than its writes: a new length
 * (ftruncate), mode (fchmod), owner (fchown) or extended attribute
 * (fsetxattr), counted at the path /proc gives its descriptor.
 *
 * Paths are taken as the program gives them: relative ones from the working
 * folder, or from the folder a descriptor holds (as /proc names it).
 *
 * Linked with tests/support/SanitizerTypeLook.c, so that a run the tests
 * put at its limit of open files is not ended by a false report of the
 * sanitizer. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

static long killAfter(void)
{
    static long after = -1;
    if (after < 0) {
        const char* text = getenv("KESTRUNE_KILL_AFTER");
        after = text ? atol(text) : 0;
    }
    return after;
}

/* The folder a relative path is taken from: the working folder, or the
 * folder open at the descriptor. */
static int folderOf(int dirfd, char* folder)
{
    if (dirfd == AT_FDCWD)
        return getcwd(folder, PATH_MAX) != NULL;
    char entry[64];
    snprintf(entry, sizeof entry, "/proc/self/fd/%d", dirfd);
    const ssize_t length = readlink(entry, folder, PATH_MAX - 1);
    if (length <= 0)
        return 0;
    folder[length] = '\0';
    return 1;
}

/* The absolute path of a path given from the folder open at the
 * descriptor (or the working folder); 0 when it cannot be told. */
static int absoluteOf(int dirfd, const char* path, char* absolute, size_t size)
{
    if (path[0] == '/') {
        strncpy(absolute, path, size - 1);
        absolute[size - 1] = '\0';
        return 1;
    }
    if (!folderOf(dirfd, absolute))
        return 0;
    strncat(absolute, "/", size - strlen(absolute) - 1);
    strncat(absolute, path, size - strlen(absolute) - 1);
    return 1;
}

static int isBelow(const char* folder, int dirfd, const char* path)
{
    if (!folder || !*folder || !path)
        return 0;
    char absolute[PATH_MAX * 2];
    if (!absoluteOf(dirfd, path, absolute, sizeof absolute))
        return 0;
    const size_t length = strlen(folder);
    return strncmp(absolute, folder, length) == 0 && (absolute[length] == '/' || absolute[length] == '\0');
}

static int isBelowFolder(int dirfd, const char* path)
{
    return isBelow(getenv("KESTRUNE_KILL_FOLDER"), dirfd, path);
}

/* Descriptors opened for writing below the folder of failing writes. */
enum { WatchedDescriptors = 65536 };
static unsigned char watchedForWrites[WatchedDescriptors];
/* Descriptors opened for writing (1) or holding a lock (2) below the folder
 * of steps. */
static unsigned char stepDescriptors[WatchedDescriptors];

static const char* failFolder(void)
{
    const char* folder = getenv("KESTRUNE_FAIL_FOLDER");
    return folder && *folder ? folder : getenv("KESTRUNE_KILL_FOLDER");
}

/* The path a descriptor names, as /proc tells it (empty when none). */
static void pathOfDescriptor(int descriptor, char* path)
{
    char entry[64];
    snprintf(entry, sizeof entry, "/proc/self/fd/%d", descriptor);
    const ssize_t length = readlink(entry, path, PATH_MAX - 1);
    path[length > 0 ? length : 0] = '\0';
}

typedef ssize_t (*WriteCall)(int, const void*, size_t);
static ssize_t realWrite(int descriptor, const void* data, size_t size);

/* The name of the function of the program's call being made (set as each
 * wrapper begins). */
static __thread const char* callName = "";

/* Whether the call being made counts toward the number of a fault: every
 * call, or only those of the name KESTRUNE_COUNT_CALL gives. */
static int countsCall(void)
{
    const char* only = getenv("KESTRUNE_COUNT_CALL");
    return !only || !*only || strcmp(only, callName) == 0;
}

/* Counts one step of the kind at the path (below KESTRUNE_STEP_FOLDER
 * only), logs it and stops the process after the Nth. */
static void stepAt(const char* kind, int dirfd, const char* path)
{
    static long count = 0;
    char absolute[PATH_MAX * 2];
    if (!isBelow(getenv("KESTRUNE_STEP_FOLDER"), dirfd, path) || !absoluteOf(dirfd, path, absolute, sizeof absolute))
        return;
    const long number = __atomic_add_fetch(&count, 1, __ATOMIC_SEQ_CST);
    const char* stopText = getenv("KESTRUNE_STOP_AT_STEP");
    const long stopAt = stopText && *stopText ? atol(stopText) : 0;
    const char* log = getenv("KESTRUNE_STEP_LOG");
    if (log && *log) {
        typedef int (*OpenCall)(const char*, int, ...);
        static OpenCall realOpen = NULL;
        if (!__atomic_load_n(&realOpen, __ATOMIC_ACQUIRE))
            __atomic_store_n(&realOpen, (OpenCall)dlsym(RTLD_NEXT, "open"), __ATOMIC_RELEASE);
        const int descriptor = __atomic_load_n(&realOpen, __ATOMIC_ACQUIRE)(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (descriptor >= 0) {
            char line[PATH_MAX * 2 + 128];
            int length = snprintf(line, sizeof line, "%ld %s:%s %s\n", number, kind, callName, absolute);
            if (length > (int)sizeof line - 1)
                length = (int)sizeof line - 1;
            realWrite(descriptor, line, (size_t)length);
            if (number == stopAt) {
                length = snprintf(line, sizeof line, "%ld stop\n", number);
                realWrite(descriptor, line, (size_t)length);
            }
            syscall(SYS_close, descriptor);
        }
    }
    if (number == stopAt)
        raise(SIGSTOP);
}

/* The same for a step of a descriptor. */
static void stepOf(const char* kind, int descriptor)
{
    if (!getenv("KESTRUNE_STEP_FOLDER"))
        return;
    char path[PATH_MAX];
    pathOfDescriptor(descriptor, path);
    if (*path)
        stepAt(kind, AT_FDCWD, path);
}

static void noteStepDescriptor(int descriptor, unsigned char bit, int on)
{
    if (descriptor < 0 || descriptor >= WatchedDescriptors)
        return;
    if (on)
        __atomic_or_fetch(&stepDescriptors[descriptor], bit, __ATOMIC_SEQ_CST);
    else
        __atomic_and_fetch(&stepDescriptors[descriptor], (unsigned char)~bit, __ATOMIC_SEQ_CST);
}

static int isStepDescriptor(int descriptor, unsigned char bit)
{
    return descriptor >= 0 && descriptor < WatchedDescriptors
        && (__atomic_load_n(&stepDescriptors[descriptor], __ATOMIC_SEQ_CST) & bit) != 0;
}

/* Notes whether the descriptor just opened is one whose writes count. */
static void opened(int descriptor, int forWriting, int dirfd, const char* path)
{
    if (descriptor < 0 || descriptor >= WatchedDescriptors)
        return;
    const char* match = getenv("KESTRUNE_FAIL_MATCH");
    const int watched = forWriting && getenv("KESTRUNE_FAIL_WRITE") && isBelow(failFolder(), dirfd, path)
        && (!match || !*match || strstr(path, match));
    /* 1: its writes may fail; 2: its reads, looks and locks may (below the
     * folder of failing calls). */
    const int failing = (getenv("KESTRUNE_FAIL_READ") || getenv("KESTRUNE_FAIL_LOCK") || getenv("KESTRUNE_FAIL_LOOK"))
        && isBelow(failFolder(), dirfd, path);
    __atomic_store_n(&watchedForWrites[descriptor], (unsigned char)(watched | (failing ? 2 : 0)), __ATOMIC_SEQ_CST);
    __atomic_store_n(&stepDescriptors[descriptor],
                     (unsigned char)(forWriting && isBelow(getenv("KESTRUNE_STEP_FOLDER"), dirfd, path) ? 1 : 0),
                     __ATOMIC_SEQ_CST);
}

/* Whether the descriptor was opened below the folder of failing reads and
 * locks. */
static int isFailingDescriptor(int descriptor)
{
    return descriptor >= 0 && descriptor < WatchedDescriptors
        && (__atomic_load_n(&watchedForWrites[descriptor], __ATOMIC_SEQ_CST) & 2) != 0;
}

static int failureErrno(void)
{
    const char* name = getenv("KESTRUNE_FAIL_ERRNO");
    if (name && strcmp(name, "EIO") == 0)
        return EIO;
    if (name && strcmp(name, "EDQUOT") == 0)
        return EDQUOT;
    if (name && strcmp(name, "EFBIG") == 0)
        return EFBIG;
    if (name && strcmp(name, "EMFILE") == 0)
        return EMFILE;
    if (name && strcmp(name, "ENFILE") == 0)
        return ENFILE;
    if (name && strcmp(name, "ENOMEM") == 0)
        return ENOMEM;
    if (name && strcmp(name, "ENOLCK") == 0)
        return ENOLCK;
    if (name && strcmp(name, "EINTR") == 0)
        return EINTR;
    return ENOSPC;
}

/* Whether the call of a kind counted by the variables `first` (its number,
 * 1 for the first) and `many` (how many fail from it on; 1 when not set, 0
 * for every later one) fails; sets errno when it does. `count` and `struck`
 * are the kind's own. */
static int countedFails(const char* first, const char* many, long* count, int* struck)
{
    const char* text = getenv(first);
    const long at = text ? atol(text) : 0;
    if (at <= 0)
        return 0;
    if (!__atomic_load_n(struck, __ATOMIC_SEQ_CST) && !countsCall())
        return 0;
    const char* manyText = getenv(many);
    const long failing = manyText && *manyText ? atol(manyText) : 1;
    const long number = __atomic_add_fetch(count, 1, __ATOMIC_SEQ_CST);
    if (number < at || (failing > 0 && number >= at + failing))
        return 0;
    __atomic_store_n(struck, 1, __ATOMIC_SEQ_CST);
    errno = failureErrno();
    return 1;
}

/* Whether this reading below the folder of failing calls fails. */
static int readFails(void)
{
    static long count = 0;
    static int struck = 0;
    return countedFails("KESTRUNE_FAIL_READ", "KESTRUNE_FAIL_READS", &count, &struck);
}

/* Whether this look below the folder of failing calls fails. */
static int lookFails(void)
{
    static long count = 0;
    static int struck = 0;
    return countedFails("KESTRUNE_FAIL_LOOK", "KESTRUNE_FAIL_LOOKS", &count, &struck);
}

/* Whether a look at the path from the folder open at the descriptor (an
 * empty path with AT_EMPTY_PATH: at the descriptor itself) fails. */
static int lookAtFails(int dirfd, const char* path, int flags)
{
    const char* first = getenv("KESTRUNE_FAIL_LOOK");
    if (!first || !*first || !path)
        return 0;
    if ((flags & AT_EMPTY_PATH) && !*path)
        return isFailingDescriptor(dirfd) && lookFails();
    return isBelow(failFolder(), dirfd, path) && lookFails();
}

/* Whether this take of a lock below the folder of failing calls fails. */
static int lockFails(void)
{
    static long count = 0;
    static int struck = 0;
    return countedFails("KESTRUNE_FAIL_LOCK", "KESTRUNE_FAIL_LOCKS", &count, &struck);
}

/* Whether the change of the paths about to be made fails (the Nth change
 * below the folder of failing calls, and as many after it as asked); sets
 * errno when it does. */
static int stepFails(int dirfd1, const char* path1, int dirfd2, const char* path2)
{
    static long count = 0;
    static int struck = 0;
    const char* text = getenv("KESTRUNE_FAIL_STEP");
    const long first = text ? atol(text) : 0;
    if (first <= 0 || !(isBelow(failFolder(), dirfd1, path1) || isBelow(failFolder(), dirfd2, path2)))
        return 0;
    if (!__atomic_load_n(&struck, __ATOMIC_SEQ_CST) && !countsCall())
        return 0;
    const char* many = getenv("KESTRUNE_FAIL_STEPS");
    const long failing = many && *many ? atol(many) : 1;
    const long number = __atomic_add_fetch(&count, 1, __ATOMIC_SEQ_CST);
    if (number < first || (failing > 0 && number >= first + failing))
        return 0;
    __atomic_store_n(&struck, 1, __ATOMIC_SEQ_CST);
    errno = failureErrno();
    return 1;
}

/* Whether this write of the descriptor fails; sets errno when it does. */
static int writeFails(int descriptor)
{
    static long count = 0;
    static int struck = 0;
    if (descriptor < 0 || descriptor >= WatchedDescriptors
        || !(__atomic_load_n(&watchedForWrites[descriptor], __ATOMIC_SEQ_CST) & 1))
        return 0;
    if (!__atomic_load_n(&struck, __ATOMIC_SEQ_CST) && !countsCall())
        return 0;
    const char* text = getenv("KESTRUNE_FAIL_WRITE");
    const long first = text ? atol(text) : 0;
    const char* many = getenv("KESTRUNE_FAIL_WRITES");
    const long failing = many && *many ? atol(many) : 1;
    const long number = __atomic_add_fetch(&count, 1, __ATOMIC_SEQ_CST);
    if (first <= 0 || number < first || (failing > 0 && number >= first + failing))
        return 0;
    __atomic_store_n(&struck, 1, __ATOMIC_SEQ_CST);
    errno = failureErrno();
    return 1;
}

/* Counts one change of the paths and kills the process after the Nth. */
static void changed(int dirfd1, const char* path1, int dirfd2, const char* path2)
{
    static long count = 0;
    /* A rename or a link is logged by the name it makes. */
    if (path2 && isBelow(getenv("KESTRUNE_STEP_FOLDER"), dirfd2, path2))
        stepAt("change", dirfd2, path2);
    else
        stepAt("change", dirfd1, path1);
    const long after = killAfter();
    if (after <= 0 || !(isBelowFolder(dirfd1, path1) || isBelowFolder(dirfd2, path2)) || !countsCall())
        return;
    if (__atomic_add_fetch(&count, 1, __ATOMIC_SEQ_CST) == after)
        kill(getpid(), SIGKILL);
}

/* Stops the process once, after the Nth opening for reading of the path
 * named by KESTRUNE_STOP_ON_READ. */
static void openedForReading(int dirfd, const char* path)
{
    static long opened = 0;
    stepAt("read", dirfd, path);
    const char* watched = getenv("KESTRUNE_STOP_ON_READ");
    if (!watched || !*watched || !path)
        return;
    char absolute[PATH_MAX * 2];
    if (path[0] == '/') {
        strncpy(absolute, path, sizeof absolute - 1);
        absolute[sizeof absolute - 1] = '\0';
    } else {
        if (!folderOf(dirfd, absolute))
            return;
        strncat(absolute, "/", sizeof absolute - strlen(absolute) - 1);
        strncat(absolute, path, sizeof absolute - strlen(absolute) - 1);
    }
    if (strcmp(absolute, watched) != 0)
        return;
    const char* count = getenv("KESTRUNE_STOP_ON_READ_COUNT");
    const long stopAt = count && *count ? atol(count) : 1;
    if (__atomic_add_fetch(&opened, 1, __ATOMIC_SEQ_CST) == stopAt)
        raise(SIGSTOP);
}


static int refusedUnnamed(int flags)
{
    const char* text = getenv("KESTRUNE_NO_UNNAMED_FILES");
    if (!text || !*text || (flags & O_TMPFILE) != O_TMPFILE)
        return 0;
    errno = EOPNOTSUPP;
    return 1;
}

static int writes(int flags)
{
    return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
}

typedef int (*OpenCall)(const char*, int, ...);
typedef int (*OpenAtCall)(int, const char*, int, ...);
typedef int (*TwoPathCall)(const char*, const char*);
typedef int (*TwoPathAtCall)(int, const char*, int, const char*);
typedef int (*RenameAt2Call)(int, const char*, int, const char*, unsigned int);
typedef int (*PathCall)(const char*);
typedef int (*PathAtCall)(int, const char*, int);
typedef int (*MkdirCall)(const char*, mode_t);

/* The function the program would have called, looked up at its first use.
 * Two threads of the program may make a call first at once, so the pointer
 * kept is read and stored atomically (both look up the same). */
#define REAL(name, type)                                                                                              \
    callName = name;                                                                                                  \
    static type found = NULL;                                                                                         \
    type real = __atomic_load_n(&found, __ATOMIC_ACQUIRE);                                                            \
    if (!real) {                                                                                                      \
        real = (type)dlsym(RTLD_NEXT, name);                                                                          \
        __atomic_store_n(&found, real, __ATOMIC_RELEASE);                                                             \
    }

#define OPEN_SHIM(name)                                                                                               \
    int name(const char* path, int flags, ...)                                                                       \
    {                                                                                                                \
        REAL(#name, OpenCall);                                                                 \
        if (refusedUnnamed(flags) || (writes(flags) && stepFails(AT_FDCWD, path, AT_FDCWD, NULL))                    \
            || (!writes(flags) && isBelow(failFolder(), AT_FDCWD, path) && readFails()))                             \
            return -1;                                                                                               \
        mode_t mode = 0;                                                                                             \
        if (flags & (O_CREAT | O_TMPFILE)) {                                                                         \
            va_list arguments;                                                                                       \
            va_start(arguments, flags);                                                                              \
            mode = va_arg(arguments, mode_t);                                                                        \
            va_end(arguments);                                                                                       \
        }                                                                                                            \
        const int result = real(path, flags, mode);                                                                  \
        if (result >= 0)                                                                                             \
            opened(result, writes(flags), AT_FDCWD, path);                                                           \
        if (result >= 0 && writes(flags))                                                                            \
            changed(AT_FDCWD, path, AT_FDCWD, NULL);                                                                 \
        else if (result >= 0)                                                                                        \
            openedForReading(AT_FDCWD, path);                                                                        \
        return result;                                                                                               \
    }

#define OPENAT_SHIM(name)                                                                                             \
    int name(int dirfd, const char* path, int flags, ...)                                                            \
    {                                                                                                                \
        REAL(#name, OpenAtCall);                                                            \
        if (refusedUnnamed(flags) || (writes(flags) && stepFails(dirfd, path, AT_FDCWD, NULL))                       \
            || (!writes(flags) && isBelow(failFolder(), dirfd, path) && readFails()))                                \
            return -1;                                                                                               \
        mode_t mode = 0;                                                                                             \
        if (flags & (O_CREAT | O_TMPFILE)) {                                                                         \
            va_list arguments;                                                                                       \
            va_start(arguments, flags);                                                                              \
            mode = va_arg(arguments, mode_t);                                                                        \
            va_end(arguments);                                                                                       \
        }                                                                                                            \
        const int result = real(dirfd, path, flags, mode);                                                           \
        if (result >= 0)                                                                                             \
            opened(result, writes(flags), dirfd, path);                                                              \
        if (result >= 0 && writes(flags))                                                                            \
            changed(dirfd, path, AT_FDCWD, NULL);                                                                    \
        else if (result >= 0)                                                                                        \
            openedForReading(dirfd, path);                                                                           \
        return result;                                                                                               \
    }

OPEN_SHIM(open)
OPEN_SHIM(open64)
OPENAT_SHIM(openat)
OPENAT_SHIM(openat64)

int rename(const char* from, const char* to)
{
    REAL("rename", TwoPathCall);
    if (stepFails(AT_FDCWD, from, AT_FDCWD, to))
        return -1;
    const int result = real(from, to);
    if (result == 0)
        changed(AT_FDCWD, from, AT_FDCWD, to);
    return result;
}

int renameat(int fromfd, const char* from, int tofd, const char* to)
{
    REAL("renameat", TwoPathAtCall);
    if (stepFails(fromfd, from, tofd, to))
        return -1;
    const int result = real(fromfd, from, tofd, to);
    if (result == 0)
        changed(fromfd, from, tofd, to);
    return result;
}

int renameat2(int fromfd, const char* from, int tofd, const char* to, unsigned int flags)
{
    REAL("renameat2", RenameAt2Call);
    if (stepFails(fromfd, from, tofd, to))
        return -1;
    const int result = real(fromfd, from, tofd, to, flags);
    if (result == 0)
        changed(fromfd, from, tofd, to);
    return result;
}

int link(const char* from, const char* to)
{
    REAL("link", TwoPathCall);
    if (stepFails(AT_FDCWD, from, AT_FDCWD, to))
        return -1;
    const int result = real(from, to);
    if (result == 0)
        changed(AT_FDCWD, from, AT_FDCWD, to);
    return result;
}

int linkat(int fromfd, const char* from, int tofd, const char* to, int flags)
{
    typedef int (*LinkAtCall)(int, const char*, int, const char*, int);
    REAL("linkat", LinkAtCall);
    if (stepFails(fromfd, from, tofd, to))
        return -1;
    const int result = real(fromfd, from, tofd, to, flags);
    if (result == 0)
        changed(fromfd, from, tofd, to);
    return result;
}

int unlink(const char* path)
{
    REAL("unlink", PathCall);
    if (stepFails(AT_FDCWD, path, AT_FDCWD, NULL))
        return -1;
    const int result = real(path);
    if (result == 0)
        changed(AT_FDCWD, path, AT_FDCWD, NULL);
    return result;
}

int unlinkat(int dirfd, const char* path, int flags)
{
    REAL("unlinkat", PathAtCall);
    if (stepFails(dirfd, path, AT_FDCWD, NULL))
        return -1;
    const int result = real(dirfd, path, flags);
    if (result == 0)
        changed(dirfd, path, AT_FDCWD, NULL);
    return result;
}

int mkdir(const char* path, mode_t mode)
{
    REAL("mkdir", MkdirCall);
    /* A folder that exists is no change: the system answers EEXIST first. */
    struct stat existing;
    if (stat(path, &existing) != 0 && stepFails(AT_FDCWD, path, AT_FDCWD, NULL))
        return -1;
    const int result = real(path, mode);
    if (result == 0)
        changed(AT_FDCWD, path, AT_FDCWD, NULL);
    return result;
}

int mkdirat(int dirfd, const char* path, mode_t mode)
{
    typedef int (*MkdirAtCall)(int, const char*, mode_t);
    REAL("mkdirat", MkdirAtCall);
    struct stat existing;
    if (fstatat(dirfd, path, &existing, AT_SYMLINK_NOFOLLOW) != 0 && stepFails(dirfd, path, AT_FDCWD, NULL))
        return -1;
    const int result = real(dirfd, path, mode);
    if (result == 0)
        changed(dirfd, path, AT_FDCWD, NULL);
    return result;
}

int rmdir(const char* path)
{
    REAL("rmdir", PathCall);
    if (stepFails(AT_FDCWD, path, AT_FDCWD, NULL))
        return -1;
    const int result = real(path);
    if (result == 0)
        changed(AT_FDCWD, path, AT_FDCWD, NULL);
    return result;
}

/* Writes: the chosen ones fail before anything is written. */
typedef ssize_t (*PwriteCall)(int, const void*, size_t, off_t);
typedef ssize_t (*Pwrite64Call)(int, const void*, size_t, off64_t);
typedef ssize_t (*WritevCall)(int, const struct iovec*, int);
typedef ssize_t (*PwritevCall)(int, const struct iovec*, int, off_t);
typedef ssize_t (*Pwritev64Call)(int, const struct iovec*, int, off64_t);
typedef int (*DescriptorCall)(int);

static ssize_t realWrite(int descriptor, const void* data, size_t size)
{
    REAL("write", WriteCall);
    return real(descriptor, data, size);
}

/* A write's result, counted as a step when it wrote to a file below the
 * folder of steps. */
static ssize_t wrote(int descriptor, ssize_t result)
{
    if (result >= 0 && isStepDescriptor(descriptor, 1))
        stepOf("write", descriptor);
    return result;
}

ssize_t write(int descriptor, const void* data, size_t size)
{
    REAL("write", WriteCall);
    return writeFails(descriptor) ? -1 : wrote(descriptor, real(descriptor, data, size));
}

ssize_t pwrite(int descriptor, const void* data, size_t size, off_t offset)
{
    REAL("pwrite", PwriteCall);
    return writeFails(descriptor) ? -1 : wrote(descriptor, real(descriptor, data, size, offset));
}

ssize_t pwrite64(int descriptor, const void* data, size_t size, off64_t offset)
{
    REAL("pwrite64", Pwrite64Call);
    return writeFails(descriptor) ? -1 : wrote(descriptor, real(descriptor, data, size, offset));
}

ssize_t writev(int descriptor, const struct iovec* parts, int count)
{
    REAL("writev", WritevCall);
    return writeFails(descriptor) ? -1 : wrote(descriptor, real(descriptor, parts, count));
}

ssize_t pwritev(int descriptor, const struct iovec* parts, int count, off_t offset)
{
    REAL("pwritev", PwritevCall);
    return writeFails(descriptor) ? -1 : wrote(descriptor, real(descriptor, parts, count, offset));
}

ssize_t pwritev64(int descriptor, const struct iovec* parts, int count, off64_t offset)
{
    REAL("pwritev64", Pwritev64Call);
    return writeFails(descriptor) ? -1 : wrote(descriptor, real(descriptor, parts, count, offset));
}

int fsync(int descriptor)
{
    REAL("fsync", DescriptorCall);
    return writeFails(descriptor) ? -1 : (int)wrote(descriptor, real(descriptor));
}

int fdatasync(int descriptor)
{
    REAL("fdatasync", DescriptorCall);
    return writeFails(descriptor) ? -1 : (int)wrote(descriptor, real(descriptor));
}

/* Reads of descriptors opened below the folder of failing calls: the
 * chosen ones fail before anything is read. */
typedef ssize_t (*ReadCall)(int, void*, size_t);
typedef ssize_t (*PreadCall)(int, void*, size_t, off_t);
typedef ssize_t (*Pread64Call)(int, void*, size_t, off64_t);
typedef ssize_t (*ReadvCall)(int, const struct iovec*, int);

ssize_t read(int descriptor, void* data, size_t size)
{
    REAL("read", ReadCall);
    return isFailingDescriptor(descriptor) && readFails() ? -1 : real(descriptor, data, size);
}

ssize_t pread(int descriptor, void* data, size_t size, off_t offset)
{
    REAL("pread", PreadCall);
    return isFailingDescriptor(descriptor) && readFails() ? -1 : real(descriptor, data, size, offset);
}

ssize_t pread64(int descriptor, void* data, size_t size, off64_t offset)
{
    REAL("pread64", Pread64Call);
    return isFailingDescriptor(descriptor) && readFails() ? -1 : real(descriptor, data, size, offset);
}

ssize_t readv(int descriptor, const struct iovec* parts, int count)
{
    REAL("readv", ReadvCall);
    return isFailingDescriptor(descriptor) && readFails() ? -1 : real(descriptor, parts, count);
}

/* Looks at paths below the folder of failing calls, and at descriptors
 * opened there: the chosen ones fail before anything is looked at. */
typedef int (*StatxCall)(int, const char*, int, unsigned int, struct statx*);

#define STAT_SHIM(name, Status)                                                                                       \
    int name(const char* path, Status* status)                                                                       \
    {                                                                                                                \
        typedef int (*StatCall)(const char*, Status*);                                                               \
        REAL(#name, StatCall);                                                                                       \
        return lookAtFails(AT_FDCWD, path, 0) ? -1 : real(path, status);                                             \
    }

#define FSTATAT_SHIM(name, Status)                                                                                    \
    int name(int dirfd, const char* path, Status* status, int flags)                                                 \
    {                                                                                                                \
        typedef int (*FstatatCall)(int, const char*, Status*, int);                                                  \
        REAL(#name, FstatatCall);                                                                                    \
        return lookAtFails(dirfd, path, flags) ? -1 : real(dirfd, path, status, flags);                              \
    }

#define FSTAT_SHIM(name, Status)                                                                                      \
    int name(int descriptor, Status* status)                                                                         \
    {                                                                                                                \
        typedef int (*FstatCall)(int, Status*);                                                                      \
        REAL(#name, FstatCall);                                                                                      \
        return lookAtFails(descriptor, "", AT_EMPTY_PATH) ? -1 : real(descriptor, status);                           \
    }

STAT_SHIM(stat, struct stat)
STAT_SHIM(stat64, struct stat64)
STAT_SHIM(lstat, struct stat)
STAT_SHIM(lstat64, struct stat64)
FSTATAT_SHIM(fstatat, struct stat)
FSTATAT_SHIM(fstatat64, struct stat64)
FSTAT_SHIM(fstat, struct stat)
FSTAT_SHIM(fstat64, struct stat64)

int statx(int dirfd, const char* path, int flags, unsigned int mask, struct statx* status)
{
    REAL("statx", StatxCall);
    return lookAtFails(dirfd, path, flags) ? -1 : real(dirfd, path, flags, mask, status);
}

/* Locks: a take, a refusal (busy) and a release are steps; a lock asked for
 * with waiting is one before it is granted too ("wait"). */
typedef int (*FlockCall)(int, int);

int flock(int descriptor, int operation)
{
    REAL("flock", FlockCall);
    if ((operation & LOCK_UN) == 0 && isFailingDescriptor(descriptor) && lockFails()) {
        const int error = errno;
        stepOf("refused", descriptor);
        errno = error;
        return -1;
    }
    if ((operation & LOCK_UN) == 0 && (operation & LOCK_NB) == 0)
        stepOf("wait", descriptor);
    const int result = real(descriptor, operation);
    const int error = errno;
    if (operation & LOCK_UN) {
        if (result == 0 && isStepDescriptor(descriptor, 2)) {
            noteStepDescriptor(descriptor, 2, 0);
            stepOf("release", descriptor);
        }
    } else if (result == 0) {
        noteStepDescriptor(descriptor, 2, 1);
        stepOf("lock", descriptor);
    } else if (error == EWOULDBLOCK) {
        stepOf("busy", descriptor);
    }
    errno = error;
    return result;
}

int close(int descriptor)
{
    REAL("close", DescriptorCall);
    /* The last descriptor of a locked file takes its lock away as it
     * closes: a release, counted before, while the path is still known. */
    if (isStepDescriptor(descriptor, 2))
        stepOf("release", descriptor);
    if (descriptor >= 0 && descriptor < WatchedDescriptors) {
        __atomic_store_n(&watchedForWrites[descriptor], 0, __ATOMIC_SEQ_CST);
        __atomic_store_n(&stepDescriptors[descriptor], 0, __ATOMIC_SEQ_CST);
    }
    return real(descriptor);
}

/* Changes of an open file other than its writes, at the path of its
 * descriptor: the chosen ones fail before they are made. */
static int descriptorChangeFails(int descriptor, char* path)
{
    pathOfDescriptor(descriptor, path);
    return *path && stepFails(AT_FDCWD, path, AT_FDCWD, NULL);
}

static int descriptorChanged(int result, const char* path)
{
    const int error = errno;
    if (result == 0 && *path)
        changed(AT_FDCWD, path, AT_FDCWD, NULL);
    errno = error;
    return result;
}

#define DESCRIPTOR_CHANGE_SHIM(name, type, parameters, arguments)                                                     \
    int name parameters                                                                                              \
    {                                                                                                                \
        REAL(#name, type);                                                                                           \
        char path[PATH_MAX];                                                                                         \
        if (descriptorChangeFails(descriptor, path))                                                                 \
            return -1;                                                                                               \
        return descriptorChanged(real arguments, path);                                                              \
    }

typedef int (*TruncateCall)(int, off_t);
typedef int (*Truncate64Call)(int, off64_t);
typedef int (*ModeCall)(int, mode_t);
typedef int (*OwnerCall)(int, uid_t, gid_t);
typedef int (*AttributeCall)(int, const char*, const void*, size_t, int);

DESCRIPTOR_CHANGE_SHIM(ftruncate, TruncateCall, (int descriptor, off_t length), (descriptor, length))
DESCRIPTOR_CHANGE_SHIM(ftruncate64, Truncate64Call, (int descriptor, off64_t length), (descriptor, length))
DESCRIPTOR_CHANGE_SHIM(fchmod, ModeCall, (int descriptor, mode_t mode), (descriptor, mode))
DESCRIPTOR_CHANGE_SHIM(fchown, OwnerCall, (int descriptor, uid_t user, gid_t group), (descriptor, user, group))
DESCRIPTOR_CHANGE_SHIM(fsetxattr, AttributeCall,
                       (int descriptor, const char* name, const void* value, size_t size, int flags),
                       (descriptor, name, value, size, flags))

/* KESTRUNE_LEAVE_DESCRIPTORS  N: the process starts with every descriptor
 *                         below its limit of open files taken but N, as a
 *                         process that reached its limit (the descriptors
 *                         taken are copies of standard input). */
__attribute__((constructor)) static void leaveDescriptors(void)
{
    const char* text = getenv("KESTRUNE_LEAVE_DESCRIPTORS");
    if (!text)
        return;
    const long left = atol(text);
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur > 4096)
        return;
    for (long descriptor = 0; descriptor < (long)limit.rlim_cur; ++descriptor)
        if (fcntl((int)descriptor, F_GETFD) < 0 && (long)limit.rlim_cur - descriptor > left)
            fcntl(0, F_DUPFD, descriptor);
}
