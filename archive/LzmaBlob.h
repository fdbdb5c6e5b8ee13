#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace Ptv::Archive {

/// LZMA compression and decompression of whole byte runs held in memory.
///
/// A blob is the LZMA stream alone (`Raw`, the five property bytes are handed
/// back separately) or the stream preceded by its properties and, optionally,
/// by the uncompressed size. Every operation answers false when the LZMA
/// encoder or decoder does not report success; nothing is logged.
class LzmaBlob
{
public:
    /// Number of LZMA property bytes (lc/lp/pb byte and dictionary size).
    static constexpr std::size_t PropertiesSize = 5;

    /// Layout of a blob.
    enum class Kind {
        Raw = 0,            ///< the stream alone
        WithProperties = 1, ///< 5 property bytes, the stream
        WithSize32 = 2,     ///< size as 32-bit little-endian, 5 property bytes, the stream
        WithSize64 = 3,     ///< size as 64-bit little-endian, 5 property bytes, the stream
    };

    /// Encoder settings.
    struct Options
    {
        int level = 5;
        std::uint32_t dictionarySize = 1u << 24;
        int literalContextBits = 3;
        int literalPositionBits = 0;
        int positionBits = 2;
        int fastBytes = 32;
        /// Threads of one encoding. The LZMA SDK this program is built with
        /// has a single-threaded match finder only, so one encoding always
        /// runs on the calling thread.
        int threads = 2;
    };

    /// One run of input bytes.
    struct Span
    {
        const void* data = nullptr;
        std::uint64_t size = 0;
    };

    /// Receiver of the encoder's output.
    class Sink
    {
    public:
        virtual ~Sink() = default;
        /// Takes `size` bytes; returns how many were accepted.
        virtual std::size_t write(const void* data, std::size_t size) = 0;
    };

    /// Appends everything written to a byte string.
    class StringSink : public Sink
    {
    public:
        explicit StringSink(std::string& target) : m_target(target) {}
        std::size_t write(const void* data, std::size_t size) override;

    private:
        std::string& m_target;
    };

    /// Writes everything to a standard output stream.
    class StdStreamSink : public Sink
    {
    public:
        explicit StdStreamSink(std::ostream& stream) : m_stream(stream) {}
        std::size_t write(const void* data, std::size_t size) override;

    private:
        std::ostream& m_stream;
    };

    /// Hands out the rest of one buffer, at most the requested length per read.
    class BufferSource
    {
    public:
        BufferSource(const void* data, std::uint64_t size);
        /// Copies up to `size` bytes into `buffer`; 0 at the end.
        std::size_t read(void* buffer, std::size_t size);

    private:
        const unsigned char* m_data;
        std::uint64_t m_remaining;
    };

    /// Hands out several buffers one after the other as one stream.
    class BufferListSource
    {
    public:
        BufferListSource(const Span* spans, std::size_t count);
        /// Copies up to `size` bytes into `buffer`, crossing buffer
        /// boundaries as needed; 0 at the end.
        std::size_t read(void* buffer, std::size_t size);

    private:
        const Span* m_spans;
        std::size_t m_count;
        std::size_t m_index = 0;
        std::uint64_t m_offset = 0;
    };

    /// Compresses the spans, in order, as one LZMA stream into the sink.
    /// For `Raw` the property bytes go to `properties` (5 bytes); for the
    /// other kinds they go to the sink after the optional size prefix and
    /// `properties` may be null.
    /// The most bytes an LZMA stream of `packedSize` bytes can unpack to:
    /// a packed byte gives at most about 7,500 bytes (a long repeated match
    /// costs a fraction of a bit), so a size announced beyond this bound
    /// cannot be sound. Saturates at the largest 64-bit value.
    static std::uint64_t largestUnpackedSize(std::uint64_t packedSize);

    /// The memory one `compress` of `size` bytes with these settings takes:
    /// its match finder (sized to the run as `compress` sizes it), window,
    /// probabilities and buffers; a little above what it really allocates.
    static std::uint64_t encoderMemory(std::uint64_t size, const Options& options);

    static bool compress(Kind kind, Sink& sink, unsigned char* properties,
                         const Span* spans, std::size_t count, const Options& options);

    /// `compress` of one buffer.
    static bool compressBuffer(Kind kind, Sink& sink, unsigned char* properties,
                               const void* data, std::uint64_t size, const Options& options);

    /// Decodes a blob into `destination`, at most `capacity` bytes. For
    /// `Raw` the property bytes are `properties` and the whole source is the
    /// stream; the other kinds carry their properties at offset 0, 4 or 8.
    static bool uncompress(Kind kind, void* destination, std::size_t capacity,
                           const unsigned char* properties, const void* source,
                           std::size_t sourceSize);

    /// Decodes a blob that carries its size (`WithSize32`, `WithSize64`)
    /// into `output`, which then holds exactly that many bytes. The output
    /// grows with what the stream delivers: a stream that ends before the
    /// announced size, or a size no stream of that length could produce,
    /// is a failure (`output` emptied), and costs no more memory than the
    /// stream really decodes to.
    static bool uncompressToString(Kind kind, std::string& output, const void* source,
                                   std::size_t sourceSize);
};

} // namespace Ptv::Archive
