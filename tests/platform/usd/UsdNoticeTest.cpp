// The stand-in's notices and listener registries: what a listener does while
// it hears a notice (the shared slot-edit table, on every announcing call),
// what a warning handler does while it hears a warning (the actions every
// table shares), and registrations revoked and warning handlers replaced
// on one thread while another thread calls them. A listener's exception
// stops where the notice calls it (the listener after it hears the notice),
// and a warning handler's reaches the caller of the warning.

#include "platform/usd/SdfPath.h"
#include "platform/usd/TfDiagnostic.h"
#include "platform/usd/TfNotice.h"
#include "platform/usd/TfWeakBase.h"
#include "platform/usd/TfWeakPtr.h"
#include "platform/usd/UsdNotice.h"
#include "platform/usd/UsdPayloads.h"
#include "platform/usd/UsdReferences.h"
#include "platform/usd/UsdStage.h"
#include "tests/support/UsdNoticeSlotEdits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace Ptv::Usd;

namespace {

/// Counts the notices it hears and runs an edit on the first one.
class SlotListener : public TfWeakBase
{
public:
    TfNotice::Key listen(const UsdStageRefPtr& stage)
    {
        return TfNotice::Register(TfWeakPtr<SlotListener>(this), &SlotListener::onObjectsChanged,
                                  TfWeakPtr<UsdStage>(stage));
    }

