/*
 * Tests nested progress steps from the manager down to what a display is told, and the helpers
 * that report into a manager. setProgress with a text begins a phase: the step moves to the end
 * announced before, and the new value becomes the next end. setProgress without a text moves the
 * step inside its phase, and a nested step's 0 to 1 fills the current phase of its parent. The
 * fixture joins a real manager to a recording delegate, while the scope and counter tests use a
 * recording manager instead. A display lasts from the outermost beginStep to the matching endStep.
 */
#include "core/DisplayDelegate.h"
#include "core/ProgressCounter.h"
#include "core/ProgressManager.h"
#include "core/ProgressScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace Ptv::Core;

namespace {

// Records every call a manager makes to its display delegate.
class RecordingProgressDelegate : public IProgressDisplayDelegate
{
public:
    struct Call
    {
        QString kind;
        QString text;
        float progress = 0.f;
    };

    void startDisplay(const QString& label) override { calls.append({QStringLiteral("start"), label, 0.f}); }
    void updateDisplay(const QString& text, float progress) override
    {
        calls.append({QStringLiteral("update"), text, progress});
    }
    void finishDisplay() override
    {
        calls.append({QStringLiteral("finish"), QString(), 0.f});
        // Run after the call is recorded, so whatever the hook causes comes later in the list.
        if (onFinish)
            onFinish();
    }

    void requestCancel() { Q_EMIT cancelRequested(); }

    QList<Call> calls;
    /// Run at the end of each display.
    std::function<void()> onFinish;
};

// Records the values a manager hands to setProgress.
class RecordingManager : public AbstractProgressManager
{
public:
    void setDisplayDelegate(const QSharedPointer<IProgressDisplayDelegate>&) override {}
    void beginStep(const QString& label) override { begun.append(label); }
    void setProgress(float value, const QString& text) override
    {
        // Both overloads add to values but only this one to texts, so the two lists share indices
        // only while no plain setProgress has come in.
        values.append(value);
        texts.append(text);
    }
    void setProgress(float value) override { values.append(value); }
    void endStep() override { ++ended; }
    bool isCancelRequested() const override { return cancel; }
    void resetCancelRequest() override { cancel = false; }

    QStringList begun;
    QList<float> values;
    QStringList texts;
    int ended = 0;
    bool cancel = false;
};

struct ProgressManagerTest : ::testing::Test
{
    // Both members are built before this body runs, though delegate is declared after manager.
    ProgressManagerTest() { manager.setDisplayDelegate(delegate); }

    // The announced phase end of the innermost step, seen through a nested
    // step that is filled completely (closing it moves the step to that end).
    float innermostTarget()
    {
        // Reading the target moves the step there, so a check of its position has to come before.
        // A full nested step lands on the parent's phase end whatever the position was, as
        // position + 1 * (target - position) is the target. The empty label leaves the combined
        // text as it was.
        manager.beginStep(QString());
        manager.setProgress(1.f);
        const float target = manager.overallProgress();
        manager.endStep();
        return target;
    }

    ProgressManager manager;
    QSharedPointer<RecordingProgressDelegate> delegate = QSharedPointer<RecordingProgressDelegate>::create();
};

} // namespace

TEST_F(ProgressManagerTest, WorkedSequence)
{
    manager.beginStep(QStringLiteral("Load"));
    ASSERT_EQ(delegate->calls.size(), 1);
    EXPECT_EQ(delegate->calls.last().kind, QStringLiteral("start"));
    EXPECT_EQ(delegate->calls.last().text, QStringLiteral("Load"));

    manager.setProgress(0.5f, QStringLiteral("Read"));
    // 0.5 is where this phase will end, not progress made, so the step still stands at 0.
    EXPECT_FLOAT_EQ(manager.overallProgress(), 0.f);
    EXPECT_EQ(manager.overallText(), QStringLiteral("Read"));

    manager.beginStep(QStringLiteral("Parse"));
    EXPECT_EQ(delegate->calls.last().kind, QStringLiteral("update"));
    EXPECT_EQ(delegate->calls.last().text, QStringLiteral("Read | Parse"));
    EXPECT_FLOAT_EQ(delegate->calls.last().progress, 0.f);

    manager.setProgress(0.5f);
    // Parse fills Load's phase from 0 to 0.5, so half of it is 0 + 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(manager.overallProgress(), 0.25f);
    EXPECT_FLOAT_EQ(delegate->calls.last().progress, 0.25f);

    const qsizetype callsBeforeEnd = delegate->calls.size();
    manager.endStep();
    EXPECT_EQ(delegate->calls.size(), callsBeforeEnd); // no notification

    manager.setProgress(1.f, QStringLiteral("Write"));
    // Ending Parse moved Load to 0.5, and the new phase runs from there to 1.
    EXPECT_FLOAT_EQ(manager.overallProgress(), 0.5f);
    EXPECT_EQ(manager.overallText(), QStringLiteral("Write"));
    EXPECT_EQ(delegate->calls.last().text, QStringLiteral("Write"));

    manager.endStep();
    EXPECT_EQ(delegate->calls.last().kind, QStringLiteral("finish"));
}

