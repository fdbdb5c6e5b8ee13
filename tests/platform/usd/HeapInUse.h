// The heap the process has taken, for the tests of what the stand-in keeps.
#pragma once

#include <cstddef>

#include "core/Sanitizers.h"

#if defined(KESTRUNE_ADDRESS_SANITIZER)
#include <sanitizer/allocator_interface.h>
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

namespace UsdTest {

/// Bytes the process has taken from the heap (AddressSanitizer's allocator
/// counts what it hands out); 0 where it cannot tell (no glibc, or the
/// thread sanitizer's allocator).
inline std::size_t heapInUse()
{
#if defined(KESTRUNE_ADDRESS_SANITIZER)
    return __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__) && !defined(KESTRUNE_THREAD_SANITIZER)
    return mallinfo2().uordblks;
#else
    return 0;
#endif
}

} // namespace UsdTest
