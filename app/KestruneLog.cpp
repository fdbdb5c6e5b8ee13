/*
 * Routes the commands' text lines and report trees to the shared log under one category.
 */
#include "app/KestruneLog.h"

#include "core/Log.h"

namespace {
// Built during static initialisation, so a log call from another file's static initialiser could
// run before it exists.
const QString kestruneCategory = QStringLiteral("Kestrune");
}

void logKestruneInfo(const QString& text)
{
    Ptv::Core::Log::info(kestruneCategory, text);
}

void logKestruneWarning(const QString& text)
{
    Ptv::Core::Log::warning(kestruneCategory, text);
}

void logKestruneError(const QString& text)
{
    Ptv::Core::Log::error(kestruneCategory, text);
}

void logKestruneReport(const Ptv::Core::Msg& report)
{
    Ptv::Core::Log::logMsg(kestruneCategory, report);
}

void logKestruneReportWarnings(const Ptv::Core::Msg& report)
{
    Ptv::Core::Log::logMsgWarnings(kestruneCategory, report);
}
