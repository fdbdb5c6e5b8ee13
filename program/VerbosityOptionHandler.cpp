/*
 * Keeps one console delegate in the log at a time and swaps it as options arrive. The two flags
 * remember what was seen across calls, so the final levels don't depend on the order of the
 * options.
 */
#include "program/VerbosityOptionHandler.h"

#include "core/Log.h"
#include "program/FilteredLogToConsoleDelegate.h"

namespace Ptv::Program {

VerbosityOptionHandler::VerbosityOptionHandler()
    : m_delegate(new FilteredLogToConsoleDelegate<0, 1, 1>())
{
    Ptv::Core::Log::installQtMessageHandler();
    Ptv::Core::Log::pushDelegate(m_delegate);
}

VerbosityOptionHandler::~VerbosityOptionHandler()
{
    Ptv::Core::Log::removeDelegate(m_delegate);
}

int VerbosityOptionHandler::handle(const QString&, const QString& optionName, const QVariant& value,
                                   bool& consumed)
{
    // The old delegate must leave the log while `m_delegate` still refers to it; after the reset
    // nothing here could name it for removal.
    Ptv::Core::Log::removeDelegate(m_delegate);
    if (optionName == QLatin1String("verbose") && value.toBool()) {
        m_verbose = true;
        // With both options given, in either order, information is shown and warnings are not,
        // while errors stay on.
        if (m_quiet)
            m_delegate.reset(new FilteredLogToConsoleDelegate<1, 0, 1>());
        else
            m_delegate.reset(new FilteredLogToConsoleDelegate<1, 1, 1>());
    } else if (optionName == QLatin1String("quiet") && value.toBool()) {
        m_quiet = true;
        if (m_verbose)
            m_delegate.reset(new FilteredLogToConsoleDelegate<1, 0, 1>());
        else
            m_delegate.reset(new FilteredLogToConsoleDelegate<0, 0, 1>());
    }
    // Also reached when no option matched or the value was false; the same delegate then goes back
    // in.
    Ptv::Core::Log::pushDelegate(m_delegate);
    consumed = false;
    return 0;
}

QList<TypedCommandLineOption> VerbosityOptionHandler::options()
{
    return {TypedCommandLineOption(QStringList{QStringLiteral("quiet"), QStringLiteral("q")},
                                   QStringLiteral("Disable warning messages.")),
            TypedCommandLineOption(QStringList{QStringLiteral("verbose"), QStringLiteral("v")},
                                   QStringLiteral("Enable info and debug messages."))};
}

} // namespace Ptv::Program
