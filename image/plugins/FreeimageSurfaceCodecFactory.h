#pragma once

#include <map>

#include <QSharedPointer>
#include <QString>
#include <QVariant>

#include "image/codec/SurfaceCodecFactory.h"

namespace Ptv::Image::Plugins {
class FreeimageContext;
}

/// Codec factory over the FreeImage library: offers every FreeImage file
/// format for reading and writing, recognises a readable device by its
/// content before its format name, and declares the save options of BMP,
/// OpenEXR, JPEG, PNG, TIFF, TGA and WebP.
class FreeimageSurfaceCodecFactory : public Ptv::Image::Codec::SurfaceCodecFactory
{
public:
    /// `defaultOverrides` replaces the defaults of the named save options.
    explicit FreeimageSurfaceCodecFactory(const std::map<QString, QVariant>& defaultOverrides = {});
    ~FreeimageSurfaceCodecFactory() override;

    int capabilities(QIODevice* device, const QByteArray& format) override;
    Ptv::Image::Codec::SurfaceCodec::SPtr create(QIODevice* device, const QByteArray& format) override;
    Ptv::Image::Codec::FormatList readableFormats() override;
    Ptv::Image::Codec::FormatList writableFormats() override;
    QByteArray formatForSuffix(const QByteArray& suffix) override;
    Ptv::Image::Codec::FormatList suffixesForFormat(const QByteArray& format) override;

    /// True when FreeImage reads the file format.
    /// The FreeImage format of a file name extension ("png"), or
    /// FIF_UNKNOWN. FreeImage finds it with strtok, whose state all threads
    /// share: every caller goes through here, which takes turns.
    static int formatOfExtension(const QByteArray& extension);
    static bool isReadable(int fif);
    /// True when FreeImage writes the file format and it is not read-only here.
    static bool isWritable(int fif);

private:
    void registerSaveOptions(const std::map<QString, QVariant>& defaultOverrides);

    QSharedPointer<Ptv::Image::Plugins::FreeimageContext> m_context;
};

/// Format name of the seven FreeImage file formats with save options; empty
/// for every other number.
QByteArray formatNameForFif(int fif);
