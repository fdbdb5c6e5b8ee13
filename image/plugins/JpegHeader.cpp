#include "image/plugins/JpegHeader.h"

#include "image/plugins/FileBytes.h"

namespace Ptv::Image::Plugins::DeclaredData {

JpegHeader::JpegHeader(FileBytes& bytes, std::uint64_t at, std::uint64_t end)
{
    const auto byte = [&bytes, end](std::uint64_t position) { return position < end ? bytes.at(position) : -1; };
    if (byte(at) != 0xFF || byte(at + 1) != 0xD8)
        return;
    at += 2;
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
        if (marker < 0 || marker == 0xD8 || marker == 0xD9 || marker == 0xDA)
            return; // the end, a second start, the end of the image or the scan
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // markers without a segment
        if (byte(at + 1) < 0)
            return;
        const std::uint64_t length = std::uint64_t(byte(at)) << 8 | std::uint64_t(byte(at + 1));
        if (length < 2 || length > end - at)
            return; // libjpeg stops at a segment that does not fit
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame && !m_frame && length >= 8) {
            m_height = std::uint64_t(byte(at + 3)) << 8 | std::uint64_t(byte(at + 4));
            m_width = std::uint64_t(byte(at + 5)) << 8 | std::uint64_t(byte(at + 6));
            m_components = std::uint64_t(byte(at + 7));
            m_frame = true;
        } else if (marker == 0xE1) {
            m_app1.emplace_back(at + 2, at + length);
        }
        at += length;
    }
}

} // namespace Ptv::Image::Plugins::DeclaredData
