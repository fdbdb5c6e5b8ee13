// The heap the process has taken, for the tests of what the stand-in keeps.
#pragma once

#include <cstddef>

#include "core/Sanitizers.h"

#if defined(__GLIBC__) && !defined(KESTRUNE_SANITIZER)
#include <malloc.h>
#endif

namespace UsdTest {

/// Bytes the process has taken from the heap; 0 where it cannot tell (no
/// glibc, or a sanitizer's allocator, which glibc's count does not see and
/// whose own count also holds what it keeps for itself once).
inline std::size_t heapInUse()
{
#if defined(__GLIBC__) && !defined(KESTRUNE_SANITIZER)
    return mallinfo2().uordblks;
#else
    return 0;
#endif
}

} // namespace UsdTest
