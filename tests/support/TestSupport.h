// Helpers shared by the tests of every folder.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

namespace TestSupport {

// Folder of the small package files the table tests read.
QString corpusDir();

// Names of the package files in the corpus folder ("*.mvx").
QStringList corpusFiles();

// Test name of a corpus table row: "F" and the file name up to its first
// dot, with '-' turned into '_' ("a-b.mvx" gives "Fa_b").
std::string corpusCaseName(const std::string& file);

// Reads a whole file as bytes; empty when it cannot be read.
QByteArray readFile(const QString& path);

// Writes bytes to a file, creating its folder; false on failure.
bool writeFile(const QString& path, const QByteArray& bytes);

} // namespace TestSupport
