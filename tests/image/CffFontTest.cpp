// Faces with CFF outlines: an OpenType font written here with a glyph drawn
// directly and one drawn by a subroutine is registered and measured like a
// TrueType face; the same font with one CFF offset, count or program made
// hostile gives no face.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstring>
#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include <stb/stb_truetype.h>

#include "ImageTestSupport.h"
#include "image/font/FontDatabase.h"

namespace {

using ImageTests::be16;
using ImageTests::be32;

/// A Type 2 number of three bytes (28 and a signed 16-bit value).
QByteArray number(std::int16_t value)
{
    return QByteArray(1, char(28)) + be16(std::uint16_t(value));
}

/// A dictionary operand of five bytes (29 and a 32-bit value).
QByteArray operand(std::uint32_t value)
{
    return QByteArray(1, char(29)) + be32(value);
}

/// An index with one-byte (or, for `offsize` 2, two-byte) offsets; other
/// offset sizes only announce themselves, with one-byte offsets.
QByteArray index(const QList<QByteArray>& entries, int offsize = 1)
{
    if (entries.isEmpty())
        return be16(0);
    QByteArray bytes = be16(std::uint16_t(entries.size())) + QByteArray(1, char(offsize));
    std::uint32_t offset = 1;
    auto put = [&](std::uint32_t value) { bytes += offsize == 1 ? QByteArray(1, char(value)) : be16(std::uint16_t(value)); };
    put(offset);
    for (const QByteArray& entry : entries) {
        offset += std::uint32_t(entry.size());
        put(offset);
    }
    for (const QByteArray& entry : entries)
        bytes += entry;
    return bytes;
}

/// What the tests change in the CFF table.
struct CffShape
{
    /// Added to the CharStrings offset of the top dictionary.
    std::uint32_t charStringsShift = 0;
    /// Added to the private dictionary's size.
    std::uint32_t privateGrowth = 0;
    /// Added to the local subroutines' offset.
    std::uint32_t subroutinesShift = 0;
    /// The offset size of the CharStrings index.
    int charStringsOffsize = 1;
    /// The local subroutines (the first one draws a small square).
    QList<QByteArray> subroutines;
    /// The program of glyph 2 ('V').
    QByteArray secondGlyph;
};

CffShape soundShape()
{
    CffShape shape;
    // rmoveto 50 0, hlineto 100, vlineto 100, return
    shape.subroutines = {number(50) + number(0) + "\x15" + number(100) + "\x06" + number(100) + "\x07" + "\x0B"};
    // callsubr 0 (bias 107), endchar
    shape.secondGlyph = QByteArray("\x20\x0A\x0E", 3);
    return shape;
}

QByteArray cffTable(const CffShape& shape)
{
    const QByteArray header = QByteArray::fromHex("01000401");
    const QByteArray names = index({QByteArray("CffSans")});
    // rmoveto 50 0, hlineto 400, vlineto 600, hlineto -400, endchar
    const QByteArray square =
        number(50) + number(0) + "\x15" + number(400) + "\x06" + number(600) + "\x07" + number(-400) + "\x06" + "\x0E";
    QByteArray charStrings = index({QByteArray(1, '\x0E'), square, shape.secondGlyph}, shape.charStringsOffsize);
    qsizetype subroutineBytes = 0;
    for (const QByteArray& subroutine : shape.subroutines)
        subroutineBytes += subroutine.size();
    const QByteArray localSubroutines = index(shape.subroutines, subroutineBytes >= 255 ? 2 : 1);
    const QByteArray privateDictionary = operand(6 + shape.subroutinesShift) + "\x13"; // Subrs, after it
    // The top dictionary has a fixed size: its offsets are known before.
    const int topSize = 6 + 11;
    const int charStringsAt = header.size() + names.size() + (5 + topSize) + 2 + 2;
    const int privateAt = charStringsAt + charStrings.size();
    const QByteArray top = operand(std::uint32_t(charStringsAt) + shape.charStringsShift) + "\x11"
                           + operand(std::uint32_t(privateDictionary.size()) + shape.privateGrowth)
                           + operand(std::uint32_t(privateAt)) + "\x12";
    return header + names + index({top}) + index({}) + index({}) + charStrings + privateDictionary + localSubroutines;
}

/// An sfnt file of the tables (sorted by tag, four-byte aligned).
QByteArray sfnt(const std::map<std::string, QByteArray>& tables)
{
    QByteArray bytes = QByteArray("OTTO") + be16(std::uint16_t(tables.size())) + QByteArray(6, '\0');
    QByteArray data;
    const int directoryEnd = 12 + 16 * int(tables.size());
    for (const auto& [tag, table] : tables) {
        bytes += QByteArray(tag.c_str(), 4) + be32(0) + be32(std::uint32_t(directoryEnd + data.size()))
                 + be32(std::uint32_t(table.size()));
        data += table;
        while (data.size() % 4)
            data += '\0';
    }
    return bytes + data;
}

/// The font: .notdef, 'A' (a square 400 wide, 600 high at x 50) and 'V'
/// (a square of 100 drawn by a subroutine), 1000 units per em, ascent 800,
/// descent -200, every glyph 500 wide; named "Cff Sans" "Regular".
QByteArray cffFont(const CffShape& shape = soundShape(), std::uint16_t glyphs = 3,
                   const std::function<void(std::map<std::string, QByteArray>&)>& change = {})
{
    std::map<std::string, QByteArray> tables;
    QByteArray head = be32(0x00010000) + be32(0x00010000) + be32(0) + be32(0x5F0F3CF5) + be16(0)
                      + be16(1000) + QByteArray(16, '\0') + be16(0) + be16(0) + be16(450) + be16(600)
                      + be16(0) + be16(8) + be16(2) + be16(0) + be16(0);
    tables["head"] = head;
    tables["hhea"] = be32(0x00010000) + be16(800) + be16(std::uint16_t(-200)) + be16(0) + be16(500)
                     + QByteArray(22, '\0') + be16(1);
    tables["hmtx"] = be16(500) + be16(50) + be16(50) + be16(50);
    tables["maxp"] = be32(0x00005000) + be16(glyphs);
    // Format 6: 'A' .. 'V', 'A' is glyph 1 and 'V' glyph 2.
    QByteArray map = be16(6) + be16(10 + 2 * 22) + be16(0) + be16('A') + be16(22);
    for (int c = 'A'; c <= 'V'; ++c)
        map += be16(c == 'A' ? 1 : c == 'V' ? 2 : 0);
    tables["cmap"] = be16(0) + be16(1) + be16(3) + be16(1) + be32(12) + map;
    const QByteArray family("Cff Sans"), style("Regular");
    tables["name"] = be16(0) + be16(2) + be16(6 + 24) + be16(1) + be16(0) + be16(0) + be16(1)
                     + be16(std::uint16_t(family.size())) + be16(0) + be16(1) + be16(0) + be16(0)
                     + be16(2) + be16(std::uint16_t(style.size())) + be16(std::uint16_t(family.size()))
                     + family + style;
    tables["CFF "] = cffTable(shape);
    if (change)
        change(tables);
    return sfnt(tables);
}

/// A subroutine chain: each of the first `depth` subroutines calls the next
/// `calls` times, the last one returns at once.
QList<QByteArray> multiplyingSubroutines(int depth, int calls)
{
    QList<QByteArray> subroutines;
    for (int level = 0; level < depth; ++level) {
        QByteArray program;
        for (int i = 0; i < calls; ++i)
            program += QByteArray(1, char(level + 1 - 107 + 139)) + "\x0A";
        subroutines.append(program + "\x0B");
    }
    subroutines.append(QByteArray(1, '\x0B'));
    return subroutines;
}

} // namespace

