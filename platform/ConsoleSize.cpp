/*
 * Asks the terminal driver for its window size and writes the outputs only once every check has
 * passed.
 */
#include "platform/ConsoleSize.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace Ptv::Platform {

bool consoleWindowSize(int& width, int& height)
{
    if (!isatty(STDOUT_FILENO))
        return false;
    struct winsize size = {};
    // Zero columns counts as a failure, while zero rows is passed on to the caller.
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0)
        return false;
    width = size.ws_col;
    height = size.ws_row;
    return true;
}

} // namespace Ptv::Platform
