#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "archive/SevenZipStreamDecoder.h"

namespace Ptv::Archive {

class SevenZipMemoryBudget;

/// The x86 branch converter of 7z archives that splits code into four
/// streams (BCJ2): the code with the operands of its calls and jumps taken
/// out, the absolute targets of the calls (E8), those of the jumps (E9 and
/// the conditional 0F 8x), both as 32-bit big-endian values, and a range
/// coded stream of one bit per such opcode telling whether its operand was
/// taken out. The four inputs are unpacked streams of the same folder; each
/// is unpacked as far as the output needs.
class SevenZipBcj2Decoder final : public SevenZipStreamDecoder
{
public:
    enum Input { Main = 0, Call = 1, Jump = 2, RangeCoded = 3 };

    /// `inputs` in the order of `Input`; `size` is the converted stream's.
    SevenZipBcj2Decoder(std::array<std::unique_ptr<SevenZipStreamDecoder>, 4> inputs, std::uint64_t size,
                        SevenZipMemoryBudget& budget);
    ~SevenZipBcj2Decoder() override;
    SevenZipBcj2Decoder(const SevenZipBcj2Decoder&) = delete;
    SevenZipBcj2Decoder& operator=(const SevenZipBcj2Decoder&) = delete;

    bool decodeTo(std::uint64_t end) override;
    /// Also checks that the code, call and jump streams are used up.
    bool decodeAll() override;
    const char* data() const override;
    std::uint64_t decoded() const override;
    std::uint64_t unpacked() const override;
    std::uint64_t reached() const override;
    std::uint64_t size() const override;
    QByteArray takeAll() override;

private:
    /// Makes sure that `count` bytes of an input are available past its
    /// read position, unpacking it a piece at a time.
    bool have(Input input, std::uint64_t count);
    bool startRangeDecoder();
    /// Decodes one bit with the probability at `index`.
    bool bit(std::size_t index, bool& value);
    bool convert(std::uint64_t end);

    std::array<std::unique_ptr<SevenZipStreamDecoder>, 4> m_inputs;
    /// How far each input has been read.
    std::array<std::uint64_t, 4> m_read = {};
    const std::uint64_t m_size;
    SevenZipMemoryBudget& m_budget;
    std::uint64_t m_charged = 0;
    QByteArray m_output;
    std::uint64_t m_decoded = 0;

    /// Probabilities (of 2048) that an opcode's operand was taken out: a
    /// conditional jump, E9, then E8 after each value of the byte before.
    std::array<std::uint16_t, 2 + 256> m_probabilities;
    std::uint32_t m_range = 0xFFFFFFFFu;
    std::uint32_t m_code = 0;
    bool m_started = false;
    /// The byte before the next one of the code stream.
    unsigned char m_previous = 0;
    bool m_failed = false;
    bool m_checked = false;
};

} // namespace Ptv::Archive
