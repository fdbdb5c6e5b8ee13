#include "archive/Lzma2BlockEncoder.h"

#include <lzma.h>

#include <algorithm>
#include <exception>

namespace Ptv::Archive {

std::uint64_t Lzma2BlockEncoder::blockCount(std::uint64_t size)
{
    return std::max<std::uint64_t>(1, (size + BlockSize / 2) / BlockSize);
}

std::uint64_t Lzma2BlockEncoder::blockStart(std::uint64_t size, std::uint64_t count, std::uint64_t index)
{
    // Even lengths: the first blocks take the remainder, one byte each.
    const std::uint64_t length = size / count;
    const std::uint64_t longer = size % count;
    return index * length + std::min(index, longer);
}

std::uint32_t Lzma2BlockEncoder::dictionarySize(std::uint64_t size, std::uint64_t count)
{
    const std::uint64_t longest = count == 0 ? size : (size + count - 1) / count;
    std::uint64_t dictionary = 4096;
    while (dictionary < longest && dictionary < (1ull << 30))
        dictionary <<= 1;
    return static_cast<std::uint32_t>(dictionary);
}

unsigned char Lzma2BlockEncoder::dictionaryProperty(std::uint32_t dictionarySize)
{
    // The property p stands for (2 | (p & 1)) << (p / 2 + 11); a power of
    // two 2^k is p = 2 (k - 12).
    unsigned k = 12;
    while (k < 30 && (1u << k) < dictionarySize)
        ++k;
    return static_cast<unsigned char>(2 * (k - 12));
}

bool Lzma2BlockEncoder::encodeBlock(const void* data, std::uint64_t size, std::uint32_t dictionarySize,
                                    std::string& output)
{
    lzma_options_lzma options;
    if (lzma_lzma_preset(&options, 5))
        return false;
    options.dict_size = std::max<std::uint32_t>(dictionarySize, LZMA_DICT_SIZE_MIN);
    options.lc = 3;
    options.lp = 0;
    options.pb = 2;
    options.mode = LZMA_MODE_NORMAL;
    options.nice_len = 32;
    options.mf = LZMA_MF_BT4;
    options.depth = 0;
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA2, &options}, {LZMA_VLI_UNKNOWN, nullptr}};

    // At worst every 64 KiB go out as a stored chunk with a 3-byte head,
    // and the stream ends with its marker.
    const std::uint64_t capacity = size + 3 * (size / 65536 + 1) + 64;
    const std::size_t start = output.size();
    try {
        output.resize(start + static_cast<std::size_t>(capacity));
    } catch (const std::exception&) {
        output.resize(start);
        return false;
    }
    std::size_t position = 0;
    const lzma_ret result =
        lzma_raw_buffer_encode(filters, nullptr, static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(size),
                               reinterpret_cast<std::uint8_t*>(output.data() + start), &position,
                               static_cast<std::size_t>(capacity));
    if (result != LZMA_OK || position == 0
        || static_cast<unsigned char>(output[start + position - 1]) != EndMarker) {
        output.resize(start);
        return false;
    }
    // Without its end marker: the next block, or the entry's one marker,
    // follows.
    output.resize(start + position - 1);
    return true;
}

} // namespace Ptv::Archive
