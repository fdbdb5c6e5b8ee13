#include "image/font/FontDatabase.h"

#include <algorithm>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <stb/stb_truetype.h>

#include "core/Log.h"

namespace Ptv::Font {

namespace {

// Font bytes are trusted by stb_truetype; everything below checks counts,
// offsets and lengths against the number of bytes before anything is read.

std::uint32_t fontBe16(const unsigned char* p)
{
    return std::uint32_t(p[0]) << 8 | p[1];
}

std::uint32_t fontBe32(const unsigned char* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// The table directory at `offset` and every table it lists lie inside the bytes.
bool fontDirectoryIsSound(const unsigned char* data, qint64 size, qint64 offset)
{
    if (!data || offset < 0 || offset + 12 > size)
        return false;
    const qint64 tables = fontBe16(data + offset + 4);
    if (offset + 12 + 16 * tables > size)
        return false;
    for (qint64 i = 0; i < tables; ++i) {
        const unsigned char* record = data + offset + 12 + 16 * i;
        if (std::uint64_t(fontBe32(record + 8)) + fontBe32(record + 12) > std::uint64_t(size))
            return false;
    }
    return true;
}

int fontFaceCount(const QByteArray& bytes)
{
    if (bytes.size() < 12)
        return 0;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const int count = stbtt_GetNumberOfFonts(data);
    if (count > 1 || (count == 1 && std::memcmp(data, "ttcf", 4) == 0))
        return int(std::min<qint64>(count, (bytes.size() - 12) / 4)); // offsets must fit
    return count;
}

int fontFaceOffset(const QByteArray& bytes, int index)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    if (std::memcmp(data, "ttcf", 4) == 0 && 12 + 4 * (qint64(index) + 1) > bytes.size())
        return -1;
    return stbtt_GetFontOffsetForIndex(data, index);
}

// A face over the bytes at the offset, or null when they hold none.
std::unique_ptr<stbtt_fontinfo> fontInitFace(const QByteArray& bytes, int offset)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    if (!fontDirectoryIsSound(data, bytes.size(), offset))
        return nullptr;
    auto face = std::make_unique<stbtt_fontinfo>();
    if (!stbtt_InitFont(face.get(), data, offset))
        return nullptr;
    return face;
}

// The `name` table of the face at `offset`: its start and length, or false.
bool fontNameTable(const unsigned char* data, qint64 size, qint64 offset, qint64& start, qint64& length)
{
    if (!fontDirectoryIsSound(data, size, offset))
        return false;
    const qint64 tables = fontBe16(data + offset + 4);
    for (qint64 i = 0; i < tables; ++i) {
        const unsigned char* record = data + offset + 12 + 16 * i;
        if (std::memcmp(record, "name", 4) == 0) {
            start = fontBe32(record + 8);
            length = fontBe32(record + 12);
            return start != 0 && length >= 6;
        }
    }
    return false;
}

struct FontNameRecordView
{
    int platform, encoding, language, name;
    const unsigned char* text;
    qint64 length;
};

// Calls `visit` for each record of the name table whose string lies inside
// the table; `visit` answers false to stop.
template <typename Visit>
bool fontVisitNames(const unsigned char* data, qint64 size, qint64 offset, Visit visit)
{
    qint64 start = 0, length = 0;
    if (!fontNameTable(data, size, offset, start, length))
        return false;
    const unsigned char* table = data + start;
    const qint64 count = fontBe16(table + 2);
    const qint64 storage = fontBe16(table + 4);
    if (count == 0 || 6 + 12 * count > length)
        return false;
    for (qint64 i = 0; i < count; ++i) {
        const unsigned char* r = table + 6 + 12 * i;
        const qint64 textLength = fontBe16(r + 8);
        const qint64 textOffset = storage + fontBe16(r + 10);
        if (textOffset + textLength > length)
            continue;
        if (!visit(FontNameRecordView{int(fontBe16(r)), int(fontBe16(r + 2)), int(fontBe16(r + 4)),
                                      int(fontBe16(r + 6)), table + textOffset, textLength}))
            return true;
    }
    return true;
}

QString fontUtf16BigEndian(const unsigned char* text, qint64 length)
{
    QString result;
    for (qint64 i = 0; i + 1 < length; i += 2)
        result.append(QChar(char16_t(fontBe16(text + i))));
    return result;
}

bool fontReadFamilyAndStyle(const unsigned char* data, qint64 size, qint64 offset, QString& family, QString& style)
{
    bool haveFamily = false;
    bool haveStyle = false;
    fontVisitNames(data, size, offset, [&](const FontNameRecordView& r) {
        QString text;
        if (r.platform == 1 && r.encoding == 0 && r.language == 0)
            text = QString::fromUtf8(reinterpret_cast<const char*>(r.text), qsizetype(r.length));
        else if ((r.platform == 3 && r.encoding == 1 && r.language == 1033)
                 || (r.platform == 0 && r.encoding == 0 && r.language == 0))
            text = fontUtf16BigEndian(r.text, r.length);
        else
            return true;
        if (r.name == 1 && !haveFamily) {
            family = text;
            haveFamily = true;
        } else if (r.name == 2 && !haveStyle) {
            style = text;
            haveStyle = true;
        }
        return !(haveFamily && haveStyle);
    });
    return haveFamily && haveStyle;
}

// The bytes behind a face of the database: known through its entry.
qint64 fontSizeOf(const stbtt_fontinfo* face)
{
    if (!face || !face->userdata || !face->data)
        return -1;
    return static_cast<const FontDatabase::FontEntry*>(face->userdata)->faceBytes.size();
}

QString fontTr(const char* text)
{
    return FontDatabase::tr(text);
}

} // namespace

