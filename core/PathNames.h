#pragma once

// The texts of paths that the system itself tells (the working folder, a
// path with its links resolved, the process's arguments), made as the file
// door makes a path's text (FileDoorQt::decodedPath): every byte of a name
// is kept, a byte that is not part of UTF-8 as a lone surrogate of its own,
// where Qt's own answers put U+FFFD in its place and so name another file.
// A name that is UTF-8 has the same text here as in Qt.

#include <QString>
#include <QStringList>

#include <string>

namespace Ptv::Core::PathNames {

/// A path's text from the bytes a std::string holds (the package model keeps
/// its references to files so), and those bytes from its text: the file
/// door's own (FileDoorQt::decodedPath and encodedPath), UTF-8 for a name
/// that is UTF-8, every byte kept for one that is not.
QString text(const std::string& bytes);
std::string bytes(const QString& text);

/// Whether the text holds a byte of a name that is no part of UTF-8.
bool holdsNameBytes(const QString& text);
/// The text as a message shows it: each such byte written "\xFF", so that
/// names that differ only in such bytes read apart; every message goes out
/// so (the console's log lines, the program's output), as the XML writer's
/// refusals name a file.
QString shown(const QString& text);
/// The UTF-8 bytes of `shown`: what a message writes to a stream.
std::string shownBytes(const QString& text);

/// The path's bytes percent-encoded ("%FF"), every byte but unreserved
/// ASCII and "/": plain ASCII text that a URL or an XML text can carry
/// whatever bytes the name holds; and the path's text back from it.
QString percentEncoded(const QString& path);
QString percentDecoded(const QString& encoded);

/// The process's arguments, each as the door takes a path.
QStringList arguments(int argc, const char* const* argv);

/// The working folder; empty when the system cannot tell it.
QString currentFolder();

/// The path made absolute against the working folder (cleaned as
/// QFileInfo::absoluteFilePath cleans it); the path cleaned when it is
/// absolute already, empty for an empty path.
QString absolute(const QString& path);

/// The path with every link and "." or ".." resolved, as the system resolves
/// it; empty when it names nothing.
QString canonical(const QString& path);

} // namespace Ptv::Core::PathNames
