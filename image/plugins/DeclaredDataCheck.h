#pragma once

#include <cstdint>

class QIODevice;

namespace Ptv::Image::Plugins {

/// Whether a file of the FreeImage format, read from the device's position,
/// holds the image data its own structure declares, for the formats whose
/// FreeImage reader cannot be trusted with less:
/// - Photoshop (PSD and PSB): every section the header is followed by, and
///   the merged image, whole; each run-length encoded row unpacks to the
///   row's length exactly (FreeImage's reader writes past a row that
///   unpacks to more, and parses a cut file's zeros into such rows).
/// - Run-length encoded TGA and PCX images: their packets, up to the last
///   pixel, lie in the file. Their readers read ahead in pieces that come
///   up short in a sound file too, so a cut near the end cannot be told
///   from the reads alone.
/// - X bitmaps: the numbers of every byte of the bitmap, before the array
///   closes (FreeImage's reader looks for more of them at the end of a cut
///   text for ever).
/// - TIFF: an image of separate planes has samples of at least a byte
///   (FreeImage's reader stops the process on smaller ones).
/// - PBM, PGM and PPM: the numbers of the header have at most nine
///   significant digits (FreeImage's reader wraps larger ones around and
///   writes past its bitmap).
/// Every other format, and a device that cannot be measured, answers true:
/// its reader's own reads tell a cut file. The device is put back where it
/// was.
bool fileHoldsDeclaredData(int fif, QIODevice* device);

/// The pixels of the largest frame of a GIF file read from the device's
/// position (FreeImage allocates each frame by its own descriptor, not by
/// the logical screen); 0 when there is none or the device cannot be
/// measured. The device is put back where it was.
std::uint64_t gifLargestFramePixels(QIODevice* device);

} // namespace Ptv::Image::Plugins
