#include "archive/SevenZipFilter.h"

namespace Ptv::Archive {

namespace SevenZipFilterCodes {

// The x86 converter's tables, indexed by the mask of E8/E9 bytes met in the
// three bytes before the current one: whether a call may follow such a
// run, and which byte of the operand then tells.
constexpr bool x86Allowed[8] = {true, true, true, false, true, false, false, false};
constexpr unsigned x86ByteOfMask[8] = {0, 1, 2, 2, 3, 3, 3, 3};

// An x86 operand byte that a near call or jump to nearby code holds.
bool x86IsOperandEdge(unsigned char b)
{
    return b == 0 || b == 0xFF;
}

// The slots of an IA-64 bundle that may hold a branch, by template.
constexpr unsigned char ia64BranchSlots[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                               4, 4, 6, 6, 0, 0, 7, 7, 4, 4, 0, 0, 4, 4, 0, 0};

// The stream positions the converters compute with are 32 bits wide.
std::uint32_t position(std::uint64_t at)
{
    return static_cast<std::uint32_t>(at);
}

} // namespace SevenZipFilterCodes

SevenZipFilter::Kind SevenZipFilter::kindOf(const SevenZipDatabase::Coder& coder)
{
    const QByteArray& id = coder.method;
    if (coder.inStreams != 1 || coder.outStreams != 1)
        return Kind::None;
    if (id == QByteArray(1, '\x03'))
        return coder.properties.size() == 1 ? Kind::Delta : Kind::None;
    if (id.size() != 4 || !id.startsWith(QByteArray("\x03\x03", 2)) || !coder.properties.isEmpty())
        return Kind::None;
    const QByteArray code = id.mid(2);
    if (code == QByteArray("\x01\x03", 2))
        return Kind::X86;
    if (code == QByteArray("\x02\x05", 2))
        return Kind::PowerPC;
    if (code == QByteArray("\x04\x01", 2))
        return Kind::IA64;
    if (code == QByteArray("\x05\x01", 2))
        return Kind::Arm;
    if (code == QByteArray("\x07\x01", 2))
        return Kind::ArmThumb;
    if (code == QByteArray("\x08\x05", 2))
        return Kind::Sparc;
    return Kind::None;
}

SevenZipFilter::SevenZipFilter(const SevenZipDatabase::Coder& coder)
    : m_kind(kindOf(coder))
{
    if (m_kind == Kind::Delta)
        m_distance = static_cast<unsigned char>(coder.properties.at(0)) + 1u;
}

std::uint64_t SevenZipFilter::convert(unsigned char* data, std::uint64_t available, bool end)
{
    if (available <= m_done)
        return m_done;
    switch (m_kind) {
    case Kind::X86:
        m_done = convertX86(data, available);
        break;
    case Kind::PowerPC:
        m_done = convertPowerPC(data, available);
        break;
    case Kind::IA64:
        m_done = convertIA64(data, available);
        break;
    case Kind::Arm:
        m_done = convertArm(data, available);
        break;
    case Kind::ArmThumb:
        m_done = convertArmThumb(data, available);
        break;
    case Kind::Sparc:
        m_done = convertSparc(data, available);
        break;
    case Kind::Delta:
        m_done = convertDelta(data, available);
        break;
    case Kind::None:
        break;
    }
    // At the stream's end the bytes too few to make one more instruction
    // stay as they are.
    if (end)
        m_done = available;
    return m_done;
}

std::uint64_t SevenZipFilter::convertX86(unsigned char* data, std::uint64_t available)
{
    using namespace SevenZipFilterCodes;
    std::uint64_t at = m_done;
    // A call or jump (E8 or E9) and its 32-bit operand: the operand is known
    // once its last byte is there.
    while (at + 5 <= available) {
        unsigned char* p = data + at;
        if ((p[0] & 0xFE) != 0xE8) {
            ++at;
            continue;
        }
        const std::uint64_t distance = m_x86Seen ? at - m_x86Previous : 4;
        if (distance > 3) {
            m_x86Mask = 0;
        } else {
            m_x86Mask = (m_x86Mask << (distance - 1)) & 7;
            if (m_x86Mask != 0
                && (!x86Allowed[m_x86Mask] || x86IsOperandEdge(p[4 - x86ByteOfMask[m_x86Mask]]))) {
                m_x86Previous = at;
                m_x86Seen = true;
                m_x86Mask = ((m_x86Mask << 1) & 7) | 1;
                ++at;
                continue;
            }
        }
        m_x86Previous = at;
        m_x86Seen = true;
        if (!x86IsOperandEdge(p[4])) {
            m_x86Mask = ((m_x86Mask << 1) & 7) | 1;
            ++at;
            continue;
        }
        std::uint32_t source = std::uint32_t(p[1]) | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]) << 16
                               | std::uint32_t(p[4]) << 24;
        std::uint32_t target = 0;
        for (;;) {
            target = source - (position(at) + 5);
            if (m_x86Mask == 0)
                break;
            const unsigned shift = x86ByteOfMask[m_x86Mask] * 8;
            if (!x86IsOperandEdge(static_cast<unsigned char>(target >> (24 - shift))))
                break;
            source = target ^ ((std::uint32_t(1) << (32 - shift)) - 1);
        }
        p[4] = static_cast<unsigned char>(~(((target >> 24) & 1) - 1));
        p[3] = static_cast<unsigned char>(target >> 16);
        p[2] = static_cast<unsigned char>(target >> 8);
        p[1] = static_cast<unsigned char>(target);
        at += 5;
    }
    return at;
}

