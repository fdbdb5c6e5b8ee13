#pragma once

#include <FreeImage.h>

namespace Ptv::Image::Plugins {

/// FreeImage's handle interface over a QIODevice: the handle passed with the
/// record is the QIODevice pointer.
FreeImageIO makeFreeImageIO();

/// Clears the calling thread's record of reads that came up short.
void resetShortRead();
/// True when a read of the calling thread came up short since the last reset.
bool hadShortRead();
/// True when a read of the calling thread found no byte left since the last
/// reset.
bool hadEmptyRead();

} // namespace Ptv::Image::Plugins
