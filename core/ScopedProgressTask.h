#pragma once

#include <QString>

#include "core/ProgressCB.h"
#include "core/ProgressTask.h"

namespace Ptv::Core {

/// A progress task registered with the progress handler (when one is in the
/// component table) for the lifetime of the scope; it also serves as a
/// progress callback, a fraction f giving the value f x 100. A listener's
/// exception at the handler's announcement of the task's end stops there
/// and is logged.
class ScopedProgressTask : public ProgressCB
{
public:
    explicit ScopedProgressTask(const QString& message);
    ~ScopedProgressTask() override;

    ScopedProgressTask(const ScopedProgressTask&) = delete;
    ScopedProgressTask& operator=(const ScopedProgressTask&) = delete;

    void setProgress(float fraction) override;

    ProgressTask& task() { return progressTask; }

private:
    ProgressTask progressTask;
};

} // namespace Ptv::Core
