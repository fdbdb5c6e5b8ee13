// The process-wide uid counter and the uids drawn for new list items.

#include <vector>

#include <gtest/gtest.h>

#include "mvxdata/content/CompInstance.h"
#include "mvxdata/content/NodeUid.h"
#include "mvxdata/content/UidGenerator.h"

namespace {

using Ptv::MVXData::UidGenerator;
using namespace Ptv::MVXData::Content;

/// A clock that answers the given times in turn, then keeps the last one.
class ScriptedClock
{
public:
    // The generator keeps this lambda, which captures this, so the clock must stay where it is
    // until its destructor runs. The vector needs at least one time, since size() - 1 wraps round
    // for an empty one. With {1000} each reading is 1000.
    explicit ScriptedClock(std::vector<std::int64_t> times)
        : m_times(std::move(times))
    {
        UidGenerator::setClock([this] {
            const std::int64_t time = m_times[std::min(m_next, m_times.size() - 1)];
            ++m_next;
            return time;
        });
    }
    // Replaces the lambda with an empty function before m_times goes away, so that later draws do
    // not call into a dead object.
    ~ScriptedClock() { UidGenerator::setClock({}); }
    std::size_t calls() const { return m_next; }

private:
    std::vector<std::int64_t> m_times;
    // Readings taken so far; it keeps growing after the last time has been reached, and std::min
    // holds the index inside the vector.
    std::size_t m_next = 0;
};

OutputBridging* bridging(unsigned int uid)
{
    auto* item = new OutputBridging;
    item->uid.setValueNoHistory(uid);
    return item;
}

TEST(UidGenerator, CounterStartsAtItsStartValueAndResets)
{
    // The reset itself uses up the start value: it returns 0xF39AC68F and leaves 0xF39AC690, which
    // nextCounter() returns before it steps on.
    EXPECT_EQ(UidGenerator::resetCounter(), 0xF39AC68Fu);
    EXPECT_EQ(UidGenerator::counter(), 0xF39AC690u);
    EXPECT_EQ(UidGenerator::nextCounter(), 0xF39AC690u);
    EXPECT_EQ(UidGenerator::counter(), 0xF39AC691u);
}

TEST(UidGenerator, FirstCandidateIsTimePlusCounter)
{
    UidGenerator::resetCounter();
    const std::uint32_t counter = UidGenerator::counter();
    ScriptedClock clock({1000});
    OutputBridgings list;
    // 1000 + 0xF39AC690 gives 0xF39ACA78. A draw that meets no clash takes a single counter step.
    EXPECT_EQ(Ptv::MVXData::generateNodeUid(list), std::uint32_t(1000 + counter));
    EXPECT_EQ(UidGenerator::counter(), counter + 1);
}

TEST(UidGenerator, UsedCandidateIsBumped)
{
    UidGenerator::resetCounter();
    const std::uint32_t counter = UidGenerator::counter();
    const std::uint32_t first = 1000 + counter;
    ScriptedClock clock({1000, 1000});
    OutputBridgings list;
    list.pushBackNoHistory(bridging(7));
    list.pushBackNoHistory(bridging(first));
    // A clash reads the clock and the counter again and adds only the low byte of their sum:
    // 0xF39ACA79 & 0xFF is 0x79, so the uid becomes 0xF39ACA78 + 0x79 = 0xF39ACAF1.
    const std::uint32_t step = (1000 + counter + 1) & 0xFF;
    EXPECT_EQ(Ptv::MVXData::generateNodeUid(list), first + step);
    EXPECT_EQ(UidGenerator::counter(), counter + 2);
}

TEST(UidGenerator, ZeroIsNeverHandedOut)
{
    UidGenerator::resetCounter();
    const std::uint32_t counter = UidGenerator::counter();
    // The first candidate comes out as 0 (time + counter wraps to 0).
    ScriptedClock clock({std::int64_t(0x100000000LL - counter), 0});
    OutputBridgings list;
    // The list is empty, so 0 has to be refused for its own sake and not because an item uses it.
    EXPECT_NE(Ptv::MVXData::generateNodeUid(list), 0u);
}

TEST(UidGenerator, CandidateWrapsAroundWhenBumped)
{
    UidGenerator::resetCounter();
    const std::uint32_t counter = UidGenerator::counter();
    const std::int64_t time = std::int64_t(0xFFFFFFF0u - counter); // candidate 0xFFFFFFF0
    ScriptedClock clock({time, time});
    OutputBridgings list;
    list.pushBackNoHistory(bridging(0xFFFFFFF0u));
    const std::uint32_t step = std::uint32_t(time + counter + 1) & 0xFF; // 0xF1
    EXPECT_EQ(Ptv::MVXData::generateNodeUid(list), std::uint32_t(0xFFFFFFF0u + step));
    // 0xFFFFFFF0 + 0xF1 is 0x1000000E1, which 32 bits cut down to 0xE1.
    EXPECT_LT(std::uint32_t(0xFFFFFFF0u + step), 0x100u);
}

// A clock that always brings (time + counter) to a multiple of 256 would
// give bumps of 0 for ever; every bump still moves the candidate.
TEST(UidGenerator, ZeroStepStillMovesOn)
{
    UidGenerator::resetCounter();
    std::uint32_t next = UidGenerator::counter();
    // The subtraction is unsigned and wraps, and next rises in step with the generator's counter,
    // so time + counter is 0x1000 modulo 2^32 at each reading and its low byte is 0.
    UidGenerator::setClock([&next] { return std::int64_t(0x1000 - next++); });
    const std::uint32_t first = std::uint32_t(0x1000);
    // 0x1000, 0x1001 and 0x1002 count as used, so three bumps of one lead to 0x1003.
    std::uint32_t drawn = UidGenerator::draw([](std::uint32_t uid) { return uid < first + 3; });
    // The clock refers to the local variable next, so it has to be dropped before the test
    // returns.
    UidGenerator::setClock({});
    EXPECT_EQ(drawn, first + 3);
}

TEST(UidGenerator, TwoDrawsInOneSecondDiffer)
{
    ScriptedClock clock({5000});
    OutputBridgings list;
    // Neither uid is put into the list and the time stays at 5000, so only the counter keeps the
    // two draws apart.
    EXPECT_NE(Ptv::MVXData::generateNodeUid(list), Ptv::MVXData::generateNodeUid(list));
}

TEST(UidGenerator, DrawsFromTheBoxedList)
{
    CompInstance instance;
    instance.outputBridgings.pushBackNoHistory(bridging(11));
    instance.outputBridgings.pushBackNoHistory(bridging(12));
    Ptv::Data::DataPointerBox<OutputBridgings> box(&instance.outputBridgings);
    EXPECT_TRUE(Ptv::MVXData::isNodeUidUsed(box, 12));
    EXPECT_FALSE(Ptv::MVXData::isNodeUidUsed(box, 0));
    // No clock is scripted here, so the checks below are about properties of the uid and not its
    // exact value.
    const std::uint32_t uid = Ptv::MVXData::generateNodeUidInBox(box);
    EXPECT_NE(uid, 0u);
    EXPECT_FALSE(Ptv::MVXData::isNodeUidUsed(box, uid));
    // A box without a list has no used uids: the answer is false, even for 11.
    EXPECT_FALSE(Ptv::MVXData::isNodeUidUsed(Ptv::Data::DataPointerBox<OutputBridgings>(), 11));
}

} // namespace
