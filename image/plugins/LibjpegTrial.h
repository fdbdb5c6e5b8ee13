#pragma once

#include <cstdint>
#include <vector>

namespace Ptv::Image::Plugins::DeclaredData {

class FileBytes;

/// Whether libjpeg reads the header of each JPEG stream of the bytes from
/// one of `starts` to `end`, in turn, and starts decompressing it without
/// an error, as a caller does before it reads the first row (a progressive
/// stream is decoded whole there), into `components` components a
/// pixel. The streams go through one decompressor, aborted
/// between them, so that the tables one stream defines are there for the
/// next, as for a caller that decodes them so (LibRaw's tiles). Bytes past
/// `end` are as a file's end is to libjpeg's own sources (a warning and an
/// end of the image). The decompressor is destroyed whichever way libjpeg
/// leaves, and warnings are not shown. For the callers of libjpeg that
/// cannot end a decode libjpeg stopped with an error (LibRaw lets its
/// memory go unreleased).
bool libjpegStartsDecompressing(FileBytes& bytes, const std::vector<std::uint64_t>& starts, std::uint64_t end,
                                int components);

/// Whether libjpeg decodes the JPEG stream of the bytes from `at` to `end`
/// whole, every row and on to the end of the image, without an error, into
/// `width` x `height` pixels of `components` components (nothing is
/// decoded past the start of a stream of other sides). As
/// `libjpegStartsDecompressing` otherwise.
bool libjpegDecodesWhole(FileBytes& bytes, std::uint64_t at, std::uint64_t end, std::uint64_t width,
                         std::uint64_t height, int components);

} // namespace Ptv::Image::Plugins::DeclaredData