    std::function<void(const UsdNotice::ObjectsChanged&)> edit;
    int heard = 0;

private:
    void onObjectsChanged(const UsdNotice::ObjectsChanged& notice, const TfWeakPtr<UsdStage>&)
    {
        if (++heard == 1 && edit)
            edit(notice);
    }
};

/// An announcing call, made through raw pointers only: the slot may let go
/// of the stages it reaches.
struct Announcing
{
    const char* name;
    std::function<void(TestSupport::UsdSlotScene&)> call;
    /// Brings a stage composed afresh to the load state the call left.
    std::function<void(UsdStage&)> sameLoads = [](UsdStage&) {};
};

const std::vector<Announcing>& announcingCalls()
{
    static const std::vector<Announcing> calls = {
        {"defines a prim", [](auto& scene) { scene.stage.get()->DefinePrim(SdfPath("/World/A")); }},
        {"overrides a prim", [](auto& scene) { scene.stage.get()->OverridePrim(SdfPath("/World/B")); }},
        {"makes a class", [](auto& scene) { scene.stage.get()->CreateClassPrim(SdfPath("/Class")); }},
        {"removes a prim", [](auto& scene) { scene.stage.get()->RemovePrim(SdfPath("/World/Existing")); }},
        {"sets an attribute",
         [](auto& scene) { scene.stage.get()->GetAttributeAtPath(SdfPath("/World/Existing.size")).Set(1.0f); }},
        {"adds a reference",
         [](auto& scene) {
             UsdStage* stage = scene.stage.get();
             const std::string source = scene.source.get()->GetRootLayer()->GetIdentifier();
             stage->GetPrimAtPath(SdfPath("/World/Existing")).GetReferences().AddReference(source);
         }},
        {"sets the default prim",
         [](auto& scene) {
             UsdStage* stage = scene.stage.get();
             stage->SetDefaultPrim(stage->GetPrimAtPath(SdfPath("/World")));
         }},
        {"unloads a payload", [](auto& scene) { scene.stage.get()->Unload(SdfPath("/World/Holder")); },
         [](UsdStage& fresh) { fresh.Unload(SdfPath("/World/Holder")); }},
        {"sets stage metadata", [](auto& scene) { scene.stage.get()->SetMetadata(TfToken("metersPerUnit"), 1.0); }},
        {"edits the referenced stage", [](auto& scene) { scene.source.get()->DefinePrim(SdfPath("/Model/Part")); }},
    };
    return calls;
}

std::vector<SdfPath> composedPaths(const UsdStageRefPtr& stage)
{
    std::vector<SdfPath> paths;
    for (const UsdPrim& prim : stage->TraverseAll())
        paths.push_back(prim.GetPath());
    return paths;
}

TEST(UsdNoticeSlotTest, EveryAnnouncingCallSurvivesWhatItsListenersDo)
{
    for (const Announcing& announcing : announcingCalls()) {
        for (const TestSupport::UsdSlotEdit& slotEdit : TestSupport::usdListenerActions()) {
            SCOPED_TRACE(std::string(announcing.name) + ", the slot " + slotEdit.name);
            TestSupport::UsdSlotScene scene;
            scene.source = UsdStage::CreateInMemory("source");
            scene.source->SetDefaultPrim(scene.source->DefinePrim(SdfPath("/Model")));
            scene.source->DefinePrim(SdfPath("/Model/Existing"));
            scene.stage = UsdStage::CreateInMemory("stage");
            scene.stage->DefinePrim(SdfPath("/World/Existing"))
                .CreateAttribute(TfToken("size"), SdfValueTypeNames->Float);
            scene.stage->DefinePrim(SdfPath("/World/Holder"))
                .GetPayloads()
                .AddPayload(scene.source->GetRootLayer()->GetIdentifier());

            SlotListener slot;
            SlotListener sibling;
            std::vector<std::unique_ptr<SlotListener>> registered;
            TfNotice::Keys registeredKeys;
            scene.own = slot.listen(scene.stage);
            scene.sibling = sibling.listen(scene.stage);
            const TfWeakPtr<UsdStage> stage(scene.stage);
            scene.registerSibling = [&] {
                registered.push_back(std::make_unique<SlotListener>());
                if (const UsdStageRefPtr live = stage.Lock())
                    registeredKeys.push_back(registered.back()->listen(live));
            };
            slot.edit = [&](const UsdNotice::ObjectsChanged& notice) { slotEdit.edit(scene, notice); };
            scene.announceAgain = [&] { announcing.call(scene); };
            // Another thread registers a listener of its own on the stage and
            // revokes it, while the slot waits for it.
            scene.elsewhere = [stage] {
                if (const UsdStageRefPtr live = stage.Lock()) {
                    SlotListener elsewhere;
                    TfNotice::Key key = elsewhere.listen(live);
                    EXPECT_TRUE(TfNotice::Revoke(key));
                }
            };

            TestSupport::runStepUnderAction(slotEdit.throwsOut, false, [&] { announcing.call(scene); });
            EXPECT_GE(slot.heard, 1);
            if (slotEdit.throwsOut) {
                EXPECT_GE(sibling.heard, 1) << "the listener after the throwing one heard the notice";
            }
            const std::string edit = slotEdit.name;
            if (edit == "registers a new listener") {
                ASSERT_EQ(registered.size(), 1u);
                EXPECT_EQ(registered.back()->heard, 0); // not in the notice it was registered in
            }
            if (!slotEdit.drops) {
                // What the stage composed while the slot edited is what a
                // stage composes afresh.
                ASSERT_TRUE(scene.stage);
                UsdStageRefPtr fresh = UsdStage::Open(scene.stage->GetRootLayer());
                announcing.sameLoads(*fresh);
                EXPECT_EQ(composedPaths(scene.stage), composedPaths(fresh));
                // The next edit reaches the listeners that are left.
                const int slotHeard = slot.heard;
                const int siblingHeard = sibling.heard;
                scene.stage->DefinePrim(SdfPath("/World/After"));
                EXPECT_EQ(slot.heard, slotHeard + (edit == "revokes itself" ? 0 : 1));
                EXPECT_EQ(sibling.heard, siblingHeard + (edit == "revokes the listener after it" ? 0 : 1));
                for (const auto& listener : registered)
                    EXPECT_EQ(listener->heard, 1);
            }
            TfNotice::Revoke(&registeredKeys);
            TfNotice::Revoke(scene.own);
            TfNotice::Revoke(scene.sibling);
        }
    }
}

TEST(UsdWarningHandlerTest, AWarningHandlerSurvivesWhatItDoes)
{
    // TfSetWarningHandler's handler warns again, waits for a thread that
    // warns, or throws, from inside a warning: the warning after reaches it.
    for (const TestSupport::SharedListenerAction& action : TestSupport::sharedListenerActions()) {
        SCOPED_TRACE(action.name);
        std::vector<std::string> heard;
        std::mutex heardMutex;
        bool acted = false;
        const TfWarningHandler previous = TfSetWarningHandler([&](const std::string& text) {
            {
                const std::lock_guard<std::mutex> lock(heardMutex);
                heard.push_back(text);
            }
            if (text != "step" || std::exchange(acted, true))
                return;
            action.act({[] { TfWarn("again"); }, [] { TestSupport::waitForAnotherThread([] { TfWarn("elsewhere"); }); }});
        });
        TestSupport::runStepUnderAction(action.throwsOut, true, [] { TfWarn("step"); });
        TfWarn("after");
        TfSetWarningHandler(previous);
        const std::string name = action.name;
        std::vector<std::string> expected = {"step"};
        if (name == "emits again")
            expected.push_back("again");
        if (name == "waits for another thread")
            expected.push_back("elsewhere");
        expected.push_back("after");
        EXPECT_EQ(heard, expected);
    }
}

TEST(UsdNoticeSlotTest, AListenerRevokesADeliveryUnderWayOnItsOwnThread)
{
    // The outer listener edits the stage while it hears a notice; a listener
    // of the nested notice revokes the outer one, whose delivery is under way
    // on this very thread: the revocation does not wait for it.
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    SlotListener outer;
    SlotListener inner;
    TfNotice::Key outerKey = outer.listen(stage);
    TfNotice::Key innerKey = inner.listen(stage);
    outer.edit = [&](const UsdNotice::ObjectsChanged&) { stage->DefinePrim(SdfPath("/Nested")); };
    bool revoked = false;
    inner.edit = [&](const UsdNotice::ObjectsChanged&) { revoked = TfNotice::Revoke(outerKey); };
    stage->DefinePrim(SdfPath("/Outer"));
    EXPECT_TRUE(revoked);
    EXPECT_EQ(outer.heard, 2); // the nested notice too, before the revocation
    EXPECT_EQ(inner.heard, 2);
    stage->DefinePrim(SdfPath("/Later"));
    EXPECT_EQ(outer.heard, 2);
    EXPECT_EQ(inner.heard, 3);
    TfNotice::Revoke(innerKey);
}

/// A call (a notice delivered, a warning handled) that, once its removal
/// (a revocation, a replacement) is coming, goes on until the removal has
/// returned or a while has passed, and notes which came first. The calling
/// thread runs `call`; the removing thread brackets the removal with
/// `removing` and `removed`.
class LingeringCall
{
public:
    void call()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_inside = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_removing; });
        // A removal that waits cannot return before this call does: the
        // wait ends by its time-out.
        m_changed.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_removed; });
        m_returnedWhileInside = m_returnedWhileInside || m_removed;
        m_inside = false;
    }

    /// Waits for a call under way, then lets it know the removal comes.
    void removing()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_inside; });
        m_removing = true;
        m_changed.notify_all();
    }

    /// After the removal returned: whether no call was still under way
    /// then, nor had seen it return.
    bool removed()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_removed = true;
        m_changed.notify_all();
        return !m_inside && !m_returnedWhileInside;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_inside = false;
    bool m_removing = false;
    bool m_removed = false;
    bool m_returnedWhileInside = false;
};

