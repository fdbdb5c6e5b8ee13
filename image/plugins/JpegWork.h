#pragma once

#include <cstdint>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "image/plugins/JpegHeader.h"

namespace Ptv::Image::Plugins::DeclaredData {

class FileBytes;

/// What libjpeg spends on the JPEG streams one file has it decode, counted
/// before any is decoded: the file's own image, the strips and tiles of a
/// JPEG-compressed TIFF image, thumbnails, the JPEG data of camera raw
/// files. A stream that several places point at (strips naming one
/// offset, thumbnails whose data runs on into one another's) is walked
/// once, and each decode of it is counted.
///
/// The decodes of one file may cost together what the scans of the
/// costliest JPEG file of its size cost: the most blocks a grey frame can
/// have within the bitmap limit of such a file (128 bytes of coefficients
/// and 256 of bitmap a block), each at the cost of sending every bit of
/// every coefficient alone (`JpegHeader::MostScansOfACoefficient` scans
/// of one coefficient), in Huffman coding; the scans weighed by their
/// coding (`JpegHeader::Scans::work`), so that an arithmetic-coded file
/// costs no more time than the costliest Huffman-coded one of its size. And libjpeg may read at most 16
/// times the file's bytes, and a mebibyte, over all the decodes: a stream
/// is read from its start to where its walk stops.
class JpegWork
{
public:
    /// A stream as libjpeg reads it: its header and its scans.
    struct Stream
    {
        std::uint64_t at = 0;
        JpegHeader header;
        JpegHeader::Scans scans;
        /// The APP0 and APP1 segments of the header and those between the
        /// scans.
        std::vector<std::pair<std::uint64_t, std::uint64_t>> app0;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> app1;
    };

    /// The work the decodes of a file of `fileSize` bytes may cost.
    explicit JpegWork(std::uint64_t fileSize);

    /// What the codec lets the bitmaps of a file of this size take, for the
    /// formats whose codings can say "the rest is empty" in a few bits
    /// (JPEG among them): 64 MiB, or past that 4096 times the file's size,
    /// and never more than 4 GiB.
    static std::uint64_t bitmapLimitOfFile(std::uint64_t fileSize);

    /// The stream from `at` to `end` of the bytes, walked the first time it
    /// is asked for; the scans of two streams that reach one frame and one
    /// first scan are walked once.
    const Stream& stream(FileBytes& bytes, std::uint64_t at, std::uint64_t end);

    /// libjpeg decodes the stream `times` times: counted. False once the
    /// decodes counted cost more than the file's work allows, or read more
    /// than it allows, and from then on.
    bool decoded(const Stream& stream, std::uint64_t times = 1);

    /// `stream`, then `decoded`: null when the file's work is spent.
    const Stream* decode(FileBytes& bytes, std::uint64_t at, std::uint64_t end, std::uint64_t times = 1);

private:
    std::uint64_t m_workLeft;
    std::uint64_t m_readLeft;
    bool m_spent = false;
    /// Kept by the serial of the bytes, and the stream's start and end.
    std::map<std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>, Stream> m_streams;
    /// Kept by the serial of the bytes, the frame's place, the first
    /// scan's and the end.
    std::map<std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t>, JpegHeader::Scans> m_scans;
};

} // namespace Ptv::Image::Plugins::DeclaredData
