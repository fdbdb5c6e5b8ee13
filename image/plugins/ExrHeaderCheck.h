#pragma once

#include <cstdint>

class QIODevice;

namespace Ptv::Image::Plugins {

/// Whether an OpenEXR file, read from the device's position, holds what its
/// header makes the decoder allocate, before the decoder is let near it.
///
/// OpenEXR sizes what it allocates for a header from the file: strings and
/// unknown attributes at their declared size, a preview image at its width x
/// height, the table of chunk offsets at the number of chunks the data
/// window needs; FreeImage then allocates the whole image before it reads a
/// chunk. The header is walked the way OpenEXR walks it and every size must
/// lie inside the file; a file of several parts must give each part's
/// count of chunks, the count its blocks make. The table of chunk offsets
/// of the first part (the one the decoder reads) is read too: every chunk
/// of its full resolution must lie in the file behind the tables and, where
/// the layout of its blocks is known, begin with the header of its own
/// block (its part, row or tile) and a size no larger than the block
/// unpacked.
/// So a data window far larger than the chunks the file holds is refused
/// before anything of its size is allocated. The buffer OpenEXR's
/// decompressor allocates for one block of the first part (the rows of a
/// chunk across the data window, or a tile) must be within
/// `blockBufferLimit` bytes. An attribute the header leaves out has
/// OpenEXR's default.
///
/// The device is put back where it was. A stream cannot be measured and is
/// left to the decoder (true).
bool exrHeaderFitsFile(QIODevice* device, std::uint64_t blockBufferLimit);

} // namespace Ptv::Image::Plugins
