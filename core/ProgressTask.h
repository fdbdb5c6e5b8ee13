#pragma once

#include <QObject>
#include <QString>

namespace Ptv::Core {

/// Progress of one operation: a value, a range and a message, each change
/// announced by a signal. The range does not limit the value.
class ProgressTask : public QObject
{
    Q_OBJECT
public:
    explicit ProgressTask(int minimum = 0, int maximum = 100);
    ~ProgressTask() override;

    int value() const { return currentValue; }
    int minimum() const { return rangeMinimum; }
    int maximum() const { return rangeMaximum; }
    QString message() const { return currentMessage; }

    void setValue(int value);
    /// Stores the range (the maximum raised to the minimum when below it),
    /// announces it as given and moves an outside value to the minimum.
    void setRange(int minimum, int maximum);
    void setMessage(const QString& message);
    /// Adds delta to the value, limited to the maximum.
    void advance(int delta);

Q_SIGNALS:
    void progressChanged(int value);
    void messageChanged(QString message);
    void rangeChanged(int, int);

private:
    int currentValue = 0;
    int rangeMinimum = 0;
    int rangeMaximum = 100;
    QString currentMessage;
};

} // namespace Ptv::Core
