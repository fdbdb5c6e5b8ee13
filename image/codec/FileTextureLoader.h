#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

#include "image/codec/SurfaceCodecOptions.h"
#include "image/surfaces/Surface.h"

class QIODevice;

namespace Ptv::Image::Codec {

/// File-level image operations over the process-wide codec manager: load a
/// file into a shared surface (with its metadata), tell whether a file can
/// be loaded, and save a surface through a temporary file that replaces the
/// old one. The codec is chosen from the file name's suffix and, for reading,
/// from the file's content.
class FileTextureLoader
{
public:
    /// Null on failure (with a warning).
    static std::shared_ptr<Ptv::Surfaces::Surface> load(const QString& fileName, SurfaceCodecOptions* metadata = nullptr);
    static std::shared_ptr<Ptv::Surfaces::Surface> loadFromDevice(QIODevice* device, const QByteArray& format,
                                                                  SurfaceCodecOptions* metadata = nullptr);
    /// True when the file opens and a registered codec accepts it.
    static bool canLoad(const QString& fileName);
    /// Saves the surface; caller options override the format's registered
    /// values. The final file is replaced only after a successful write.
    static bool save(const std::shared_ptr<Ptv::Surfaces::Surface>& surface, const QString& fileName,
                     SurfaceCodecOptions* options = nullptr);
};

} // namespace Ptv::Image::Codec
