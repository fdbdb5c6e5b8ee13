#pragma once

namespace Ptv::Platform {

/// Columns and rows of the terminal that standard output is attached to.
/// False, with the outputs untouched, when standard output is not a
/// terminal (redirected to a file or a pipe) or the query fails.
bool consoleWindowSize(int& width, int& height);

} // namespace Ptv::Platform
