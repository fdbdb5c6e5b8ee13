#include "archive/SevenZipBcj2Decoder.h"

#include <algorithm>

#include "archive/SevenZipMemoryBudget.h"

namespace Ptv::Archive {

namespace SevenZipBcj2Decoding {

// Bytes of an input unpacked at a time, and the smallest output buffer.
constexpr std::uint64_t piece = 1 << 16;
// The range coder of the opcode bits: 11-bit probabilities moved by a
// thirty-second of their distance, a byte shifted in below 2^24.
constexpr unsigned probabilityBits = 11;
constexpr std::uint16_t probabilityHalf = 1u << (probabilityBits - 1);
constexpr unsigned moveBits = 5;
constexpr std::uint32_t topValue = 1u << 24;
// The range decoder starts with five bytes.
constexpr std::uint64_t startBytes = 5;

// A call (E8), a jump (E9) or a conditional jump (0F 80..8F).
bool isBranch(unsigned char previous, unsigned char current)
{
    return (current & 0xFE) == 0xE8 || (previous == 0x0F && (current & 0xF0) == 0x80);
}

} // namespace SevenZipBcj2Decoding

SevenZipBcj2Decoder::SevenZipBcj2Decoder(std::array<std::unique_ptr<SevenZipStreamDecoder>, 4> inputs,
                                         std::uint64_t size, SevenZipMemoryBudget& budget)
    : m_inputs(std::move(inputs)), m_size(size), m_budget(budget)
{
    m_probabilities.fill(SevenZipBcj2Decoding::probabilityHalf);
    // Every converted byte comes from the code stream or from one of the
    // two operand streams.
    std::uint64_t sources = 0;
    for (const Input input : {Main, Call, Jump}) {
        if (m_inputs[input] == nullptr) {
            m_failed = true;
            return;
        }
        const std::uint64_t length = m_inputs[input]->size();
        sources = length > UINT64_MAX - sources ? UINT64_MAX : sources + length;
    }
    m_failed = m_inputs[RangeCoded] == nullptr || m_size > sources;
}

SevenZipBcj2Decoder::~SevenZipBcj2Decoder()
{
    m_budget.give(m_charged, m_charged);
}

bool SevenZipBcj2Decoder::have(Input input, std::uint64_t count)
{
    using namespace SevenZipBcj2Decoding;
    SevenZipStreamDecoder& stream = *m_inputs[input];
    const std::uint64_t position = m_read[input];
    if (count > stream.size() || position > stream.size() - count)
        return false; // the input ends before
    // A piece at a time, to the same places whatever the calls ask for: an
    // input whose unpacking ahead meets a fault then stops at the same
    // place in any reading, and so does the converted stream.
    while (stream.decoded() - position < count) {
        const std::uint64_t next = (stream.decoded() / piece + 1) * piece;
        if (!stream.decodeTo(std::min(next, stream.size())))
            return false;
    }
    return true;
}

bool SevenZipBcj2Decoder::startRangeDecoder()
{
    using namespace SevenZipBcj2Decoding;
    if (!have(RangeCoded, startBytes))
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_inputs[RangeCoded]->data());
    for (std::uint64_t i = 0; i < startBytes; ++i)
        m_code = (m_code << 8) | bytes[m_read[RangeCoded]++];
    m_started = true;
    return true;
}

bool SevenZipBcj2Decoder::bit(std::size_t index, bool& value)
{
    using namespace SevenZipBcj2Decoding;
    if (m_range < topValue) {
        if (!have(RangeCoded, 1))
            return false;
        m_range <<= 8;
        m_code = (m_code << 8)
                 | static_cast<unsigned char>(m_inputs[RangeCoded]->data()[m_read[RangeCoded]++]);
    }
    std::uint16_t& probability = m_probabilities[index];
    const std::uint32_t bound = (m_range >> probabilityBits) * probability;
    value = m_code >= bound;
    if (!value) {
        m_range = bound;
        probability = static_cast<std::uint16_t>(probability + (((1u << probabilityBits) - probability) >> moveBits));
    } else {
        m_range -= bound;
        m_code -= bound;
        probability = static_cast<std::uint16_t>(probability - (probability >> moveBits));
    }
    return true;
}

