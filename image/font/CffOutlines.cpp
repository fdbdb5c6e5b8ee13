#include "image/font/CffOutlines.h"

#include <algorithm>
#include <climits>
#include <unordered_set>
#include <vector>

#include <stb/stb_truetype.h>

namespace Ptv::Font {

namespace {

/// A read-only window on bytes that reads the way stb_truetype's buffers
/// do: past its end a byte reads as 0 and the cursor stays, a seek outside
/// it goes to its end. Used over windows already known to lie inside the
/// font's bytes, to find the values stb_truetype finds.
struct CffWindow
{
    const unsigned char* data = nullptr;
    std::int64_t size = 0;
    std::int64_t cursor = 0;

    static CffWindow of(const stbtt__buf& buffer) { return {buffer.data, buffer.size, 0}; }

    std::uint32_t get8()
    {
        if (cursor >= size)
            return 0;
        return data[cursor++];
    }
    std::uint32_t peek8() const { return cursor >= size ? 0 : data[cursor]; }
    void seek(std::int64_t offset) { cursor = (offset > size || offset < 0) ? size : offset; }
    void skip(std::int64_t offset) { seek(cursor + offset); }
    std::uint32_t get(int bytes)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | get8();
        return value;
    }
    /// A window on `length` bytes at `offset`; empty when they do not fit.
    CffWindow range(std::int64_t offset, std::int64_t length) const
    {
        if (offset < 0 || length < 0 || offset > size || length > size - offset)
            return {};
        return {data + offset, length, 0};
    }
};

/// A dictionary operand as stb_truetype reads it (a 32-bit pattern).
std::uint32_t cffOperand(CffWindow& window)
{
    const std::uint32_t b0 = window.get8();
    if (b0 >= 32 && b0 <= 246)
        return b0 - 139;
    if (b0 >= 247 && b0 <= 250)
        return (b0 - 247) * 256 + window.get8() + 108;
    if (b0 >= 251 && b0 <= 254)
        return std::uint32_t(-std::int32_t((b0 - 251) * 256) - std::int32_t(window.get8()) - 108);
    if (b0 == 28)
        return window.get(2);
    if (b0 == 29)
        return window.get(4);
    return 0;
}

void cffSkipOperand(CffWindow& window)
{
    if (window.peek8() == 30) {
        window.skip(1);
        while (window.cursor < window.size) {
            const std::uint32_t v = window.get8();
            if ((v & 0xF) == 0xF || (v >> 4) == 0xF)
                break;
        }
    } else {
        cffOperand(window);
    }
}

/// The operands of the dictionary entry with the key, as stb_truetype finds
/// them (the first entry with the key; none when there is none).
CffWindow cffDictEntry(CffWindow dictionary, int key)
{
    dictionary.seek(0);
    while (dictionary.cursor < dictionary.size) {
        const std::int64_t start = dictionary.cursor;
        while (dictionary.peek8() >= 28)
            cffSkipOperand(dictionary);
        const std::int64_t end = dictionary.cursor;
        int op = int(dictionary.get8());
        if (op == 12)
            op = int(dictionary.get8()) | 0x100;
        if (op == key)
            return dictionary.range(start, end - start);
    }
    return dictionary.range(0, 0);
}

void cffDictIntegers(const CffWindow& dictionary, int key, int count, std::uint32_t* out)
{
    CffWindow operands = cffDictEntry(dictionary, key);
    for (int i = 0; i < count && operands.cursor < operands.size; ++i)
        out[i] = cffOperand(operands);
}

/// Entry `i` of an index window, as stb_truetype takes it.
CffWindow cffIndexEntry(CffWindow index, std::int64_t i)
{
    index.seek(0);
    const std::int64_t count = index.get(2);
    const int offsize = int(index.get8());
    index.skip(i * offsize);
    const std::int64_t start = std::int32_t(index.get(offsize));
    const std::int64_t end = std::int32_t(index.get(offsize));
    return index.range(2 + (count + 1) * offsize + start, end - start);
}

std::int64_t cffIndexCount(CffWindow index)
{
    index.seek(0);
    return index.get(2);
}

// ---- The table walk of the face set-up, with every read checked ------------------------------

/// Reads inside [0, size) of the table only: any read or seek outside marks
/// the walk as failed.
struct CffStrictCursor
{
    const unsigned char* data = nullptr;
    std::int64_t size = 0;
    std::int64_t cursor = 0;
    bool sound = true;

