// Helpers shared by the tests of every folder.
#pragma once

#include <QString>
#include <QTemporaryDir>

namespace TestSupport {

// Folder of the small package files the table tests read.
QString corpusDir();

// Reads a whole file as bytes; empty when it cannot be read.
QByteArray readFile(const QString& path);

// Writes bytes to a file, creating its folder; false on failure.
bool writeFile(const QString& path, const QByteArray& bytes);

} // namespace TestSupport