bool SevenZipBcj2Decoder::convert(std::uint64_t end)
{
    using namespace SevenZipBcj2Decoding;
    // A converted operand may reach four bytes past the end asked for.
    const std::uint64_t most = m_size - end < 4 ? m_size : end + 4;
    if (!m_budget.grow(m_output, most, m_size, 1, piece, m_charged))
        return false;
    if (!m_started && !startRangeDecoder())
        return false;
    auto* out = reinterpret_cast<unsigned char*>(m_output.data());
    while (m_decoded < end) {
        // Code bytes up to the next branch opcode.
        if (!have(Main, 1))
            return false;
        const auto* code = reinterpret_cast<const unsigned char*>(m_inputs[Main]->data());
        const std::uint64_t available =
            std::min(m_inputs[Main]->decoded() - m_read[Main], end - m_decoded);
        std::uint64_t at = m_read[Main];
        const std::uint64_t stop = at + available;
        bool branch = false;
        unsigned char opcode = 0;
        while (at < stop) {
            opcode = code[at++];
            out[m_decoded++] = opcode;
            if (isBranch(m_previous, opcode)) {
                branch = true;
                break;
            }
            m_previous = opcode;
        }
        m_read[Main] = at;
        if (!branch)
            continue;
        // An opcode that ends the stream has no bit.
        if (m_decoded == m_size)
            break;
        bool converted = false;
        if (!bit(opcode == 0xE8 ? 2 + std::size_t(m_previous) : opcode == 0xE9 ? 1 : 0, converted))
            return false;
        if (!converted) {
            m_previous = opcode;
            continue;
        }
        const Input operands = opcode == 0xE8 ? Call : Jump;
        if (!have(operands, 4))
            return false;
        const auto* target = reinterpret_cast<const unsigned char*>(m_inputs[operands]->data()) + m_read[operands];
        m_read[operands] += 4;
        const std::uint32_t absolute = std::uint32_t(target[0]) << 24 | std::uint32_t(target[1]) << 16
                                       | std::uint32_t(target[2]) << 8 | std::uint32_t(target[3]);
        // Relative to the end of the operand; positions are 32 bits wide.
        const std::uint32_t relative = absolute - static_cast<std::uint32_t>(m_decoded + 4);
        const std::uint64_t length = std::min<std::uint64_t>(4, m_size - m_decoded);
        for (std::uint64_t i = 0; i < length; ++i)
            out[m_decoded++] = static_cast<unsigned char>(relative >> (8 * i));
        m_previous = static_cast<unsigned char>(relative >> 24);
    }
    return true;
}

bool SevenZipBcj2Decoder::decodeTo(std::uint64_t end)
{
    if (m_failed || end > m_size)
        return false;
    if (end <= m_decoded)
        return true;
    m_failed = !convert(end);
    return !m_failed;
}

bool SevenZipBcj2Decoder::decodeAll()
{
    if (!decodeTo(m_size))
        return false;
    if (!m_checked) {
        // The code and operand streams hold nothing past what the converted
        // stream takes, and they end as their own data says.
        for (const Input input : {Main, Call, Jump}) {
            if (m_read[input] != m_inputs[input]->size() || !m_inputs[input]->decodeAll())
                m_failed = true;
        }
        m_checked = true;
        // The inputs are spent: their memory goes back.
        for (auto& input : m_inputs)
            input.reset();
    }
    return !m_failed;
}

const char* SevenZipBcj2Decoder::data() const
{
    return m_output.constData();
}

std::uint64_t SevenZipBcj2Decoder::decoded() const
{
    return m_decoded;
}

std::uint64_t SevenZipBcj2Decoder::reached() const
{
    // Bytes are converted one by one while the inputs give them.
    return m_decoded;
}

std::uint64_t SevenZipBcj2Decoder::unpacked() const
{
    // The inputs' bytes, while they are kept, and the converted ones.
    std::uint64_t inputs = 0;
    for (const auto& input : m_inputs) {
        if (input)
            inputs += input->unpacked();
    }
    return std::max(inputs, m_decoded);
}

std::uint64_t SevenZipBcj2Decoder::size() const
{
    return m_size;
}

QByteArray SevenZipBcj2Decoder::takeAll()
{
    QByteArray result = std::move(m_output);
    result.resize(static_cast<qsizetype>(m_decoded));
    m_output = QByteArray();
    m_decoded = 0;
    m_failed = true;
    return result;
}

} // namespace Ptv::Archive
