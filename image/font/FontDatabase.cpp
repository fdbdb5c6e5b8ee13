#include "image/font/FontDatabase.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <stb/stb_truetype.h>

#include "core/FileDoorQt.h"
#include "core/Log.h"
#include "image/font/CffOutlines.h"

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

// The table of the face with that tag, as stb_truetype finds it: the first
// record of the directory with the tag; false when there is none.
bool fontFindTable(const unsigned char* data, qint64 offset, const char* tag, std::uint64_t& start, std::uint64_t& length)
{
    const qint64 tables = fontBe16(data + offset + 4);
    for (qint64 i = 0; i < tables; ++i) {
        const unsigned char* record = data + offset + 12 + 16 * i;
        if (std::memcmp(record, tag, 4) == 0) {
            start = fontBe32(record + 8);
            length = fontBe32(record + 12);
            return start != 0;
        }
    }
    return false;
}

// The character map subtable that stb_truetype reads: the last Unicode
// record wins. Every read a look-up can make lies inside the bytes.
bool fontCharacterMapIsSound(const unsigned char* data, std::uint64_t size, std::uint64_t cmap, std::uint64_t cmapLength)
{
    if (cmapLength < 4)
        return false;
    const std::uint64_t records = fontBe16(data + cmap + 2);
    if (4 + 8 * records > cmapLength)
        return false;
    std::uint32_t indexMap = 0;
    for (std::uint64_t i = 0; i < records; ++i) {
        const unsigned char* record = data + cmap + 4 + 8 * i;
        const std::uint32_t platform = fontBe16(record);
        const std::uint32_t encoding = fontBe16(record + 2);
        if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))
            indexMap = std::uint32_t(cmap) + fontBe32(record + 4); // wraps like stb_truetype's sum
    }
    if (indexMap == 0)
        return true; // no usable map: stb_truetype refuses the face itself
    const std::uint64_t map = indexMap;
    auto inside = [size, map](std::uint64_t from, std::uint64_t bytes) { return map + from + bytes <= size; };
    if (!inside(0, 4))
        return false;
    switch (fontBe16(data + map)) {
    case 0:
        return inside(0, std::max<std::uint64_t>(6, fontBe16(data + map + 2)));
    case 6:
        return inside(0, 10) && inside(10, 2 * std::uint64_t(fontBe16(data + map + 8)));
    case 4: {
        if (!inside(0, 14))
            return false;
        const std::uint64_t segments = fontBe16(data + map + 6) >> 1;
        // The binary search starts from the header's own search fields; the
        // segment it can reach is bounded by them, whatever they claim.
        const std::uint64_t reach = std::max<std::uint64_t>(segments, (fontBe16(data + map + 8) >> 1)
                                                                          + (fontBe16(data + map + 12) >> 1) + 1);
        const std::uint64_t ends = 14, starts = 14 + 2 * segments + 2, deltas = 14 + 4 * segments + 2,
                            ranges = 14 + 6 * segments + 2;
        if (!inside(ends, 2 * reach) || !inside(starts, 2 * reach) || !inside(deltas, 2 * reach)
            || !inside(ranges, 2 * reach))
            return false;
        for (std::uint64_t item = 0; item < reach; ++item) {
            const std::uint64_t start = fontBe16(data + map + starts + 2 * item);
            const std::uint64_t last = fontBe16(data + map + ends + 2 * item);
            const std::uint64_t rangeOffset = fontBe16(data + map + ranges + 2 * item);
            if (rangeOffset != 0 && start <= last
                && !inside(ranges + 2 * item + rangeOffset + 2 * (last - start), 2))
                return false;
        }
        return true;
    }
    case 12:
    case 13:
        return inside(0, 16) && inside(16, 12 * std::uint64_t(fontBe32(data + map + 12)));
    default:
        // stb_truetype stops on a map it does not know in a debug build.
        return false;
    }
}

// Answer of fontCoverageReach for a coverage table whose arrays leave the bytes.
constexpr qint64 FontUnsoundCoverage = -2;

// The coverage index a coverage table can give at most; -1 when it gives
// none (no glyph, or a format that is not read).
qint64 fontCoverageReach(const unsigned char* data, std::uint64_t size, std::uint64_t table)
{
    if (table + 2 > size)
        return FontUnsoundCoverage;
    const std::uint32_t format = fontBe16(data + table);
    if (format != 1 && format != 2)
        return -1;
    if (table + 4 > size)
        return FontUnsoundCoverage;
    const std::uint64_t count = fontBe16(data + table + 2);
    switch (format) {
    case 1:
        return table + 4 + 2 * count <= size ? qint64(count) - 1 : FontUnsoundCoverage;
    case 2: {
        if (table + 4 + 6 * count > size)
            return FontUnsoundCoverage;
        qint64 reach = -1;
        for (std::uint64_t i = 0; i < count; ++i) {
            const unsigned char* range = data + table + 4 + 6 * i;
            if (fontBe16(range + 2) >= fontBe16(range))
                reach = std::max<qint64>(reach, qint64(fontBe16(range + 4)) + fontBe16(range + 2) - fontBe16(range));
        }
        return reach;
    }
    default:
        return -1;
    }
}

