// The heap the process has taken, for the tests of what the stand-in keeps.
#pragma once

#include <cstddef>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace UsdTest {

/// Bytes the process has taken from the heap; 0 where it cannot tell (no
/// glibc, or a sanitizer's allocator).
inline std::size_t heapInUse()
{
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    return mallinfo2().uordblks;
#else
    return 0;
#endif
}

} // namespace UsdTest
