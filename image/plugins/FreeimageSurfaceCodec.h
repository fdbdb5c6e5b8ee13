#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QPointer>
#include <QWeakPointer>

#include <FreeImage.h>

#include "image/codec/SurfaceCodec.h"

namespace Ptv::Image::Plugins {

class FreeimageContext;

/// Codec over FreeImage for one device and format name: decodes an image
/// into a surface (bottom-up in memory, owning its FreeImage bitmap) with its
/// metadata, and encodes a surface in a type the file format can hold. A
/// codec whose device is gone reads and writes nothing.
class FreeimageSurfaceCodec : public Ptv::Image::Codec::SurfaceCodec
{
public:
    FreeimageSurfaceCodec(const QWeakPointer<FreeimageContext>& context, QIODevice* device, const QByteArray& format);

    bool read(std::shared_ptr<Ptv::Surfaces::Surface>& surface,
              Ptv::Image::Codec::SurfaceCodecOptions* metadata) override;
    bool write(const std::shared_ptr<Ptv::Surfaces::Surface>& surface,
               Ptv::Image::Codec::SurfaceCodecOptions* options) override;

private:
    QWeakPointer<FreeimageContext> m_context;
    QPointer<QIODevice> m_device;
    QByteArray m_format;
};

/// FreeImage's message callback: forwards the message as a Qt warning.
void freeImageErrorHandler(FREE_IMAGE_FORMAT fif, const char* message);
/// True when the file format takes bitmaps of that depth and its reader
/// reads the file written of them back.
bool canExportBpp(int fif, unsigned bpp);
/// Attaches the XMP packet describing the bitmap's size and resolution.
void writeXmpPacket(FIBITMAP* dib, const Ptv::Image::Codec::SurfaceCodecOptions& options);
/// The XMP packet text for a size and resolution in dots per inch.
QByteArray xmpPacket(unsigned width, unsigned height, int xResolution, int yResolution);
/// FreeImage save flags from the option values (0 without options).
int saveFlags(int fif, const Ptv::Image::Codec::SurfaceCodecOptions* options);

} // namespace Ptv::Image::Plugins