std::uint64_t SevenZipFilter::convertPowerPC(unsigned char* data, std::uint64_t available)
{
    using namespace SevenZipFilterCodes;
    std::uint64_t at = m_done;
    // "bl": primary opcode 18 with the link bit set and the absolute bit clear.
    for (; at + 4 <= available; at += 4) {
        unsigned char* p = data + at;
        if ((p[0] >> 2) != 0x12 || (p[3] & 3) != 1)
            continue;
        const std::uint32_t source = std::uint32_t(p[0] & 3) << 24 | std::uint32_t(p[1]) << 16
                                     | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3] & ~3u);
        const std::uint32_t target = source - position(at);
        p[0] = static_cast<unsigned char>(0x48 | ((target >> 24) & 3));
        p[1] = static_cast<unsigned char>(target >> 16);
        p[2] = static_cast<unsigned char>(target >> 8);
        p[3] = static_cast<unsigned char>((p[3] & 3) | (target & 0xFC));
    }
    return at;
}

std::uint64_t SevenZipFilter::convertIA64(unsigned char* data, std::uint64_t available)
{
    using namespace SevenZipFilterCodes;
    std::uint64_t at = m_done;
    // Bundles of 16 bytes: a 5-bit template and three 41-bit slots.
    for (; at + 16 <= available; at += 16) {
        unsigned char* bundle = data + at;
        const unsigned slots = ia64BranchSlots[bundle[0] & 0x1F];
        for (unsigned slot = 0; slot < 3; ++slot) {
            if (((slots >> slot) & 1) == 0)
                continue;
            const unsigned bit = 5 + 41 * slot;
            unsigned char* bytes = bundle + bit / 8;
            const unsigned shift = bit % 8;
            std::uint64_t word = 0;
            for (unsigned j = 0; j < 6; ++j)
                word |= std::uint64_t(bytes[j]) << (8 * j);
            std::uint64_t instruction = word >> shift;
            // An IP-relative branch: opcode 5 with the btype bits clear.
            if (((instruction >> 37) & 0xF) != 0x5 || ((instruction >> 9) & 0x7) != 0)
                continue;
            std::uint32_t source = static_cast<std::uint32_t>((instruction >> 13) & 0xFFFFF);
            source |= static_cast<std::uint32_t>((instruction >> 36) & 1) << 20;
            source <<= 4;
            const std::uint32_t target = (source - position(at)) >> 4;
            instruction &= ~(std::uint64_t(0x8FFFFF) << 13);
            instruction |= std::uint64_t(target & 0xFFFFF) << 13;
            instruction |= std::uint64_t(target & 0x100000) << (36 - 20);
            word &= (std::uint64_t(1) << shift) - 1;
            word |= instruction << shift;
            for (unsigned j = 0; j < 6; ++j)
                bytes[j] = static_cast<unsigned char>(word >> (8 * j));
        }
    }
    return at;
}

