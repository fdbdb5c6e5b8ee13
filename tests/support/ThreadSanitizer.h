// Whether the tests are built with the thread sanitizer: its shadow memory
// counts in what a process takes, so tests that measure peaks skip there.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define KESTRUNE_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KESTRUNE_THREAD_SANITIZER 1
#endif
#endif