TEST_F(ProgressManagerTest, IdleManagerIgnoresChanges)
{
    manager.setProgress(0.3f);
    manager.setProgress(0.3f, QStringLiteral("x"));
    // Without an open step there is nothing to end, and no finish is sent for a display that was
    // never started.
    manager.endStep();
    EXPECT_TRUE(delegate->calls.isEmpty());
}

TEST_F(ProgressManagerTest, EmptyLabelsLeaveNoSeparators)
{
    manager.beginStep(QString());
    ASSERT_EQ(delegate->calls.size(), 1);
    EXPECT_TRUE(delegate->calls.first().text.isEmpty());

    manager.beginStep(QStringLiteral("inner"));
    EXPECT_EQ(manager.overallText(), QStringLiteral("inner"));
    manager.beginStep(QString());
    EXPECT_EQ(manager.overallText(), QStringLiteral("inner"));
    manager.endStep();
    manager.endStep();
    // A text given to setProgress takes the place of the step's label, and the unlabelled step
    // between the two adds no part of its own.
    manager.setProgress(0.5f, QStringLiteral("outer"));
    manager.beginStep(QString());
    manager.beginStep(QStringLiteral("deep"));
    EXPECT_EQ(manager.overallText(), QStringLiteral("outer | deep"));
}

TEST_F(ProgressManagerTest, ValuesAreClamped)
{
    manager.beginStep(QStringLiteral("s"));
    manager.setProgress(0.25f, QString());
    manager.setProgress(1.7f);
    EXPECT_FLOAT_EQ(manager.overallProgress(), 0.25f); // at most the target

    manager.setProgress(0.4f);
    EXPECT_FLOAT_EQ(manager.overallProgress(), 0.25f);

    // The negative end is held at 0, below the 0.25 the step has reached; the text is taken all
    // the same.
    manager.setProgress(-2.f, QStringLiteral("x"));
    EXPECT_EQ(manager.overallText(), QStringLiteral("x"));
    EXPECT_FLOAT_EQ(innermostTarget(), 0.f);

    // NaN becomes an end of 0; infinity, below, is held at 1.
    manager.setProgress(std::numeric_limits<float>::quiet_NaN(), QString());
    EXPECT_FLOAT_EQ(innermostTarget(), 0.f);
    manager.setProgress(std::numeric_limits<float>::infinity(), QString());
    EXPECT_FLOAT_EQ(innermostTarget(), 1.f);
}

TEST_F(ProgressManagerTest, SuccessivePhaseEnds)
{
    manager.beginStep(QStringLiteral("label"));
    manager.setProgress(0.3f, QString());
    manager.setProgress(0.6f, QString());
    // The second call moved the step to 0.3, the end announced by the first, and announced 0.6.
    // The empty texts leave the label showing.
    EXPECT_FLOAT_EQ(manager.overallProgress(), 0.3f);
    EXPECT_FLOAT_EQ(innermostTarget(), 0.6f);
    EXPECT_EQ(manager.overallText(), QStringLiteral("label"));
}

TEST_F(ProgressManagerTest, EndingANestedStepMovesTheParentToItsTarget)
{
    manager.beginStep(QStringLiteral("a"));
    manager.setProgress(0.4f, QString());
    manager.beginStep(QStringLiteral("b"));
    manager.setProgress(0.5f);
    const qsizetype calls = delegate->calls.size();
    // b covers 0 to 0.4 of a, so the display was last told 0.2. Ending b moves a on to 0.4 without
    // telling the delegate, and the next phase is what reports it.
    manager.endStep();
    EXPECT_EQ(delegate->calls.size(), calls);

    manager.setProgress(0.8f, QString());
    EXPECT_FLOAT_EQ(delegate->calls.last().progress, 0.4f);
    EXPECT_EQ(delegate->calls.last().text, QStringLiteral("a"));
}

