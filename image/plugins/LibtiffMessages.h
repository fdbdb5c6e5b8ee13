#pragma once

namespace Ptv::Image::Plugins {

/// Sends the messages of the libtiff that FreeImage reads and writes TIFF
/// files with through Qt's message streams (and so to the log, under
/// "Default") instead of straight to standard error: its errors as
/// warnings, its warnings as debug messages. Does nothing when FreeImage
/// carries a libtiff of its own that cannot be reached. Once per process.
void routeLibtiffMessages();

} // namespace Ptv::Image::Plugins
