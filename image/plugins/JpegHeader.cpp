#include "image/plugins/JpegHeader.h"

#include <algorithm>
#include <array>

#include "image/plugins/FileBytes.h"

namespace Ptv::Image::Plugins::DeclaredData {

namespace {

// What libjpeg, as FreeImage drives it, does with a marker met in the
// header: reads a segment of the length that follows it (a frame being
// one), stops (the end of the header, or an error FreeImage does not get
// past), or goes on right behind it: markers without a segment, and the
// markers libjpeg does not know, which FreeImage lets it step over as if
// they were none.
enum class MarkerKind
{
    Segment,
    Frame,
    Stop,
    Next
};

MarkerKind markerKind(int marker)
{
    switch (marker) {
    case 0xC0: // baseline, extended and progressive frames, Huffman or arithmetic
    case 0xC1:
    case 0xC2:
    case 0xC9:
    case 0xCA:
        return MarkerKind::Frame;
    case 0xC3: // lossless and hierarchical frames: libjpeg refuses them
    case 0xC5:
    case 0xC6:
    case 0xC7:
    case 0xC8:
    case 0xCB:
    case 0xCD:
    case 0xCE:
    case 0xCF:
    case 0xD8: // a second start of image
    case 0xD9: // the end of the image, before a scan
    case 0xDA: // the start of the scan: the end of the header
        return MarkerKind::Stop;
    case 0xC4: // Huffman and arithmetic tables, quantisation tables,
    case 0xCC: // the number of lines, the restart interval, application
    case 0xDB: // segments and comments
    case 0xDC:
    case 0xDD:
    case 0xFE:
        return MarkerKind::Segment;
    default:
        return marker >= 0xE0 && marker <= 0xEF ? MarkerKind::Segment : MarkerKind::Next;
    }
}

} // namespace

JpegHeader::JpegHeader(FileBytes& bytes, std::uint64_t at, std::uint64_t end)
{
    const auto byte = [&bytes, end](std::uint64_t position) { return position < end ? bytes.at(position) : -1; };
    m_stop = at;
    if (byte(at) != 0xFF || byte(at + 1) != 0xD8)
        return;
    at += 2;
    // Where the walk stops, whichever way it leaves.
    struct Stop
    {
        std::uint64_t& stop;
        const std::uint64_t& at;
        ~Stop() { stop = at; }
    } stop{m_stop, at};
    while (true) {
        // libjpeg's search for the next marker: anything up to a 0xFF is
        // skipped, then the fill bytes; 0xFF 0x00 is no marker.
        int marker = 0;
        do {
            while (byte(at) >= 0 && byte(at) != 0xFF)
                ++at;
            while (byte(at) == 0xFF)
                ++at;
            marker = byte(at++);
        } while (marker == 0);
        if (marker < 0)
            return;
        const MarkerKind kind = markerKind(marker);
        if (marker == 0xDA && m_frame) {
            m_scan = at;
            m_end = end;
        }
        if (kind == MarkerKind::Stop || (kind == MarkerKind::Frame && m_frame))
            return; // a second frame is an error too
        if (kind == MarkerKind::Next)
            continue;
        if (byte(at + 1) < 0)
            return;
        const std::uint64_t length = std::uint64_t(byte(at)) << 8 | std::uint64_t(byte(at + 1));
        // An application segment, a comment or a line count shorter than
        // its length word holds nothing: libjpeg reads on behind that word.
        // Any other short segment is an error.
        const bool variable = (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE || marker == 0xDC;
        if (length < 2 && variable) {
            at += 2;
            continue;
        }
        if (length < 2 || length > end - at)
            return; // libjpeg stops at a segment that does not fit
        if (kind == MarkerKind::Frame) {
            // libjpeg refuses a frame whose length is not that of its
            // components, or whose sampling factors are not 1 to 4.
            const int components = byte(at + 7);
            if (length < 8 || components < 1 || length != 8 + 3 * std::uint64_t(components))
                return;
            std::vector<std::pair<std::uint64_t, std::uint64_t>> sampling;
            std::vector<int> ids;
            for (int c = 0; c < components; ++c) {
                const int factors = byte(at + 9 + 3 * std::uint64_t(c));
                const int horizontal = factors >> 4, vertical = factors & 0x0F;
                if (horizontal < 1 || horizontal > 4 || vertical < 1 || vertical > 4)
                    return;
                sampling.emplace_back(horizontal, vertical);
                ids.push_back(byte(at + 8 + 3 * std::uint64_t(c)));
            }
            m_componentIds = std::move(ids);
            m_height = std::uint64_t(byte(at + 3)) << 8 | std::uint64_t(byte(at + 4));
            m_width = std::uint64_t(byte(at + 5)) << 8 | std::uint64_t(byte(at + 6));
            m_components = std::uint64_t(components);
            m_sampling = std::move(sampling);
            m_progressive = marker == 0xC2 || marker == 0xCA;
            m_arithmetic = marker == 0xC9 || marker == 0xCA;
            m_frameAt = at;
            m_frame = true;
        } else if (marker == 0xE0) {
            m_app0.emplace_back(at + 2, at + length);
        } else if (marker == 0xE1) {
            m_app1.emplace_back(at + 2, at + length);
        }
        at += length;
    }
}

std::vector<std::uint64_t> JpegHeader::componentBlocks() const
{
    std::uint64_t largestHorizontal = 1, largestVertical = 1;
    for (const auto& [horizontal, vertical] : m_sampling) {
        largestHorizontal = std::max(largestHorizontal, horizontal);
        largestVertical = std::max(largestVertical, vertical);
    }
    // Each component's blocks, across and down, rounded up to whole
    // multiples of its sampling factors.
    const auto blocks = [](std::uint64_t side, std::uint64_t factor, std::uint64_t largest) {
        const std::uint64_t count = (side * factor + largest * 8 - 1) / (largest * 8);
        return (count + factor - 1) / factor * factor;
    };
    std::vector<std::uint64_t> result;
    for (const auto& [horizontal, vertical] : m_sampling)
        result.push_back(blocks(m_width, horizontal, largestHorizontal) * blocks(m_height, vertical, largestVertical));
    return result;
}

std::uint64_t JpegHeader::coefficientBytes() const
{
    // 64 coefficients of 2 bytes each a block.
    std::uint64_t total = 0;
    for (const std::uint64_t blocks : componentBlocks())
        total += blocks * 128;
    return total;
}

JpegHeader::Scans JpegHeader::scans(FileBytes& bytes) const
{
    Scans found;
    found.end = m_stop;
    if (!m_frame || m_scan == 0)
        return found;
    const std::uint64_t end = m_end;
    const auto byte = [&bytes, end](std::uint64_t position) { return position < end ? bytes.at(position) : -1; };
    const std::vector<std::uint64_t> blocks = componentBlocks();
    // The sides are 16-bit numbers and the components at most 255, so the
    // sums stay in 64 bits.
    std::uint64_t imageBlocks = 0;
    for (const std::uint64_t count : blocks)
        imageBlocks += count;
    const std::uint64_t most = MostPassesOverTheImage * imageBlocks * blockCost(64);
    // Every scan together: the cost of sending each bit of each coefficient
    // in a scan of its own, if more than the bound.
    const std::uint64_t mostInAll = std::max(most, MostScansOfACoefficient * 64 * imageBlocks * blockCost(1));
    std::uint64_t decoded = 0;
    std::uint64_t decodedInAll = 0;
    // The bit position each coefficient of each component was last sent
    // down to, as libjpeg keeps it (-1 before its first scan), and the
    // lowest it was ever sent down to: each bit comes free once.
    std::array<std::array<int, 64>, 4> sentDownTo;
    std::array<std::array<int, 64>, 4> lowestSent;
    for (auto& component : sentDownTo)
        component.fill(-1);
    for (auto& component : lowestSent)
        component.fill(14);
    const std::uint64_t codingOverhead = m_arithmetic ? ArithmeticBlockOverhead : 0;
    std::uint64_t at = m_scan; // the length of a scan's header
    // Where the walk stops, whichever way it leaves.
    const auto stop = [&found, &at]() {
        found.end = at;
        return found;
    };
    while (true) {
        if (byte(at + 2) < 0)
            return stop();
        const std::uint64_t length = std::uint64_t(byte(at)) << 8 | std::uint64_t(byte(at + 1));
        const int components = byte(at + 2);
        if (components < 1 || components > 4 || length != 6 + 2 * std::uint64_t(components) || length > end - at)
            return stop(); // libjpeg stops at a scan header that does not fit
        // libjpeg finds the component of a scan's k-th identifier among the
        // frame's first four components, from the k-th on: the first that
        // carries it. One named twice in a scan, or none found, stops it.
        const std::size_t searched = std::min<std::size_t>(m_componentIds.size(), 4);
        std::uint64_t scanBlocks = 0;
        std::size_t named[4] = {};
        for (int k = 0; k < components; ++k) {
            const int id = byte(at + 3 + 2 * std::uint64_t(k));
            std::size_t c = std::size_t(k);
            while (c < searched && m_componentIds[c] != id)
                ++c;
            if (c >= searched || std::find(named, named + k, c) != named + k)
                return stop();
            named[k] = c;
            scanBlocks += blocks[c];
        }
        // A progressive scan decodes the band of coefficients from Ss to
        // Se of each block; a sequential one every coefficient. libjpeg
        // refuses a progressive scan whose band or bit positions are not
        // those of a progression.
        const int ss = byte(at + 3 + 2 * std::uint64_t(components));
        const int se = byte(at + 4 + 2 * std::uint64_t(components));
        const int approximation = byte(at + 5 + 2 * std::uint64_t(components));
        const int ah = approximation >> 4, al = approximation & 0x0F;
        std::uint64_t band = 64;
        if (m_progressive) {
            const bool dc = ss == 0;
            if ((dc && se != 0) || (!dc && (ss > se || se > 63 || components != 1)) || (ah != 0 && al != ah - 1)
                || al > 13)
                return stop();
            band = std::uint64_t(se - ss + 1);
        }
        // Whether the scan brings every coefficient of its band, in each of
        // its components, the bit that follows those it had.
        bool bringsNewBits = m_progressive;
        if (m_progressive) {
            for (int k = 0; k < components; ++k) {
                for (int coefficient = ss; coefficient <= se; ++coefficient) {
                    int& sent = sentDownTo[named[k]][std::size_t(coefficient)];
                    int& lowest = lowestSent[named[k]][std::size_t(coefficient)];
                    if ((ah == 0 ? sent != -1 : sent != ah) || al >= lowest)
                        bringsNewBits = false;
                    sent = al;
                    lowest = std::min(lowest, al);
                }
            }
        }
        const std::uint64_t cost = scanBlocks * blockCost(band);
        decodedInAll += cost;
        found.work += cost + scanBlocks * codingOverhead;
        if (!bringsNewBits)
            decoded += cost;
        if (decoded > most || decodedInAll > mostInAll) {
            found.withinBound = false;
            return stop();
        }
        at += length;
        // The coded data runs to the next marker (0xFF 0x00 is a coded
        // 0xFF, restart markers lie inside it); then the segments libjpeg
        // reads between scans, up to the next scan or the end.
        int marker = 0;
        while (true) {
            while (byte(at) >= 0 && byte(at) != 0xFF)
                ++at;
            while (byte(at) == 0xFF)
                ++at;
            marker = byte(at++);
            if (marker < 0)
                return stop();
            if (marker == 0 || (marker >= 0xD0 && marker <= 0xD7))
                continue;
            if (marker == 0xDA)
                break;
            const MarkerKind kind = markerKind(marker);
            if (kind == MarkerKind::Stop || kind == MarkerKind::Frame)
                return stop(); // the end of the image, or one libjpeg refuses
            if (kind == MarkerKind::Segment) {
                if (byte(at + 1) < 0)
                    return stop();
                const std::uint64_t segment = std::uint64_t(byte(at)) << 8 | std::uint64_t(byte(at + 1));
                auto* kept = marker == 0xE0 ? &found.app0 : marker == 0xE1 ? &found.app1 : nullptr;
                if (kept && segment >= 2 && segment <= end - at)
                    kept->emplace_back(at + 2, at + segment);
                at += std::max<std::uint64_t>(segment, 2);
            }
        }
    }
}

} // namespace Ptv::Image::Plugins::DeclaredData