FontDatabase::FontEntry::FontEntry() = default;
FontDatabase::FontEntry::~FontEntry() = default;

stbtt_fontinfo* FontDatabase::FontEntry::face(QMap<QString, QByteArray>& fileData)
{
    if (parsedFace)
        return parsedFace.get();
    auto stored = fileData.find(path);
    if (stored == fileData.end())
        stored = fileData.insert(path, readFileBytes(path));
    std::unique_ptr<stbtt_fontinfo> created = fontInitFace(stored.value(), offset);
    if (!created)
        return nullptr;
    faceBytes = stored.value();
    created->userdata = this;
    parsedFace = std::move(created);
    return parsedFace.get();
}

FontDatabase::FontDatabase()
    : QObject(nullptr)
{
}

FontDatabase::~FontDatabase()
{
    m_fileData.clear();
    m_fonts.clear();
}

QStringList FontDatabase::fontFolders()
{
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::FontsLocation);
    folders.append(QDir::homePath() + QStringLiteral("/AppData/Local/Microsoft/Windows/Fonts"));
    return folders;
}

void FontDatabase::registerEntry(const QString& family, std::unique_ptr<FontEntry> entry)
{
    auto& entries = m_fonts[family];
    if (entries.empty())
        m_familyOrder.append(family);
    entries.push_front(std::move(entry));
}

void FontDatabase::scanFontFolders()
{
    for (const QString& folder : fontFolders()) {
        const QDir dir(folder);
        if (!dir.exists())
            continue;
        for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Readable, QDir::Unsorted)) {
            const QString path = file.absoluteFilePath();
            Ptv::Core::Log::info(QStringLiteral("FontDatabase"), fontTr("Loading font ") + path);
            const QByteArray bytes = readFileBytes(path);
            const int faces = fontFaceCount(bytes);
            for (int index = 0; index < faces; ++index) {
                const int offset = fontFaceOffset(bytes, index);
                if (offset < 0)
                    break;
                if (!fontInitFace(bytes, offset))
                    continue;
                QString family, style;
                if (!fontReadFamilyAndStyle(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(),
                                            offset, family, style))
                    continue;
                auto entry = std::make_unique<FontEntry>();
                entry->path = path;
                entry->style = style;
                entry->index = index;
                entry->offset = offset;
                entry->size = bytes.size();
                registerEntry(family, std::move(entry));
            }
        }
    }
}

QStringList FontDatabase::families()
{
    if (m_fonts.empty())
        scanFontFolders();
    return m_familyOrder;
}