bool fontClassDefinitionIsSound(const unsigned char* data, std::uint64_t size, std::uint64_t table)
{
    if (table + 6 > size)
        return false;
    switch (fontBe16(data + table)) {
    case 1:
        return table + 6 + 2 * std::uint64_t(fontBe16(data + table + 4)) <= size;
    case 2:
        return table + 4 + 6 * std::uint64_t(fontBe16(data + table + 2)) <= size;
    default:
        return true;
    }
}

// The pair adjustments of the GPOS table that stb_truetype reads for
// kerning. The work is bounded too: a look-up walks every lookup and
// subtable, so a table that would take too long is refused as well.
bool fontPositioningIsSound(const unsigned char* data, std::uint64_t size, std::uint64_t gpos)
{
    if (gpos + 10 > size)
        return false;
    if (fontBe16(data + gpos) != 1 || fontBe16(data + gpos + 2) != 0)
        return true; // stb_truetype reads nothing more
    // A kerning look-up visits every pair subtable: their number is kept
    // small; the pair sets checked here are bounded as well.
    constexpr std::uint64_t MaxSubtables = 1u << 16;
    constexpr std::uint64_t MaxSteps = 1u << 24;
    std::uint64_t subtablesSeen = 0, steps = 0;
    const std::uint64_t list = gpos + fontBe16(data + gpos + 8);
    if (list + 2 > size)
        return false;
    const std::uint64_t lookups = fontBe16(data + list);
    if (list + 2 + 2 * lookups > size)
        return false;
    for (std::uint64_t i = 0; i < lookups; ++i) {
        const std::uint64_t lookup = list + fontBe16(data + list + 2 + 2 * i);
        if (lookup + 6 > size)
            return false;
        if (fontBe16(data + lookup) != 2)
            continue;
        const std::uint64_t subtables = fontBe16(data + lookup + 4);
        if (lookup + 6 + 2 * subtables > size)
            return false;
        for (std::uint64_t j = 0; j < subtables; ++j) {
            if (++subtablesSeen > MaxSubtables)
                return false;
            const std::uint64_t table = lookup + fontBe16(data + lookup + 6 + 2 * j);
            if (table + 4 > size)
                return false;
            const qint64 reach = fontCoverageReach(data, size, table + fontBe16(data + table + 2));
            if (reach == FontUnsoundCoverage)
                return false;
            if (reach < 0)
                continue;
            const std::uint32_t format = fontBe16(data + table);
            if (format != 1 && format != 2)
                continue;
            if (table + 8 > size)
                return false;
            if (fontBe16(data + table + 4) != 4 || fontBe16(data + table + 6) != 0)
                continue;
            if (format == 1) {
                if (table + 10 + 2 * std::uint64_t(reach + 1) > size)
                    return false;
                const std::uint64_t pairSets = fontBe16(data + table + 8);
                for (std::uint64_t k = 0; k <= std::uint64_t(reach); ++k) {
                    if (++steps > MaxSteps)
                        return false;
                    const std::uint64_t pairs = table + fontBe16(data + table + 10 + 2 * k);
                    if (pairs + 2 > size || (k < pairSets && pairs + 2 + 4 * std::uint64_t(fontBe16(data + pairs)) > size))
                        return false;
                }
            } else {
                if (table + 16 > size
                    || !fontClassDefinitionIsSound(data, size, table + fontBe16(data + table + 8))
                    || !fontClassDefinitionIsSound(data, size, table + fontBe16(data + table + 10))
                    || table + 16 + 2 * std::uint64_t(fontBe16(data + table + 12)) * fontBe16(data + table + 14) > size)
                    return false;
            }
        }
    }
    return true;
}

