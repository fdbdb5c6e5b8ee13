#pragma once

#include <QObject>
#include <QString>

namespace Ptv::Core {

/// Shows the progress of the running operation and can ask it to stop by
/// emitting `cancelRequested`.
class IProgressDisplayDelegate : public QObject
{
    Q_OBJECT
public:
    explicit IProgressDisplayDelegate(QObject* parent = nullptr)
        : QObject(parent)
    {
    }
    ~IProgressDisplayDelegate() override = default;

    /// An outermost step began.
    virtual void startDisplay(const QString& label) = 0;
    /// The combined text or fraction changed.
    virtual void updateDisplay(const QString& text, float progress) = 0;
    /// The outermost step ended.
    virtual void finishDisplay() = 0;

Q_SIGNALS:
    void cancelRequested();
};

} // namespace Ptv::Core
