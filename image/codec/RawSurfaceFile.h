#pragma once

#include <memory>

#include "image/surfaces/Surface.h"

class QIODevice;

namespace Ptv::Image::Codec {

/// Magic number that starts a raw surface file.
constexpr quint32 RawSurfaceMagic = 0xA134568Au;
/// Version written into raw surface files.
constexpr quint8 RawSurfaceVersion = 1;
/// Size of the header of a raw surface file that stores a surface.
constexpr int RawSurfaceHeaderSize = 37;

/// True when the device's next four bytes are the raw surface magic number;
/// the read position is left where it was.
bool isRawSurface(QIODevice* device);

/// Reads a raw surface file: the description, then the pixel block in memory
/// order. A file that ends after its version byte gives true and a null
/// surface. On false the output is left as it was.
bool readRawSurface(QIODevice* device, std::shared_ptr<Ptv::Surfaces::Surface>& surface);

/// Writes a surface as a raw surface file; a null surface (or one without
/// pixels) writes the header only.
bool writeRawSurface(QIODevice* device, const std::shared_ptr<Ptv::Surfaces::Surface>& surface);

} // namespace Ptv::Image::Codec
