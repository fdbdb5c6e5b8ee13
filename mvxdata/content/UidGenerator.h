#pragma once

#include <cstdint>
#include <functional>

namespace Ptv::MVXData {

/// The one process-wide source of fresh uids, shared by every uid generator
/// of the program (packages, graphs, nodes, outputs, inputs, bindings). A
/// uid is the low 32 bits of the current time in seconds plus a counter
/// that moves on at every draw; while it is 0 or in use it is bumped by
/// (time + counter) modulo 256, at least 1. The counter starts at
/// 0xF39AC68F on every run, is not saved, and is not locked: uids are drawn
/// on the main thread only.
class UidGenerator
{
public:
    /// Seconds since 1970-01-01 UTC.
    using Clock = std::function<std::int64_t()>;
    /// Whether a candidate uid is already taken in the caller's scope.
    using InUse = std::function<bool(std::uint32_t)>;

    static constexpr std::uint32_t CounterStart = 0xF39AC68Fu;

    /// A uid that is neither 0 nor in use; moves the counter once for the
    /// first candidate and once per bump.
    static std::uint32_t draw(const InUse& inUse);

    /// Reads the counter and moves it on by one (wrapping at 2^32).
    static std::uint32_t nextCounter();
    /// The reset form of `nextCounter`: answers the start value and leaves
    /// the counter at the next one, as at start-up.
    static std::uint32_t resetCounter();
    /// The counter's value, without moving it.
    static std::uint32_t counter();

    /// The current time through the clock in use.
    static std::int64_t now();
    /// Replaces the clock (for tests); an empty clock restores the system's.
    static void setClock(Clock clock);
};

} // namespace Ptv::MVXData
