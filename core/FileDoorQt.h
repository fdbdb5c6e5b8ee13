#pragma once

// The Qt face of the file door (see FileDoor.h): the same functions for
// QString paths and QByteArray contents. Devices for readers and writers
// that take a QIODevice are FileReadDevice and FileSaveDevice.

#include <QByteArray>
#include <QString>

class QIODevice;

#include <string>

#include "core/FileDoor.h"

namespace Ptv::Core::FileDoorQt {

/// The path as the system takes it (UTF-8), and back: a name's bytes come
/// back whatever they are, a byte that is no part of UTF-8 being held in
/// the text as a lone surrogate (U+DC80 to U+DCFF) of its own.
std::string encodedPath(const QString& path);
QString decodedPath(const std::string& path);

/// The file name of a device over a file (the door's devices, or a Qt file
/// device a caller made); empty for any other device.
QString fileNameOf(const QIODevice* device);
/// Why a read of the device failed, when it is a file the door opened and a
/// read of it failed (a failing disk, a short read); empty otherwise (a
/// reader that stopped on what it read says why itself).
QString readFailureOf(const QIODevice* device);

/// The system's reason where a look failed with the error, empty where it
/// tells only what stands there (see FileDoor::lookFailure).
QString lookFailure(int error);
/// The message of a failed look at the path: "cannot look at <path>:
/// <failure>".
QString cannotLookAt(const QString& path, const QString& failure);
/// What the path names, links resolved; where the look failed, `Other`
/// and `cannotLook` (when given) the reason (see FileDoor::kindOf).
FileDoor::Kind kindOf(const QString& path, QString* cannotLook = nullptr);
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
/// Appends the bytes to a regular file (made when missing), for logs;
/// false with the reason, the file cut back, when not every byte was
/// written.
bool appendFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);
/// Copies a regular file with its permissions through a temporary file
/// beside the target; with `Existing::Keep` nothing at the target is
/// replaced.
bool copyFile(const QString& from, const QString& to, FileDoor::Existing existing, QString* error = nullptr);
/// The same, `beforePlacing` called once the copy is complete, right before
/// it is put at the target (see FileDoor::BeforePlacing).
bool copyFile(const QString& from, const QString& to, FileDoor::Existing existing,
              const FileDoor::BeforePlacing& beforePlacing, QString* error = nullptr);
/// The identity of the regular file at the path itself (no link followed).
bool identityOf(const QString& path, FileDoor::FileIdentity& identity);
/// Moves a file or a link itself to a path where nothing is, never
/// replacing anything (see FileDoor::moveFile).
bool moveFile(const QString& from, const QString& to, QString* error = nullptr);
/// Gives the file's contents a second name where nothing is (a hard link,
/// else a copy; see FileDoor::addName).
bool addName(const QString& file, const QString& name, QString* error = nullptr);
/// Renames a file over a regular or absent save target (links followed).
bool renameOver(const QString& from, const QString& to, QString* error = nullptr);
/// Removes a file or a link (never what it names); true when nothing is
/// there afterwards. A folder is refused.
bool removeFile(const QString& path);
/// Removes the temporary files of saves in the folder that no longer run
/// (see OutputFile::removeStaleTemporaries).
void removeStaleTemporaries(const QString& folder);

} // namespace Ptv::Core::FileDoorQt
