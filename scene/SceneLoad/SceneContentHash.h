#pragma once

#include <cstdint>

#include <QByteArray>
#include <QString>

namespace Ptv::SceneLoad {

/// Fingerprint of scene bytes: MurmurHash3 (x86, 32 bits, seed 0) widened
/// to 64 bits. Empty data gives 0.
std::uint64_t computeSceneContentHash(const QByteArray& bytes);

/// The same fingerprint of a file's bytes, read in pieces so that the file
/// is never held in memory whole. A missing file gives 0, and so does a file
/// that cannot be opened or read to its end (a partial read never passes
/// for the file's content) and anything that is not a regular file.
std::uint64_t computeSceneFileContentHash(const QString& filePath);

} // namespace Ptv::SceneLoad