TEST_F(ProgressManagerTest, CancelRequestLifetime)
{
    manager.beginStep(QStringLiteral("run"));
    delegate->requestCancel();
    EXPECT_TRUE(manager.isCancelRequested());

    // Only the outermost beginStep clears a request. If a nested one did so too, a cancel would be
    // lost as soon as the work entered its next part.
    manager.beginStep(QStringLiteral("nested"));
    EXPECT_TRUE(manager.isCancelRequested());
    manager.endStep();
    manager.endStep();
    EXPECT_TRUE(manager.isCancelRequested()); // survives the end of the run

    manager.beginStep(QStringLiteral("next run"));
    EXPECT_FALSE(manager.isCancelRequested());

    delegate->requestCancel();
    manager.resetCancelRequest();
    EXPECT_FALSE(manager.isCancelRequested());
}

TEST_F(ProgressManagerTest, ReplacedDelegateNoLongerCancels)
{
    auto other = QSharedPointer<RecordingProgressDelegate>::create();
    manager.setDisplayDelegate(other);
    // The old delegate's signal must no longer be connected, or a display out of use could cancel
    // the run.
    delegate->requestCancel();
    EXPECT_FALSE(manager.isCancelRequested());
    other->requestCancel();
    EXPECT_TRUE(manager.isCancelRequested());

    // A null delegate is allowed: the steps below run with no display, and the one just removed
    // can neither cancel nor hear of them.
    manager.setDisplayDelegate({});
    manager.resetCancelRequest();
    other->requestCancel();
    EXPECT_FALSE(manager.isCancelRequested());
    manager.beginStep(QStringLiteral("quiet"));
    manager.endStep();
    EXPECT_TRUE(other->calls.isEmpty());
}

TEST(ProgressManagerInstance, IsOneProcessWideObject)
{
    QSharedPointer<AbstractProgressManager> first = ProgressManager::instance();
    EXPECT_EQ(first.data(), ProgressManager::globalInstance());
    first.reset(); // releasing the pointer does not delete the manager
    EXPECT_EQ(ProgressManager::instance().data(), ProgressManager::globalInstance());
}

TEST(ProgressScope, PairsStepsWithTheScope)
{
    RecordingManager manager;
    {
        ProgressScope scope(QStringLiteral("phase"), &manager);
        EXPECT_EQ(manager.begun, QStringList{QStringLiteral("phase")});
        scope.setProgress(0.2f);
        scope.setProgress(0.3f, QStringLiteral("t"));
        EXPECT_TRUE(scope.update(0.5f, QStringLiteral("u")));
        // Counts are handed on as their quotient, 1 / 4 = 0.25.
        EXPECT_TRUE(scope.update(std::uint64_t(1), std::uint64_t(4)));
        EXPECT_EQ(manager.values, (QList<float>{0.2f, 0.3f, 0.5f, 0.25f}));

        manager.cancel = true;
        // Once a cancel is requested, update answers false and passes no value on, so the list
        // stays at four. The step itself stays open until the scope is destroyed, which ends it
        // once.
        EXPECT_FALSE(scope.update(0.9f, QStringLiteral("v")));
        EXPECT_FALSE(scope.update(std::uint64_t(3), std::uint64_t(4)));
        EXPECT_EQ(manager.values.size(), 4);
        EXPECT_EQ(manager.ended, 0);
    }
    EXPECT_EQ(manager.ended, 1);

    ProgressScope detached(QStringLiteral("none"), nullptr);
    detached.setProgress(0.5f);
    // With no manager there is no cancel to see, so update answers true and the work goes on.
    EXPECT_TRUE(detached.update(0.5f, QStringLiteral("x")));
    EXPECT_TRUE(detached.update(std::uint64_t(1), std::uint64_t(2)));
}

TEST(ProgressCounter, ReportsAboutFiftyTimes)
{
    RecordingManager manager;
    ProgressCounter counter(1000, QStringLiteral("items"), &manager);
    EXPECT_EQ(manager.begun, QStringList{QStringLiteral("items")});
    // A tick is 1000 / 50 = 20 items. The first three calls reach 15 and report nothing; the
    // fourth reaches 20 and reports 1 / 50 = 0.02.
    for (int i = 0; i < 4; ++i)
        counter.advance(5);
    ASSERT_EQ(manager.values.size(), 1);
    EXPECT_FLOAT_EQ(manager.values.first(), 0.02f);
    EXPECT_TRUE(manager.texts.first().isEmpty());

    // 39 items are still one full tick; the 40th completes the second.
    counter.advance(19);
    EXPECT_EQ(manager.values.size(), 1);
    counter.advance(1);
    EXPECT_FLOAT_EQ(manager.values.last(), 0.04f);

    // Lowering the count below the reported ticks reports the smaller value.
    counter.setCount(10);
    // 10 items make no full tick, so 0 is sent.
    EXPECT_FLOAT_EQ(manager.values.last(), 0.f);

    // 5000 / 20 would be 250 ticks, five times the whole.
    counter.setCount(5000);
    EXPECT_FLOAT_EQ(manager.values.last(), 1.f); // capped
}

