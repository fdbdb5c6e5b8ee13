#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace Ptv::Image::Plugins::DeclaredData {

class FileBytes;

/// The header of a JPEG stream, read from its bytes as libjpeg reads it
/// under FreeImage: from the start of the image, marker by marker (bytes
/// that are no marker skipped up to the next one, and markers libjpeg does
/// not know stepped over without a segment, as FreeImage has it do), to the
/// start of the scan or an error. Gives the size of its frame and where its
/// APP0 and APP1 segments (which hold JFIF
/// extensions and Exif data) lie.
class JpegHeader
{
public:
    /// Reads the stream of the bytes from `at` to `end`.
    JpegHeader(FileBytes& bytes, std::uint64_t at, std::uint64_t end);

    /// The first frame's sides and components were read.
    bool hasFrame() const { return m_frame; }
    std::uint64_t width() const { return m_width; }
    std::uint64_t height() const { return m_height; }
    std::uint64_t components() const { return m_components; }
    /// What libjpeg keeps of an image of several scans: every coefficient of
    /// every component, over its whole blocks.
    std::uint64_t coefficientBytes() const;

    /// The data of every APP1 segment before the scan (or the end), each
    /// from its first byte to its end.
    const std::vector<std::pair<std::uint64_t, std::uint64_t>>& app1Segments() const { return m_app1; }
    /// The same of every APP0 segment (JFIF data and its extensions).
    const std::vector<std::pair<std::uint64_t, std::uint64_t>>& app0Segments() const { return m_app0; }

    /// libjpeg decodes every block of the components of a scan for each
    /// scan, whatever the scan holds (a refinement scan of a few bytes can
    /// cover the image), and FreeImage has it do so twice, once while it
    /// reads the header alone. A scan costs each block the coefficients of
    /// its band (Ss to Se of a progressive scan, all 64 of a sequential
    /// one) and `BlockOverhead` more, what taking up a block costs whatever
    /// its band (a DC scan, or an AC scan's end-of-band run). The scans of
    /// an image may cost at most this many passes over all its blocks of
    /// 64 coefficients each: an encoder's progressive scans take a few (a
    /// scan for each coefficient and a refinement scan for each, 127
    /// scans, cost 16).
    ///
    /// A progressive scan that brings each coefficient of its band a bit
    /// it had not (the first scan of the coefficient, or the refinement of
    /// the bit below the last one sent) is not weighed against the bound:
    /// a coefficient takes at most one first scan and 13 refinements, so
    /// such scans cost at most 14 scans of one coefficient each for every
    /// coefficient of the image (a scan for each bit of each coefficient,
    /// as libjpeg writes and reads without a warning, 704 scans of a grey
    /// image from the eleventh bit down). Only the scans that bring some
    /// coefficient nothing new, scans repeated above all, are. All the
    /// scans together cost at most what the longest progression does (or
    /// the bound, when more): scans bringing nothing new come on top of a
    /// long progression only within what it leaves.
    static constexpr std::uint64_t MostPassesOverTheImage = 64;
    /// The scans that bring a coefficient a bit it never had: its first
    /// and a refinement of each bit below (libjpeg reads bit 13 down).
    static constexpr std::uint64_t MostScansOfACoefficient = 14;
    static constexpr std::uint64_t BlockOverhead = 8;
    /// What a scan costs a block when it decodes `band` coefficients of it.
    static constexpr std::uint64_t blockCost(std::uint64_t band) { return band + BlockOverhead; }

    /// What an arithmetic-coded scan costs a block beyond what a
    /// Huffman-coded one of its band does: libjpeg decodes a decision for
    /// every block at least where Huffman codes give a whole run of ends of
    /// band at once. libjpeg-turbo's instructions for the scans of a grey
    /// image, arithmetic against Huffman coding: 2.15 times for scans of
    /// one coefficient each (9 a block in Huffman coding, about 19 in
    /// arithmetic), 0.9 to 1.14 times for refinements of the DC coefficient
    /// or of a whole band.
    static constexpr std::uint64_t ArithmeticBlockOverhead = 11;

    /// What the walk of the scans behind the header finds.
    struct Scans
    {
        /// The scans cost at most `MostPassesOverTheImage` full passes over
        /// the image's blocks (true without a frame or a scan).
        bool withinBound = true;
        /// What they cost libjpeg, by their coding: each scan's blocks at
        /// `blockCost` of its band, and `ArithmeticBlockOverhead` more when
        /// arithmetic coded; up to where the walk stopped.
        std::uint64_t work = 0;
        /// Where the walk stopped: libjpeg reads the stream at least that
        /// far.
        std::uint64_t end = 0;
        /// The APP0 and APP1 segments libjpeg meets between the scans
        /// (which it keeps for FreeImage as it keeps those of the header).
        std::vector<std::pair<std::uint64_t, std::uint64_t>> app0;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> app1;
    };

    /// Walks the scans behind the header as libjpeg walks them, to the end
    /// of the image (or to a marker or a scan it stops at), once, up to
    /// where the bound is passed.
    Scans scans(FileBytes& bytes) const;

    /// Where the frame's segment and the first scan's header lie (0: none):
    /// two headers of one file that share both lead libjpeg through the
    /// same scans.
    std::uint64_t frameAt() const { return m_frameAt; }
    std::uint64_t scanAt() const { return m_scan; }
    /// Where the walk of the header stopped.
    std::uint64_t stoppedAt() const { return m_stop; }

private:
    /// The blocks of each component of the frame, rounded up to its whole
    /// sampling units.
    std::vector<std::uint64_t> componentBlocks() const;

    bool m_frame = false;
    /// The frame is progressive (Huffman or arithmetic coded), and its
    /// scans are arithmetic coded.
    bool m_progressive = false;
    bool m_arithmetic = false;
    std::uint64_t m_frameAt = 0;
    std::uint64_t m_stop = 0;
    std::uint64_t m_width = 0;
    std::uint64_t m_height = 0;
    std::uint64_t m_components = 0;
    /// Each component's horizontal and vertical sampling factors.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> m_sampling;
    /// Each component's identifier, as scans name it.
    std::vector<int> m_componentIds;
    /// Where the length of the first scan's header lies (0: no scan), and
    /// the end of the stream.
    std::uint64_t m_scan = 0;
    std::uint64_t m_end = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> m_app0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> m_app1;
};

} // namespace Ptv::Image::Plugins::DeclaredData
