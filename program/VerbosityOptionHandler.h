#pragma once

#include "core/LogDelegate.h"
#include "program/OptionHandler.h"

#include <QSharedPointer>

namespace Ptv::Program {

/// Owns the console log delegate and chooses its levels from `--quiet` and
/// `--verbose`: warnings and errors by default, information added by
/// verbose, warnings removed by quiet. Never ends a run.
class VerbosityOptionHandler : public OptionHandler
{
public:
    /// Routes Qt's messages into the log and pushes the default console
    /// delegate (warnings and errors).
    VerbosityOptionHandler();
    /// Removes its console delegate from the log.
    ~VerbosityOptionHandler() override;

    int handle(const QString& commandName, const QString& optionName, const QVariant& value,
               bool& consumed) override;
    QList<TypedCommandLineOption> options() override;

    const QSharedPointer<Ptv::Core::Log::AbstractDelegate>& consoleDelegate() const { return m_delegate; }

private:
    bool m_verbose = false;
    bool m_quiet = false;
    QSharedPointer<Ptv::Core::Log::AbstractDelegate> m_delegate;
};

} // namespace Ptv::Program
