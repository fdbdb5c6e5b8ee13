#pragma once

// The Qt face of the file door (see FileDoor.h): the same functions for
// QString paths and QByteArray contents. Devices for readers and writers
// that take a QIODevice are FileReadDevice and FileSaveDevice.

#include <QByteArray>
#include <QString>

#include <string>

#include "core/FileDoor.h"

namespace Ptv::Core::FileDoorQt {

/// The path as the system takes it, and back.
std::string encodedPath(const QString& path);
QString decodedPath(const std::string& path);

/// What the path names, links resolved.
FileDoor::Kind kindOf(const QString& path);
/// Whether a save may put a file at the path: what it names, links
/// resolved, is a regular file or nothing.
bool isSaveTarget(const QString& path);
/// The file a save to the path replaces or makes (links followed, folder
/// resolved); empty when the folder does not exist or the links loop.
QString resolvedSaveTarget(const QString& path);

/// The whole regular file, at most `maxBytes`; false, with the reason in
/// `error` when given, for anything else (a FIFO or device is refused
/// without blocking).
bool readFile(const QString& path, qint64 maxBytes, QByteArray& bytes, QString* error = nullptr);
/// Replaces the file by the bytes through a temporary file beside it;
/// false with the reason, the earlier file whole, on any failure.
bool writeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);
/// Copies a regular file with its permissions through a temporary file
/// beside the target; with `Existing::Keep` nothing at the target is
/// replaced.
bool copyFile(const QString& from, const QString& to, FileDoor::Existing existing, QString* error = nullptr);
/// Removes a file or a link (never what it names); true when nothing is
/// there afterwards. A folder is refused.
bool removeFile(const QString& path);

} // namespace Ptv::Core::FileDoorQt
