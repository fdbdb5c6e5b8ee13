#pragma once

#include <cstddef>
#include <cstdint>

namespace Ptv::Archive {

/// Decides when one more encoder may start beside those running: only while
/// the memory the running encoders are reckoned to take, the new one's
/// included, stays within a budget, and while fewer encoders run than may
/// run at once. When none runs, one always may start, whatever it takes,
/// so that every piece of work is done in the end. Keeps the most encoders
/// and memory it let run at once. Not thread-safe: its user serialises the
/// calls.
class EncoderAdmission
{
public:
    /// `memoryBudget`: what the encoders running at once may take together;
    /// `maxEncoders`: how many may run at once (at least one).
    EncoderAdmission(std::uint64_t memoryBudget, std::size_t maxEncoders);

    /// The budget of encoders on a machine with this much physical memory:
    /// a quarter of it. Unknown memory (0) sets no bound.
    static std::uint64_t budgetOf(std::uint64_t physicalMemory);
    /// The physical memory of this machine in bytes; 0 when unknown.
    static std::uint64_t physicalMemory();

    bool mayStart(std::uint64_t memory) const;
    /// An encoder reckoned to take `memory` starts; then it finishes.
    void start(std::uint64_t memory);
    void finish(std::uint64_t memory);

    std::size_t running() const { return m_running; }
    std::size_t mostRunning() const { return m_mostRunning; }
    std::uint64_t mostMemory() const { return m_mostMemory; }

private:
    std::uint64_t m_budget;
    std::size_t m_maxEncoders;
    std::size_t m_running = 0;
    std::uint64_t m_inUse = 0;
    std::size_t m_mostRunning = 0;
    std::uint64_t m_mostMemory = 0;
};

} // namespace Ptv::Archive
