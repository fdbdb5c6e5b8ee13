#include "image/codec/FileTextureLoader.h"

#include <filesystem>
#include <system_error>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include "image/codec/FileLockRegistry.h"
#include "image/codec/SurfaceCodecManager.h"

namespace Ptv::Image::Codec {

using Ptv::Surfaces::Surface;

namespace {

// The first factory, in registration order, that answers with `mode` makes
// the codec.
SurfaceCodec::SPtr findCodec(QIODevice* device, const QByteArray& format, int mode)
{
    const QList<SurfaceCodecFactory::SPtr> factories = SurfaceCodecManager::instance().factories();
    for (const auto& factory : factories) {
        if (factory && (factory->capabilities(device, format) & mode))
            return factory->create(device, format);
    }
    return SurfaceCodec::SPtr();
}

} // namespace

std::shared_ptr<Surface> FileTextureLoader::load(const QString& fileName, SurfaceCodecOptions* metadata)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "FileTextureLoader >> Loading " << fileName << " Failed";
        return nullptr;
    }
    return loadFromDevice(&file, QFileInfo(file).suffix().toUtf8(), metadata);
}

std::shared_ptr<Surface> FileTextureLoader::loadFromDevice(QIODevice* device, const QByteArray& format,
                                                           SurfaceCodecOptions* metadata)
{
    const SurfaceCodec::SPtr codec = SurfaceCodecManager::instance().createReadCodec(device, format);
    if (!codec) {
        qWarning() << "FileTextureLoader >> " << "Can't find image codec";
        return nullptr;
    }
    std::shared_ptr<Surface> surface;
    if (!codec->read(surface, metadata)) {
        qWarning() << "FileTextureLoader >> " << "Can't load io device: corrupted or bad format ?";
        return nullptr;
    }
    return surface;
}

bool FileTextureLoader::canLoad(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return !findCodec(&file, QFileInfo(file).suffix().toUtf8(), SurfaceCodecFactory::CanRead).isNull();
}

bool FileTextureLoader::save(const std::shared_ptr<Surface>& surface, const QString& fileName,
                             SurfaceCodecOptions* options)
{
    if (fileName.isEmpty())
        return false;
    const QFileInfo info(fileName);
    QDir().mkpath(info.absolutePath());
    const QByteArray suffix = info.suffix().toLatin1();
    const QString temporaryName = fileName + QStringLiteral(".tmp");
    const FileLockRegistry::Handle lock = FileLockRegistry::instance().lock(temporaryName);

    QFile temporary(temporaryName);
    if (!temporary.open(QIODevice::WriteOnly))
        return false;
    SurfaceCodec::SPtr codec = findCodec(&temporary, suffix, SurfaceCodecFactory::CanWrite);
    if (!codec) {
        temporary.remove();
        return false;
    }

    SurfaceCodecOptions working;
    SurfaceCodecOptions* passed = nullptr;
    const QList<SurfaceCodecFactory::SPtr> factories = SurfaceCodecManager::instance().factories();
    QByteArray formatKey;
    for (const auto& factory : factories) {
        formatKey = factory ? factory->formatForSuffix(suffix) : QByteArray();
        if (!formatKey.isEmpty())
            break;
    }
    if (!formatKey.isEmpty()) {
        for (const auto& factory : factories) {
            if (factory && factory->getOptionValues(working, SurfaceCodecFactory::WriteOptionsTable, formatKey)) {
                passed = &working;
                break;
            }
        }
    }
    if (options) {
        passed = &working;
        const QVariantMap& given = options->values();
        for (auto it = given.cbegin(); it != given.cend(); ++it) {
            if (it.value().isValid())
                working.setValue(it.key(), it.value());
        }
    }

    // Data still buffered must reach the disk before the old file goes.
    const bool written = codec->write(surface, passed) && temporary.flush()
                         && temporary.error() == QFileDevice::NoError;
    codec.reset();
    temporary.close();
    // The new file replaces the old one in one step: there is no moment at
    // which neither exists, and a failed replacement leaves the old file.
    bool result = false;
    if (written) {
        std::error_code error;
        std::filesystem::rename(std::filesystem::path(temporaryName.toStdU16String()),
                                std::filesystem::path(fileName.toStdU16String()), error);
        result = !error;
    }
    if (!result)
        QFile::remove(temporaryName);
    return result;
}

} // namespace Ptv::Image::Codec
