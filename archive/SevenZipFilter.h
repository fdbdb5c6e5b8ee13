#pragma once

#include <array>
#include <cstdint>

#include "archive/SevenZipDatabase.h"

namespace Ptv::Archive {

/// One of the filters of 7z archives that turn executable code or sampled
/// data into something that compresses better: the branch converters for
/// x86 (BCJ), PowerPC, IA-64, ARM, ARM Thumb and SPARC code, and the delta
/// filter. A filter keeps the size of its stream. Decoding works in place
/// over a buffer that holds the stream from its start: `convert` is called
/// as more bytes arrive and answers how far the bytes are final; a filter
/// that needs a few bytes past a position to decide converts up to there
/// only, until the stream's end is reached.
class SevenZipFilter
{
public:
    enum class Kind { None, X86, PowerPC, IA64, Arm, ArmThumb, Sparc, Delta };

    /// The filter a coder stands for (None for any other coder, or a filter
    /// with properties it does not take).
    static Kind kindOf(const SevenZipDatabase::Coder& coder);

    explicit SevenZipFilter(const SevenZipDatabase::Coder& coder);

    Kind kind() const { return m_kind; }

    /// Decodes the bytes from the position reached so far up to at most
    /// `available` (the bytes of the stream at hand, from its start, in
    /// `data`); with `end` set the stream ends at `available` and every byte
    /// is made final. Answers the position up to which the bytes are final.
    std::uint64_t convert(unsigned char* data, std::uint64_t available, bool end);

    /// The position up to which the bytes are final.
    std::uint64_t converted() const { return m_done; }

private:
    std::uint64_t convertX86(unsigned char* data, std::uint64_t available);
    std::uint64_t convertPowerPC(unsigned char* data, std::uint64_t available);
    std::uint64_t convertIA64(unsigned char* data, std::uint64_t available);
    std::uint64_t convertArm(unsigned char* data, std::uint64_t available);
    std::uint64_t convertArmThumb(unsigned char* data, std::uint64_t available);
    std::uint64_t convertSparc(unsigned char* data, std::uint64_t available);
    std::uint64_t convertDelta(unsigned char* data, std::uint64_t available);

    Kind m_kind = Kind::None;
    std::uint64_t m_done = 0;
    /// Delta: the distance between a byte and the one it is added to.
    unsigned m_distance = 1;
    /// x86: which of the three bytes before the last E8/E9 byte met were
    /// E8/E9 bytes themselves (bit 0 the nearest), and where that byte was.
    unsigned m_x86Mask = 0;
    std::uint64_t m_x86Previous = 0;
    bool m_x86Seen = false;
};

} // namespace Ptv::Archive
