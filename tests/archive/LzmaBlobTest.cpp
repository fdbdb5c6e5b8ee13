/*
 * Checks LZMA blobs in both directions: what is compressed must come back unchanged, and damaged
 * or misannounced input must be refused. The helpers make sample inputs and compress them with
 * default options, and the tests compare the resulting bytes across blob kinds, sources and sinks.
 * The raw stream is the common reference, since the other kinds put only a prefix before it: five
 * property bytes, preceded in the sized kinds by a little-endian length. For streams with an end
 * marker, a blob is built by calling the LZMA encoder directly.
 */
#include "archive/LzmaBlob.h"

#include "ArchiveTestTools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

extern "C" {
#include <lzma/LzmaEnc.h>
}

using Ptv::Archive::LzmaBlob;

namespace {

// The length is passed explicitly, so zero bytes inside the data do not cut the string short.
std::string bytesOf(const QByteArray& bytes)
{
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Pass `properties` for a raw blob that will be decoded later, as the blob itself does not carry
// them; without it they land in a scratch buffer and are lost. A failed compression is recorded as
// a test failure but does not stop the caller, who then gets whatever reached the sink.
std::string compressed(LzmaBlob::Kind kind, const std::string& input, unsigned char* properties = nullptr)
{
    std::string blob;
    LzmaBlob::StringSink sink(blob);
    unsigned char scratch[LzmaBlob::PropertiesSize] = {};
    EXPECT_TRUE(LzmaBlob::compressBuffer(kind, sink, properties != nullptr ? properties : scratch,
                                         input.data(), input.size(), LzmaBlob::Options()));
    return blob;
}

struct Sample
{
    const char* label;
    std::string bytes;
};

// The empty and one-byte inputs cover the smallest sizes, and the noise covers data with little
// for the encoder to shorten.
std::vector<Sample> samples()
{
    return {
        {"empty", std::string()},
        {"one byte", std::string("x")},
        {"text", std::string("The quick brown fox jumps over the lazy dog. The quick brown fox.")},
        {"package xml", bytesOf(ArchiveTestTools::packageXml(400000))},
        {"noise", bytesOf(ArchiveTestTools::noise(70000))},
    };
}

} // namespace

TEST(LzmaBlobTest, RoundTripsEveryKind)
{
    for (const Sample& sample : samples()) {
        SCOPED_TRACE(sample.label);
        const std::string& input = sample.bytes;

        unsigned char properties[LzmaBlob::PropertiesSize];
        const std::string raw = compressed(LzmaBlob::Kind::Raw, input, properties);
        // A raw blob does not state its unpacked size, so the output must already have the right
        // length when it is decoded.
        std::string decoded(input.size(), '\0');
        ASSERT_TRUE(LzmaBlob::uncompress(LzmaBlob::Kind::Raw, decoded.data(), decoded.size(),
                                         properties, raw.data(), raw.size()));
        EXPECT_EQ(decoded, input);

        // The other kinds carry the same stream behind their prefix.
        const std::string withProperties = compressed(LzmaBlob::Kind::WithProperties, input);
        ASSERT_EQ(withProperties.size(), raw.size() + 5);
        EXPECT_EQ(withProperties.substr(0, 5), std::string(reinterpret_cast<char*>(properties), 5));
        EXPECT_EQ(withProperties.substr(5), raw);
        // Clearing the buffer keeps the previous round's result from passing as this one's.
        std::fill(decoded.begin(), decoded.end(), '\0');
        ASSERT_TRUE(LzmaBlob::uncompress(LzmaBlob::Kind::WithProperties, decoded.data(), decoded.size(),
                                         nullptr, withProperties.data(), withProperties.size()));
        EXPECT_EQ(decoded, input);

        for (const LzmaBlob::Kind kind : {LzmaBlob::Kind::WithSize32, LzmaBlob::Kind::WithSize64}) {
            // The size field takes 4 or 8 bytes and the properties follow it, so the stream starts
            // at offset 9 or 13.
            const std::size_t prefix = kind == LzmaBlob::Kind::WithSize32 ? 4 : 8;
            const std::string blob = compressed(kind, input);
            ASSERT_EQ(blob.size(), prefix + 5 + raw.size());
            std::uint64_t size = 0;
            for (std::size_t i = 0; i < prefix; ++i) {
                // The lowest byte comes first: 2C 01 00 00 reads as 0x2C + (0x01 << 8) = 300. The
                // cast to unsigned char comes before the widening, because a byte above 0x7F could
                // otherwise be sign-extended and set all the higher bits.
                size |= static_cast<std::uint64_t>(static_cast<unsigned char>(blob[i])) << (8 * i);
            }
            EXPECT_EQ(size, input.size());
            EXPECT_EQ(blob.substr(prefix + 5), raw);

            // The old content must be replaced, not appended to; with the empty sample the string
            // has to end up empty.
            std::string out = "left over";
            ASSERT_TRUE(LzmaBlob::uncompressToString(kind, out, blob.data(), blob.size()));
            EXPECT_EQ(out, input);
            std::fill(decoded.begin(), decoded.end(), '\0');
            ASSERT_TRUE(LzmaBlob::uncompress(kind, decoded.data(), decoded.size(), nullptr, blob.data(),
                                             blob.size()));
            EXPECT_EQ(decoded, input);
        }
    }
}

// The first byte packs three settings as (pb * 5 + lp) * 9 + lc, here (2 * 5 + 0) * 9 + 3 = 93 =
// 0x5D. The other four hold the dictionary size, lowest byte first: 00 00 00 01 is 0x01000000, or
// 16 MiB.
TEST(LzmaBlobTest, PropertiesAnnounceTheConfiguredDictionary)
{
    // lc 3, lp 0, pb 2 and a 16 MiB dictionary, whatever the input size.
    const unsigned char expected[5] = {0x5D, 0x00, 0x00, 0x00, 0x01};
    for (const std::string& input : {std::string("abc"), bytesOf(ArchiveTestTools::packageXml(100000))}) {
        unsigned char properties[5] = {};
        compressed(LzmaBlob::Kind::Raw, input, properties);
        EXPECT_EQ(0, std::memcmp(properties, expected, 5));
    }
}

TEST(LzmaBlobTest, SeveralSpansMakeOneStream)
{
    const std::string whole = bytesOf(ArchiveTestTools::packageXml(300000, 3));
    // Cut into uneven pieces, with an empty one in the middle.
    const std::vector<std::pair<std::size_t, std::size_t>> cuts = {
        {0, 1}, {1, 70000}, {70001, 0}, {70001, 123457}, {193458, whole.size() - 193458}};
    // Each cut starts where the one before it ends, as in 70001 + 123457 = 193458, and the last
    // takes the rest. The sample must be longer than 193458 bytes, or the unsigned subtraction for
    // that last length would wrap.
    std::vector<LzmaBlob::Span> spans;
    for (const auto& [offset, length] : cuts) {
        spans.push_back({whole.data() + offset, length});
    }
    std::string blob;
    LzmaBlob::StringSink sink(blob);
    unsigned char properties[5];
    ASSERT_TRUE(LzmaBlob::compress(LzmaBlob::Kind::Raw, sink, properties, spans.data(), spans.size(),
                                   LzmaBlob::Options()));
    // Equal bytes, not merely equal decoded content: how the input is split must leave no trace in
    // the stream.
    EXPECT_EQ(blob, compressed(LzmaBlob::Kind::Raw, whole));
}

// A read fills the request across spans and comes up short only when the data ends. After "ab", a
// read of 4 takes "c" from the first span, passes over the empty one and takes "def" from the
// third. An empty span must not give 0, since 0 means the end of the input.
TEST(LzmaBlobTest, BufferListSourceCrossesBoundaries)
{
    const std::string a = "abc";
    const std::string b;
    const std::string c = "defgh";
    const LzmaBlob::Span spans[] = {{a.data(), a.size()}, {b.data(), 0}, {c.data(), c.size()}};
    LzmaBlob::BufferListSource source(spans, 3);
    char buffer[8] = {};
    EXPECT_EQ(source.read(buffer, 2), 2u);
    EXPECT_EQ(std::string(buffer, 2), "ab");
    EXPECT_EQ(source.read(buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "cdef");
    EXPECT_EQ(source.read(buffer, 8), 2u);
    EXPECT_EQ(std::string(buffer, 2), "gh");
    EXPECT_EQ(source.read(buffer, 8), 0u);

    LzmaBlob::BufferSource single(c.data(), c.size());
    EXPECT_EQ(single.read(buffer, 3), 3u);
    EXPECT_EQ(single.read(buffer, 8), 2u);
    EXPECT_EQ(single.read(buffer, 8), 0u);
}

TEST(LzmaBlobTest, StdStreamSinkReceivesTheBlob)
{
    const std::string input = bytesOf(ArchiveTestTools::packageXml(20000));
    std::ostringstream stream;
    LzmaBlob::StdStreamSink sink(stream);
    // The properties pointer may be null here because this kind writes them into the blob.
    ASSERT_TRUE(LzmaBlob::compressBuffer(LzmaBlob::Kind::WithSize64, sink, nullptr, input.data(),
                                         input.size(), LzmaBlob::Options()));
    EXPECT_EQ(stream.str(), compressed(LzmaBlob::Kind::WithSize64, input));
}

TEST(LzmaBlobTest, DamagedOrUnsuitableBlobsAreRefused)
{
    const std::string input = bytesOf(ArchiveTestTools::packageXml(50000));
    const std::string blob = compressed(LzmaBlob::Kind::WithSize32, input);
    std::string out;

    // Cut short: the decoder runs out of input before the announced size.
    const std::string truncated = blob.substr(0, blob.size() / 2);
    EXPECT_FALSE(LzmaBlob::uncompressToString(LzmaBlob::Kind::WithSize32, out, truncated.data(),
                                              truncated.size()));
    // Shorter than its own prefix.
    EXPECT_FALSE(LzmaBlob::uncompressToString(LzmaBlob::Kind::WithSize32, out, blob.data(), 6));
    // A 64-bit size and the properties need 8 + 5 = 13 bytes, so 10 bytes end inside the
    // properties.
    std::string decoded(input.size(), '\0');
    EXPECT_FALSE(LzmaBlob::uncompress(LzmaBlob::Kind::WithSize64, decoded.data(), decoded.size(),
                                      nullptr, blob.data(), 10));
    // Invalid properties (lc/lp/pb byte out of range).
    std::string badProperties = blob;
    // Index 4 is the first property byte, just after the 32-bit size. The largest valid value is
    // (4 * 5 + 4) * 9 + 8 = 224, so 255 matches no combination of settings.
    badProperties[4] = static_cast<char>(0xFF);
    EXPECT_FALSE(LzmaBlob::uncompressToString(LzmaBlob::Kind::WithSize32, out, badProperties.data(),
                                              badProperties.size()));
    // Only the sized kinds say how large the result is.
    EXPECT_FALSE(LzmaBlob::uncompressToString(LzmaBlob::Kind::Raw, out, blob.data(), blob.size()));
    EXPECT_FALSE(LzmaBlob::uncompressToString(LzmaBlob::Kind::WithProperties, out, blob.data(),
                                              blob.size()));
    // A size prefix no memory can hold is refused, not a crash.
    std::string huge = compressed(LzmaBlob::Kind::WithSize64, input);
    // Only the size field is overwritten, giving 2^64 - 1; the properties and the stream behind it
    // stay intact.
    for (int i = 0; i < 8; ++i) {
        huge[i] = static_cast<char>(0xFF);
    }
    EXPECT_FALSE(LzmaBlob::uncompressToString(LzmaBlob::Kind::WithSize64, out, huge.data(), huge.size()));
}

namespace {

// A sized blob whose stream ends with an end marker, as other encoders
// may write it, announcing `announced` bytes.
std::string endMarkedBlob(const std::string& input, std::uint32_t announced)
{
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    // This 64 KiB dictionary differs from the 16 MiB of the other blobs, so the decoder has to go
    // by the properties stored in the blob.
    props.dictSize = 1 << 16;
    // LzmaEncode also takes this flag as an argument, the 1 after `propertiesSize`, and both ask
    // for the marker.
    props.writeEndMark = 1;
    // The output buffer has a fixed size, and LzmaEncode fails if the stream does not fit. Half
    // the input again plus 1024 bytes leaves room even for input that does not shrink.
    std::string stream(input.size() + input.size() / 2 + 1024, '\0');
    // Holds the buffer's capacity on the way in and the stream's real length on the way out.
    SizeT streamSize = stream.size();
    unsigned char properties[LZMA_PROPS_SIZE];
    SizeT propertiesSize = LZMA_PROPS_SIZE;
    ISzAlloc alloc = {[](void*, size_t size) -> void* { return size == 0 ? nullptr : std::malloc(size); },
                      [](void*, void* address) { std::free(address); }};
    EXPECT_EQ(LzmaEncode(reinterpret_cast<Byte*>(stream.data()), &streamSize,
                         reinterpret_cast<const Byte*>(input.data()), input.size(), &props, properties,
                         &propertiesSize, 1, nullptr, &alloc, &alloc),
              SZ_OK);
    std::string blob;
    // Same layout as a WithSize32 blob: length with the lowest byte first, then properties, then
    // stream.
    for (int i = 0; i < 4; ++i) {
        blob += static_cast<char>(announced >> (8 * i));
    }
    blob.append(reinterpret_cast<const char*>(properties), LZMA_PROPS_SIZE);
    // Only the bytes written are appended; the rest of the buffer is zero filler.
    blob.append(stream.data(), streamSize);
    return blob;
}

} // namespace

TEST(LzmaBlobTest, TheAnnouncedSizeIsTrustedOnlyAsFarAsTheStreamDelivers)
{
    const std::string input = bytesOf(ArchiveTestTools::packageXml(30000));
    const std::string sound = compressed(LzmaBlob::Kind::WithSize32, input);
    // Changes the four size bytes of a copy and leaves the stream alone, so each case differs from
    // a readable blob in its announced length only.
    auto announcing = [&](std::uint32_t size) {
        std::string blob = sound;
        for (int i = 0; i < 4; ++i) {
            blob[i] = static_cast<char>(size >> (8 * i));
        }
        return blob;
    };
    const auto length = static_cast<std::uint32_t>(input.size());
    struct Case
    {
        const char* name;
        std::string blob;
        bool reads;
        std::string expected;
    };
    // Announcing too much is refused, whether the stream stops at its end marker 100 bytes early
    // or lacks a single byte. Announcing too little is accepted and yields just that many bytes:
    // 1000 gives the first 1000, and 0 gives an empty string.
    const std::vector<Case> cases = {
        {"end marker at the announced size", endMarkedBlob(input, length), true, input},
        {"end marker before the announced size", endMarkedBlob(input, length + 100), false, ""},
        {"an announced size the stream cannot hold", announcing(0xFFFFFFF0u), false, ""},
        {"more announced than the stream delivers", announcing(length + 1), false, ""},
        {"less announced than the stream holds", announcing(1000), true, input.substr(0, 1000)},
        {"nothing announced", announcing(0), true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = "left over";
        EXPECT_EQ(LzmaBlob::uncompressToString(LzmaBlob::Kind::WithSize32, out, c.blob.data(), c.blob.size()),
                  c.reads);
        // After a refusal the content of `out` is left unchecked, so callers should not read a
        // meaning into it.
        if (c.reads) {
            // Comparing inside EXPECT_TRUE keeps a failure from printing two strings of many
            // kilobytes.
            EXPECT_TRUE(out == c.expected);
        }
    }
}
