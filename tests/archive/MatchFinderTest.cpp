// The program's LZMA match finder (the SDK's, compiled with prefetch hints)
// against the SDK's match finder as shipped: at every position of every
// input, the same matches, so the encoder's streams are the same.
#include "ArchiveTestTools.h"
#include "shipped/ShippedLzFind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void* allocateForFinder(void*, size_t size)
{
    return size == 0 ? nullptr : std::malloc(size);
}

void releaseForFinder(void*, void* address)
{
    std::free(address);
}

ISzAlloc g_finderAlloc = {allocateForFinder, releaseForFinder};

// Hands the input out in pieces of a few odd sizes, as a file would.
struct PieceStream
{
    ISeqInStream base;
    const std::string* bytes;
    std::size_t offset;
    std::size_t reads;
};

SRes readPiece(void* p, void* buffer, size_t* size)
{
    auto* stream = static_cast<PieceStream*>(p);
    static const std::size_t pieces[] = {1, 4093, 65536, 777, 300000};
    const std::size_t piece = pieces[stream->reads++ % (sizeof pieces / sizeof pieces[0])];
    const std::size_t length = std::min({*size, piece, stream->bytes->size() - stream->offset});
    std::copy_n(stream->bytes->data() + stream->offset, length, static_cast<char*>(buffer));
    stream->offset += length;
    *size = length;
    return SZ_OK;
}

// One match finder set up as the LZMA encoder sets up its bt4 finder at
// level 5 with 32 fast bytes.
class Finder
{
public:
    using Construct = void (*)(CMatchFinder*);
    using Create = int (*)(CMatchFinder*, UInt32, UInt32, UInt32, UInt32, ISzAlloc*);
    using Free = void (*)(CMatchFinder*, ISzAlloc*);
    using CreateVTable = void (*)(CMatchFinder*, IMatchFinder*);

    Finder(Construct construct, Create create, Free free, CreateVTable createVTable, const std::string& input,
           UInt32 dictionary)
        : m_free(free)
        , m_stream{{readPiece}, &input, 0, 0}
    {
        construct(&m_finder);
        m_finder.btMode = 1;
        m_finder.numHashBytes = 4;
        m_finder.cutValue = 32;
        m_created = create(&m_finder, dictionary, 1 << 12, 32, 273, &g_finderAlloc) != 0;
        if (!m_created)
            return;
        m_finder.stream = &m_stream.base;
        createVTable(&m_finder, &m_table);
        m_table.Init(&m_finder);
    }
    ~Finder() { m_free(&m_finder, &g_finderAlloc); }
    Finder(const Finder&) = delete;
    Finder& operator=(const Finder&) = delete;

    bool created() const { return m_created; }
    UInt32 available() { return m_table.GetNumAvailableBytes(&m_finder); }
    std::vector<UInt32> matches()
    {
        std::vector<UInt32> distances(2 * 274);
        distances.resize(m_table.GetMatches(&m_finder, distances.data()));
        return distances;
    }
    void skip(UInt32 count) { m_table.Skip(&m_finder, count); }
    Byte byteAt(Int32 index) { return m_table.GetIndexByte(&m_finder, index); }

private:
    Free m_free;
    PieceStream m_stream;
    CMatchFinder m_finder{};
    IMatchFinder m_table{};
    bool m_created = false;
};

// A picture like a scanned mask: gradients with a little grain, three bytes
// a pixel (short matches everywhere).
std::string grainyGradient(int width, int height)
{
    const QByteArray grain = ArchiveTestTools::noise(qsizetype(width) * height, 7);
    std::string bytes(std::size_t(width) * std::size_t(height) * 3, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::size_t pixel = i / 3;
        const int x = int(pixel % std::size_t(width));
        const int y = int(pixel / std::size_t(width));
        const int g = static_cast<unsigned char>(grain[qsizetype(pixel)]) & 7;
        const int channels[3] = {x / 4 + g, y / 4 + g, (x + y) / 8};
        bytes[i] = static_cast<char>(channels[i % 3] & 0xFF);
    }
    return bytes;
}

std::string finderInput(const QByteArray& bytes)
{
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

struct FinderCase
{
    const char* label;
    std::string input;
    UInt32 dictionary;
};

} // namespace

// Positions are asked for matches or skipped in runs, as the encoder does;
// a 64 KiB window wraps its cyclic buffer and moves its block many times
// over these inputs, a 16 MiB one holds them whole.
TEST(MatchFinderTest, FindsTheShippedMatchesAtEveryPosition)
{
    const std::string xml = finderInput(ArchiveTestTools::packageXml(300000));
    const std::string image = grainyGradient(256, 200);
    const std::string noise = finderInput(ArchiveTestTools::noise(120000));
    const FinderCase cases[] = {
        {"package xml, small window", xml, 1u << 16},
        {"package xml, 16 MiB window", xml, 1u << 24},
        {"gradient image, small window", image, 1u << 16},
        {"gradient image, 16 MiB window", image, 1u << 24},
        {"noise, small window", noise, 1u << 16},
        {"zeros", std::string(200000, '\0'), 1u << 16},
        {"short text", "abcabcabcabd abcabcabcabd abc", 1u << 16},
        {"five bytes", "aaaaa", 1u << 16},
    };
    for (const FinderCase& c : cases) {
        SCOPED_TRACE(c.label);
        Finder ours(MatchFinder_Construct, MatchFinder_Create, MatchFinder_Free, MatchFinder_CreateVTable, c.input,
                    c.dictionary);
        Finder shipped(ShippedMatchFinder_Construct, ShippedMatchFinder_Create, ShippedMatchFinder_Free,
                       ShippedMatchFinder_CreateVTable, c.input, c.dictionary);
        ASSERT_TRUE(ours.created());
        ASSERT_TRUE(shipped.created());
        std::size_t position = 0;
        std::uint32_t state = 12345;
        std::size_t matched = 0;
        while (shipped.available() > 0) {
            ASSERT_EQ(ours.available(), shipped.available()) << "at " << position;
            state = state * 1664525u + 1013904223u;
            if ((state >> 28) < 11) {
                const std::vector<UInt32> expected = shipped.matches();
                ASSERT_EQ(ours.matches(), expected) << "at " << position;
                ASSERT_EQ(ours.byteAt(-1), shipped.byteAt(-1));
                matched += expected.empty() ? 0 : 1;
                ++position;
            } else {
                const UInt32 count = std::min<UInt32>(1 + (state >> 8) % 40, shipped.available());
                ours.skip(count);
                shipped.skip(count);
                position += count;
            }
        }
        EXPECT_EQ(ours.available(), 0u);
        EXPECT_EQ(position, c.input.size());
        // The comparison saw matches wherever the input repeats itself.
        if (c.input.size() > 1000) {
            EXPECT_GT(matched, 0u);
        }
    }
}
