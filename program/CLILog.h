#pragma once

#include <QString>

namespace Ptv::Program {

/// Log lines of the option framework, under the category "CLIParser".
void logCLIError(const QString& text);
void logCLIInfo(const QString& text);
void logCLIWarning(const QString& text);

} // namespace Ptv::Program
