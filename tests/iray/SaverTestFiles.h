// File helpers of the module saver's tests.
#pragma once

#include "iray/modules/saver/MDLModuleSaver.h"

#include <QString>

#include <ostream>
#include <string>

namespace SaverTest {

/// The file's bytes, "<unreadable>" when it cannot be opened.
std::string readAll(const QString& path);
/// Writes the bytes, creating folders; a test failure when it cannot.
void writeFile(const QString& path, const std::string& content);

} // namespace SaverTest

namespace Ptv::IRay {

/// A pass's result as a failed expectation shows it: its lines, then its
/// failure.
void PrintTo(const MDLModuleSaver::PostProcess::Result& result, std::ostream* out);

} // namespace Ptv::IRay
