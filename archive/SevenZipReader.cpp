#include "archive/SevenZipReader.h"

#include <new>

#include <QFile>
#include <QHash>

#include "archive/Crc32.h"
#include "archive/SevenZipDatabase.h"
#include "archive/SevenZipFolderDecoder.h"
#include "archive/SevenZipSource.h"

namespace Ptv::Archive {

class SevenZipReader::Impl
{
public:
    using Entry = SevenZipDatabase::Entry;

    const Entry* entryAt(quint32 index) const
    {
        if (!opened || index >= database.entries.size())
            return nullptr;
        return &database.entries[index];
    }

    void forget()
    {
        cache.reset();
        cachedFolder = -1;
        names.clear();
        database.clear();
    }

    void closeDevice()
    {
        if (openedDevice && device != nullptr)
            device->close();
        openedDevice = false;
    }

    QFile file;
    QIODevice* device = nullptr;
    QString path;
    bool opened = false;
    bool openedDevice = false;
    quint64 memoryLimit = DefaultMemoryLimit;
    SevenZipSource source;
    SevenZipDatabase database;
    QHash<QString, quint32> names;
    std::unique_ptr<SevenZipFolderDecoder> cache;
    std::int64_t cachedFolder = -1;
};

SevenZipReader::SevenZipReader(const QString& path)
    : d(std::make_unique<Impl>())
{
    d->path = path;
    d->file.setFileName(path);
    d->device = &d->file;
}

SevenZipReader::SevenZipReader(QIODevice* device)
    : d(std::make_unique<Impl>())
{
    d->device = device;
}

SevenZipReader::~SevenZipReader()
{
    if (d->opened)
        close();
}

bool SevenZipReader::open()
{
    if (d->opened || d->device == nullptr)
        return false;
    if (!d->device->isOpen()) {
        if (!d->device->open(QIODevice::ReadOnly))
            return false;
        d->openedDevice = true;
    }
    bool ok = d->source.bind(d->device) && d->database.read(d->source, d->memoryLimit);
    if (ok) {
        try {
            const auto count = static_cast<quint32>(d->database.entries.size());
            d->names.reserve(static_cast<qsizetype>(count));
            // From the last entry down, so that a repeated name keeps its
            // lowest index.
            for (quint32 i = count; i-- > 0;)
                d->names.insert(d->database.entries[i].name, i);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    if (!ok) {
        d->forget();
        d->closeDevice();
        return false;
    }
    d->opened = true;
    return true;
}

bool SevenZipReader::close()
{
    if (!d->opened)
        return false;
    d->forget();
    d->closeDevice();
    d->opened = false;
    return true;
}

bool SevenZipReader::isOpen() const
{
    return d->opened;
}

bool SevenZipReader::getEntryCount(quint32& count) const
{
    if (!d->opened)
        return false;
    count = static_cast<quint32>(d->database.entries.size());
    return true;
}

bool SevenZipReader::getEntryName(quint32 index, QString& name) const
{
    const Impl::Entry* entry = d->entryAt(index);
    if (entry == nullptr)
        return false;
    name = entry->name;
    return true;
}

bool SevenZipReader::findEntry(const QString& name, quint32& index) const
{
    if (!d->opened)
        return false;
    const auto found = d->names.constFind(name);
    if (found == d->names.constEnd())
        return false;
    index = found.value();
    return true;
}

bool SevenZipReader::getEntrySize(quint32 index, quint64& size) const
{
    const Impl::Entry* entry = d->entryAt(index);
    if (entry == nullptr)
        return false;
    size = entry->size;
    return true;
}

bool SevenZipReader::isDirectory(quint32 index) const
{
    const Impl::Entry* entry = d->entryAt(index);
    return entry != nullptr && entry->isDirectory;
}

bool SevenZipReader::readEntry(quint32 index, QByteArray& bytes)
{
    const Impl::Entry* entry = d->entryAt(index);
    if (entry == nullptr)
        return false;
    if (!entry->hasStream || entry->size == 0)
        return true;
    if (entry->folder < 0 || static_cast<std::uint64_t>(entry->folder) >= d->database.folders.size())
        return false;
    const SevenZipDatabase::Folder& folder = d->database.folders[static_cast<std::size_t>(entry->folder)];
    if (!SevenZipDatabase::isSupported(folder))
        return false;

    if (d->cachedFolder != entry->folder || !d->cache) {
        d->cache.reset();
        const std::uint64_t pack = folder.firstPackStream;
        d->cache = std::make_unique<SevenZipFolderDecoder>(d->source, folder, d->database.packOffsets[pack],
                                                           d->database.packSizes[pack], d->memoryLimit);
        d->cachedFolder = entry->folder;
    }
    SevenZipFolderDecoder& decoder = *d->cache;
    const std::uint64_t end = entry->offset + entry->size;
    const bool last = end == decoder.unpackSize();
    if (!(last ? decoder.decodeAll() : decoder.decodeTo(end))
        || (entry->crcDefined && Crc32::of(decoder.data() + entry->offset, entry->size) != entry->crc)) {
        d->cache.reset();
        d->cachedFolder = -1;
        return false;
    }
    try {
        if (folder.streamCount == 1 && bytes.isEmpty()) {
            // The folder holds this entry alone: hand its buffer over.
            bytes = decoder.takeAll();
            d->cache.reset();
            d->cachedFolder = -1;
        } else {
            bytes.append(decoder.data() + entry->offset, static_cast<qsizetype>(entry->size));
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void SevenZipReader::setMemoryLimit(quint64 bytes)
{
    d->memoryLimit = bytes;
}

quint64 SevenZipReader::memoryLimit() const
{
    return d->memoryLimit;
}

} // namespace Ptv::Archive
