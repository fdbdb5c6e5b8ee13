/*
 * Keeps a stack of nested steps and folds it into one fraction and one text for the display
 * delegate. beginStep pushes a step, both setProgress forms change the innermost one, and endStep
 * pops it, so the calls must pair up. The delegate is called after stepsMutex is released, which
 * lets it call back into the manager. Its cancel signal just sets a flag, which the running work
 * has to poll.
 */
#include "core/ProgressManager.h"

#include "core/IProgressDisplayDelegate.h"

#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>

#include <vector>

namespace Ptv::Core {

namespace {

const QString LabelSeparator = QStringLiteral(" | ");

// 0..1; NaN and negative values give 0.
float clampFraction(float value)
{
    float v = value > 0.f ? value : 0.f;
    if (!(v < 1.f))
        v = 1.f;
    return v;
}

} // namespace

struct ProgressManager::Private
{
    QSharedPointer<IProgressDisplayDelegate> displayDelegate;
    // Outermost step first. stepsMutex guards this, the delegate and the overall values.
    std::vector<Step> steps;
    QMetaObject::Connection cancelConnection;
    QMutex stepsMutex;
    // Separate from stepsMutex, so beginStep can reset the flag while it holds that one.
    mutable QMutex cancelMutex;
    bool cancelRequested = false;
    float overallProgress = 0.f;
    QString overallText;

    // Recomputes the combined fraction and text; stepsMutex is held.
    void combine()
    {
        float v = 0.f;
        QString text;
        // Goes from the innermost step outwards, each step mapping the fraction below it into its
        // own stretch from progress to target. With an outer step at 0.2 to 0.6 and an inner one
        // at 0.5, v is 0.5, then 0.2 + 0.4 * 0.5 = 0.4.
        for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
            v = it->progress + (it->target - it->progress) * v;
            if (!it->label.isEmpty()) {
                if (!text.isEmpty())
                    text.prepend(LabelSeparator);
                text.prepend(it->label);
            }
        }
        overallProgress = v;
        overallText = text;
    }

    // Applies the change to the innermost step and shows the combined result;
    // nothing happens without an open step.
    template <typename Change>
    void changeInnermostStep(Change change)
    {
        QSharedPointer<IProgressDisplayDelegate> delegate;
        QString text;
        float progress = 0.f;
        {
            QMutexLocker lock(&stepsMutex);
            if (steps.empty())
                return;
            change(steps.back());
            combine();
            // Copied under the lock: the shared pointer keeps the delegate alive for the call
            // below even if another is set meanwhile.
            delegate = displayDelegate;
            text = overallText;
            progress = overallProgress;
        }
        if (delegate)
            delegate->updateDisplay(text, progress);
    }
};

ProgressManager::ProgressManager()
    : d(std::make_unique<Private>())
{
}

ProgressManager::~ProgressManager()
{
    // The slot holds a raw pointer to the private state, so the connection must end before that is
    // freed.
    QObject::disconnect(d->cancelConnection);
}

QSharedPointer<AbstractProgressManager> ProgressManager::instance()
{
    // The empty deleter keeps shared pointers from deleting the static object.
    return QSharedPointer<AbstractProgressManager>(globalInstance(), [](AbstractProgressManager*) {});
}

ProgressManager* ProgressManager::globalInstance()
{
    static ProgressManager manager;
    return &manager;
}

void ProgressManager::setDisplayDelegate(const QSharedPointer<IProgressDisplayDelegate>& delegate)
{
    QMutexLocker lock(&d->stepsMutex);
    d->displayDelegate = delegate;
    QObject::disconnect(d->cancelConnection);
    d->cancelConnection = {};
    if (delegate) {
        Private* state = d.get();
        // A direct connection sets the flag in the emitting thread at once, without waiting for an
        // event loop.
        d->cancelConnection = QObject::connect(
            delegate.data(), &IProgressDisplayDelegate::cancelRequested, delegate.data(),
            [state] {
                QMutexLocker cancelLock(&state->cancelMutex);
                state->cancelRequested = true;
            },
            Qt::DirectConnection);
    }
}

void ProgressManager::beginStep(const QString& label)
{
    QSharedPointer<IProgressDisplayDelegate> delegate;
    bool outermost = false;
    QString text;
    float progress = 0.f;
    {
        QMutexLocker lock(&d->stepsMutex);
        d->steps.push_back(Step{label, 0.f, 1.f, false});
        outermost = d->steps.size() == 1;
        // A new outermost step drops a cancel left over from earlier work; nested steps leave it
        // standing.
        if (outermost)
            resetCancelRequest();
        else
            d->combine();
        delegate = d->displayDelegate;
        text = d->overallText;
        progress = d->overallProgress;
    }
    if (!delegate)
        return;
    if (outermost)
        delegate->startDisplay(label);
    else
        delegate->updateDisplay(text, progress);
}

void ProgressManager::setProgress(float value, const QString& text)
{
    d->changeInnermostStep([&](Step& step) {
        // The value is where the work about to start will end: calls with 0.3 and then 0.6 leave
        // progress at 0.3 and target at 0.6.
        if (step.targetSet)
            step.progress = step.target;
        step.target = clampFraction(value);
        step.targetSet = true;
        if (!text.isEmpty())
            step.label = text;
    });
}

void ProgressManager::setProgress(float value)
{
    // Moves within the current stretch; a value beyond target stops there.
    d->changeInnermostStep([&](Step& step) { step.progress = std::min(clampFraction(value), step.target); });
}

void ProgressManager::endStep()
{
    // The delegate is called without the lock, as for the other steps: it
    // may read the progress or begin a step of its own.
    QSharedPointer<IProgressDisplayDelegate> finished;
    {
        QMutexLocker lock(&d->stepsMutex);
        if (d->steps.size() >= 2) {
            d->steps.pop_back();
            Step& parent = d->steps.back();
            // The parent's stretch is done: a parent going from 0.2 to 0.6 now stands at 0.6.
            parent.progress = parent.target;
        } else if (d->steps.size() == 1) {
            d->steps.pop_back();
            finished = d->displayDelegate;
        }
    }
    if (finished)
        finished->finishDisplay();
}

bool ProgressManager::isCancelRequested() const
{
    QMutexLocker lock(&d->cancelMutex);
    return d->cancelRequested;
}

void ProgressManager::resetCancelRequest()
{
    QMutexLocker lock(&d->cancelMutex);
    d->cancelRequested = false;
}

float ProgressManager::overallProgress() const
{
    QMutexLocker lock(&d->stepsMutex);
    return d->overallProgress;
}

QString ProgressManager::overallText() const
{
    QMutexLocker lock(&d->stepsMutex);
    return d->overallText;
}

} // namespace Ptv::Core
