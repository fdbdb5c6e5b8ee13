/*
 * Keeps an ordered list of factories and answers requests by asking them in turn. For codecs,
 * suffixes and option lookups the first factory with an answer wins, so registration order is
 * priority; option changes go to all of them. The merged format lists are rebuilt at each
 * registration and merely handed out afterwards.
 */
#include "image/codec/SurfaceCodecManager.h"

#include "image/codec/RawSurfaceCodecFactory.h"

namespace Ptv::Image::Codec {

SurfaceCodecManager& SurfaceCodecManager::instance()
{
    // Built on the first call; the language guarantees a single construction even when several
    // threads arrive together.
    static SurfaceCodecManager manager;
    return manager;
}

SurfaceCodecManager::SurfaceCodecManager()
    : QObject(nullptr)
{
    // Registering inside the constructor puts this factory ahead of any that is added later, so it
    // is asked first.
    registerFactory(SurfaceCodecFactory::SPtr(new RawSurfaceCodecFactory()));
}

SurfaceCodecManager::~SurfaceCodecManager() = default;

void SurfaceCodecManager::registerFactory(const SurfaceCodecFactory::SPtr& factory)
{
    m_factories.append(factory);
    // Both lists are stored before the signal, so a directly connected slot already sees the new
    // formats. They are not refreshed if a factory later changes its own lists.
    m_readable = collectFormats(SurfaceCodecFactory::CanRead);
    m_writable = collectFormats(SurfaceCodecFactory::CanWrite);
    Q_EMIT formatsChanged();
}

const FormatList& SurfaceCodecManager::readableFormats() const
{
    return m_readable;
}

const FormatList& SurfaceCodecManager::writableFormats() const
{
    return m_writable;
}

SurfaceCodec::SPtr SurfaceCodecManager::createReadCodec(QIODevice* device, const QByteArray& format)
{
    return createCodec(device, format, SurfaceCodecFactory::CanRead);
}

SurfaceCodec::SPtr SurfaceCodecManager::createWriteCodec(QIODevice* device, const QByteArray& format)
{
    return createCodec(device, format, SurfaceCodecFactory::CanWrite);
}

QList<SurfaceCodecFactory::SPtr> SurfaceCodecManager::factories() const
{
    return m_factories;
}

SurfaceCodec::SPtr SurfaceCodecManager::createCodec(QIODevice* device, const QByteArray& format, int mode)
{
    // Looping over a local copy keeps the iteration valid even if a factory call leads to another
    // registration; the copy is cheap because QList shares its data. The other loops here do the
    // same.
    const QList<SurfaceCodecFactory::SPtr> factories = m_factories;
    for (const auto& factory : factories) {
        // Capabilities are bits: a factory answering 3 (read and write) matches CanWrite, 3 & 2 =
        // 2, while one answering 1 is passed over. The first match decides, and whatever its
        // create returns is the result.
        if (factory && (factory->capabilities(device, format) & mode))
            return factory->create(device, format);
    }
    return SurfaceCodec::SPtr();
}

FormatList SurfaceCodecManager::collectFormats(int mode) const
{
    FormatList result;
    const QList<SurfaceCodecFactory::SPtr> factories = m_factories;
    for (const auto& factory : factories) {
        if (!factory)
            continue;
        // Any mode without the CanWrite bit selects the readable formats.
        const FormatList formats =
            (mode & SurfaceCodecFactory::CanWrite) ? factory->writableFormats() : factory->readableFormats();
        for (const auto& pair : formats) {
            // Whole pairs are compared, so one suffix with two different descriptions stays in the
            // list twice.
            if (!result.contains(pair))
                result.append(pair);
        }
    }
    return result;
}

QByteArray SurfaceCodecManager::formatForSuffix(const QByteArray& suffix) const
{
    const QList<SurfaceCodecFactory::SPtr> factories = m_factories;
    for (const auto& factory : factories) {
        const QByteArray format = factory ? factory->formatForSuffix(suffix) : QByteArray();
        if (!format.isEmpty())
            return format;
    }
    return QByteArray();
}

FormatList SurfaceCodecManager::suffixesForFormat(const QByteArray& format) const
{
    const QList<SurfaceCodecFactory::SPtr> factories = m_factories;
    for (const auto& factory : factories) {
        const FormatList suffixes = factory ? factory->suffixesForFormat(format) : FormatList();
        if (!suffixes.isEmpty())
            return suffixes;
    }
    return FormatList();
}

bool SurfaceCodecManager::getOptionValues(SurfaceCodecOptions& out, int table, const QByteArray& format) const
{
    const QList<SurfaceCodecFactory::SPtr> factories = m_factories;
    for (const auto& factory : factories) {
        // A factory that lacks the format leaves `out` alone, so the search can pass the same
        // object on.
        if (factory && factory->getOptionValues(out, table, format))
            return true;
    }
    return false;
}

bool SurfaceCodecManager::getOptionDescriptions(SurfaceCodecOptions& out, int table, const QByteArray& format) const
{
    const QList<SurfaceCodecFactory::SPtr> factories = m_factories;
    for (const auto& factory : factories) {
        if (factory && factory->getOptionDescriptions(out, table, format))
            return true;
    }
    return false;
}

bool SurfaceCodecManager::setOptionValues(int table, const QByteArray& format, const SurfaceCodecOptions& values)
{
    // Unlike the lookups, this does not stop at the first match: factories without the format
    // refuse the values themselves, and the result is true whatever they answer.
    const QList<SurfaceCodecFactory::SPtr> factories = m_factories;
    for (const auto& factory : factories) {
        if (factory)
            factory->setOptionValues(table, format, values);
    }
    return true;
}

} // namespace Ptv::Image::Codec
