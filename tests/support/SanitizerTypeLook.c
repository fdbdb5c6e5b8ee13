/* Linked into the libraries preloaded into runs that tests put at their
 * limit of open files (tests/app/KillPointShim.c, the door's fault shim).
 *
 * The undefined-behaviour sanitizer looks at the type of an object (the
 * head of its table of virtual functions) by copying it through a pipe it
 * makes for each look, two descriptors; a process at its limit of open
 * files makes none, and the sanitizer then takes the table for an invalid
 * one and reports a fault the program does not have ("object has invalid
 * vptr"). Its looks are made here with a pipe made first and handed to the
 * sanitizer as the one it asks for; where none can be made for want of
 * descriptors, the look is not made (a run at its limit is not a finding).
 * Nothing calls the sanitizer's entries in a build without it, and a pipe
 * asked for outside a look is the system's. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <sys/syscall.h>
#include <unistd.h>

typedef int (*PipeCall)(int*);
typedef void (*TypeLookCall)(void*, void*, void*);

/* The pipe made for the look under way on this thread, until the
 * sanitizer takes it. */
static __thread int handedPipe[2] = {-1, -1};

static void* realCall(void** found, const char* name)
{
    void* real = __atomic_load_n(found, __ATOMIC_ACQUIRE);
    if (!real) {
        real = dlsym(RTLD_NEXT, name);
        __atomic_store_n(found, real, __ATOMIC_RELEASE);
    }
    return real;
}

int pipe(int descriptors[2])
{
    if (handedPipe[0] >= 0) {
        descriptors[0] = handedPipe[0];
        descriptors[1] = handedPipe[1];
        handedPipe[0] = handedPipe[1] = -1;
        return 0;
    }
    static void* found = NULL;
    const PipeCall real = (PipeCall)realCall(&found, "pipe");
    return real ? real(descriptors) : (int)syscall(SYS_pipe2, descriptors, 0);
}

static void lookAtType(TypeLookCall look, void* data, void* object, void* hash)
{
    if (!look)
        return;
    const int error = errno;
    int made[2];
    if (syscall(SYS_pipe2, made, 0) != 0) {
        const int failure = errno;
        errno = error;
        if (failure != EMFILE && failure != ENFILE)
            look(data, object, hash);
        return;
    }
    handedPipe[0] = made[0];
    handedPipe[1] = made[1];
    errno = error;
    look(data, object, hash);
    /* A look that found its answer without the pipe leaves it here. */
    if (handedPipe[0] >= 0) {
        syscall(SYS_close, handedPipe[0]);
        syscall(SYS_close, handedPipe[1]);
        handedPipe[0] = handedPipe[1] = -1;
    }
    errno = error;
}

#define TYPE_LOOK(name)                                                                                               \
    void name(void* data, void* object, void* hash)                                                                  \
    {                                                                                                                \
        static void* found = NULL;                                                                                   \
        lookAtType((TypeLookCall)realCall(&found, #name), data, object, hash);                                       \
    }

TYPE_LOOK(__ubsan_handle_dynamic_type_cache_miss)
TYPE_LOOK(__ubsan_handle_dynamic_type_cache_miss_abort)
