/*
 * Draws 32-bit uids by adding a shared counter to the clock's seconds and stepping on until the
 * result is neither 0 nor taken. Counter and clock are function-local statics, created at first
 * use. A drawn uid is not recorded here, so the caller's predicate must know it before the next
 * draw.
 */
#include "mvxdata/content/UidGenerator.h"

#include <QDateTime>

namespace Ptv::MVXData {

namespace {

std::uint32_t& counterValue()
{
    static std::uint32_t value = UidGenerator::CounterStart;
    return value;
}

UidGenerator::Clock& clockInUse()
{
    static UidGenerator::Clock clock;
    return clock;
}

} // namespace

std::uint32_t UidGenerator::draw(const InUse& inUse)
{
    // The time is read before the counter at every step.
    auto timePlusCounter = [] {
        const auto time = static_cast<std::uint32_t>(now());
        return time + nextCounter();
    };
    std::uint32_t candidate = timePlusCounter();
    while (candidate == 0 || (inUse && inUse(candidate))) {
        std::uint32_t step = timePlusCounter() & 0xFFu;
        // A step of 0 would try the same candidate again; always move on.
        if (step == 0)
            step = 1;
        // The addition wraps at 2^32, and a candidate that lands on 0 is refused again.
        candidate += step;
    }
    return candidate;
}

std::uint32_t UidGenerator::nextCounter()
{
    return counterValue()++;
}

std::uint32_t UidGenerator::resetCounter()
{
    // The start value counts as drawn, so the next nextCounter() returns 0xF39AC690.
    counterValue() = CounterStart + 1;
    return CounterStart;
}

std::uint32_t UidGenerator::counter()
{
    return counterValue();
}

std::int64_t UidGenerator::now()
{
    const Clock& clock = clockInUse();
    if (clock)
        return clock();
    return QDateTime::currentSecsSinceEpoch();
}

void UidGenerator::setClock(Clock clock)
{
    clockInUse() = std::move(clock);
}

} // namespace Ptv::MVXData
