// The font database over a temporary home folder holding copies of Debian's
// DejaVu fonts: the search, lookups by family and style, collections, fonts
// added from memory, damaged files, name tables and text boxes.
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <stb/stb_truetype.h>

#include "core/Log.h"
#include "image/font/FontDatabase.h"

using Ptv::Font::FontDatabase;

namespace {

// Where Debian's package installs the files. SetUp skips the test when DejaVuSans.ttf cannot be
// read from here.
const QString DejaVuFolder = QStringLiteral("/usr/share/fonts/truetype/dejavu/");

// Gives an empty array when the file cannot be opened; SetUp takes that as the sign that the fonts
// are not installed.
QByteArray dejaVu(const char* file)
{
    QFile font(DejaVuFolder + QString::fromLatin1(file));
    return font.open(QIODevice::ReadOnly) ? font.readAll() : QByteArray();
}

// A TrueType collection of whole font files: the table offsets of each font
// are moved by where the font lands.
QByteArray collectionOf(const QList<QByteArray>& fonts)
{
    // The head is the tag, the version and the number of fonts, 4 bytes each, followed by one
    // 4-byte offset per font. With three fonts the offsets start at byte 12 and the first font at
    // byte 24.
    QByteArray bytes("ttcf");
    bytes.append(QByteArray::fromHex("00010000"));
    auto be32 = [](std::uint32_t v) {
        QByteArray b(4, '\0');
        qToBigEndian(v, b.data());
        return b;
    };
    bytes.append(be32(std::uint32_t(fonts.size())));
    const qsizetype offsets = bytes.size();
    // Zeros hold the place of the offsets, since where a font lands is known only once those
    // before it have been appended.
    bytes.append(QByteArray(4 * fonts.size(), '\0'));
    for (qsizetype i = 0; i < fonts.size(); ++i) {
        // Fonts start at a multiple of four, which keeps the alignment their tables have within
        // the single file. An end at byte 1001 is filled up to 1004.
        while (bytes.size() % 4)
            bytes.append('\0');
        const std::uint32_t base = std::uint32_t(bytes.size());
        // Replaces 4 bytes by 4 bytes, so nothing behind them moves and the offsets already
        // written stay right.
        bytes.replace(offsets + 4 * i, 4, be32(base));
        // A copy to change; the caller's array keeps its own offsets because data() detaches the
        // shared bytes.
        QByteArray font = fonts[i];
        // The number of tables is a 16-bit value at byte 4 of the font. The table records start at
        // byte 12, take 16 bytes each and hold the table's offset at byte 8.
        const int tables = qFromBigEndian<std::uint16_t>(font.constData() + 4);
        for (int t = 0; t < tables; ++t) {
            char* record = font.data() + 12 + 16 * t;
            // Within a collection these offsets count from the start of the whole file. A table at
            // 300 in a font that lands at 24 is therefore found at 324.
            qToBigEndian(qFromBigEndian<std::uint32_t>(record + 8) + base, record + 8);
        }
        bytes.append(font);
    }
    return bytes;
}

} // namespace

// Keeps the lines logged under "FontDatabase".
class FontLogRecorder : public Ptv::Core::Log::AbstractDelegate
{
public:
    // Puts the level in front of the text, so a test can compare both in one string, such as "0
    // Loading font ..." with the path behind it.
    void log(int level, const QString& category, const QString& text) override
    {
        if (category == QStringLiteral("FontDatabase"))
            lines.append(QString::number(level) + QLatin1Char(' ') + text);
    }
    QStringList lines;
};

