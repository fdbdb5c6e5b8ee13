#include "archive/LzmaBlob.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <ostream>

extern "C" {
#include <lzma/LzmaDec.h>
#include <lzma/LzmaEnc.h>
}

namespace Ptv::Archive {

namespace {

void* allocate(void*, size_t size)
{
    return size == 0 ? nullptr : std::malloc(size);
}

void release(void*, void* address)
{
    std::free(address);
}

// The SDK's plain allocator; large blocks come from the same heap.
ISzAlloc g_alloc = {allocate, release};
ISzAlloc g_allocBig = {allocate, release};

// Adapters from the SDK's C stream interfaces to the codec's classes. The SDK
// structure comes first so that the SDK's pointer is the adapter's address.
struct OutStream
{
    ISeqOutStream base;
    LzmaBlob::Sink* sink;
};

size_t writeOut(void* p, const void* data, size_t size)
{
    return static_cast<OutStream*>(p)->sink->write(data, size);
}

template <typename Source>
struct InStream
{
    ISeqInStream base;
    Source* source;
};

template <typename Source>
SRes readIn(void* p, void* buffer, size_t* size)
{
    *size = static_cast<InStream<Source>*>(p)->source->read(buffer, *size);
    return SZ_OK;
}

void appendLittleEndian(LzmaBlob::Sink& sink, std::uint64_t value, int bytes, bool& ok)
{
    unsigned char buffer[8];
    for (int i = 0; i < bytes; ++i) {
        buffer[i] = static_cast<unsigned char>(value >> (8 * i));
    }
    ok = ok && sink.write(buffer, static_cast<std::size_t>(bytes)) == static_cast<std::size_t>(bytes);
}

std::uint64_t readLittleEndian(const unsigned char* data, int bytes)
{
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = (value << 8) | data[i];
    }
    return value;
}

// Offset of the property bytes within a blob of the given kind.
std::size_t prefixSize(LzmaBlob::Kind kind)
{
    switch (kind) {
    case LzmaBlob::Kind::Raw:
    case LzmaBlob::Kind::WithProperties:
        return 0;
    case LzmaBlob::Kind::WithSize32:
        return 4;
    case LzmaBlob::Kind::WithSize64:
        return 8;
    }
    return 0;
}

bool decode(void* destination, std::size_t capacity, const unsigned char* properties,
            const unsigned char* stream, std::size_t streamSize)
{
    SizeT destinationLength = capacity;
    SizeT sourceLength = streamSize;
    ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
    const SRes result = LzmaDecode(static_cast<Byte*>(destination), &destinationLength, stream,
                                   &sourceLength, properties, LZMA_PROPS_SIZE, LZMA_FINISH_ANY,
                                   &status, &g_alloc);
    return result == SZ_OK;
}

// Smallest output buffer worth allocating.
constexpr std::size_t lzmaBlobSmallestBuffer = 1 << 16;

// Decodes exactly `size` bytes of the stream into `output`. The output
// grows with the bytes the stream produces, doubling, never beyond `size`;
// it serves as the decoder's dictionary, so no dictionary of the size the
// properties announce is allocated. False when the decoder fails, the
// stream ends (or its input does) before `size` bytes, or `size` is beyond
// what the stream could hold or memory can take.
bool decodeGrowing(std::string& output, std::uint64_t size, const unsigned char* properties,
                   const unsigned char* stream, std::size_t streamSize)
{
    if (size > LzmaBlob::largestUnpackedSize(streamSize)) {
        return false;
    }
    if (size > output.max_size()) {
        return false;
    }
    CLzmaDec decoder;
    LzmaDec_Construct(&decoder);
    if (LzmaDec_AllocateProbs(&decoder, properties, LZMA_PROPS_SIZE, &g_alloc) != SZ_OK) {
        return false;
    }
    LzmaDec_Init(&decoder);
    bool ok = true;
    std::size_t consumed = 0;
    for (;;) {
        if (decoder.dicPos == output.size() && output.size() < size) {
            const std::uint64_t grown =
                std::min<std::uint64_t>(size, std::max<std::uint64_t>(2 * std::uint64_t(output.size()),
                                                                      lzmaBlobSmallestBuffer));
            try {
                output.resize(static_cast<std::size_t>(grown));
            } catch (const std::exception&) {
                ok = false;
                break;
            }
        }
        decoder.dic = reinterpret_cast<Byte*>(output.data());
        decoder.dicBufSize = output.size();
        SizeT inLength = streamSize - consumed;
        ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
        const SRes result = LzmaDec_DecodeToDic(&decoder, output.size(), stream + consumed, &inLength,
                                                LZMA_FINISH_ANY, &status);
        consumed += inLength;
        if (result != SZ_OK || status == LZMA_STATUS_NEEDS_MORE_INPUT) {
            ok = false;
            break;
        }
        if (decoder.dicPos == size) {
            break;
        }
        if (decoder.dicPos < output.size()) {
            ok = false; // the stream ends before the announced size
            break;
        }
    }
    LzmaDec_FreeProbs(&decoder, &g_alloc);
    return ok;
}

} // namespace