// Everything stb_truetype reads to set up a face and to measure text with
// it lies inside the bytes. A face without glyf table has CFF outlines: their
// table is checked as stb_truetype reads it, and `cff` tells where it lies.
bool fontFaceIsSound(const unsigned char* data, qint64 bytes, qint64 offset, CffTable& cff)
{
    const std::uint64_t size = std::uint64_t(bytes);
    std::uint64_t cmap = 0, cmapLength = 0, head = 0, headLength = 0, hhea = 0, hheaLength = 0, hmtx = 0,
                  hmtxLength = 0, loca = 0, locaLength = 0, glyf = 0, glyfLength = 0, maxp = 0, maxpLength = 0,
                  start = 0, length = 0;
    if (!fontFindTable(data, offset, "cmap", cmap, cmapLength) || !fontFindTable(data, offset, "head", head, headLength)
        || !fontFindTable(data, offset, "hhea", hhea, hheaLength) || !fontFindTable(data, offset, "hmtx", hmtx, hmtxLength))
        return false;
    const bool cffOutlines = !fontFindTable(data, offset, "glyf", glyf, glyfLength);
    if (!cffOutlines && !fontFindTable(data, offset, "loca", loca, locaLength))
        return false;
    if (headLength < 54 || hheaLength < 36 || !fontCharacterMapIsSound(data, size, cmap, cmapLength))
        return false;
    std::uint64_t glyphs = 0xFFFF;
    if (fontFindTable(data, offset, "maxp", maxp, maxpLength)) {
        if (maxpLength < 6)
            return false;
        glyphs = fontBe16(data + maxp + 4);
    } else if (cffOutlines) {
        return false; // the glyphs are counted by maxp, and must all have an outline program
    }
    // Horizontal metrics: one long record at least, a bearing for each
    // further glyph.
    const std::uint64_t longMetrics = fontBe16(data + hhea + 34);
    if (longMetrics == 0 || 4 * longMetrics + 2 * (glyphs > longMetrics ? glyphs - longMetrics : 0) > hmtxLength)
        return false;
    if (cffOutlines) {
        // stb_truetype reads the first table of that tag.
        if (!fontFindTable(data, offset, "CFF ", start, length) || !cffTableIsSound(data, size, start, length, cff)
            || glyphs > cff.glyphs)
            return false;
    }
    // Glyph locations: each glyph's header (its box) inside the glyf table.
    const std::uint32_t locaFormat = fontBe16(data + head + 50);
    if (!cffOutlines && locaFormat < 2) {
        const std::uint64_t entry = locaFormat == 0 ? 2 : 4;
        if ((glyphs + 1) * entry > locaLength)
            return false;
        auto location = [&](std::uint64_t glyph) {
            return locaFormat == 0 ? 2 * std::uint64_t(fontBe16(data + loca + 2 * glyph))
                                   : std::uint64_t(fontBe32(data + loca + 4 * glyph));
        };
        for (std::uint64_t glyph = 0; glyph < glyphs; ++glyph) {
            const std::uint64_t from = location(glyph), to = location(glyph + 1);
            if (from > to || (from < to && (to > glyfLength || to - from < 10)))
                return false;
        }
    }
    if (fontFindTable(data, offset, "kern", start, length)) {
        // Format 0 pairs of the first subtable, when it is horizontal.
        if (length < 4 || (fontBe16(data + start + 2) >= 1
                           && (length < 12 || (fontBe16(data + start + 8) == 1
                                               && 18 + 6 * std::uint64_t(fontBe16(data + start + 10)) > length))))
            return false;
    }
    if (fontFindTable(data, offset, "GPOS", start, length) && !fontPositioningIsSound(data, size, start))
        return false;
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

// A collection's faces are read from this many at most: each face's tables
// are checked in whole, and the faces of a collection may share them.
constexpr int MostFacesOfAFile = 256;

// The faces of a font file to read, as (index, offset): a collection's
// faces at one offset are one face, read once; and their table directories
// must fit in the file apart from each other (their records, the header
// counted as one, add up to at most what its bytes hold), so that a small
// collection whose many faces share one directory, or overlap theirs, does
// not have the same tables checked again and again. The faces past that,
// or past `MostFacesOfAFile`, are not read.
std::vector<std::pair<int, int>> fontFacesToRead(const QByteArray& bytes)
{
    std::vector<std::pair<int, int>> faces;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const std::uint64_t size = std::uint64_t(bytes.size());
    std::unordered_set<int> offsets;
    std::uint64_t records = 0;
    const int count = std::min(fontFaceCount(bytes), MostFacesOfAFile);
    for (int index = 0; index < count; ++index) {
        const int offset = fontFaceOffset(bytes, index);
        if (offset < 0)
            break;
        if (!offsets.insert(offset).second || std::uint64_t(offset) + 12 > size)
            continue;
        records += 1 + fontBe16(data + offset + 4);
        if (records * 16 > size)
            break;
        faces.emplace_back(index, offset);
    }
    return faces;
}

// A face over the bytes at the offset, or null when they hold none. With
// `outlines`, the CFF glyph programs of the face (when it has them) are run
// once, counted, so that no glyph of a face handed out takes unbounded work.
std::unique_ptr<stbtt_fontinfo> fontInitFace(const QByteArray& bytes, int offset, bool outlines)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    CffTable cff;
    if (!fontDirectoryIsSound(data, bytes.size(), offset) || !fontFaceIsSound(data, bytes.size(), offset, cff))
        return nullptr;
    auto face = std::make_unique<stbtt_fontinfo>();
    if (!stbtt_InitFont(face.get(), data, offset))
        return nullptr;
    if (face->cff.size) {
        boundCffReads(*face, cff);
        if (outlines && !cffGlyphProgramsAreBounded(*face, face->numGlyphs, cff))
            return nullptr;
    }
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

// The faces the databases made, with the entry of each: a face is read as
// an entry only when it is one of these. A face made elsewhere may carry
// anything in its user data.
struct FontFaceRegistry
{
    std::mutex mutex;
    std::unordered_map<const stbtt_fontinfo*, const FontDatabase::FontEntry*> entries;
};

FontFaceRegistry& fontFaces()
{
    static FontFaceRegistry registry;
    return registry;
}

void fontAdoptFace(const stbtt_fontinfo* face, const FontDatabase::FontEntry* entry)
{
    FontFaceRegistry& registry = fontFaces();
    const std::lock_guard<std::mutex> lock(registry.mutex);
    if (entry)
        registry.entries[face] = entry;
    else
        registry.entries.erase(face);
}

// The bytes behind a face of a database, known through its entry; -1 for
// a face that belongs to no database.
qint64 fontSizeOf(const stbtt_fontinfo* face)
{
    if (!face || !face->data)
        return -1;
    FontFaceRegistry& registry = fontFaces();
    const std::lock_guard<std::mutex> lock(registry.mutex);
    const auto found = registry.entries.find(face);
    if (found == registry.entries.end() || found->second != face->userdata)
        return -1;
    return found->second->faceBytes.size();
}

// The glyph of a code point, 0 (the missing glyph) for a value that is no
// code point or a map entry past the face's glyphs: the metrics are read
// for glyphs of the face only.
int fontGlyphOf(const stbtt_fontinfo* face, std::uint32_t codePoint)
{
    if (codePoint > 0x10FFFF)
        return 0;
    const int glyph = stbtt_FindGlyphIndex(face, int(codePoint));
    return glyph >= 0 && glyph < face->numGlyphs ? glyph : 0;
}

QString fontTr(const char* text)
{
    return FontDatabase::tr(text);
}

} // namespace