TEST(CffFontTest, FacesWithCffOutlinesAreRegisteredAndMeasured)
{
    Ptv::Font::FontDatabase database;
    stbtt_fontinfo* face = database.addFontFromData(QStringLiteral("Cff"), cffFont());
    ASSERT_NE(face, nullptr);
    QString family, style;
    EXPECT_TRUE(Ptv::Font::readFamilyAndStyle(face, family, style));
    EXPECT_EQ(family, QStringLiteral("Cff Sans"));
    EXPECT_EQ(style, QStringLiteral("Regular"));
    ASSERT_EQ(stbtt_FindGlyphIndex(face, 'A'), 1);
    ASSERT_EQ(stbtt_FindGlyphIndex(face, 'V'), 2);

    // The boxes of the squares as drawn, the second one by its subroutine.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_TRUE(stbtt_GetGlyphBox(face, 1, &x0, &y0, &x1, &y1));
    EXPECT_EQ((std::vector<int>{x0, y0, x1, y1}), (std::vector<int>{50, 0, 450, 600}));
    ASSERT_TRUE(stbtt_GetGlyphBox(face, 2, &x0, &y0, &x1, &y1));
    EXPECT_EQ((std::vector<int>{x0, y0, x1, y1}), (std::vector<int>{50, 0, 150, 100}));

    // 'A' advances 500, 'V' ends at 150, both start at 50; one unit is
    // 10 / (800 + 200) pixels.
    const std::uint32_t text[] = {'A', 'V'};
    float x = 0, y = 0, width = 0, height = 0;
    Ptv::Font::measureText(face, 10.0f, 0, text, 2, x, y, width, height);
    EXPECT_FLOAT_EQ(width, float(500 + 150 - 50) * 0.01f);
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_FLOAT_EQ(height, 10.0f);
}

