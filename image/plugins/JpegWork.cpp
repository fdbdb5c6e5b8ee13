/*
 * Fixes two allowances from a file's size, one of decoding work and one of bytes read, and charges
 * each counted JPEG decode to both. A stream's header and scans are walked once and kept in maps,
 * so asking for it again costs a lookup, while its decodes are still charged in full. When either
 * allowance falls short, the object refuses from then on.
 */
#include "image/plugins/JpegWork.h"

#include <algorithm>
#include <limits>

#include "image/plugins/FileBytes.h"

namespace Ptv::Image::Plugins::DeclaredData {

namespace {

constexpr std::uint64_t Largest = std::numeric_limits<std::uint64_t>::max();

// a * b, stopping at the largest number.
std::uint64_t times(std::uint64_t a, std::uint64_t b)
{
    // The division finds an overflow before it happens, and testing b first keeps it from dividing
    // by zero.
    return b != 0 && a > Largest / b ? Largest : a * b;
}

// Takes `amount` from `left`; false when it does not hold that much.
bool take(std::uint64_t& left, std::uint64_t amount)
{
    if (amount > left) {
        left = 0;
        return false;
    }
    left -= amount;
    return true;
}

} // namespace

std::uint64_t JpegWork::bitmapLimitOfFile(std::uint64_t fileSize)
{
    constexpr std::uint64_t Floor = std::uint64_t(64) << 20;
    constexpr std::uint64_t Ratio = 4096;
    constexpr std::uint64_t Most = std::uint64_t(1) << 32;
    // Files up to 16 KiB get the 64 MiB floor (16384 * 4096); from 1 MiB on the 4 GiB cap holds.
    return std::min(Most, std::max(Floor, times(std::min(fileSize, Most), Ratio)));
}

JpegWork::JpegWork(std::uint64_t fileSize)
{
    // A grey frame's block: 64 coefficients of 2 bytes, 64 pixels of 4.
    constexpr std::uint64_t BlockBytes = 128 + 64 * 4;
    // 14 scans of 64 coefficients at a cost of 9 make 8064 a block; the 64 MiB floor holds 174762
    // blocks of 384 bytes.
    constexpr std::uint64_t MostWorkOfABlock = JpegHeader::MostScansOfACoefficient * 64 * JpegHeader::blockCost(1);
    m_workLeft = bitmapLimitOfFile(fileSize) / BlockBytes * MostWorkOfABlock;
    m_readLeft = times(std::min<std::uint64_t>(fileSize, std::uint64_t(1) << 48), 16) + (std::uint64_t(1) << 20);
}

const JpegWork::Stream& JpegWork::stream(FileBytes& bytes, std::uint64_t at, std::uint64_t end)
{
    const auto key = std::make_tuple(bytes.serial(), at, end);
    const auto found = m_streams.find(key);
    if (found != m_streams.end())
        return found->second;
    // Later insertions into a std::map leave this reference valid.
    Stream& stream = m_streams.emplace(key, Stream{at, JpegHeader(bytes, at, end), {}, {}, {}}).first->second;
    const JpegHeader& header = stream.header;
    // Without a scan its place is 0, which different streams would share as a key, so their
    // results stay out of m_scans.
    if (header.hasFrame() && header.scanAt() != 0) {
        const auto scansKey = std::make_tuple(bytes.serial(), header.frameAt(), header.scanAt(), end);
        auto scans = m_scans.find(scansKey);
        if (scans == m_scans.end())
            scans = m_scans.emplace(scansKey, header.scans(bytes)).first;
        stream.scans = scans->second;
    } else {
        stream.scans = header.scans(bytes);
    }
    stream.app0 = header.app0Segments();
    stream.app0.insert(stream.app0.end(), stream.scans.app0.begin(), stream.scans.app0.end());
    stream.app1 = header.app1Segments();
    stream.app1.insert(stream.app1.end(), stream.scans.app1.begin(), stream.scans.app1.end());
    return stream;
}

bool JpegWork::decoded(const Stream& stream, std::uint64_t count)
{
    const std::uint64_t read = std::max(stream.scans.end, stream.header.stoppedAt()) - stream.at;
    // Once spent, nothing more is taken. A saturated product exceeds what is left and so fails,
    // and a stream of no bytes counts as one byte read.
    m_spent = m_spent || !take(m_workLeft, times(stream.scans.work, count))
              || !take(m_readLeft, times(std::max<std::uint64_t>(read, 1), count));
    return !m_spent;
}

const JpegWork::Stream* JpegWork::decode(FileBytes& bytes, std::uint64_t at, std::uint64_t end, std::uint64_t count)
{
    const Stream& found = stream(bytes, at, end);
    return decoded(found, count) ? &found : nullptr;
}

} // namespace Ptv::Image::Plugins::DeclaredData
