#pragma once

#include <string>

#include <QString>

namespace Ptv::MVXDataControl::Errors {

/// Package text (a file name, a path, a font or colour-space name) made safe
/// to stand in a message, which is shown as rich text: the markup
/// characters become entities.
QString escapeForMessage(const QString& text);
QString escapeForMessage(const std::string& utf8);

/// A text made safe to stand on one log line: line feeds, carriage returns,
/// tabs and the other control characters (line and paragraph separators
/// included) are written as escapes ("\n", "\x1f", ...), so that no text can
/// start a line of its own.
QString toLogLine(const QString& text);

} // namespace Ptv::MVXDataControl::Errors