// Points HOME at a temporary folder for the duration of a test; the fonts
// go into the per-user fonts folder under it.
class FontDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping here still runs TearDown, at a point where neither the old HOME nor the log
        // recorder has been set.
        if (dejaVu("DejaVuSans.ttf").isEmpty()) {
            GTEST_SKIP() << "fonts-dejavu-core is not installed";
        }
        ASSERT_TRUE(m_home.isValid());
        m_oldHome = qgetenv("HOME");
        // Has to happen before a test lets a FontDatabase search, as the folders it looks through
        // depend on the home folder.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        m_fonts = m_home.path() + QStringLiteral("/AppData/Local/Microsoft/Windows/Fonts");
        ASSERT_TRUE(QDir().mkpath(m_fonts));
        m_log = QSharedPointer<FontLogRecorder>::create();
        // The recorder is shared with the log, so TearDown has to take it out again; otherwise it
        // would go on recording during later tests.
        Ptv::Core::Log::pushDelegate(m_log);
    }

    void TearDown() override
    {
        if (m_log)
            Ptv::Core::Log::removeDelegate(m_log);
        // After a skipped SetUp this is null. HOME was not changed in that case, so there is
        // nothing to put back.
        if (!m_oldHome.isNull())
            qputenv("HOME", m_oldHome);
    }

    // Copies into the per-user folder unless another one is given, and creates the folder if
    // needed. QFile::copy does not overwrite, so installing the same file twice fails. A failed
    // ASSERT ends just this helper; the test that called it goes on.
    void install(const char* file, const QString& folder = QString())
    {
        const QString target = (folder.isEmpty() ? m_fonts : folder) + QLatin1Char('/') + QString::fromLatin1(file);
        QDir().mkpath(QFileInfo(target).absolutePath());
        ASSERT_TRUE(QFile::copy(DejaVuFolder + QString::fromLatin1(file), target));
    }

    // The file is closed when the function returns, so its bytes are on disk before a database
    // made afterwards reads them.
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_fonts + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Only for faces that come from a FontDatabase, as the user data is read as its entry without
    // a check. A null face gives an empty path, so the test fails on the comparison instead of
    // crashing.
    static QString pathOf(const stbtt_fontinfo* face)
    {
        return face ? static_cast<const FontDatabase::FontEntry*>(face->userdata)->path : QString();
    }

    QTemporaryDir m_home;
    QByteArray m_oldHome;
    QString m_fonts;
    QSharedPointer<FontLogRecorder> m_log;
};