/// A listener of a stage whose deliveries linger.
class LingeringListener : public TfWeakBase
{
public:
    explicit LingeringListener(const UsdStageRefPtr& stage)
    {
        key = TfNotice::Register(TfWeakPtr<LingeringListener>(this), &LingeringListener::onChanged,
                                 TfWeakPtr<UsdStage>(stage));
    }

    TfNotice::Key key;
    LingeringCall lingering;

private:
    void onChanged(const UsdNotice::ObjectsChanged&, const TfWeakPtr<UsdStage>&) { lingering.call(); }
};

TEST(UsdNoticeThreadsTest, ARevocationOnAnotherThreadWaitsForTheDeliveryUnderWay)
{
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    std::atomic<bool> stop{false};
    // The stage is edited without pause on a thread of its own.
    std::thread editor([&] {
        const SdfPath path("/Prim");
        for (int i = 0; !stop; ++i) {
            if (i % 2)
                stage->RemovePrim(path);
            else
                stage->DefinePrim(path);
        }
    });
    for (int round = 0; round < 10; ++round) {
        auto listener = std::make_unique<LingeringListener>(stage);
        listener->lingering.removing();
        TfNotice::Revoke(listener->key);
        EXPECT_TRUE(listener->lingering.removed());
        // The listener goes as the scene's listeners go, right after their
        // revocation.
        listener.reset();
    }
    stop = true;
    editor.join();
}