std::uint64_t LzmaBlob::largestUnpackedSize(std::uint64_t packedSize)
{
    // Twice the real bound per byte, and room for small streams.
    constexpr std::uint64_t ratio = 1 << 14;
    constexpr std::uint64_t slack = 1 << 16;
    if (packedSize > (std::numeric_limits<std::uint64_t>::max() - slack) / ratio)
        return std::numeric_limits<std::uint64_t>::max();
    return packedSize * ratio + slack;
}

std::uint64_t LzmaBlob::encoderMemory(std::uint64_t size, const Options& options)
{
    // The SDK's sizes (LzmaEnc.c, LzFind.c). The dictionary the match finder
    // is made for: for a run smaller than the configured one, `compress` lets
    // the SDK take the smallest 2^(i + 1) or 3 * 2^i, i from 15 on, that
    // holds the run.
    std::uint64_t dictionary = options.dictionarySize;
    if (size < dictionary) {
        for (unsigned i = 15; i <= 30; ++i) {
            if (size <= (std::uint64_t(2) << i)) {
                dictionary = std::uint64_t(2) << i;
                break;
            }
            if (size <= (std::uint64_t(3) << i)) {
                dictionary = std::uint64_t(3) << i;
                break;
            }
        }
    }
    // The window: the dictionary and what the encoder keeps before (the
    // optimiser's positions) and after (the longest match and the fast
    // bytes) a position, and a reserve of half the dictionary.
    constexpr std::uint64_t kept = 1 << 12;
    constexpr std::uint64_t longestMatch = 273;
    const auto fastBytes = static_cast<std::uint64_t>(std::max(options.fastBytes, 0));
    const std::uint64_t window = dictionary + kept + 1 + longestMatch + fastBytes + dictionary / 2
                                 + (kept + longestMatch + fastBytes) / 2 + (1 << 19);
    // Four-byte links: the heads of the four-byte hash (about half the
    // dictionary, a power of two) and of the two- and three-byte ones, then
    // per position two tree links (binary trees, level 5 on) or one chain.
    auto heads = static_cast<std::uint32_t>(std::min<std::uint64_t>(dictionary, 0xFFFFFFFFu) - 1);
    heads |= heads >> 1;
    heads |= heads >> 2;
    heads |= heads >> 4;
    heads |= heads >> 8;
    heads >>= 1;
    heads |= 0xFFFF;
    if (heads > (1u << 24))
        heads >>= 1;
    const std::uint64_t links = std::uint64_t(heads) + 1 + (1 << 10) + (1 << 16)
                                + (options.level >= 5 ? 2 : 1) * (dictionary + 1);
    // The encoder's state: probabilities, prices, the optimiser's positions
    // and the range coder's buffer.
    constexpr std::uint64_t state = 1 << 20;
    return window + 4 * links + state;
}

std::size_t LzmaBlob::StringSink::write(const void* data, std::size_t size)
{
    m_target.append(static_cast<const char*>(data), size);
    return size;
}

std::size_t LzmaBlob::StdStreamSink::write(const void* data, std::size_t size)
{
    m_stream.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return m_stream ? size : 0;
}

LzmaBlob::BufferSource::BufferSource(const void* data, std::uint64_t size)
    : m_data(static_cast<const unsigned char*>(data)), m_remaining(size)
{
}

std::size_t LzmaBlob::BufferSource::read(void* buffer, std::size_t size)
{
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(size, m_remaining));
    if (length > 0) {
        std::memcpy(buffer, m_data, length);
        m_data += length;
        m_remaining -= length;
    }
    return length;
}

LzmaBlob::BufferListSource::BufferListSource(const Span* spans, std::size_t count)
    : m_spans(spans), m_count(count)
{
}

std::size_t LzmaBlob::BufferListSource::read(void* buffer, std::size_t size)
{
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size && m_index < m_count) {
        const Span& span = m_spans[m_index];
        const std::uint64_t left = span.size - m_offset;
        const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, left));
        if (length > 0) {
            std::memcpy(out + done, static_cast<const unsigned char*>(span.data) + m_offset, length);
            done += length;
            m_offset += length;
        }
        if (m_offset == span.size) {
            ++m_index;
            m_offset = 0;
        }
    }
    return done;
}

