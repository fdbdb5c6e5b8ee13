// Font names, their lookup in the font database (fonts of package resources
// included) and the checking of font bytes from packages before the font
// library reads them: sound fonts pass, damaged or hostile ones are refused
// and never crash the process.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include <QFile>
#include <QtEndian>

#include <stb/stb_truetype.h>

#include "image/font/FontDatabase.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/errors/FontTools.h"

#include "ErrorsFixture.h"
#include "../graph/GraphServicesFixture.h"
#include "support/TestSupport.h"

namespace FontTools = Ptv::MVXDataControl::FontTools;

namespace {

// Follows font bytes from file to measured text. The tests that need a real font read one
// installed DejaVu file and skip when it yields no bytes. Each then passes the bytes, or a copy
// altered at chosen places, to the sanitizer, where an empty result means refusal. Bytes that pass
// go to a FontDatabase, and the face it returns is used to measure text. The resource test takes
// the same route through findFontIn, starting from a package URL.
QByteArray dejaVuBytes()
{
    QFile font(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    return font.open(QIODevice::ReadOnly) ? font.readAll() : QByteArray();
}

/// Offset and length of a table of a font.
bool fontTableOf(const QByteArray& bytes, const char* tag, quint32& offset, quint32& length)
{
    // The caller must pass a whole table directory, as nothing here checks the size. The table
    // count is a big-endian 16-bit number at byte 4.
    const int tables = qFromBigEndian<quint16>(bytes.constData() + 4);
    for (int i = 0; i < tables; ++i) {
        // Records of 16 bytes follow the 12-byte header, so record 2 starts at 12 + 16 * 2 = 44.
        // In a record the tag is at byte 0, the table's offset at byte 8 and its length at byte
        // 12.
        const char* record = bytes.constData() + 12 + 16 * i;
        if (std::memcmp(record, tag, 4) == 0) {
            offset = qFromBigEndian<quint32>(record + 8);
            length = qFromBigEndian<quint32>(record + 12);
            return true;
        }
    }
    // Without a match, offset and length keep the values the caller gave them.
    return false;
}

/// Measures every printable ASCII character and a few others in the face.
void measureEverything(const stbtt_fontinfo* face)
{
    std::vector<std::uint32_t> codes;
    for (std::uint32_t c = 32; c < 127; ++c)
        codes.push_back(c);
    // These go beyond plain letters: a line feed, two letters outside ASCII, the line separator,
    // the replacement character and a code point above 16 bits.
    for (std::uint32_t c : {0x0aU, 0xe9U, 0x3a9U, 0x2028U, 0xfffdU, 0x1f600U})
        codes.push_back(c);
    float x = 0, y = 0, width = 0, height = 0;
    // The measured box is dropped. The call is made so that the font library reads the face's data
    // for each of these codes.
    FontTools::getTextBox(face, 24.0f, 1, codes, x, y, width, height);
}

} // namespace

TEST(FontToolsTest, NamesSplitAndJoin)
{
    QString family, style;
    FontTools::splitFontName(QStringLiteral("Arial|Bold"), family, style);
    EXPECT_EQ(family, QStringLiteral("Arial"));
    EXPECT_EQ(style, QStringLiteral("Bold"));
    // A name without a bar still sets the style, so "Bold" from the call before does not linger.
    FontTools::splitFontName(QStringLiteral("Arial"), family, style);
    EXPECT_EQ(style, QStringLiteral("Regular"));
    FontTools::splitFontName(QStringLiteral("A|B|Italic"), family, style);
    EXPECT_EQ(family, QStringLiteral("A|B")) << "split at the last bar";
    // The unit separator splits at its first occurrence, the bar at its last. Here the second
    // separator stays inside the style.
    FontTools::splitFontName(QStringLiteral("Fam") + QChar(0x1f) + QStringLiteral("Sty") + QChar(0x1f) + "x", family,
                             style);
    EXPECT_EQ(family, QStringLiteral("Fam")) << "split at the first unit separator";
    EXPECT_EQ(style, QStringLiteral("Sty") + QChar(0x1f) + "x");
    EXPECT_EQ(FontTools::makeFontName(QStringLiteral("Arial"), QStringLiteral("Bold")), QStringLiteral("Arial|Bold"));
    // An empty style adds no bar. Splitting "Arial" again gives the style "Regular", so the round
    // trip does not return the empty style.
    EXPECT_EQ(FontTools::makeFontName(QStringLiteral("Arial"), QString()), QStringLiteral("Arial"));
    // The four bytes encode U+1F600, which comes back as two UTF-16 units. 0x1f600 - 0x10000 =
    // 0xf600, whose upper ten bits 0x3d give 0xd83d and lower ten bits 0x200 give 0xde00.
    EXPECT_EQ(FontTools::toCodePoints(std::string("a\xF0\x9F\x98\x80")),
              (std::vector<std::uint32_t>{'a', 0xd83d, 0xde00}));
    EXPECT_FALSE(FontTools::findFont(QStringLiteral("Anything"))) << "no database registered";
}

TEST(FontToolsTest, SoundFontPassesRebuilt)
{
    const QByteArray bytes = dejaVuBytes();
    if (bytes.isEmpty()) {
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    }
    const QByteArray sanitized = FontTools::sanitizeFontData(bytes);
    ASSERT_FALSE(sanitized.isEmpty());
    quint32 offset = 0, length = 0;
    EXPECT_FALSE(fontTableOf(sanitized, "GPOS", offset, length)) << "positioning tables stay out";
    ASSERT_TRUE(fontTableOf(sanitized, "glyf", offset, length));

    Ptv::Font::FontDatabase database;
    stbtt_fontinfo* face = database.addFontFromData(QStringLiteral("Checked"), sanitized);
    ASSERT_NE(face, nullptr);
    QString family, style;
    // The family is read from the font's own names, not from the name "Checked" it was added
    // under, so this shows that the names survive the rebuild.
    EXPECT_TRUE(Ptv::Font::readFamilyAndStyle(face, family, style));
    EXPECT_EQ(family, QStringLiteral("DejaVu Sans"));
    float x = 0, y = 0, width = 0, height = 0;
    FontTools::getTextBox(face, 20.0f, 0, FontTools::toCodePoints(QStringLiteral("Hello")), x, y, width, height);
    // A width above zero needs usable glyph metrics for "Hello" in the rebuilt font.
    EXPECT_GT(width, 0.0f);
}

TEST(FontToolsTest, FontsOfOtherKindsAreRefused)
{
    const QByteArray bytes = dejaVuBytes();
    if (bytes.isEmpty()) {
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    }
    QByteArray cff = bytes;
    // Only the four-byte tag at the start changes. The tables stay as they were, so the refusal
    // follows from the tag.
    cff.replace(0, 4, "OTTO");
    EXPECT_TRUE(FontTools::sanitizeFontData(cff).isEmpty());
    QByteArray collection = bytes;
    collection.replace(0, 4, "ttcf");
    EXPECT_TRUE(FontTools::sanitizeFontData(collection).isEmpty());
    // Eleven bytes are one short of the 12-byte header.
    EXPECT_TRUE(FontTools::sanitizeFontData(bytes.left(11)).isEmpty());
    EXPECT_TRUE(FontTools::sanitizeFontData(bytes.left(bytes.size() / 2)).isEmpty()) << "tables beyond the end";
    QByteArray huge = bytes;
    // The directory is untouched and still describes tables inside the data. The 33 MiB of zeros
    // change nothing but the total size.
    huge.append(QByteArray(33 * 1024 * 1024, '\0'));
    EXPECT_TRUE(FontTools::sanitizeFontData(huge).isEmpty());
    // A character map that points at glyphs the font does not have.
    QByteArray lying = bytes;
    quint32 maxp = 0, length = 0;
    ASSERT_TRUE(fontTableOf(lying, "maxp", maxp, length));
    // The glyph count is the 16-bit number at byte 4 of "maxp". With 3 written there, only glyphs
    // 0 to 2 exist, while the character map still names higher ones.
    qToBigEndian<quint16>(3, lying.data() + maxp + 4);
    EXPECT_TRUE(FontTools::sanitizeFontData(lying).isEmpty());
}

TEST(FontToolsTest, DamagedFontsNeverCrashTheFontLibrary)
{
    const QByteArray bytes = dejaVuBytes();
    if (bytes.isEmpty()) {
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    }
    quint32 cmap = 0, cmapLength = 0;
    ASSERT_TRUE(fontTableOf(bytes, "cmap", cmap, cmapLength));
    quint32 hhea = 0, hheaLength = 0;
    ASSERT_TRUE(fontTableOf(bytes, "hhea", hhea, hheaLength));
    // The fixed seed gives the same sequence of changes on each run, so a failing round can be
    // repeated.
    std::mt19937 random(20240611);
    Ptv::Font::FontDatabase database;
    int accepted = 0;
    for (int round = 0; round < 400; ++round) {
        QByteArray damaged = bytes;
        // One to four bytes are overwritten. Two changes may hit the same byte, and a random value
        // may equal the old one.
        const int changes = 1 + int(random() % 4);
        for (int i = 0; i < changes; ++i) {
            // The directory, the character map and the metrics header are
            // where lengths and offsets live.
            quint32 at = 0;
            switch (random() % 3) {
            case 0: at = random() % 400; break;
            // The remainder keeps the position inside the table, and at most in its first 2048
            // bytes, so the changes gather at its start.
            case 1: at = cmap + random() % std::min<quint32>(cmapLength, 2048); break;
            default: at = hhea + random() % hheaLength; break;
            }
            damaged[qsizetype(at)] = char(random() & 0xff);
        }
        const QByteArray checked = FontTools::sanitizeFontData(damaged);
        // Refusal is a valid outcome for a damaged font. Only bytes that pass the check go on to
        // the font library.
        if (checked.isEmpty())
            continue;
        ++accepted;
        stbtt_fontinfo* face = database.addFontFromData(QStringLiteral("Damaged %1").arg(round), checked);
        // A null face is accepted too: the bytes may pass the check and still not give a usable
        // font.
        if (face)
            measureEverything(face);
    }
    // Damage that leaves the structure sound is read (a changed glyph id or
    // metric): the checking does not refuse everything.
    EXPECT_GT(accepted, 0);
}

TEST(FontToolsTest, FontOfAPackageResourceIsRegisteredUnderItsUrl)
{
    const QByteArray bytes = dejaVuBytes();
    if (bytes.isEmpty()) {
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    }
    GraphServicesFixture::Package pkg;
    const QString good = pkg.path(QStringLiteral("good.ttf"));
    const QString bad = pkg.path(QStringLiteral("bad.ttf"));
    ASSERT_TRUE(TestSupport::writeFile(good, bytes));
    QByteArray hostile = bytes;
    // Byte 12 + 8 = 20 is the offset field of the first table record, and its length field
    // follows. Eight bytes replace eight, so nothing after them moves.
    hostile.replace(12 + 8, 8, QByteArray::fromHex("7fffff007fffff00")); // a table far beyond the end
    ASSERT_TRUE(TestSupport::writeFile(bad, hostile));
    pkg.addFileResource(good)->identifier.setValueNoHistory("goodfont");
    pkg.addFileResource(bad)->identifier.setValueNoHistory("badfont");
    // The URL names its package by uid, so the number has to be read from the packages list before
    // the URLs are built.
    const unsigned uid = pkg.services.packages->getPackageUid(pkg.package);

    Ptv::Font::FontDatabase database;
    const QString goodUrl = QStringLiteral("pkg:///goodfont?dependency=%1").arg(uid);
    stbtt_fontinfo* face = FontTools::findFontIn(&database, goodUrl);
    ASSERT_NE(face, nullptr);
    // The part after the bar is the style, and the URL itself stands as the family. The equal
    // pointer shows that this lookup returns the face found before.
    EXPECT_EQ(FontTools::findFontIn(&database, goodUrl + QStringLiteral("|Book")), face) << "registered under the URL";
    // Three ways to get null: a resource whose font is refused, an identifier the package does not
    // have, and an empty name.
    EXPECT_EQ(FontTools::findFontIn(&database, QStringLiteral("pkg:///badfont?dependency=%1").arg(uid)), nullptr);
    EXPECT_EQ(FontTools::findFontIn(&database, QStringLiteral("pkg:///nothing?dependency=%1").arg(uid)), nullptr);
    EXPECT_EQ(FontTools::findFontIn(&database, QString()), nullptr);
}
