#pragma once

#include <QString>

/// Log lines of the tool's commands, under the category "Kestrune".
void logKestruneInfo(const QString& text);
void logKestruneWarning(const QString& text);
void logKestruneError(const QString& text);
