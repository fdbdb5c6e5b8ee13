// A progress manager that records what it is told and can request a
// cancellation after a number of checks.
#pragma once

#include "core/AbstractProgressManager.h"

#include <QStringList>

class RecordingProgress : public Ptv::Core::AbstractProgressManager
{
public:
    void setDisplayDelegate(const QSharedPointer<Ptv::Core::IProgressDisplayDelegate>&) override {}
    void beginStep(const QString& label) override { events.append("begin " + label); }
    void setProgress(float value, const QString& text) override
    {
        events.append(QString::number(double(value)) + " " + text);
    }
    void setProgress(float value) override { events.append("value " + QString::number(double(value))); }
    void endStep() override { events.append("end"); }
    bool isCancelRequested() const override
    {
        ++checks;
        return cancelAfterChecks >= 0 && checks > cancelAfterChecks;
    }
    void resetCancelRequest() override { cancelAfterChecks = -1; }

    /// The labels of the progress values, in order ("0.1 Welding ...").
    QStringList values() const
    {
        QStringList result;
        for (const QString& event : events)
            if (!event.startsWith("begin") && event != "end")
                result.append(event);
        return result;
    }

    QStringList events;
    /// -1: never; n: every check after the first n answers true.
    int cancelAfterChecks = -1;
    mutable int checks = 0;
};