TEST(CffFontTest, FontFoldersListCffFaces)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    const QString folder = home.path() + QStringLiteral("/AppData/Local/Microsoft/Windows/Fonts");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("/cff.otf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(cffFont());
    file.close();

    Ptv::Font::FontDatabase database;
    EXPECT_TRUE(database.families().contains(QStringLiteral("Cff Sans")));
    EXPECT_EQ(database.styles(QStringLiteral("Cff Sans")), QStringList{QStringLiteral("Regular")});
    stbtt_fontinfo* face = database.findFont(QStringLiteral("Cff Sans"), QStringLiteral("Regular"));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(stbtt_FindGlyphIndex(face, 'A'), 1);
    qputenv("HOME", oldHome);
}

TEST(CffFontTest, CffTablesThatWouldBeReadOutsideTheirBytesGiveNoFace)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    const auto shaped = [](const std::function<void(CffShape&)>& change) {
        CffShape shape = soundShape();
        change(shape);
        return cffFont(shape);
    };
    const Case cases[] = {
        {"CharStrings index past the table", shaped([](CffShape& s) { s.charStringsShift = 4000; })},
        {"CharStrings index with five-byte offsets", shaped([](CffShape& s) { s.charStringsOffsize = 5; })},
        {"private dictionary past the table", shaped([](CffShape& s) { s.privateGrowth = 4000; })},
        {"local subroutines past the table", shaped([](CffShape& s) { s.subroutinesShift = 4000; })},
        {"more glyphs than programs", cffFont(soundShape(), 4, [](auto& t) { t["hmtx"] += QByteArray(2, '\0'); })},
        {"no maxp", cffFont(soundShape(), 3, [](auto& t) { t.erase("maxp"); })},
        {"a cut table", cffFont(soundShape(), 3, [](auto& t) { t["CFF "].chop(20); })},
        {"subroutines that call each other 40 times, 9 deep", shaped([](CffShape& s) {
             s.subroutines = multiplyingSubroutines(9, 40);
             s.secondGlyph = QByteArray("\x20\x0A\x0E", 3);
         })},
    };
    for (const Case& c : cases) {
        Ptv::Font::FontDatabase database;
        EXPECT_EQ(database.addFontFromData(QStringLiteral("Hostile"), c.bytes), nullptr) << c.name;
    }

    // Deep but short chains are fine.
    CffShape shape = soundShape();
    shape.subroutines = multiplyingSubroutines(9, 1);
    Ptv::Font::FontDatabase database;
    EXPECT_NE(database.addFontFromData(QStringLiteral("Deep"), cffFont(shape)), nullptr);
}

TEST(CffFontTest, EveryByteOfTheCffTableChangedStaysInsideTheBytes)
{
    // Each byte of the table set to 0, 0x7F and 0xFF in turn: whatever face
    // comes out measures text (under the sanitizers, nothing is read
    // outside the bytes).
    const QByteArray sound = cffFont();
    const int tables = qFromBigEndian<std::uint16_t>(sound.constData() + 4);
    int start = -1, length = 0;
    for (int i = 0; i < tables; ++i) {
        const char* record = sound.constData() + 12 + 16 * i;
        if (std::memcmp(record, "CFF ", 4) == 0) {
            start = int(qFromBigEndian<std::uint32_t>(record + 8));
            length = int(qFromBigEndian<std::uint32_t>(record + 12));
        }
    }
    ASSERT_GT(start, 0);
    int faces = 0;
    for (int at = start; at < start + length; ++at) {
        for (const char value : {'\x00', '\x7F', '\xFF'}) {
            QByteArray bytes = sound;
            bytes[at] = value;
            Ptv::Font::FontDatabase database;
            stbtt_fontinfo* face = database.addFontFromData(QStringLiteral("Changed"), bytes);
            if (!face)
                continue;
            ++faces;
            const std::uint32_t text[] = {'A', 'V', 'A'};
            float x = 0, y = 0, width = 0, height = 0;
            Ptv::Font::measureText(face, 12.0f, 1, text, 3, x, y, width, height);
        }
    }
    EXPECT_GT(faces, 0); // many changes leave a font
}
