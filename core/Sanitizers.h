// Which sanitizer a build has. gcc names each with a macro of its own,
// clang answers __has_feature; the code asks these alone
// (scripts/check-sanitizer-macros.sh finds a place that asks the compiler).
//   KESTRUNE_ADDRESS_SANITIZER  AddressSanitizer (it keeps freed blocks
//                               aside for a while, so peaks grow)
//   KESTRUNE_THREAD_SANITIZER   ThreadSanitizer (its shadow memory counts
//                               in what a process takes; it sees no
//                               synchronisation inside libraries not built
//                               with it)
//   KESTRUNE_MEMORY_SANITIZER   MemorySanitizer
//   KESTRUNE_SANITIZER          any of them
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define KESTRUNE_ADDRESS_SANITIZER 1
#endif
#if defined(__SANITIZE_THREAD__)
#define KESTRUNE_THREAD_SANITIZER 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) && !defined(KESTRUNE_ADDRESS_SANITIZER)
#define KESTRUNE_ADDRESS_SANITIZER 1
#endif
#if __has_feature(thread_sanitizer) && !defined(KESTRUNE_THREAD_SANITIZER)
#define KESTRUNE_THREAD_SANITIZER 1
#endif
#if __has_feature(memory_sanitizer)
#define KESTRUNE_MEMORY_SANITIZER 1
#endif
#endif
#if defined(KESTRUNE_ADDRESS_SANITIZER) || defined(KESTRUNE_THREAD_SANITIZER) || defined(KESTRUNE_MEMORY_SANITIZER)
#define KESTRUNE_SANITIZER 1
#endif