FontDatabase::FontEntry::FontEntry() = default;

FontDatabase::FontEntry::~FontEntry()
{
    if (parsedFace)
        fontAdoptFace(parsedFace.get(), nullptr);
}

stbtt_fontinfo* FontDatabase::FontEntry::face(QMap<QString, QByteArray>& fileData)
{
    if (parsedFace)
        return parsedFace.get();
    auto stored = fileData.find(path);
    if (stored == fileData.end())
        stored = fileData.insert(path, readFileBytes(path));
    std::unique_ptr<stbtt_fontinfo> created = fontInitFace(stored.value(), offset, true);
    if (!created)
        return nullptr;
    faceBytes = stored.value();
    created->userdata = this;
    parsedFace = std::move(created);
    fontAdoptFace(parsedFace.get(), this);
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
        for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Readable, QDir::Unsorted)) { // file door: font-files
            const QString path = file.absoluteFilePath();
            Ptv::Core::Log::info(QStringLiteral("FontDatabase"), fontTr("Loading font ") + path);
            const QByteArray bytes = readFileBytes(path);
            for (const auto& [index, offset] : fontFacesToRead(bytes)) {
                if (!fontInitFace(bytes, offset, false))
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
    std::unique_ptr<stbtt_fontinfo> face = fontInitFace(data, 0, true);
    if (!face)
        return nullptr;
    auto entry = std::make_unique<FontEntry>();
    entry->size = data.size();
    entry->faceBytes = data;
    face->userdata = entry.get();
    entry->parsedFace = std::move(face);
    fontAdoptFace(entry->parsedFace.get(), entry.get());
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
        const int glyph = fontGlyphOf(face, codePoints[i]);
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
            lineWidth += advance + stbtt_GetGlyphKernAdvance(face, glyph, fontGlyphOf(face, codePoints[i + 1]));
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
    QByteArray bytes;
    if (!Ptv::Core::FileDoorQt::readFile(path, MaxFontFileBytes, bytes))
        return QByteArray();
    return bytes;
}

} // namespace Ptv::Font
