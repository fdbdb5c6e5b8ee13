#pragma once

#include <QString>

#include <cstdint>

namespace Ptv::Core {

class AbstractProgressManager;

/// Opens a progress step for the lifetime of a scope; with a null manager
/// every operation does nothing.
class ProgressScope
{
public:
    ProgressScope(const QString& label, AbstractProgressManager* manager);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

    void setProgress(float value);
    void setProgress(float value, const QString& text);

    /// Announces the phase end; false (nothing forwarded) once cancellation
    /// was requested, true otherwise and with a null manager.
    bool update(float value, const QString& text);
    /// Sets the step's progress to done / total, with the same answer.
    bool update(std::uint64_t done, std::uint64_t total);

private:
    AbstractProgressManager* manager;
};

} // namespace Ptv::Core