TEST_F(FontDatabaseTest, SearchFamiliesAndStyles)
{
    install("DejaVuSans.ttf");
    install("DejaVuSans-Bold.ttf");
    install("DejaVuSansMono.ttf");
    // Not a font by content or by suffix. It is still opened and logged, so the search does not
    // choose files by their suffix.
    write(QStringLiteral("notes.txt"), "not a font");
    QDir().mkpath(m_fonts + QStringLiteral("/sub"));
    FontDatabase database;
    // The per-user folder has to come last in the list, since later folders win over earlier ones.
    EXPECT_TRUE(FontDatabase::fontFolders().endsWith(m_fonts));

    QStringList families = database.families();
    families.sort();
    // Three font files give two families, as the regular and the bold face share one. The lists
    // are sorted before the comparison, so the order of the search does not matter here.
    EXPECT_EQ(families, (QStringList{QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Sans Mono")}));
    QStringList styles = database.styles(QStringLiteral("DejaVu Sans"));
    styles.sort();
    EXPECT_EQ(styles, (QStringList{QStringLiteral("Bold"), QStringLiteral("Book")}));
    EXPECT_TRUE(database.styles(QStringLiteral("dejavu sans")).isEmpty());
    // Every readable file of the folder was read and logged, the folder not.
    EXPECT_EQ(m_log->lines.size(), 4);
    EXPECT_TRUE(m_log->lines.contains(QStringLiteral("0 Loading font ") + m_fonts + QStringLiteral("/notes.txt")));

    stbtt_fontinfo* bold = database.findFont(QStringLiteral("DejaVu Sans"), QStringLiteral("Bold"));
    ASSERT_NE(bold, nullptr);
    EXPECT_TRUE(pathOf(bold).endsWith(QStringLiteral("DejaVuSans-Bold.ttf")));
    EXPECT_EQ(database.findFont(QStringLiteral("DejaVu Sans"), QStringLiteral("Bold")), bold); // created once
    QString family, style;
    EXPECT_TRUE(Ptv::Font::readFamilyAndStyle(bold, family, style));
    EXPECT_EQ(family, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(style, QStringLiteral("Bold"));
    EXPECT_NE(stbtt_FindGlyphIndex(bold, 'A'), 0);

    // No such style: the family's newest face; letter case matters.
    stbtt_fontinfo* fallback = database.findFont(QStringLiteral("DejaVu Sans"), QStringLiteral("Italic"));
    ASSERT_NE(fallback, nullptr);
    EXPECT_TRUE(Ptv::Font::readFamilyAndStyle(fallback, family, style));
    // The list of styles starts with the newest face, so its first entry names the one used as
    // fallback.
    EXPECT_EQ(style, database.styles(QStringLiteral("DejaVu Sans")).first());
    EXPECT_EQ(database.findFont(QStringLiteral("DejaVu Sans"), QStringLiteral("bold")), fallback);
    EXPECT_EQ(database.findFont(QStringLiteral("dejavu sans"), QStringLiteral("Bold")), nullptr);
    EXPECT_EQ(m_log->lines.size(), 4); // searched once
}

TEST_F(FontDatabaseTest, LaterFoldersWinAndEmptyFoldersSearchAgain)
{
    {
        // The same database is asked again after a file has appeared. A search that registers
        // nothing is not remembered, whereas the test above shows that a successful one is not
        // repeated.
        FontDatabase empty;
        EXPECT_TRUE(empty.families().isEmpty());
        write(QStringLiteral("garbage.ttf"), QByteArray(64, 'x'));
        EXPECT_TRUE(empty.families().isEmpty());
        EXPECT_EQ(m_log->lines.size(), 1); // the second call searched again
        EXPECT_TRUE(empty.families().isEmpty());
        EXPECT_EQ(m_log->lines.size(), 2);
        QFile::remove(m_fonts + QStringLiteral("/garbage.ttf"));
    }
    // The same family and style in Qt's font folder and in the per-user
    // folder: the per-user file was registered later and wins.
    const QStringList qtFolders = QStandardPaths::standardLocations(QStandardPaths::FontsLocation);
    QString writable;
    for (const QString& folder : qtFolders) {
        // Only a folder under the temporary home may be written to; the others belong to the
        // system or the real user. If several match, the last one is taken.
        if (folder.startsWith(m_home.path()))
            writable = folder;
    }
    if (writable.isEmpty()) {
        GTEST_SKIP() << "no font folder of Qt under the home folder";
    }
    install("DejaVuSans.ttf", writable);
    install("DejaVuSans.ttf");
    FontDatabase database;
    stbtt_fontinfo* face = database.findFont(QStringLiteral("DejaVu Sans"), QStringLiteral("Book"));
    EXPECT_TRUE(pathOf(face).startsWith(m_fonts)) << pathOf(face).toStdString();
    // The file that lost is still registered: "Book" is listed twice, once for each folder.
    EXPECT_EQ(database.styles(QStringLiteral("DejaVu Sans")).size(), 2);
}

TEST_F(FontDatabaseTest, CollectionsAndFontsFromMemory)
{
    const QByteArray sans = dejaVu("DejaVuSans.ttf");
    // The order in the list becomes the index of each face: regular 0, bold 1, mono 2. The checks
    // below rely on it.
    write(QStringLiteral("three.ttc"), collectionOf({sans, dejaVu("DejaVuSans-Bold.ttf"), dejaVu("DejaVuSansMono.ttf")}));
    FontDatabase database;
    stbtt_fontinfo* mono = database.findFont(QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Book"));
    stbtt_fontinfo* bold = database.findFont(QStringLiteral("DejaVu Sans"), QStringLiteral("Bold"));
    ASSERT_NE(mono, nullptr);
    ASSERT_NE(bold, nullptr);
    const auto* monoEntry = static_cast<const FontDatabase::FontEntry*>(mono->userdata);
    const auto* boldEntry = static_cast<const FontDatabase::FontEntry*>(bold->userdata);
    EXPECT_EQ(monoEntry->index, 2);
    EXPECT_EQ(boldEntry->index, 1);
    EXPECT_GT(monoEntry->offset, boldEntry->offset);
    EXPECT_EQ(monoEntry->size, boldEntry->size);
    // Both faces read the one copy of the file.
    EXPECT_EQ(monoEntry->faceBytes.constData(), boldEntry->faceBytes.constData());

    // A font added from memory is known by its name only.
    stbtt_fontinfo* added = database.addFontFromData(QStringLiteral("Resource Font"), sans);
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(database.families().contains(QStringLiteral("Resource Font")));
    EXPECT_EQ(database.styles(QStringLiteral("Resource Font")), QStringList{QString()});
    // The only style of this family is the empty one, so a request for "Bold" takes the fallback
    // to the family's newest face.
    EXPECT_EQ(database.findFont(QStringLiteral("Resource Font"), QStringLiteral("Bold")), added);
    // Replacing the bytes of a name keeps the earlier face readable.
    stbtt_fontinfo* replaced = database.addFontFromData(QStringLiteral("Resource Font"), dejaVu("DejaVuSansMono.ttf"));
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(database.findFont(QStringLiteral("Resource Font"), QString()), replaced);
    EXPECT_NE(stbtt_FindGlyphIndex(added, 'Q'), 0);
    // Data that is no font gives nothing.
    EXPECT_EQ(database.addFontFromData(QStringLiteral("Broken"), QByteArray("no font at all")), nullptr);
    EXPECT_EQ(database.findFont(QStringLiteral("Broken"), QString()), nullptr);
}

TEST_F(FontDatabaseTest, DamagedFontFilesRegisterNothing)
{
    const QByteArray sans = dejaVu("DejaVuSans.ttf");
    // Overwrites four bytes at the given place, most significant byte first, in a copy of the
    // font. The original stays whole for the next case.
    auto patched = [&sans](int at, std::uint32_t value) {
        QByteArray bytes = sans;
        qToBigEndian(value, bytes.data() + at);
        return bytes;
    };
    write(QStringLiteral("cut.ttf"), sans.left(300));
    // The first table record starts at byte 12 and its offset field 8 bytes further on, so bytes
    // 20 to 23 change and point far behind the end of the file.
    write(QStringLiteral("table-outside.ttf"), patched(12 + 8, 0x7FFFFFF0)); // first table's offset
    // The count takes the upper two bytes of the value; the two bytes after it in the header
    // become zero. 65535 records of 16 bytes would need 1,048,560 bytes for the directory alone.
    write(QStringLiteral("many-tables.ttf"), patched(4, 0xFFFF0000));        // table count 0xFFFF
    QByteArray collection("ttcf");
    // The file is 16 bytes long but announces 0x7FFFFFFF faces. The one offset it has is 16, which
    // is just the end of the file.
    collection.append(QByteArray::fromHex("00010000" "7FFFFFFF" "00000010"));
    write(QStringLiteral("huge.ttc"), collection);
    // Four bytes: the file ends before the number of tables.
    write(QStringLiteral("tiny.ttf"), QByteArray::fromHex("00010000"));
    FontDatabase database;
    EXPECT_TRUE(database.families().isEmpty());
    // A file is logged before it is known to be a font, hence five lines and no family. families()
    // may be called only once here, because an empty result makes the next call search again and
    // log five more.
    EXPECT_EQ(m_log->lines.size(), 5);
}

TEST_F(FontDatabaseTest, NameRecordsAndTextBoxes)
{
    FontDatabase database;
    stbtt_fontinfo* face = database.addFontFromData(QStringLiteral("Sans"), dejaVu("DejaVuSans.ttf"));
    ASSERT_NE(face, nullptr);
    const QList<Ptv::Font::NameRecord> records = Ptv::Font::readNameRecords(face);
    bool windowsFamily = false, macintoshStyle = false;
    for (const auto& record : records) {
        // Platform 3 with language 1033 is Windows with US English, platform 1 with language 0 is
        // Macintosh with English. Name 1 is the family and name 2 the style. Windows names are
        // stored as UTF-16, so the match with plain bytes also shows that readNameRecords()
        // converts them.
        if (record.platformId == 3 && record.languageId == 1033 && record.nameId == 1)
            windowsFamily = record.text == QByteArray("DejaVu Sans");
        if (record.platformId == 1 && record.languageId == 0 && record.nameId == 2)
            macintoshStyle = record.text == QByteArray("Book");
    }
    EXPECT_TRUE(windowsFamily);
    EXPECT_TRUE(macintoshStyle);
    EXPECT_TRUE(Ptv::Font::readNameRecords(nullptr).isEmpty());

    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(face, &ascent, &descent, &gap);
    const float s = stbtt_ScaleForPixelHeight(face, 32.0f);
    // Starts from 9, so that a zero found afterwards must have been written by the call.
    float x = 9, y = 9, w = 9, h = 9;
    Ptv::Font::measureText(face, 32.0f, 0, nullptr, 0, x, y, w, h);
    EXPECT_EQ(x, 0.0f);
    // The box is measured from the baseline with y pointing down, so its top is the ascent with a
    // minus sign.
    EXPECT_EQ(y, -s * float(ascent));
    EXPECT_EQ(w, 0.0f);
    // stb_truetype gives the descent as a negative number, so subtracting it adds the part below
    // the baseline. Even an empty text is one line high.
    EXPECT_EQ(h, float(ascent - descent + gap) * s);

    const std::uint32_t one[] = {'A'};
    Ptv::Font::measureText(face, 32.0f, 0, one, 1, x, y, w, h);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBox(face, stbtt_FindGlyphIndex(face, 'A'), &x0, &y0, &x1, &y1);
    // For a single letter the box follows the glyph's outline: x starts at its left edge, not at
    // 0, and the width is that of the outline, not the distance to the next letter.
    EXPECT_EQ(x, float(x0) * s);
    EXPECT_EQ(w, float(x1 - x0) * s);

    const std::uint32_t text[] = {'W', 'a', 'v', 'e'};
    // The 10 is a line feed. Nothing comes after it, but the line it opens still counts, so the
    // height is that of two lines.
    const std::uint32_t twoLines[] = {'W', 'a', 'v', 'e', 10};
    float x2 = 0, y2 = 0, w2 = 0, h2 = 0;
    Ptv::Font::measureText(face, 32.0f, 0, text, 4, x, y, w, h);
    Ptv::Font::measureText(face, 32.0f, 0, twoLines, 5, x2, y2, w2, h2);
    EXPECT_EQ(h2, float(ascent - descent + gap) * (2.0f * s));
    EXPECT_GT(w, 0.0f);
    float centred = 0, right = 0, other = 0, top = 0, width = 0, height = 0;
    // The third argument sets how the text lies about its origin: 1 moves x left by half the width
    // and 2 by the whole width. The unknown value 3 acts like 0.
    Ptv::Font::measureText(face, 32.0f, 1, text, 4, centred, top, width, height);
    Ptv::Font::measureText(face, 32.0f, 2, text, 4, right, top, width, height);
    Ptv::Font::measureText(face, 32.0f, 3, text, 4, other, top, width, height);
    EXPECT_EQ(centred, x - w * 0.5f);
    EXPECT_EQ(right, x - w);
    EXPECT_EQ(other, x);

    // A null face leaves the outputs as they were.
    float a = 5, b = 5, c = 5, d = 5;
    Ptv::Font::measureText(nullptr, 32.0f, 0, text, 4, a, b, c, d);
    EXPECT_EQ(a + b + c + d, 20.0f);
}

TEST_F(FontDatabaseTest, FacesOfNoDatabaseAreNotReadAsItsEntries)
{
    // A face the caller made itself, whose user data holds something of its
    // own: the name readers give nothing rather than read it as an entry.
    const QByteArray sans = dejaVu("DejaVuSans.ttf");
    // The face keeps a pointer into sans and does not copy the bytes, so the array has to outlive
    // it.
    stbtt_fontinfo own{};
    ASSERT_NE(stbtt_InitFont(&own, reinterpret_cast<const unsigned char*>(sans.constData()), 0), 0);
    // Read as an entry, its every word would give the font's own size.
    std::uint64_t callerData[32];
    std::fill(std::begin(callerData), std::end(callerData), std::uint64_t(sans.size()));
    own.userdata = callerData;
    QString family, style;
    EXPECT_FALSE(Ptv::Font::readFamilyAndStyle(&own, family, style));
    EXPECT_TRUE(Ptv::Font::readNameRecords(&own).isEmpty());

    // The same bytes as a face of a database read.
    FontDatabase database;
    // Made from the very same bytes, this face can be read. The refusal above thus depends on
    // where the face comes from and not on the font data.
    stbtt_fontinfo* face = database.addFontFromData(QStringLiteral("Sans"), sans);
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(Ptv::Font::readFamilyAndStyle(face, family, style));
    EXPECT_EQ(family, QStringLiteral("DejaVu Sans"));
}

TEST_F(FontDatabaseTest, ACollectionOfManyFacesAtOneOffsetIsReadOnce)
{
    // 20,000 faces of a collection of one font, all at its offset: the face
    // is checked and registered once, not 20,000 times over its tables.
    const QByteArray sans = dejaVu("DejaVuSans.ttf");
    const std::uint32_t faces = 20000;
    // 12 bytes of head and 20,000 offsets of 4 bytes make 80,012. That is a multiple of four
    // already, so the font can follow without padding.
    const std::uint32_t base = 12 + 4 * faces;
    QByteArray bytes = QByteArray("ttcf") + QByteArray::fromHex("00010000");
    QByteArray word(4, '\0');
    qToBigEndian(faces, word.data());
    bytes += word;
    qToBigEndian(base, word.data());
    // The word now holds the offset instead of the face count, and each of the 20,000 entries
    // points to the one font behind the table.
    for (std::uint32_t i = 0; i < faces; ++i)
        bytes += word;
    QByteArray font = sans;
    const int tables = qFromBigEndian<std::uint16_t>(font.constData() + 4);
    for (int t = 0; t < tables; ++t) {
        char* record = font.data() + 12 + 16 * t;
        // Moves the table offsets by the font's place in the file, as collectionOf() does. Once is
        // enough because the font is there only once.
        qToBigEndian(qFromBigEndian<std::uint32_t>(record + 8) + base, record + 8);
    }
    write(QStringLiteral("one-face-many-times.ttc"), bytes + font);
    FontDatabase database;
    // A second registration of the same face would show up as a second "Book", as it does for two
    // files in the test of the folders.
    EXPECT_EQ(database.styles(QStringLiteral("DejaVu Sans")), QStringList{QStringLiteral("Book")});
    stbtt_fontinfo* face = database.findFont(QStringLiteral("DejaVu Sans"), QStringLiteral("Book"));
    ASSERT_NE(face, nullptr);
    EXPECT_NE(stbtt_FindGlyphIndex(face, 'Q'), 0);
}