bool LzmaBlob::compress(Kind kind, Sink& sink, unsigned char* properties, const Span* spans,
                        std::size_t count, const Options& options)
{
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        total += spans[i].size;
    }
    // A 32-bit size prefix cannot describe a larger run.
    if (kind == Kind::WithSize32 && total > std::numeric_limits<std::uint32_t>::max()) {
        return false;
    }
    if (kind == Kind::Raw && properties == nullptr) {
        return false;
    }

    CLzmaEncHandle encoder = LzmaEnc_Create(&g_alloc);
    if (encoder == nullptr) {
        return false;
    }

    bool ok = true;
    if (kind == Kind::WithSize32) {
        appendLittleEndian(sink, total, 4, ok);
    } else if (kind == Kind::WithSize64) {
        appendLittleEndian(sink, total, 8, ok);
    }

    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = options.level;
    props.dictSize = options.dictionarySize;
    props.lc = options.literalContextBits;
    props.lp = options.literalPositionBits;
    props.pb = options.positionBits;
    props.fb = options.fastBytes;
    props.numThreads = options.threads;
    ok = ok && LzmaEnc_SetProps(encoder, &props) == SZ_OK;

    if (ok) {
        Byte header[LZMA_PROPS_SIZE];
        SizeT headerSize = LZMA_PROPS_SIZE;
        ok = LzmaEnc_WriteProperties(encoder, header, &headerSize) == SZ_OK
             && headerSize == LZMA_PROPS_SIZE;
        if (ok && kind == Kind::Raw) {
            std::memcpy(properties, header, LZMA_PROPS_SIZE);
        } else if (ok) {
            ok = sink.write(header, LZMA_PROPS_SIZE) == LZMA_PROPS_SIZE;
        }
    }

    // The properties above announce the configured dictionary. The match
    // finder itself is sized to the input: for a run smaller than the
    // dictionary, a full-size one only costs the clearing of a large hash
    // table at every call (the bulk of the time for small runs), and a
    // stream made with the smaller window decodes with the announced one.
    if (ok && total < props.dictSize) {
        props.reduceSize = static_cast<UInt32>(total);
        ok = LzmaEnc_SetProps(encoder, &props) == SZ_OK;
    }

    if (ok) {
        OutStream out{{writeOut}, &sink};
        if (count == 1) {
            BufferSource source(spans[0].data, spans[0].size);
            InStream<BufferSource> in{{readIn<BufferSource>}, &source};
            ok = LzmaEnc_Encode(encoder, &out.base, &in.base, nullptr, &g_alloc, &g_allocBig) == SZ_OK;
        } else {
            BufferListSource source(spans, count);
            InStream<BufferListSource> in{{readIn<BufferListSource>}, &source};
            ok = LzmaEnc_Encode(encoder, &out.base, &in.base, nullptr, &g_alloc, &g_allocBig) == SZ_OK;
        }
    }

    LzmaEnc_Destroy(encoder, &g_alloc, &g_allocBig);
    return ok;
}

bool LzmaBlob::compressBuffer(Kind kind, Sink& sink, unsigned char* properties, const void* data,
                              std::uint64_t size, const Options& options)
{
    const Span span{data, size};
    return compress(kind, sink, properties, &span, 1, options);
}

bool LzmaBlob::uncompress(Kind kind, void* destination, std::size_t capacity,
                          const unsigned char* properties, const void* source, std::size_t sourceSize)
{
    const auto* bytes = static_cast<const unsigned char*>(source);
    if (kind == Kind::Raw) {
        if (properties == nullptr) {
            return false;
        }
        return decode(destination, capacity, properties, bytes, sourceSize);
    }
    const std::size_t offset = prefixSize(kind);
    if (sourceSize < offset + LZMA_PROPS_SIZE) {
        return false;
    }
    return decode(destination, capacity, bytes + offset, bytes + offset + LZMA_PROPS_SIZE,
                  sourceSize - offset - LZMA_PROPS_SIZE);
}

bool LzmaBlob::uncompressToString(Kind kind, std::string& output, const void* source,
                                  std::size_t sourceSize)
{
    if (kind != Kind::WithSize32 && kind != Kind::WithSize64) {
        return false;
    }
    const auto* bytes = static_cast<const unsigned char*>(source);
    const std::size_t offset = prefixSize(kind);
    if (sourceSize < offset + LZMA_PROPS_SIZE) {
        return false;
    }
    const std::uint64_t size = readLittleEndian(bytes, static_cast<int>(offset));
    // The size comes from the blob itself: it is trusted only as far as the
    // stream really delivers, so that a few bytes announcing gigabytes cost
    // nothing, and the result is the whole announced run or nothing.
    std::string decoded;
    if (!decodeGrowing(decoded, size, bytes + offset, bytes + offset + LZMA_PROPS_SIZE,
                       sourceSize - offset - LZMA_PROPS_SIZE)) {
        output.clear();
        return false;
    }
    output = std::move(decoded);
    return true;
}

} // namespace Ptv::Archive