TEST(UsdNoticeThreadsTest, AReplacedWarningHandlerIsNoLongerRunning)
{
    std::atomic<bool> stop{false};
    std::atomic<int> warned{0};
    const auto count = [&warned](const std::string&) { ++warned; };
    const TfWarningHandler previous = TfSetWarningHandler(count);
    std::thread warner([&] {
        while (!stop)
            TfWarn("a warning of the test");
    });
    for (int round = 0; round < 10; ++round) {
        auto lingering = std::make_unique<LingeringCall>();
        LingeringCall* call = lingering.get();
        TfSetWarningHandler([call](const std::string&) { call->call(); });
        call->removing();
        TfSetWarningHandler(count);
        EXPECT_TRUE(call->removed());
        lingering.reset();
    }
    // The counting handler is in place again: the warner reaches it once it
    // is given the processor, which a loaded machine may not have done yet
    // (bounded, so that a handler that is never called fails).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (warned.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    stop = true;
    warner.join();
    EXPECT_GT(warned.load(), 0);
    TfSetWarningHandler(previous);
}

} // namespace

/// A listener of one stage that, on its first notice, waits until the
/// listener of the other stage hears its own on the other thread, then
/// revokes that listener's registration.
class CrossRevokingListener : public TfWeakBase
{
public:
    void listen(const UsdStageRefPtr& stage)
    {
        key = TfNotice::Register(TfWeakPtr<CrossRevokingListener>(this), &CrossRevokingListener::onChanged,
                                 TfWeakPtr<UsdStage>(stage));
    }

    TfNotice::Key key;
    TfNotice::Key* other = nullptr;
    std::atomic<int>* inside = nullptr;
    std::atomic<bool> revoked{false};
    /// Whether the revocation waited out the other delivery.
    std::atomic<bool> waited{false};

private:
    void onChanged(const UsdNotice::ObjectsChanged&, const TfWeakPtr<UsdStage>&)
    {
        if (revoked)
            return;
        inside->fetch_add(1);
        // Both deliveries under way before either revokes; bounded, so that
        // a listener whose partner never comes still goes on.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (inside->load() < 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        bool noneLeft = false;
        TfNotice::Revoke(*other, &noneLeft);
        waited = noneLeft;
        revoked = true;
    }
};

// Two stages edited on two threads; the listener of each, called while the
// other delivery is under way, revokes the other's registration. Neither
// revocation may wait for the delivery that waits for it: both edits
// return, the revocation that did not wait telling so. Bounded by a time-out: edits that have not returned by then are
// left to their threads (everything they use is kept for them) and the
// test fails.
TEST(UsdNoticeThreadsTest, TwoListenersRevokingEachOtherOnTwoThreadsBothReturn)
{
    struct Round
    {
        UsdStageRefPtr first = UsdStage::CreateInMemory("first");
        UsdStageRefPtr second = UsdStage::CreateInMemory("second");
        CrossRevokingListener firstListener;
        CrossRevokingListener secondListener;
        std::atomic<int> inside{0};
        std::mutex mutex;
        std::condition_variable changed;
        int returned = 0;

        void edited()
        {
            const std::lock_guard<std::mutex> lock(mutex);
            ++returned;
            changed.notify_all();
        }
    };
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        auto shared = std::make_shared<Round>();
        shared->firstListener.inside = &shared->inside;
        shared->secondListener.inside = &shared->inside;
        shared->firstListener.listen(shared->first);
        shared->secondListener.listen(shared->second);
        shared->firstListener.other = &shared->secondListener.key;
        shared->secondListener.other = &shared->firstListener.key;
        std::thread firstEditor([shared] {
            shared->first->DefinePrim(SdfPath("/First"));
            shared->edited();
        });
        std::thread secondEditor([shared] {
            shared->second->DefinePrim(SdfPath("/Second"));
            shared->edited();
        });
        bool bothReturned = false;
        {
            std::unique_lock<std::mutex> lock(shared->mutex);
            bothReturned =
                shared->changed.wait_for(lock, std::chrono::seconds(30), [&] { return shared->returned == 2; });
        }
        if (!bothReturned) {
            ADD_FAILURE() << shared->returned << " of 2 edits returned";
            firstEditor.detach();
            secondEditor.detach();
            // The stuck threads keep the round; it is never freed.
            new std::shared_ptr<Round>(std::move(shared));
            return;
        }
        firstEditor.join();
        secondEditor.join();
        EXPECT_TRUE(shared->firstListener.revoked);
        EXPECT_TRUE(shared->secondListener.revoked);
        EXPECT_FALSE(shared->firstListener.key.IsValid());
        EXPECT_FALSE(shared->secondListener.key.IsValid());
        EXPECT_NE(shared->firstListener.waited.load(), shared->secondListener.waited.load())
            << "one revocation waited for the other's delivery, the other could not";
    }
}