    std::uint32_t get8()
    {
        if (cursor < 0 || cursor >= size) {
            sound = false;
            return 0;
        }
        return data[cursor++];
    }
    std::uint32_t get(int bytes)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | get8();
        return value;
    }
    void seek(std::int64_t offset)
    {
        if (offset < 0 || offset > size || offset > INT_MAX)
            sound = false;
        else
            cursor = offset;
    }
};

/// An index of the table: where it lies and how many entries it has.
struct CffIndex
{
    std::int64_t start = 0;
    std::int64_t length = 0;
    std::int64_t count = 0;
};

/// Reads the index at the cursor as stb_truetype does, and checks that its
/// offsets and its data lie inside the table: every offset at least 1 and
/// at most the last one, which ends the data. `work` counts the offsets
/// read and bounds them all together.
bool cffReadIndex(CffStrictCursor& cursor, CffIndex& index, std::int64_t& work)
{
    index.start = cursor.cursor;
    index.count = cursor.get(2);
    if (index.count != 0) {
        const int offsize = int(cursor.get8());
        if (!cursor.sound || offsize < 1 || offsize > 4)
            return false;
        const std::int64_t offsets = cursor.cursor;
        const std::int64_t arrayEnd = offsets + (index.count + 1) * offsize;
        if (arrayEnd > cursor.size)
            return false;
        work -= index.count + 1;
        if (work < 0)
            return false;
        cursor.seek(arrayEnd - offsize);
        const std::int64_t last = cursor.get(offsize);
        if (last < 1 || arrayEnd + last - 1 > cursor.size)
            return false;
        cursor.seek(offsets);
        for (std::int64_t i = 0; i < index.count; ++i) {
            const std::int64_t offset = cursor.get(offsize);
            if (offset < 1 || offset > last)
                return false;
        }
        cursor.seek(arrayEnd + last - 1);
    }
    index.length = cursor.cursor - index.start;
    return cursor.sound;
}

/// The window of a checked index.
CffWindow cffIndexWindow(const CffStrictCursor& cursor, const CffIndex& index)
{
    return {cursor.data + index.start, index.length, 0};
}

/// The local subroutines of a font dictionary (the top one, or one of a
/// CID font's): its private dictionary and the index it points at must lie
/// inside the table. Indexes met before (by position) are not read again.
bool cffCheckSubroutines(CffStrictCursor cursor, const CffWindow& fontDictionary, std::int64_t& work,
                         std::unordered_set<std::int64_t>& seen)
{
    std::uint32_t privateLocation[2] = {0, 0};
    cffDictIntegers(fontDictionary, 18, 2, privateLocation);
    if (!privateLocation[1] || !privateLocation[0])
        return true;
    const std::int64_t offset = std::int32_t(privateLocation[1]);
    const std::int64_t length = std::int32_t(privateLocation[0]);
    if (offset < 0 || length < 0)
        return true; // stb_truetype takes no private dictionary
    if (offset + length > cursor.size)
        return false;
    std::uint32_t subroutines = 0;
    cffDictIntegers(CffWindow{cursor.data + offset, length, 0}, 19, 1, &subroutines);
    if (!subroutines)
        return true;
    const std::int64_t position = std::int32_t(privateLocation[1] + subroutines);
    if (!seen.insert(position).second)
        return true;
    cursor.seek(position);
    CffIndex index;
    return cursor.sound && cffReadIndex(cursor, index, work);
}

// ---- Glyph programs, counted ---------------------------------------------------------

