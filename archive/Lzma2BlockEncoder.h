#pragma once

#include <cstdint>
#include <string>

namespace Ptv::Archive {

/// Encodes runs of bytes as independent blocks of one LZMA2 stream: every
/// block starts with a dictionary reset, so the blocks of a large entry can
/// be encoded at the same time on different threads, and their encodings,
/// put one after the other and followed by `EndMarker`, form one stream that
/// any LZMA2 decoder reads. Settings as 7-Zip's level 5 (lc 3, lp 0, pb 2,
/// 32 fast bytes, binary-tree match finder).
class Lzma2BlockEncoder
{
public:
    /// Length of a block; an entry is cut into blocks of about this length.
    static constexpr std::uint64_t BlockSize = 1u << 20;
    /// The byte that ends an LZMA2 stream.
    static constexpr unsigned char EndMarker = 0x00;

    /// Number of blocks a run of `size` bytes is cut into: at least one,
    /// and none longer than one and a half `BlockSize`.
    static std::uint64_t blockCount(std::uint64_t size);
    /// Start of block `index` of `count` in a run of `size` bytes.
    static std::uint64_t blockStart(std::uint64_t size, std::uint64_t count, std::uint64_t index);

    /// Dictionary size of the blocks of a run of `size` bytes cut into
    /// `count` blocks: the smallest power of two that holds the longest
    /// block (at least 4 KiB).
    static std::uint32_t dictionarySize(std::uint64_t size, std::uint64_t count);
    /// The one property byte of an LZMA2 coder for a power-of-two
    /// dictionary size.
    static unsigned char dictionaryProperty(std::uint32_t dictionarySize);

    /// Appends the LZMA2 encoding of one block, without the end marker, to
    /// `output`. False when the encoder fails (then `output` is unchanged).
    static bool encodeBlock(const void* data, std::uint64_t size, std::uint32_t dictionarySize,
                            std::string& output);
};

} // namespace Ptv::Archive
