#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "data/HistoryScratch.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdatacontrol/graph/BaseFuncDataModifier.h"
#include "mvxdatacontrol/graph/FuncDataListener.h"
#include "support/EmitterRowSlotEdits.h"

using namespace Ptv::MVXDataControl;
using Ptv::Data::BaseObject;
using Ptv::Data::DataPointerBox;

namespace {

class CountingFuncDataModifier : public BaseFuncDataModifier
{
public:
    explicit CountingFuncDataModifier(int& counter)
    {
        valueChanged.connect([&counter] { ++counter; });
    }
    bool resetToDefault() override { return true; }
};

/// Two packages in a live list whose identifiers are changed by committed
/// modifications.
class FuncDataModifierTest : public testing::Test
{
protected:
    void SetUp() override
    {
        first = new Ptv::MVXData::Content::Package();
        second = new Ptv::MVXData::Content::Package();
        root.content.pushBackNoHistory(first);
        root.content.pushBackNoHistory(second);
    }

    static void change(Ptv::MVXData::Content::Package* package, const std::string& identifier)
    {
        Ptv::Data::ModificationContext context(std::make_shared<Ptv::Data::HistoryScratch>());
        package->identifier.setValue(context, identifier);
    }

    Ptv::MVXData::Content::PackagesList root;
    Ptv::MVXData::Content::Package* first = nullptr;
    Ptv::MVXData::Content::Package* second = nullptr;
    int emitted = 0;
};

} // namespace

TEST_F(FuncDataModifierTest, FollowingListenersRelaysTheirChanges)
{
    FuncDataListener one{DataPointerBox<BaseObject>(first)};
    FuncDataListener two{DataPointerBox<BaseObject>(second)};
    CountingFuncDataModifier modifier(emitted);

    modifier.setFuncDataListener(&one);
    EXPECT_EQ(emitted, 1);
    modifier.setFuncDataListener(&one); // already followed
    EXPECT_EQ(emitted, 1);
    change(first, "a");
    EXPECT_EQ(emitted, 2);

    modifier.setFuncDataListener(&two); // leaves one, joins two
    EXPECT_EQ(emitted, 4);
    change(first, "b");
    EXPECT_EQ(emitted, 4);
    change(second, "c");
    EXPECT_EQ(emitted, 5);

    modifier.setFuncDataListener(nullptr);
    EXPECT_EQ(emitted, 6);
    change(second, "d");
    EXPECT_EQ(emitted, 6);
}

TEST_F(FuncDataModifierTest, DeathsOfListenersAndModifiersAreTold)
{
    auto modifier = std::make_unique<CountingFuncDataModifier>(emitted);
    {
        FuncDataListener listener{DataPointerBox<BaseObject>(first)};
        modifier->setFuncDataListener(&listener);
        EXPECT_EQ(emitted, 1);
    }
    EXPECT_EQ(emitted, 2); // the listener's last report
    change(first, "after");
    EXPECT_EQ(emitted, 2);

    FuncDataListener listener{DataPointerBox<BaseObject>(second)};
    modifier->setFuncDataListener(&listener);
    EXPECT_EQ(emitted, 4);
    modifier.reset();
    EXPECT_EQ(emitted, 5);
    change(second, "no modifier any more");
}

TEST_F(FuncDataModifierTest, ANewListenerAtAnOldAddressIsFollowed)
{
    CountingFuncDataModifier modifier(emitted);
    alignas(FuncDataListener) unsigned char storage[sizeof(FuncDataListener)];
    auto* old = new (storage) FuncDataListener(DataPointerBox<BaseObject>(first));
    modifier.setFuncDataListener(old);
    old->~FuncDataListener();
    ASSERT_EQ(emitted, 2);

    // Same address, another object: it is a new listener to follow.
    auto* renewed = new (storage) FuncDataListener(DataPointerBox<BaseObject>(second));
    ASSERT_EQ(static_cast<void*>(renewed), static_cast<void*>(old));
    modifier.setFuncDataListener(renewed);
    EXPECT_EQ(emitted, 4);
    change(second, "seen");
    EXPECT_EQ(emitted, 5);
    modifier.setFuncDataListener(nullptr);
    renewed->~FuncDataListener();
}

TEST_F(FuncDataModifierTest, DeletionOfTheObjectIsNoChange)
{
    // Declared first: the listener tells its own end through the slot.
    int changes = 0;
    FuncDataListener listener{DataPointerBox<BaseObject>(second)};
    listener.dataChanged.connect([&] { ++changes; });
    {
        Ptv::Data::ModificationContext context(std::make_shared<Ptv::Data::HistoryScratch>());
        root.content.remove(context, second);
    }
    EXPECT_EQ(changes, 0);
}

// A slot of the announcement that the modifier leaves its listener destroys
// the modifier (the node's editor closes): the modifier tells its end once
// more and then follows nothing; nothing of it is touched afterwards.
TEST_F(FuncDataModifierTest, ASlotMayDestroyTheModifierThatLeavesItsListener)
{
    FuncDataListener one{DataPointerBox<BaseObject>(first)};
    FuncDataListener two{DataPointerBox<BaseObject>(second)};
    auto modifier = std::make_unique<CountingFuncDataModifier>(emitted);
    modifier->setFuncDataListener(&one);
    ASSERT_EQ(emitted, 1);
    modifier->valueChanged.connect([&modifier] { modifier.reset(); });

    modifier->setFuncDataListener(&two);
    EXPECT_EQ(modifier, nullptr);
    EXPECT_EQ(emitted, 3) << "leaving the first listener, then the modifier's end";
    change(first, "a");
    change(second, "b");
    EXPECT_EQ(emitted, 3);
}

