#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Ptv::MVXDataControl {

/// Answers of the graphs already looked at during one variable check, so
/// that graphs reached through several or nested instances are looked at
/// once and a graph reaching itself adds nothing. Keyed by the graph's
/// address in one open-addressed table: a step is a probe, and the table
/// is allocated only once something is kept.
class VariableMemo
{
public:
    /// Starts looking at a graph. True when the check has not met it yet:
    /// it is then under way until `finish`. False when it has: `uses` then
    /// holds its answer (false while it is still under way).
    bool begin(const void* graph, bool& uses);
    /// Keeps the answer of a graph begun before.
    void finish(const void* graph, bool uses);
    /// The number of graphs met.
    std::size_t size() const { return m_count; }

private:
    enum : std::int8_t { UnderWay = -1, Unused = 0, Uses = 1 };
    struct Slot
    {
        const void* graph = nullptr;
        std::int8_t state = UnderWay;
    };

    Slot& slotOf(const void* graph);
    void grow();

    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
    unsigned m_shift = 64;
};

} // namespace Ptv::MVXDataControl
