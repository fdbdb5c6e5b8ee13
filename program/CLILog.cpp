/*
 * Forwards option messages to the core log at error, info or warning level, all under one category
 * string that is created on first use.
 */
#include "program/CLILog.h"

#include "core/Log.h"

namespace Ptv::Program {

namespace {
const QString& category()
{
    static const QString name = QStringLiteral("CLIParser");
    return name;
}
} // namespace

void logCLIError(const QString& text)
{
    Ptv::Core::Log::error(category(), text);
}

void logCLIInfo(const QString& text)
{
    Ptv::Core::Log::info(category(), text);
}

void logCLIWarning(const QString& text)
{
    Ptv::Core::Log::warning(category(), text);
}

} // namespace Ptv::Program
