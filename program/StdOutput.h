#pragma once

#include <QString>

namespace Ptv::Program {

/// Writes the text UTF-8 encoded to standard output, nothing added.
void printToStdout(const QString& text);
/// Flushes standard output.
void flushStdout();
/// Keeps the system's reason of a write to standard output that failed
/// (call it right after writes that go straight to the stream).
void noteStdoutWrite();
/// Flushes standard output and tells whether everything written to it
/// reached it; when not (a full disk, a file-size limit, a closed stream),
/// writes "Could not write <what> to standard output: <reason>" to standard
/// error and returns false. Call it after the last write of a text.
bool checkStdout(const QString& what);
/// Keeps a standard output stream that was closed before the program
/// started closed for every write: its descriptor is taken by the null
/// device (so that no file opened later is written to instead) and the
/// stream is marked failed, so that `checkStdout` reports it. Call it first
/// thing in the program.
void guardClosedStdout();

} // namespace Ptv::Program
