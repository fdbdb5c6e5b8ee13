#include "scene/SceneLoad/SceneContentHash.h"

#include <cstdint>
#include <string>
#include <vector>

#include "core/FileDoorQt.h"
#include "core/InputFile.h"
#include "core/MurmurHash3.h"

namespace Ptv::SceneLoad {

namespace {

/// Bytes read from a scene file per step.
constexpr qint64 sceneHashPieceSize = qint64(1) << 20;

} // namespace

std::uint64_t computeSceneContentHash(const QByteArray& bytes)
{
    return Ptv::Core::murmurHash3x86_32(bytes.constData(), std::size_t(bytes.size()), 0);
}

std::uint64_t computeSceneFileContentHash(const QString& filePath)
{
    if (filePath.isEmpty())
        return 0;
    // Only a regular file (or a link to one): a FIFO would block the open,
    // a device would never end.
    Ptv::Core::InputFile file;
    std::string reason;
    if (!file.open(Ptv::Core::FileDoorQt::encodedPath(filePath), reason))
        return 0;
    Ptv::Core::MurmurHash3x86_32 hash(0);
    std::vector<char> piece(static_cast<std::size_t>(sceneHashPieceSize));
    for (;;) {
        const std::int64_t read = file.read(piece.data(), piece.size());
        if (read < 0)
            return 0;
        if (read == 0)
            break;
        hash.add(piece.data(), std::size_t(read));
    }
    return hash.result();
}

} // namespace Ptv::SceneLoad
