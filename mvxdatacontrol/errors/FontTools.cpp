/*
 * Finds font faces by name and measures text with them. A lookup asks the font database first,
 * then treats the family as the URL of a resource whose bytes are checked, rebuilt and added to
 * the database. The check walks the TrueType tables and compares their offsets, counts and glyph
 * ids with the real sizes, since the font library reads them without knowing where the buffer
 * ends. Names travel as one string holding family and style.
 */
#include "mvxdatacontrol/errors/FontTools.h"

#include <algorithm>
#include <map>

#include <QFontMetrics>
#include <QStringList>
#include <QUrl>

#include "core/ComponentsTable.h"
#include "core/UVTileCoordinate.h"
#include "data/BaseObject.h"
#include "image/font/FontDatabase.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/graph/ResourceResolver.h"
#include "mvxdatacontrol/resources/ResourceListener.h"

namespace Ptv::MVXDataControl::FontTools {

namespace {

// Larger input is refused before any table is read; exactly this size still passes.
constexpr qint64 maxFontBytes = 32 * 1024 * 1024;

// ---- Reading font tables within their bounds ------------------------------------

quint32 fontToolsBe16(const QByteArray& bytes, qint64 at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + at;
    return quint32(p[0]) << 8 | p[1];
}

// Like its 16-bit sibling it does no bounds check, so the caller must have proved that the bytes
// exist. The unsigned view keeps bytes of 0x80 and above from being sign-extended.
quint32 fontToolsBe32(const QByteArray& bytes, qint64 at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + at;
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

// Position of a table from the start of the font. The fields are 64-bit so that the sum of two
// 32-bit values from the file cannot wrap round.
struct FontToolsTable
{
    qint64 offset = 0;
    qint64 length = 0;
};

/// A view of one table: reads outside it answer false.
class FontToolsView
{
public:
    // Keeps a reference to the bytes, which must outlive the view. The table itself is not tested
    // here: sanitizeFontData has already refused tables that reach past the end of the data.
    FontToolsView(const QByteArray& bytes, FontToolsTable table)
        : m_bytes(bytes)
        , m_table(table)
    {
    }
    qint64 length() const { return m_table.length; }
    bool has(qint64 at, qint64 count) const { return at >= 0 && count >= 0 && at + count <= m_table.length; }
    bool u8(qint64 at, quint32& value) const
    {
        if (!has(at, 1))
            return false;
        value = quint32(static_cast<unsigned char>(m_bytes.at(m_table.offset + at)));
        return true;
    }
    bool u16(qint64 at, quint32& value) const
    {
        if (!has(at, 2))
            return false;
        value = fontToolsBe16(m_bytes, m_table.offset + at);
        return true;
    }
    bool u32(qint64 at, quint32& value) const
    {
        if (!has(at, 4))
            return false;
        value = fontToolsBe32(m_bytes, m_table.offset + at);
        return true;
    }

private:
    const QByteArray& m_bytes;
    FontToolsTable m_table;
};

/// Whether the glyph ids a character map subtable (at `at` in the cmap
/// view) produces all lie below `glyphs`, and whatever the font library
/// reads of it lies inside it.
bool fontToolsCmapSubtableIsSound(const FontToolsView& cmap, qint64 at, quint32 glyphs)
{
    // Formats 0, 4 and 6 keep a 16-bit length at byte 2, formats 12 and 13 a 32-bit length at byte
    // 4. Any other format fails the check.
    quint32 format = 0;
    if (!cmap.u16(at, format))
        return false;
    quint32 length = 0;
    if (format == 0 || format == 4 || format == 6) {
        if (!cmap.u16(at + 2, length))
            return false;
    } else if (format == 12 || format == 13) {
        if (!cmap.u32(at + 4, length))
            return false;
    } else {
        return false;
    }
    if (!cmap.has(at, length))
        return false;
    // Offsets below are relative to the subtable and stay inside it.
    auto u16 = [&](qint64 offset, quint32& value) { return offset + 2 <= qint64(length) && cmap.u16(at + offset, value); };
    auto u32 = [&](qint64 offset, quint32& value) { return offset + 4 <= qint64(length) && cmap.u32(at + offset, value); };

    if (format == 0) {
        if (length < 6 + 256)
            return false;
        // Runs to the declared length rather than stopping after 256 entries, so surplus bytes
        // must be valid glyph ids too.
        for (qint64 i = 6; i < qint64(length); ++i) {
            quint32 glyph = 0;
            if (!cmap.u8(at + i, glyph) || glyph >= glyphs)
                return false;
        }
        return true;
    }
    if (format == 6) {
        quint32 count = 0;
        // The ids follow a 10-byte header, two bytes each: a count of 3 needs a length of at least
        // 16.
        if (!u16(8, count) || 10 + 2 * qint64(count) > qint64(length))
            return false;
        for (quint32 i = 0; i < count; ++i) {
            quint32 glyph = 0;
            if (!u16(10 + 2 * qint64(i), glyph) || glyph >= glyphs)
                return false;
        }
        return true;
    }
    if (format == 12 || format == 13) {
        quint32 groups = 0;
        if (!u32(12, groups) || 16 + 12 * qint64(groups) > qint64(length))
            return false;
        for (quint32 i = 0; i < groups; ++i) {
            quint32 first = 0, last = 0, glyph = 0;
            const qint64 record = 16 + 12 * qint64(i);
            if (!u32(record, first) || !u32(record + 4, last) || !u32(record + 8, glyph) || last < first)
                return false;
            // Format 12 numbers the glyphs of a group consecutively, while format 13 gives one
            // glyph to the whole group. Characters 65 to 90 starting at glyph 10 reach glyph 35 in
            // format 12 but stay at 10 in format 13. The 64-bit sum keeps a huge start glyph from
            // wrapping to a small one.
            const quint64 highest = format == 12 ? quint64(glyph) + (last - first) : glyph;
            if (highest >= glyphs)
                return false;
        }
        return true;
    }
    // Format 4: segment arrays, the binary search's steps and every glyph id
    // the segments give.
    quint32 segCountX2 = 0, searchRange = 0, rangeShift = 0;
    if (!u16(6, segCountX2) || !u16(8, searchRange) || !u16(12, rangeShift))
        return false;
    const qint64 segments = segCountX2 / 2;
    if (segments == 0 || 16 + 8 * segments > qint64(length))
        return false;
    // These header fields steer the search through the segment ends, so they must not lead beyond
    // the last segment. With 39 segments, a searchRange of 64 and a rangeShift of 14 give 7 + 32 =
    // 39, which just passes.
    if (rangeShift / 2 >= quint32(segments) || rangeShift / 2 + searchRange / 2 > quint32(segments))
        return false;
    for (qint64 i = 0; i < segments; ++i) {
        quint32 end = 0, start = 0, delta = 0, rangeOffset = 0;
        if (!u16(14 + 2 * i, end) || !u16(16 + 2 * segments + 2 * i, start) ||
            !u16(16 + 4 * segments + 2 * i, delta) || !u16(16 + 6 * segments + 2 * i, rangeOffset))
            return false;
        // An inverted segment covers no character and has no glyph ids to check.
        if (end < start)
            continue;
        if (rangeOffset == 0) {
            // The 32-bit counter lets the loop end when a segment closes at 0xffff, where a 16-bit
            // one would wrap. Delta is added modulo 65536: character 0x41 with delta 0xffc3 gives
            // glyph 4.
            for (quint32 c = start; c <= end; ++c) {
                const quint32 glyph = (c + delta) & 0xffff;
                if (glyph >= glyphs)
                    return false;
            }
            continue;
        }
        // The range offset counts from the place where it is itself stored. With two segments, the
        // entry of the second lies at byte 30, so an offset of 2 leads to byte 32, the first one
        // after the segment arrays.
        const qint64 position = 16 + 6 * segments + 2 * i;
        for (quint32 c = start; c <= end; ++c) {
            quint32 glyph = 0;
            if (!u16(position + rangeOffset + 2 * qint64(c - start), glyph) || glyph >= glyphs)
                return false;
        }
    }
    return true;
}

} // namespace

// Returns a new font file made of checked tables, or an empty array as soon as a required part
// fails. Later steps rely on sizes proved by earlier ones, so the order of the checks matters.
QByteArray sanitizeFontData(const QByteArray& bytes)
{
    const qint64 size = bytes.size();
    if (size < 12 || size > maxFontBytes)
        return {};
    const quint32 version = fontToolsBe32(bytes, 0);
    if (version != 0x00010000u && version != 0x74727565u /* "true" */)
        return {};
    const qint64 tableCount = fontToolsBe16(bytes, 4);
    // A 12-byte header is followed by one 16-byte record for each table.
    if (12 + 16 * tableCount > size)
        return {};
    std::map<QByteArray, FontToolsTable> tables;
    for (qint64 i = 0; i < tableCount; ++i) {
        const qint64 record = 12 + 16 * i;
        FontToolsTable table;
        table.offset = fontToolsBe32(bytes, record + 8);
        table.length = fontToolsBe32(bytes, record + 12);
        if (table.offset + table.length > size)
            return {};
        // For a repeated tag the first record wins, and both the checks and the rebuilt file use
        // that one.
        tables.emplace(bytes.mid(record, 4), table);
    }
    auto table = [&](const char* tag) -> const FontToolsTable* {
        const auto found = tables.find(QByteArray(tag));
        return found == tables.end() ? nullptr : &found->second;
    };
    const FontToolsTable* head = table("head");
    const FontToolsTable* maxp = table("maxp");
    const FontToolsTable* hhea = table("hhea");
    const FontToolsTable* hmtx = table("hmtx");
    const FontToolsTable* cmap = table("cmap");
    const FontToolsTable* loca = table("loca");
    const FontToolsTable* glyf = table("glyf");
    if (!head || !maxp || !hhea || !hmtx || !cmap || !loca || !glyf)
        return {};

    quint32 locaFormat = 0, glyphs = 0, longMetrics = 0;
    if (!FontToolsView(bytes, *head).u16(50, locaFormat) || head->length < 54 || locaFormat > 1)
        return {};
    if (!FontToolsView(bytes, *maxp).u16(4, glyphs) || glyphs == 0)
        return {};
    // The metrics table holds 4 bytes for each long entry and 2 for each remaining glyph. With 100
    // glyphs and 40 long entries it needs 160 + 120 = 280 bytes. Having longMetrics no larger than
    // glyphs keeps the unsigned subtraction from wrapping.
    if (hhea->length < 36 || !FontToolsView(bytes, *hhea).u16(34, longMetrics) || longMetrics == 0 ||
        longMetrics > glyphs)
        return {};
    if (hmtx->length < 4 * qint64(longMetrics) + 2 * qint64(glyphs - longMetrics))
        return {};

    // Glyph locations: every glyph with an outline has its box inside glyf.
    const FontToolsView locations(bytes, *loca);
    const qint64 entry = locaFormat == 0 ? 2 : 4;
    // There is one entry more than there are glyphs, because a glyph ends where the next one
    // starts. 100 glyphs in the short format need 202 bytes.
    if (loca->length < (qint64(glyphs) + 1) * entry)
        return {};
    // Short entries store half the offset, so 50 means byte 100. The results of the reads can be
    // ignored because the size test above covers every index used.
    auto location = [&](quint32 glyph) -> qint64 {
        quint32 value = 0;
        if (locaFormat == 0) {
            locations.u16(glyph * 2, value);
            return qint64(value) * 2;
        }
        locations.u32(glyph * 4, value);
        return qint64(value);
    };
    for (quint32 glyph = 0; glyph < glyphs; ++glyph) {
        const qint64 at = location(glyph);
        const qint64 next = location(glyph + 1);
        if (at > glyf->length || next > glyf->length)
            return {};
        // Equal offsets mark a glyph without an outline. Any other needs room for its 10-byte
        // header, which holds the contour count and the box.
        if (at != next && at + 10 > glyf->length)
            return {};
    }

    // Character maps the library may choose: every one must be sound, and
    // one must exist.
    const FontToolsView maps(bytes, *cmap);
    quint32 mapCount = 0;
    if (!maps.u16(2, mapCount) || 4 + 8 * qint64(mapCount) > cmap->length)
        return {};
    bool usable = false;
    for (quint32 i = 0; i < mapCount; ++i) {
        quint32 platform = 0, encoding = 0, offset = 0;
        maps.u16(4 + 8 * qint64(i), platform);
        maps.u16(6 + 8 * qint64(i), encoding);
        maps.u32(8 + 8 * qint64(i), offset);
        // Accepts the Unicode platform, and Windows with its basic (1) or full (10) Unicode
        // encoding. Other maps are passed over: they neither fail the font nor make it usable.
        const bool chosen = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        if (!chosen)
            continue;
        // Offset 0 would point back at the header of the cmap table itself.
        if (offset == 0 || !fontToolsCmapSubtableIsSound(maps, offset, glyphs))
            return {};
        usable = true;
    }
    if (!usable)
        return {};

    // Kerning pairs of the first subtable, as the library reads them.
    const FontToolsTable* kern = table("kern");
    if (kern) {
        const FontToolsView pairs(bytes, *kern);
        quint32 subtables = 0, coverage = 0, count = 0;
        // Pairs start at byte 18 and take 6 bytes each, so 10 pairs need 78 bytes. The coverage
        // value is read only to prove that it is there.
        const bool sound = pairs.u16(2, subtables) && (subtables == 0 || (pairs.u16(8, coverage) && pairs.u16(10, count) &&
                                                                          18 + 6 * qint64(count) <= kern->length));
        if (!sound)
            kern = nullptr; // left out: text measures without kerning
    }

    // The face rebuilt from the tables checked above only (positioning and
    // substitution tables, outlines of other kinds and the rest stay out).
    std::map<QByteArray, const FontToolsTable*> kept{{"cmap", cmap}, {"glyf", glyf}, {"head", head}, {"hhea", hhea},
                                                     {"hmtx", hmtx}, {"loca", loca}, {"maxp", maxp}};
    if (kern)
        kept.emplace("kern", kern);
    if (const FontToolsTable* name = table("name"))
        kept.emplace("name", name);
    QByteArray result;
    auto put16 = [&result](quint32 value) {
        result.append(char((value >> 8) & 0xff));
        result.append(char(value & 0xff));
    };
    auto put32 = [&](quint32 value) {
        put16(value >> 16);
        put16(value & 0xffff);
    };
    const quint32 count = quint32(kept.size());
    quint32 power = 1, log2 = 0;
    // Finds the largest power of two not above the table count, for the search fields of the
    // header. Seven tables give 4 and log2 2, hence 64, 2 and 48; eight give 8 and log2 3, hence
    // 128, 3 and 0.
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    put32(0x00010000u);
    put16(count);
    put16(power * 16);
    put16(log2);
    put16(count * 16 - power * 16);
    qint64 dataAt = 12 + 16 * qint64(count);
    // The map yields the tags in ascending order, as a font directory requires. The checksum field
    // is written as zero.
    for (const auto& [tag, source] : kept) {
        result.append(tag);
        put32(0);
        put32(quint32(dataAt));
        put32(quint32(source->length));
        // Rounds up to a multiple of 4 while the record keeps the true length: 54 bytes advance
        // the position by 56. This must match the padding written below, or the later offsets
        // would be wrong.
        dataAt += (source->length + 3) & ~qint64(3);
    }
    // Has to visit the tables in the same order as the directory loop, whose offsets were computed
    // in advance.
    for (const auto& [tag, source] : kept) {
        result.append(bytes.mid(source->offset, source->length));
        while (result.size() % 4)
            result.append('\0');
    }
    return result;
}

// Splits at the last '|', or failing that at the first 0x1f character. "a|b|Bold" gives "a|b" and
// "Bold". "Sans" alone gets the style "Regular", whereas "Sans|" gets an empty one.
void splitFontName(const QString& fontName, QString& family, QString& style)
{
    qsizetype at = fontName.lastIndexOf(QLatin1Char('|'));
    if (at < 0)
        at = fontName.indexOf(QChar(0x1f));
    if (at >= 0) {
        family = fontName.left(at);
        style = fontName.mid(at + 1);
        return;
    }
    family = fontName;
    style = QStringLiteral("Regular");
}

// An empty style leaves out the separator, and splitFontName then reads the name back as
// "Regular".
QString makeFontName(const QString& family, const QString& style)
{
    return style.isEmpty() ? family : family + QLatin1Char('|') + style;
}

stbtt_fontinfo* findFontIn(Ptv::Font::FontDatabase* database, const QString& fontName)
{
    if (!database || fontName.isEmpty())
        return nullptr;
    QString family;
    QString style;
    splitFontName(fontName, family, style);
    if (stbtt_fontinfo* face = database->findFont(family, style))
        return face;
    // The database does not know the face, so the family is tried as the address of a resource.
    // The style plays no part from here on.
    const DataController::ObjectBox object = DataController::getObjectFromQUrl(QUrl(family, QUrl::TolerantMode));
    auto* resource = dynamic_cast<Ptv::MVXData::Content::Resource*>(object.get());
    // Tested before getOrCreate, so that no listener is requested for a resource outside the live
    // tree.
    if (!resource || !resource->isAttachedToRoot())
        return nullptr;
    ResourceListener* listener = ResourceListener::getOrCreate(ResourceListener::ResourceBox(resource));
    if (!listener)
        return nullptr;
    const ResourceListener::ResolverHandle handle = listener->getResolver(Ptv::Core::UVTileCoordinate::invalid());
    auto* resolver = handle ? dynamic_cast<ResourceResolver*>(handle->get()) : nullptr;
    if (!resolver)
        return nullptr;
    // Bytes from a package reach the font library only in the checked form.
    const QByteArray bytes = sanitizeFontData(resolver->getContent());
    if (bytes.isEmpty())
        return nullptr;
    // Stored under the family alone, without the style part of the requested name.
    return database->addFontFromData(family, bytes);
}

// Gives null when no font database is registered, through the null test in findFontIn.
stbtt_fontinfo* findFont(const QString& fontName)
{
    const QSharedPointer<Ptv::Font::FontDatabase> database =
        Ptv::Core::ComponentsTable::getComponent<Ptv::Font::FontDatabase>();
    return findFontIn(database.data(), fontName);
}

QString getDefaultFontFamily()
{
    const QSharedPointer<Ptv::Font::FontDatabase> database =
        Ptv::Core::ComponentsTable::getComponent<Ptv::Font::FontDatabase>();
    if (!database)
        return QString();
    QStringList families = database->families();
    if (families.isEmpty())
        return QString();
    // Taking the smallest name makes the choice independent of the order in which the database
    // lists its families. The comparison is by character code, so "Zeta" comes before "alpha".
    return *std::min_element(families.begin(), families.end(),
                             [](const QString& a, const QString& b) { return a < b; });
}

void getTextBlockSize(const QFontMetrics& metrics, const QString& text, int& width, int& height)
{
    // Empty text still splits into one empty line, so it measures one line high and, by the
    // minimum below, 1 wide. Two lines at a spacing of 16 give a height of 32.
    const QStringList lines = text.split(QLatin1Char('\n'));
    width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.boundingRect(line).width());
    height = metrics.lineSpacing() * int(lines.size());
    if (width == 0)
        width = 1;
    if (height == 0)
        height = metrics.lineSpacing();
}

void getTextBox(const stbtt_fontinfo* face, float pixelSize, int alignment, const std::vector<std::uint32_t>& codePoints,
                float& x, float& y, float& width, float& height)
{
    Ptv::Font::measureText(face, pixelSize, alignment, codePoints.data(), unsigned(codePoints.size()), x, y, width,
                           height);
}

std::vector<std::uint32_t> toCodePoints(const QString& text)
{
    std::vector<std::uint32_t> codes;
    codes.reserve(std::size_t(text.size()));
    for (const QChar c : text)
        codes.push_back(c.unicode());
    return codes;
}

// Goes through the QString overload so that both give the same codes for the same text.
std::vector<std::uint32_t> toCodePoints(const std::string& utf8)
{
    return toCodePoints(QString::fromStdString(utf8));
}

} // namespace Ptv::MVXDataControl::FontTools
