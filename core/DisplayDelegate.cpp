/*
 * Keeps the latest label, progress and active flag under one mutex, so that a reader on another
 * thread gets all three from the same moment.
 */
#include "core/DisplayDelegate.h"

#include <QMutexLocker>

namespace Ptv::Core {

DisplayDelegate::DisplayDelegate()
    : IProgressDisplayDelegate(nullptr)
{
}

DisplayDelegate::~DisplayDelegate() = default;

void DisplayDelegate::startDisplay(const QString& label)
{
    {
        QMutexLocker lock(&mutex);
        active = true;
        text = label;
        progress = 0.f;
    }
    Q_EMIT infoChanged();
}

// Leaves the active flag alone, so text given before a start or after a finish is stored and
// signalled with it still false.
void DisplayDelegate::updateDisplay(const QString& newText, float newProgress)
{
    bool changed = false;
    {
        QMutexLocker lock(&mutex);
        if (text != newText) {
            text = newText;
            changed = true;
        }
        // A NaN always differs.
        if (progress != newProgress) {
            progress = newProgress;
            changed = true;
        }
    }
    // Going from 0.5 to 0.6 under the same text signals once; repeating 0.6 signals nothing.
    if (changed)
        Q_EMIT infoChanged();
}

void DisplayDelegate::finishDisplay()
{
    {
        QMutexLocker lock(&mutex);
        active = false;
        text.clear();
        progress = 0.f;
    }
    Q_EMIT infoChanged();
}

void DisplayDelegate::getInfo(bool& isActive, QString& currentText, float& currentProgress)
{
    QMutexLocker lock(&mutex);
    isActive = active;
    currentText = text;
    currentProgress = progress;
}

} // namespace Ptv::Core
