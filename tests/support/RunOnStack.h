// Work run on a thread of a chosen stack size, for the tests of work as deep
// as its input.
#pragma once

#include <cstddef>
#include <functional>

namespace TestSupport {

// Runs the work on a new thread whose stack holds `stackBytes` and waits for
// it: a test of work as deep as its input shows there that the work does not
// grow the stack with the input. False when the thread did not run.
bool runOnStackOf(std::size_t stackBytes, const std::function<void()>& work);

// The stack of the deep-structure tests: small enough that one frame per
// level shows at a few thousand levels, large enough for the work's own
// frames (and the sanitizers' larger ones) at any depth it handles without
// recursion.
inline constexpr std::size_t smallStackBytes = 256 * 1024;

// Runs the work on a thread of `smallStackBytes` and waits for it.
inline bool runOnSmallStack(const std::function<void()>& work)
{
    return runOnStackOf(smallStackBytes, work);
}

} // namespace TestSupport
