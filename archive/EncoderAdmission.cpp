/*
 * Counts running encoders and their reckoned memory against a budget. A caller asks mayStart, then
 * calls start, and later finish with the same amount. mayStart reserves nothing, so no other start
 * may come between the two.
 */
#include "archive/EncoderAdmission.h"

#include <algorithm>
#include <limits>

#include <unistd.h>

namespace Ptv::Archive {

EncoderAdmission::EncoderAdmission(std::uint64_t memoryBudget, std::size_t maxEncoders)
    : m_budget(memoryBudget), m_maxEncoders(std::max<std::size_t>(1, maxEncoders))
{
}

std::uint64_t EncoderAdmission::budgetOf(std::uint64_t physicalMemory)
{
    return physicalMemory == 0 ? std::numeric_limits<std::uint64_t>::max() : physicalMemory / 4;
}

std::uint64_t EncoderAdmission::physicalMemory()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    const auto count = static_cast<std::uint64_t>(pages);
    const auto size = static_cast<std::uint64_t>(pageSize);
    return count > std::numeric_limits<std::uint64_t>::max() / size ? std::numeric_limits<std::uint64_t>::max()
                                                                    : count * size;
}

bool EncoderAdmission::mayStart(std::uint64_t memory) const
{
    if (m_running == 0)
        return true;
    // A lone oversized encoder can push m_inUse past the budget; testing that first keeps the
    // subtraction from wrapping.
    return m_running < m_maxEncoders && m_inUse <= m_budget && memory <= m_budget - m_inUse;
}

void EncoderAdmission::start(std::uint64_t memory)
{
    ++m_running;
    // Saturates, as a wrapped sum would make a full budget look free.
    m_inUse = memory > std::numeric_limits<std::uint64_t>::max() - m_inUse ? std::numeric_limits<std::uint64_t>::max()
                                                                           : m_inUse + memory;
    m_mostRunning = std::max(m_mostRunning, m_running);
    m_mostMemory = std::max(m_mostMemory, m_inUse);
}

void EncoderAdmission::finish(std::uint64_t memory)
{
    if (m_running > 0)
        --m_running;
    // Clamped: after a saturated start, the amounts given back can exceed m_inUse.
    m_inUse -= std::min(memory, m_inUse);
    if (m_running == 0)
        m_inUse = 0;
}

} // namespace Ptv::Archive