// A slot of the announcement that the modifier leaves its listener sets a
// listener again: that newer call stands, whatever the outer call was about
// to set, and only the newer listener's changes come through.
TEST_F(FuncDataModifierTest, ASlotThatSetsAListenerAgainMakesTheNewerCall)
{
    FuncDataListener one{DataPointerBox<BaseObject>(first)};
    FuncDataListener two{DataPointerBox<BaseObject>(second)};
    FuncDataListener three{DataPointerBox<BaseObject>(first)};
    struct Case
    {
        const char* name;
        FuncDataListener* outer;
        FuncDataListener* fromSlot;
    };
    const Case cases[] = {
        {"another listener", &two, &three},
        {"none", &two, nullptr},
        {"a listener while the outer call leaves for none", nullptr, &two},
    };
    int edits = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int count = 0;
        bool reentered = false;
        CountingFuncDataModifier modifier(count);
        modifier.setFuncDataListener(&one);
        modifier.valueChanged.connect([&] {
            if (reentered)
                return;
            reentered = true;
            modifier.setFuncDataListener(c.fromSlot);
        });
        modifier.setFuncDataListener(c.outer);
        EXPECT_EQ(modifier.getFuncDataListener(), c.fromSlot);

        int before = count;
        change(second, "edit " + std::to_string(++edits));
        EXPECT_EQ(count - before, c.fromSlot == &two ? 1 : 0);
        before = count;
        change(first, "edit " + std::to_string(++edits));
        EXPECT_EQ(count - before, c.fromSlot == &three ? 1 : 0);
    }
}

// A slot of the modifier's last announcement sets a listener: the modifier
// still follows nothing once it is gone.
TEST_F(FuncDataModifierTest, ASlotOfTheLastAnnouncementLeavesNothingFollowed)
{
    FuncDataListener one{DataPointerBox<BaseObject>(first)};
    FuncDataListener two{DataPointerBox<BaseObject>(second)};
    auto modifier = std::make_unique<CountingFuncDataModifier>(emitted);
    modifier->setFuncDataListener(&one);
    bool reentered = false;
    CountingFuncDataModifier* raw = modifier.get();
    modifier->valueChanged.connect([&reentered, raw, &two] {
        if (reentered)
            return;
        reentered = true;
        raw->setFuncDataListener(&two);
    });
    modifier.reset();
    ASSERT_TRUE(reentered);
    const int before = emitted;
    change(second, "after the end");
    EXPECT_EQ(emitted, before);
}

// ---- Every listener action ----------------------------------------------------------------

namespace {

/// A package in a live list, a listener of its data and a modifier that
/// follows the listener: the point is the listener's `dataChanged`, or the
/// modifier's `valueChanged`, reached by a committed change of the package.
class FuncDataPoint : public TestSupport::EmitterPoint
{
public:
    /// With `swaps`, the modifier's point is reached by following the
    /// other listener in turn (announced when it leaves one and joins the
    /// next), a direct call whose listeners' exceptions reach the caller.
    explicit FuncDataPoint(bool modifierPoint, bool swaps = false)
        : m_modifierPoint(modifierPoint)
        , m_swaps(swaps)
    {
        m_package = new Ptv::MVXData::Content::Package();
        m_root.content.pushBackNoHistory(m_package);
        m_listener = std::make_unique<FuncDataListener>(DataPointerBox<BaseObject>(m_package));
        m_other = std::make_unique<FuncDataListener>(DataPointerBox<BaseObject>(m_package));
        m_modifier = std::make_unique<CountingFuncDataModifier>(m_followed);
        m_modifier->setFuncDataListener(m_listener.get());
        // Committed changes reach the listeners from the data layer, which
        // contains their exceptions.
        exceptionReachesCaller = swaps;
        drop = [this] {
            if (m_modifierPoint)
                m_modifier.reset();
            else
                m_listener.reset();
        };
    }
    std::function<void()> listen(std::function<void()> heard) override
    {
        auto& signal = m_modifierPoint ? m_modifier->valueChanged : m_listener->dataChanged;
        boost::signals2::connection connection = signal.connect([heard] { heard(); });
        return [connection]() mutable { connection.disconnect(); };
    }
    void reach() override
    {
        if (m_swaps) {
            // The one not followed now (a swap a listener's exception
            // stopped leaves the modifier where it was).
            ++m_calls;
            m_modifier->setFuncDataListener(m_modifier->getFuncDataListener() == m_listener.get() ? m_other.get()
                                                                                                 : m_listener.get());
            return;
        }
        Ptv::Data::ModificationContext context(std::make_shared<Ptv::Data::HistoryScratch>());
        m_package->identifier.setValue(context, "p" + std::to_string(++m_calls));
    }

private:
    bool m_modifierPoint;
    bool m_swaps;
    int m_followed = 0;
    int m_calls = 0;
    Ptv::MVXData::Content::PackagesList m_root;
    Ptv::MVXData::Content::Package* m_package = nullptr;
    std::unique_ptr<FuncDataListener> m_listener;
    std::unique_ptr<FuncDataListener> m_other;
    std::unique_ptr<CountingFuncDataModifier> m_modifier;
};

const std::vector<TestSupport::EmitterRow>& funcDataRows()
{
    static const std::vector<TestSupport::EmitterRow> rows = {
        {"FuncDataListener dataChanged", [] { return std::make_unique<FuncDataPoint>(false); }},
        {"BaseFuncDataModifier valueChanged", [] { return std::make_unique<FuncDataPoint>(true); }},
        {"BaseFuncDataModifier valueChanged of another listener followed",
         [] { return std::make_unique<FuncDataPoint>(true, true); }},
    };
    return rows;
}

} // namespace

KESTRUNE_LISTENER_ACTION_TABLE(FuncDataListenerActionsTest, funcDataRows);