/// The subroutine `n` of an index with the bias of its size.
CffWindow cffSubroutine(const CffWindow& index, std::int64_t n)
{
    const std::int64_t count = cffIndexCount(index);
    std::int64_t bias = 107;
    if (count >= 33900)
        bias = 32768;
    else if (count >= 1240)
        bias = 1131;
    n += bias;
    if (n < 0 || n >= count)
        return {};
    return cffIndexEntry(index, n);
}

/// The local subroutines of a dictionary, as stb_truetype finds them over
/// the bounded table.
CffWindow cffLocalSubroutines(const CffWindow& table, const CffWindow& fontDictionary)
{
    std::uint32_t privateLocation[2] = {0, 0};
    cffDictIntegers(fontDictionary, 18, 2, privateLocation);
    if (!privateLocation[1] || !privateLocation[0])
        return {};
    const CffWindow privateDictionary =
        table.range(std::int32_t(privateLocation[1]), std::int32_t(privateLocation[0]));
    std::uint32_t subroutines = 0;
    cffDictIntegers(privateDictionary, 19, 1, &subroutines);
    if (!subroutines)
        return {};
    CffWindow at = table;
    at.seek(std::int32_t(privateLocation[1] + subroutines));
    const std::int64_t start = at.cursor;
    const std::int64_t count = at.get(2);
    if (count) {
        const int offsize = int(at.get8());
        at.skip(offsize * count);
        at.skip(std::int64_t(at.get(offsize)) - 1);
    }
    return at.range(start, at.cursor - start);
}

/// The font dictionary of each glyph below `glyphs` of a CID font, as
/// stb_truetype finds it; false (a glyph without one, or ranges that do not
/// ascend) when some glyph has none in [0, dictionaries).
bool cffGlyphSelectors(const stbtt_fontinfo& face, int glyphs, std::int64_t dictionaries, std::vector<int>& selectors)
{
    selectors.assign(std::size_t(glyphs), -1);
    CffWindow select = CffWindow::of(face.fdselect);
    const std::uint32_t format = select.get8();
    if (format == 0) {
        for (int glyph = 0; glyph < glyphs; ++glyph)
            selectors[std::size_t(glyph)] = 1 + glyph < select.size ? select.data[1 + glyph] : 0;
    } else if (format == 3) {
        // Ranges follow each other: glyphs [start, end) take the range's
        // dictionary. Each glyph then lies in one range only, the one
        // stb_truetype's walk stops at.
        const std::int64_t ranges = select.get(2);
        std::int64_t start = select.get(2);
        for (std::int64_t i = 0; i < ranges; ++i) {
            const int value = int(select.get8());
            const std::int64_t end = select.get(2);
            if (end <= start)
                return false;
            for (std::int64_t glyph = start; glyph < std::min<std::int64_t>(end, glyphs); ++glyph)
                selectors[std::size_t(glyph)] = value;
            start = end;
        }
    }
    return std::all_of(selectors.begin(), selectors.end(),
                       [dictionaries](int selector) { return selector >= 0 && selector < dictionaries; });
}

/// The local subroutines of a glyph: the top dictionary's, or for a CID
/// font those of the glyph's font dictionary (found once per dictionary).
struct CffLocalSubroutines
{
    const stbtt_fontinfo& face;
    const std::vector<int>& selectors;
    std::vector<CffWindow> byDictionary;
    std::vector<bool> found;

    CffWindow of(int glyph)
    {
        if (!face.fdselect.size)
            return CffWindow::of(face.subrs);
        const int selector = selectors[std::size_t(glyph)];
        if (std::size_t(selector) >= byDictionary.size()) {
            byDictionary.resize(std::size_t(selector) + 1);
            found.resize(std::size_t(selector) + 1, false);
        }
        if (!found[std::size_t(selector)]) {
            byDictionary[std::size_t(selector)] =
                cffLocalSubroutines(CffWindow::of(face.cff), cffIndexEntry(CffWindow::of(face.fontdicts), selector));
            found[std::size_t(selector)] = true;
        }
        return byDictionary[std::size_t(selector)];
    }
};

