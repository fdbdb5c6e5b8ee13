#pragma once

#include <QString>

namespace Ptv::Core {
class Msg;
}

/// Log lines of the tool's commands, under the category "Kestrune".
void logKestruneInfo(const QString& text);
void logKestruneWarning(const QString& text);
void logKestruneError(const QString& text);
/// A report tree, each message at its own level.
void logKestruneReport(const Ptv::Core::Msg& report);
/// The warnings of a report tree, each with the messages that place it.
void logKestruneReportWarnings(const Ptv::Core::Msg& report);
