#include "image/codec/FileTextureLoader.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QtDebug>

#include "core/FileDoor.h"
#include "core/FileDoorQt.h"
#include "core/FileTree.h"
#include "core/FileReadDevice.h"
#include "core/FileSaveDevice.h"
#include "image/codec/FileLockRegistry.h"
#include "image/codec/SurfaceCodecManager.h"

namespace Ptv::Image::Codec {

using Ptv::Surfaces::Surface;

namespace {

// The largest image file read; the codecs bound what they decode of it.
constexpr qint64 MaxImageFileBytes = qint64(1) << 32;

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
    Ptv::Core::FileReadDevice file(fileName, MaxImageFileBytes);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "FileTextureLoader >> Loading " << fileName << " Failed";
        return nullptr;
    }
    return loadFromDevice(&file, QFileInfo(fileName).suffix().toUtf8(), metadata);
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
    Ptv::Core::FileReadDevice file(fileName, MaxImageFileBytes);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return !findCodec(&file, QFileInfo(fileName).suffix().toUtf8(), SurfaceCodecFactory::CanRead).isNull();
}

bool FileTextureLoader::save(const std::shared_ptr<Surface>& surface, const QString& fileName,
                             SurfaceCodecOptions* options)
{
    if (fileName.isEmpty())
        return false;
    const QFileInfo info(fileName);
    // The folders of the target it lacks, made through no link below the
    // folders that are there (their links resolved first); a save that
    // fails takes them back (those still empty), leaving the place as it
    // found it.
    const std::string folderPath = Ptv::Core::FileTree::resolveThroughExisting(
        Ptv::Core::FileDoorQt::encodedPath(info.absolutePath()));
    Ptv::Core::FileDoor::MadeFolders made;
    std::string reason;
    bool saved = false;
    const auto takeBack = qScopeGuard([&] {
        if (!saved)
            Ptv::Core::FileDoor::removeMadeFolders(folderPath, made);
    });
    Ptv::Core::FileDoor::Folder folder;
    if (!folder.make(folderPath, made, reason)) {
        qWarning() << "FileTextureLoader >> " << Ptv::Core::FileDoorQt::decodedPath(reason);
        return false;
    }
    const QByteArray suffix = info.suffix().toLatin1();
    // Saves of one file, under any of its names, take turns.
    const FileLockRegistry::Handle lock =
        FileLockRegistry::instance().lock(Ptv::Core::FileDoorQt::resolvedSaveTarget(fileName));

    // Written to a new file of its own beside the target (the file a link
    // names), which replaces the target once every byte is on disk; a FIFO
    // or a device at the target is refused.
    Ptv::Core::FileSaveDevice temporary(fileName);
    if (!temporary.open(QIODevice::WriteOnly))
        return false;
    SurfaceCodec::SPtr codec = findCodec(&temporary, suffix, SurfaceCodecFactory::CanWrite);
    if (!codec)
        return false;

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

    const bool written = codec->write(surface, passed);
    codec.reset();
    if (!written) {
        temporary.cancelWriting();
        return false;
    }
    // The new file replaces the old one in one step: there is no moment at
    // which neither exists, and a failed replacement leaves the old file.
    saved = temporary.commit();
    return saved;
}

} // namespace Ptv::Image::Codec
