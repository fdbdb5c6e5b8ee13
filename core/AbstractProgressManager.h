#pragma once

#include <QSharedPointer>
#include <QString>

namespace Ptv::Core {

class IProgressDisplayDelegate;

/// Receiver of the progress of long operations, reported as a stack of
/// nested steps, each covering the current phase of its parent.
class AbstractProgressManager
{
public:
    virtual ~AbstractProgressManager() = default;

    virtual void setDisplayDelegate(const QSharedPointer<IProgressDisplayDelegate>& delegate) = 0;
    /// Opens a nested step.
    virtual void beginStep(const QString& label) = 0;
    /// Announces where the current phase of the innermost step ends (0..1); a
    /// non-empty text renames the step.
    virtual void setProgress(float value, const QString& text) = 0;
    /// Sets how far the innermost step has come (0..1, at most its phase end).
    virtual void setProgress(float value) = 0;
    /// Closes the innermost step.
    virtual void endStep() = 0;
    virtual bool isCancelRequested() const = 0;
    virtual void resetCancelRequest() = 0;
};

} // namespace Ptv::Core