std::uint64_t SevenZipFilter::convertArm(unsigned char* data, std::uint64_t available)
{
    using namespace SevenZipFilterCodes;
    std::uint64_t at = m_done;
    // "bl" with the condition "always": a 24-bit word offset from the
    // instruction's address plus 8.
    for (; at + 4 <= available; at += 4) {
        unsigned char* p = data + at;
        if (p[3] != 0xEB)
            continue;
        const std::uint32_t source = (std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0]) << 2;
        const std::uint32_t target = (source - (position(at) + 8)) >> 2;
        p[2] = static_cast<unsigned char>(target >> 16);
        p[1] = static_cast<unsigned char>(target >> 8);
        p[0] = static_cast<unsigned char>(target);
    }
    return at;
}

std::uint64_t SevenZipFilter::convertArmThumb(unsigned char* data, std::uint64_t available)
{
    using namespace SevenZipFilterCodes;
    std::uint64_t at = m_done;
    // "bl" as a pair of 16-bit halves (F000 and F800 prefixes) holding a
    // 22-bit half-word offset from the address plus 4.
    while (at + 4 <= available) {
        unsigned char* p = data + at;
        if ((p[1] & 0xF8) != 0xF0 || (p[3] & 0xF8) != 0xF8) {
            at += 2;
            continue;
        }
        const std::uint32_t source = (std::uint32_t(p[1] & 7) << 19 | std::uint32_t(p[0]) << 11
                                      | std::uint32_t(p[3] & 7) << 8 | p[2])
                                     << 1;
        const std::uint32_t target = (source - (position(at) + 4)) >> 1;
        p[1] = static_cast<unsigned char>(0xF0 | ((target >> 19) & 7));
        p[0] = static_cast<unsigned char>(target >> 11);
        p[3] = static_cast<unsigned char>(0xF8 | ((target >> 8) & 7));
        p[2] = static_cast<unsigned char>(target);
        at += 4;
    }
    return at;
}

std::uint64_t SevenZipFilter::convertSparc(unsigned char* data, std::uint64_t available)
{
    using namespace SevenZipFilterCodes;
    std::uint64_t at = m_done;
    // "call" whose 30-bit displacement reaches nearby code (its top bits
    // all equal).
    for (; at + 4 <= available; at += 4) {
        unsigned char* p = data + at;
        if (!((p[0] == 0x40 && (p[1] & 0xC0) == 0x00) || (p[0] == 0x7F && (p[1] & 0xC0) == 0xC0)))
            continue;
        const std::uint32_t source = (std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16
                                      | std::uint32_t(p[2]) << 8 | p[3])
                                     << 2;
        std::uint32_t target = (source - position(at)) >> 2;
        target = (((0 - ((target >> 22) & 1)) << 22) & 0x3FFFFFFF) | (target & 0x3FFFFF) | 0x40000000;
        p[0] = static_cast<unsigned char>(target >> 24);
        p[1] = static_cast<unsigned char>(target >> 16);
        p[2] = static_cast<unsigned char>(target >> 8);
        p[3] = static_cast<unsigned char>(target);
    }
    return at;
}

std::uint64_t SevenZipFilter::convertDelta(unsigned char* data, std::uint64_t available)
{
    // Each byte was stored as its difference to the byte `distance` before
    // it (bytes before the stream's start count as 0).
    std::uint64_t at = m_done;
    for (; at < available; ++at) {
        if (at >= m_distance)
            data[at] = static_cast<unsigned char>(data[at] + data[at - m_distance]);
    }
    return at;
}

} // namespace Ptv::Archive
