#pragma once

// The checks that let the font database hand out faces whose glyphs are
// CFF outlines (OpenType "CFF " table) to stb_truetype: the library reads
// that table through its own bounded buffers, but sets them up assuming the
// table reaches half a gigabyte past its start, and runs glyph programs
// whose subroutine calls can multiply the work without end. Everything it
// reads is checked against the table's bytes first, its buffers are then
// bounded by the table, and the glyph programs are run once, counted.

#include <cstdint>

struct stbtt_fontinfo;

namespace Ptv::Font {

/// Where the CFF outlines of a face lie in the font's bytes.
struct CffTable
{
    std::uint64_t start = 0;
    std::uint64_t length = 0;
    /// Offset of the FDSelect data in the table for a CID font; 0 otherwise.
    std::uint64_t fdSelect = 0;
    /// The number of glyph programs (the CharStrings index count).
    std::uint64_t glyphs = 0;
};

/// Whether every read stb_truetype makes of the table at `start` (of
/// `length` bytes, inside the `size` bytes of `data`) to set up a face
/// stays inside the table, and the indexes it reads glyph programs and
/// subroutines through later hold offsets inside it. Fills `table`.
bool cffTableIsSound(const unsigned char* data, std::uint64_t size, std::uint64_t start, std::uint64_t length,
                     CffTable& table);

/// Bounds the CFF reads of a face set up by stb_truetype over a table that
/// `cffTableIsSound` accepted: no read can leave the table.
void boundCffReads(stbtt_fontinfo& face, const CffTable& table);

/// Whether the glyph program of every glyph below `glyphs` ends within a
/// bounded number of steps (subroutine calls included), and all of them
/// together within a number proportional to the table's size. Run on a
/// face bounded by `boundCffReads`.
bool cffGlyphProgramsAreBounded(const stbtt_fontinfo& face, int glyphs, const CffTable& table);

} // namespace Ptv::Font