TEST(ProgressCounter, SmallTotalsCountEveryItem)
{
    RecordingManager manager;
    ProgressCounter counter(10, QStringLiteral("few"), &manager);
    for (int i = 0; i < 10; ++i)
        counter.advance(1);
    ASSERT_EQ(manager.values.size(), 10);
    // Here a tick is one whole item yet still counts as 1 / 50, so all ten items come to 10 / 50 =
    // 0.2 rather than 1.
    EXPECT_FLOAT_EQ(manager.values.last(), 0.2f);

    ProgressCounter detached(10, QStringLiteral("none"), nullptr);
    detached.advance(10); // no manager: nothing to report to, no crash
}

TEST(DisplayDelegate, StoresAndSignalsChanges)
{
    DisplayDelegate delegate;
    int emitted = 0;
    bool active = false;
    QString text;
    float progress = -1.f;
    // The connection is direct, both ends being in this thread, so the slot has run and the
    // variables are current when each call below returns. A call that emits nothing leaves them as
    // they were.
    QObject::connect(&delegate, &DisplayDelegate::infoChanged, &delegate, [&] {
        ++emitted;
        delegate.getInfo(active, text, progress); // the lock is already released
    });

    delegate.startDisplay(QStringLiteral("Load"));
    EXPECT_EQ(emitted, 1);
    EXPECT_TRUE(active);
    EXPECT_EQ(text, QStringLiteral("Load"));
    EXPECT_FLOAT_EQ(progress, 0.f);

    delegate.updateDisplay(QStringLiteral("Load"), 0.f);
    EXPECT_EQ(emitted, 1); // nothing changed

    delegate.updateDisplay(QStringLiteral("Load"), 0.5f);
    EXPECT_EQ(emitted, 2);
    EXPECT_FLOAT_EQ(progress, 0.5f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    delegate.updateDisplay(QStringLiteral("Load"), nan);
    delegate.updateDisplay(QStringLiteral("Load"), nan);
    EXPECT_EQ(emitted, 4); // a NaN always differs
    EXPECT_TRUE(std::isnan(progress));

    // Finishing also clears the text and puts the progress back to 0, so nothing of the NaN is
    // left.
    delegate.finishDisplay();
    EXPECT_EQ(emitted, 5);
    EXPECT_FALSE(active);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_FLOAT_EQ(progress, 0.f);
}

TEST(DisplayDelegate, ShowsWhatTheManagerCombines)
{
    ProgressManager manager;
    auto delegate = QSharedPointer<DisplayDelegate>::create();
    manager.setDisplayDelegate(delegate);
    bool active = false;
    QString text;
    float progress = 0.f;

    manager.beginStep(QStringLiteral("Load"));
    manager.setProgress(0.5f, QStringLiteral("Read"));
    manager.beginStep(QStringLiteral("Parse"));
    manager.setProgress(0.5f);
    // Load's phase spans 0 to 0.5 and Parse is half done, so the display holds 0.5 * 0.5 = 0.25.
    delegate->getInfo(active, text, progress);
    EXPECT_TRUE(active);
    EXPECT_EQ(text, QStringLiteral("Read | Parse"));
    EXPECT_FLOAT_EQ(progress, 0.25f);

    manager.endStep();
    // Only this second call closes the outermost step, and with it the display.
    manager.endStep();
    delegate->getInfo(active, text, progress);
    EXPECT_FALSE(active);
}

// The delegate is told that the display ends without the manager held: it
// may read the progress and begin a step of its own.
TEST_F(ProgressManagerTest, TheDelegateMayUseTheManagerWhenTheDisplayEnds)
{
    QString textSeen;
    delegate->onFinish = [&] {
        delegate->onFinish = nullptr;
        textSeen = manager.overallText();
        manager.beginStep(QStringLiteral("Again"));
    };
    manager.beginStep(QStringLiteral("Load"));
    manager.setProgress(1.f, QStringLiteral("Write"));
    manager.endStep();
    // The ended run's last text is still readable while finishDisplay runs. The step begun in the
    // hook is a new outermost one, so the delegate sees the finish first and then another start.
    EXPECT_EQ(textSeen, QStringLiteral("Write"));
    ASSERT_FALSE(delegate->calls.isEmpty());
    EXPECT_EQ(delegate->calls.last().kind, QStringLiteral("start"));
    EXPECT_EQ(delegate->calls.last().text, QStringLiteral("Again"));
    // The step begun in the hook outlives the run that ended, so it needs an endStep of its own,
    // which finishes the second display.
    manager.endStep();
    EXPECT_EQ(delegate->calls.last().kind, QStringLiteral("finish"));
}
