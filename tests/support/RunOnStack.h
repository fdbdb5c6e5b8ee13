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

} // namespace TestSupport
