#pragma once

#include <QString>

namespace Ptv::Program {

/// Writes the text UTF-8 encoded to standard output, nothing added.
void printToStdout(const QString& text);
/// Flushes standard output.
void flushStdout();

} // namespace Ptv::Program
