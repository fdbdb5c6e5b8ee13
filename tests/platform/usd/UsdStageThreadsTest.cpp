// Stages on several threads: each thread edits stages and layers of its
// own while the others edit theirs. A layer change reaches only the stages
// that use the layer, a change block holds the notices of its own thread
// only, and a stage's notices go out on the thread that edits it.

#include "platform/usd/SdfChangeBlock.h"
#include "platform/usd/SdfValueTypeName.h"
#include "platform/usd/TfNotice.h"
#include "platform/usd/TfWeakBase.h"
#include "platform/usd/TfWeakPtr.h"
#include "platform/usd/UsdAttribute.h"
#include "platform/usd/UsdNotice.h"
#include "platform/usd/UsdReferences.h"
#include "platform/usd/UsdStage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Ptv::Usd;

namespace {

/// Records the notices of one stage and the threads they arrived on.
class NoticeLog : public TfWeakBase
{
public:
    explicit NoticeLog(const UsdStageRefPtr& stage)
    {
        m_key = TfNotice::Register(TfWeakPtr<NoticeLog>(this), &NoticeLog::onObjectsChanged,
                                   TfWeakPtr<UsdStage>(stage));
    }
    ~NoticeLog() { TfNotice::Revoke(m_key); }

    int count() const { return m_count.load(); }
    /// Whether every notice arrived on the thread.
    bool allOn(std::thread::id thread) const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (const std::thread::id arrived : m_threads) {
            if (arrived != thread)
                return false;
        }
        return true;
    }

private:
    void onObjectsChanged(const UsdNotice::ObjectsChanged&, const TfWeakPtr<UsdStage>&)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_threads.push_back(std::this_thread::get_id());
        ++m_count;
    }

    TfNotice::Key m_key;
    mutable std::mutex m_mutex;
    std::vector<std::thread::id> m_threads;
    std::atomic<int> m_count{0};
};

/// Rounds of edits on stages of the calling thread: a stage referencing a
/// second one, prims defined on both, an attribute set, prims removed.
/// Answers the number of rounds whose results were wrong.
int editOwnStages(int rounds)
{
    int wrong = 0;
    for (int round = 0; round < rounds; ++round) {
        UsdStageRefPtr referenced = UsdStage::CreateInMemory("referenced");
        UsdStageRefPtr stage = UsdStage::CreateInMemory("referencing");
        NoticeLog log(stage);
        referenced->SetDefaultPrim(referenced->DefinePrim(SdfPath("/Model")));
        const UsdPrim holder = stage->DefinePrim(SdfPath("/World/Holder"));
        holder.GetReferences().AddReference(referenced->GetRootLayer()->GetIdentifier());
        for (int i = 0; i < 4; ++i) {
            const std::string name = "Part" + std::to_string(i);
            referenced->DefinePrim(SdfPath("/Model/" + name));
            stage->DefinePrim(SdfPath("/World/Own" + std::to_string(i)));
        }
        referenced->GetPrimAtPath(SdfPath("/Model/Part0"))
            .CreateAttribute(TfToken("size"), SdfValueTypeNames->Float)
            .Set(float(round));
        referenced->RemovePrim(SdfPath("/Model/Part3"));
        stage->RemovePrim(SdfPath("/World/Own3"));
        float size = -1;
        const UsdAttribute attribute = stage->GetAttributeAtPath(SdfPath("/World/Holder/Part0.size"));
        const bool right = attribute && attribute.Get(&size) && size == float(round)
                           && stage->GetPrimAtPath(SdfPath("/World/Holder/Part2"))
                           && !stage->GetPrimAtPath(SdfPath("/World/Holder/Part3"))
                           && !stage->GetPrimAtPath(SdfPath("/World/Own3"))
                           && log.allOn(std::this_thread::get_id()) && log.count() > 0;
        if (!right)
            ++wrong;
    }
    return wrong;
}

TEST(UsdStageThreadsTest, TwoThreadsEditStagesOfTheirOwn)
{
    constexpr int rounds = 150;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&wrong] { wrong += editOwnStages(rounds); });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

/// Steps two threads take in turn.
class TurnTaking
{
public:
    void waitFor(int step)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_step >= step; });
    }
    void reach(int step)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_step = step;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_step = 0;
};

TEST(UsdStageThreadsTest, AChangeBlockHoldsTheNoticesOfItsOwnThreadOnly)
{
    UsdStageRefPtr stageA = UsdStage::CreateInMemory("a");
    UsdStageRefPtr stageB = UsdStage::CreateInMemory("b");
    NoticeLog logA(stageA);
    NoticeLog logB(stageB);
    TurnTaking turns;
    int heardByBInsideBlock = -1;
    std::thread::id threadB;
    std::thread b([&] {
        threadB = std::this_thread::get_id();
        {
            SdfChangeBlock block;
            stageB->DefinePrim(SdfPath("/B"));
            turns.reach(1);
            // Thread A edits its own stage meanwhile.
            turns.waitFor(2);
            heardByBInsideBlock = logB.count();
        }
    });
    turns.waitFor(1);
    stageA->DefinePrim(SdfPath("/A"));
    const int heardByAAtOnce = logA.count();
    turns.reach(2);
    b.join();

    EXPECT_EQ(heardByAAtOnce, 1); // outside any block of its thread
    EXPECT_EQ(heardByBInsideBlock, 0);
    EXPECT_EQ(logB.count(), 1); // when thread B closed its block
    EXPECT_TRUE(logA.allOn(std::this_thread::get_id()));
    EXPECT_TRUE(logB.allOn(threadB));
}

TEST(UsdStageThreadsTest, AnEditReachesOnlyTheStagesThatUseItsLayer)
{
    UsdStageRefPtr source = UsdStage::CreateInMemory("source");
    UsdStageRefPtr user = UsdStage::CreateInMemory("user");
    UsdStageRefPtr bystander = UsdStage::CreateInMemory("bystander");
    user->DefinePrim(SdfPath("/Holder")).GetReferences().AddReference(source->GetRootLayer()->GetIdentifier(),
                                                                       SdfPath("/Model"));
    NoticeLog userLog(user);
    NoticeLog bystanderLog(bystander);
    source->DefinePrim(SdfPath("/Model/Part"));
    EXPECT_EQ(userLog.count(), 1);
    EXPECT_EQ(bystanderLog.count(), 0);
    EXPECT_TRUE(user->GetPrimAtPath(SdfPath("/Holder/Part")));
    // The reference gone, the source's edits no longer reach the user.
    user->GetPrimAtPath(SdfPath("/Holder")).GetReferences().ClearReferences();
    const int afterClear = userLog.count();
    source->DefinePrim(SdfPath("/Model/Other"));
    EXPECT_EQ(userLog.count(), afterClear);
    EXPECT_FALSE(user->GetPrimAtPath(SdfPath("/Holder/Part")));
}

} // namespace