/// Runs the glyph program the way stb_truetype does, drawing nothing: the
/// number of steps it takes, or more than `budget` when it takes more.
std::int64_t cffCountGlyphSteps(const stbtt_fontinfo& face, int glyph, CffLocalSubroutines& locals,
                                std::int64_t budget)
{
    int inHeader = 1, maskBits = 0, depth = 0, sp = 0;
    bool hasSubroutines = false;
    float stack[48];
    CffWindow callers[10];
    CffWindow subroutines = CffWindow::of(face.subrs);
    CffWindow program = cffIndexEntry(CffWindow::of(face.charstrings), glyph);
    std::int64_t steps = 0;
    while (program.cursor < program.size) {
        if (++steps > budget)
            return steps;
        int i = 0;
        bool clearStack = true;
        const std::uint32_t b0 = program.get8();
        switch (b0) {
        case 0x13: // hintmask
        case 0x14: // cntrmask
            if (inHeader)
                maskBits += sp / 2;
            inHeader = 0;
            program.skip((maskBits + 7) / 8);
            break;
        case 0x01:
        case 0x03:
        case 0x12:
        case 0x17: // stems
            maskBits += sp / 2;
            break;
        case 0x15:
            inHeader = 0;
            if (sp < 2)
                return steps;
            break;
        case 0x04:
        case 0x16:
            inHeader = 0;
            if (sp < 1)
                return steps;
            break;
        case 0x05:
            if (sp < 2)
                return steps;
            break;
        case 0x06:
        case 0x07:
            if (sp < 1)
                return steps;
            break;
        case 0x1E:
        case 0x1F:
            if (sp < 4)
                return steps;
            break;
        case 0x08:
            if (sp < 6)
                return steps;
            break;
        case 0x18: // rcurveline
            if (sp < 8)
                return steps;
            for (; i + 5 < sp - 2; i += 6) {
            }
            if (i + 1 >= sp)
                return steps;
            break;
        case 0x19: // rlinecurve
            if (sp < 8)
                return steps;
            for (; i + 1 < sp - 6; i += 2) {
            }
            if (i + 5 >= sp)
                return steps;
            break;
        case 0x1A:
        case 0x1B:
            if (sp < 4)
                return steps;
            break;
        case 0x0A: // callsubr
            if (!hasSubroutines) {
                subroutines = locals.of(glyph);
                hasSubroutines = true;
            }
            [[fallthrough]];
        case 0x1D: { // callgsubr
            if (sp < 1)
                return steps;
            const int v = int(stack[--sp]);
            if (depth >= 10)
                return steps;
            callers[depth++] = program;
            program = cffSubroutine(b0 == 0x0A ? subroutines : CffWindow::of(face.gsubrs), v);
            if (program.size == 0)
                return steps;
            program.cursor = 0;
            clearStack = false;
            break;
        }
        case 0x0B: // return
            if (depth <= 0)
                return steps;
            program = callers[--depth];
            clearStack = false;
            break;
        case 0x0E: // endchar
            return steps;
        case 0x0C: {
            const std::uint32_t b1 = program.get8();
            const int needed = b1 == 0x22 ? 7 : b1 == 0x23 ? 13 : b1 == 0x24 ? 9 : b1 == 0x25 ? 11 : -1;
            if (needed < 0 || sp < needed)
                return steps;
            break;
        }
        default: {
            if (b0 != 255 && b0 != 28 && b0 < 32)
                return steps;
            float value = 0.0f;
            if (b0 == 255) {
                value = float(std::int32_t(program.get(4))) / 0x10000;
            } else {
                program.skip(-1);
                value = float(std::int16_t(cffOperand(program)));
            }
            if (sp >= 48)
                return steps;
            stack[sp++] = value;
            clearStack = false;
            break;
        }
        }
        if (clearStack)
            sp = 0;
    }
    return steps;
}

} // namespace

