#pragma once

#include "core/IProgressDisplayDelegate.h"

#include <QMutex>

namespace Ptv::Core {

/// Display delegate that only stores what it is shown and signals each change
/// with `infoChanged`, emitted after its lock is released so that a receiver
/// may read the values at once with `getInfo`.
class DisplayDelegate : public IProgressDisplayDelegate
{
    Q_OBJECT
public:
    DisplayDelegate();
    ~DisplayDelegate() override;

    void startDisplay(const QString& label) override;
    void updateDisplay(const QString& text, float progress) override;
    void finishDisplay() override;

    /// Copies the current state.
    void getInfo(bool& active, QString& text, float& progress);

Q_SIGNALS:
    void infoChanged();

private:
    QMutex mutex;
    bool active = false;
    QString text;
    float progress = 0.f;
};

} // namespace Ptv::Core
