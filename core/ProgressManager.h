#pragma once

#include "core/AbstractProgressManager.h"

#include <memory>

namespace Ptv::Core {

/// Folds a stack of nested progress steps into one overall fraction and one
/// text for an optional display delegate, and records cancel requests of
/// that delegate. Any thread may call it.
class ProgressManager : public AbstractProgressManager
{
public:
    /// One open step.
    struct Step
    {
        QString label;
        float progress = 0.f;
        float target = 1.f;
        bool targetSet = false;
    };

    ProgressManager();
    ~ProgressManager() override;
    ProgressManager(const ProgressManager&) = delete;
    ProgressManager& operator=(const ProgressManager&) = delete;

    /// The process-wide manager; releasing the pointer never deletes it.
    static QSharedPointer<AbstractProgressManager> instance();
    /// The same manager as a plain pointer.
    static ProgressManager* globalInstance();

    void setDisplayDelegate(const QSharedPointer<IProgressDisplayDelegate>& delegate) override;
    void beginStep(const QString& label) override;
    void setProgress(float value, const QString& text) override;
    void setProgress(float value) override;
    void endStep() override;
    bool isCancelRequested() const override;
    void resetCancelRequest() override;

    /// The combined fraction and text of the last change.
    float overallProgress() const;
    QString overallText() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Ptv::Core