bool cffTableIsSound(const unsigned char* data, std::uint64_t size, std::uint64_t start, std::uint64_t length,
                     CffTable& table)
{
    // Buffers of stb_truetype are at most a gigabyte.
    if (!data || start > size || length > size - start || length >= 0x40000000u || start > std::uint64_t(INT_MAX))
        return false;
    CffStrictCursor cursor{data + start, std::int64_t(length)};
    // Offsets read to check indexes: as many as the table has bytes, with
    // room for small tables.
    std::int64_t work = std::int64_t(length) + 4096;

    cursor.seek(2);
    cursor.seek(cursor.get8()); // header size
    CffIndex names, topDictionaries, strings, globalSubroutines;
    if (!cursor.sound || !cffReadIndex(cursor, names, work) || !cffReadIndex(cursor, topDictionaries, work)
        || topDictionaries.count < 1)
        return false;
    const CffWindow topDictionary = cffIndexEntry(cffIndexWindow(cursor, topDictionaries), 0);
    if (!cffReadIndex(cursor, strings, work) || !cffReadIndex(cursor, globalSubroutines, work))
        return false;

    std::uint32_t charStrings = 0, programType = 2, fdArray = 0, fdSelect = 0;
    cffDictIntegers(topDictionary, 17, 1, &charStrings);
    cffDictIntegers(topDictionary, 0x100 | 6, 1, &programType);
    cffDictIntegers(topDictionary, 0x100 | 36, 1, &fdArray);
    cffDictIntegers(topDictionary, 0x100 | 37, 1, &fdSelect);
    std::unordered_set<std::int64_t> seen;
    if (!cffCheckSubroutines(cursor, topDictionary, work, seen) || programType != 2 || charStrings == 0)
        return false;

    table = CffTable();
    if (fdArray) {
        // A CID font: its font dictionaries, the subroutines of each, and
        // where glyphs find their dictionary.
        if (!fdSelect || std::int64_t(std::int32_t(fdSelect)) <= 0 || std::int64_t(fdSelect) > cursor.size)
            return false;
        cursor.seek(std::int32_t(fdArray));
        CffIndex fontDictionaries;
        if (!cursor.sound || !cffReadIndex(cursor, fontDictionaries, work))
            return false;
        const CffWindow dictionaries = cffIndexWindow(cursor, fontDictionaries);
        for (std::int64_t i = 0; i < fontDictionaries.count; ++i) {
            if (!cffCheckSubroutines(cursor, cffIndexEntry(dictionaries, i), work, seen))
                return false;
        }
        table.fdSelect = fdSelect;
    }
    cursor.seek(std::int32_t(charStrings));
    CffIndex programs;
    if (!cursor.sound || !cffReadIndex(cursor, programs, work))
        return false;
    table.start = start;
    table.length = length;
    table.glyphs = std::uint64_t(programs.count);
    return true;
}

void boundCffReads(stbtt_fontinfo& face, const CffTable& table)
{
    if (!face.cff.size)
        return;
    face.cff.size = int(table.length);
    if (face.fdselect.size)
        face.fdselect.size = int(table.length - table.fdSelect);
}

bool cffGlyphProgramsAreBounded(const stbtt_fontinfo& face, int glyphs, const CffTable& table)
{
    // A glyph program has its subroutines nested ten deep at most, but each
    // may call the next many times over: the steps are counted, per glyph
    // and for all glyphs together.
    constexpr std::int64_t StepsPerGlyph = 1 << 16;
    std::int64_t total = 16 * std::int64_t(table.length) + (1 << 20);
    if (glyphs < 0 || std::uint64_t(glyphs) > table.glyphs)
        return false;
    // Every glyph of a CID font has a font dictionary.
    std::vector<int> selectors;
    if (face.fdselect.size
        && !cffGlyphSelectors(face, glyphs, cffIndexCount(CffWindow::of(face.fontdicts)), selectors))
        return false;
    CffLocalSubroutines locals{face, selectors, {}, {}};
    for (int glyph = 0; glyph < glyphs; ++glyph) {
        const std::int64_t steps = cffCountGlyphSteps(face, glyph, locals, std::min(StepsPerGlyph, total));
        if (steps > StepsPerGlyph || steps > total)
            return false;
        total -= steps;
    }
    return true;
}

} // namespace Ptv::Font
