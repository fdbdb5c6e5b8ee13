// Test codec factories registered with the process-wide image codec registry
// of this test executable, standing in for the real image codecs.
#pragma once

#include "image/codec/SurfaceCodecFactory.h"

namespace TestCodecs {

// Reads files whose content begins with this tag (any suffix among its
// formats) into a 2x1 RGBA8 surface.
inline const QByteArray ImageTag = QByteArrayLiteral("TESTIMAGE");

// Registers, once per process, two factories: one reading (jpg, JPEG) and
// (jpeg, JPEG) and writing (jpg, JPEG), one reading and writing (png, PNG)
// and (timg, Test image).
void registerOnce();

} // namespace TestCodecs
