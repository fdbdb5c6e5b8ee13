// Which sanitizer the tests are built with. gcc names each with a macro of
// its own, clang answers __has_feature; tests ask these alone.
//   KESTRUNE_ADDRESS_SANITIZER  AddressSanitizer (it keeps freed blocks
//                               aside for a while, so peaks grow)
//   KESTRUNE_THREAD_SANITIZER   ThreadSanitizer (its shadow memory counts
//                               in what a process takes)
//   KESTRUNE_SANITIZER          either of them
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
#endif
#if defined(KESTRUNE_ADDRESS_SANITIZER) || defined(KESTRUNE_THREAD_SANITIZER)
#define KESTRUNE_SANITIZER 1
#endif
