// File helpers of the module saver's tests.
#pragma once

#include <QString>

#include <string>

namespace SaverTest {

/// The file's bytes, "<unreadable>" when it cannot be opened.
std::string readAll(const QString& path);
/// Writes the bytes, creating folders; a test failure when it cannot.
void writeFile(const QString& path, const std::string& content);

} // namespace SaverTest