QStringList FontDatabase::styles(const QString& family)
{
    if (m_fonts.empty())
        scanFontFolders();
    QStringList result;
    const auto found = m_fonts.find(family);
    if (found != m_fonts.end()) {
        for (const auto& entry : found->second)
            result.append(entry->style);
    }
    return result;
}

stbtt_fontinfo* FontDatabase::findFont(const QString& family, const QString& style)
{
    if (m_fonts.empty())
        scanFontFolders();
    const auto found = m_fonts.find(family);
    if (found == m_fonts.end() || found->second.empty())
        return nullptr;
    for (const auto& entry : found->second) {
        if (entry->style == style)
            return entry->face(m_fileData);
    }
    return found->second.front()->face(m_fileData);
}

stbtt_fontinfo* FontDatabase::addFontFromData(const QString& name, const QByteArray& data)
{
    if (m_fonts.empty())
        scanFontFolders();
    m_fileData.insert(name, data);
    std::unique_ptr<stbtt_fontinfo> face = fontInitFace(data, 0);
    if (!face)
        return nullptr;
    auto entry = std::make_unique<FontEntry>();
    entry->size = data.size();
    entry->faceBytes = data;
    face->userdata = entry.get();
    entry->parsedFace = std::move(face);
    stbtt_fontinfo* result = entry->parsedFace.get();
    registerEntry(name, std::move(entry));
    return result;
}

bool readFamilyAndStyle(const stbtt_fontinfo* face, QString& family, QString& style)
{
    const qint64 size = fontSizeOf(face);
    if (size < 0)
        return false;
    return fontReadFamilyAndStyle(face->data, size, face->fontstart, family, style);
}

QList<NameRecord> readNameRecords(const stbtt_fontinfo* face)
{
    QList<NameRecord> records;
    const qint64 size = fontSizeOf(face);
    if (size < 0)
        return records;
    fontVisitNames(face->data, size, face->fontstart, [&records](const FontNameRecordView& r) {
        NameRecord record{r.platform, r.encoding, r.language, r.name, QByteArray()};
        if (r.language == 1033)
            record.text = fontUtf16BigEndian(r.text, r.length).toUtf8();
        else
            record.text = QByteArray(reinterpret_cast<const char*>(r.text), qsizetype(r.length));
        records.append(record);
        return true;
    });
    return records;
}

void measureText(const stbtt_fontinfo* face, float pixelHeight, int alignment, const std::uint32_t* codePoints,
                 unsigned count, float& x, float& y, float& width, float& height)
{
    if (!face)
        return;
    int minX = 0, maxWidth = 0, lineWidth = 0, lines = 1;
    for (unsigned i = 0; i < count; ++i) {
        const bool lineFeed = codePoints[i] == 10;
        const int glyph = stbtt_FindGlyphIndex(face, int(codePoints[i]));
        if (i == 0 || codePoints[i - 1] == 10) {
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            stbtt_GetGlyphBox(face, glyph, &x0, &y0, &x1, &y1);
            if (i == 0 || x0 < minX)
                minX = x0;
        }
        if (lineFeed)
            lines += 1;
        const bool last = i + 1 == count;
        if (last || codePoints[i + 1] == 10) {
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            stbtt_GetGlyphBox(face, glyph, &x0, &y0, &x1, &y1);
            lineWidth += x1;
            maxWidth = std::max(maxWidth, lineWidth);
            lineWidth = 0;
        } else if (!lineFeed) {
            int advance = 0, bearing = 0;
            stbtt_GetGlyphHMetrics(face, glyph, &advance, &bearing);
            lineWidth += advance + stbtt_GetGlyphKernAdvance(face, glyph, stbtt_FindGlyphIndex(face, int(codePoints[i + 1])));
        }
    }
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(face, &ascent, &descent, &lineGap);
    const float scale = stbtt_ScaleForPixelHeight(face, pixelHeight);
    x = float(minX) * scale;
    y = -scale * float(ascent);
    width = float(maxWidth - minX) * scale;
    height = float(ascent - descent + lineGap) * (float(lines) * scale);
    if (alignment == 1)
        x -= width * 0.5f;
    else if (alignment == 2)
        x -= width;
}

QByteArray readFileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

} // namespace Ptv::Font
