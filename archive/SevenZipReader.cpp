#include "archive/SevenZipReader.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include <QHash>
#include <QSet>

#include "archive/Crc32.h"
#include "archive/LzmaBlob.h"
#include "archive/SevenZipDatabase.h"
#include "archive/SevenZipFolderDecoder.h"
#include "archive/SevenZipSource.h"
#include "core/FileReadDevice.h"

namespace Ptv::Archive {

namespace {

// The largest archive file read: its entries are read at their offsets, a
// block at a time, never the file whole.
constexpr qint64 MaxSevenZipFileBytes = qint64(1) << 40;

} // namespace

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
        cache.clear();
        entriesPerFolder.clear();
        names.clear();
        database.clear();
    }

    /// The kept decoder of the folder, or null; a found one becomes the most
    /// recently used (the last of the list).
    SevenZipFolderDecoder* cachedDecoder(std::int64_t folder)
    {
        for (std::size_t i = 0; i < cache.size(); ++i) {
            if (cache[i].folder != folder)
                continue;
            if (i + 1 != cache.size()) {
                auto kept = std::move(cache[i]);
                cache.erase(cache.begin() + static_cast<std::ptrdiff_t>(i));
                cache.push_back(std::move(kept));
            }
            return cache.back().decoder.get();
        }
        return nullptr;
    }

    void dropDecoder(std::int64_t folder)
    {
        cache.erase(std::remove_if(cache.begin(), cache.end(), [folder](const KeptFolder& kept) { return kept.folder == folder; }),
                    cache.end());
    }

    /// Drops the least recently used decoders other than the last one until
    /// the memory they hold and `wanted` bytes of the last fit within the
    /// memory limit.
    void makeRoomFor(std::uint64_t wanted)
    {
        for (;;) {
            std::uint64_t held = 0;
            for (std::size_t i = 0; i + 1 < cache.size(); ++i)
                held += cache[i].decoder->memory();
            if (cache.size() < 2 || (held <= memoryLimit && wanted <= memoryLimit - held))
                return;
            cache.erase(cache.begin());
        }
    }

    /// The bytes the folders may unpack to: each folder's declared size, at
    /// most the memory limit and what its packed bytes could give at the
    /// highest ratio LZMA reaches; summed, saturated.
    std::uint64_t plausibleSize() const
    {
        const auto add = [](std::uint64_t total, std::uint64_t size) {
            return size > UINT64_MAX - total ? UINT64_MAX : total + size;
        };
        std::uint64_t total = 0;
        for (const auto& folder : database.folders) {
            std::uint64_t packed = 0;
            for (std::size_t k = 0; k < folder.packedStreams.size(); ++k) {
                const std::uint64_t pack = folder.firstPackStream + k;
                if (pack < database.packSizes.size())
                    packed = add(packed, LzmaBlob::largestUnpackedSize(database.packSizes[pack]));
            }
            total = add(total, std::min<std::uint64_t>({folder.unpackSize(), memoryLimit, packed}));
        }
        return total;
    }

    void closeDevice()
    {
        if (openedDevice && device != nullptr)
            device->close();
        openedDevice = false;
    }

    std::unique_ptr<Ptv::Core::FileReadDevice> file;
    QIODevice* device = nullptr;
    QString path;
    bool opened = false;
    bool openedDevice = false;
    quint64 memoryLimit = DefaultMemoryLimit;
    SevenZipSource source;
    SevenZipDatabase database;
    QHash<QString, quint32> names;
    /// A folder being read: its decoder and the entries taken from it.
    struct KeptFolder
    {
        std::int64_t folder = -1;
        std::unique_ptr<SevenZipFolderDecoder> decoder;
        QSet<quint32> taken;
    };
    /// The folders read lately, least recently used first; a folder is
    /// dropped once every entry with bytes in it has been taken.
    std::vector<KeptFolder> cache;
    /// The number of entries with bytes in each folder.
    std::vector<quint32> entriesPerFolder;
    quint64 unpackBudget = 0;
    quint64 unpacked = 0;
    bool budgetExhausted = false;
};

SevenZipReader::SevenZipReader(const QString& path)
    : d(std::make_unique<Impl>())
{
    d->path = path;
    d->file = std::make_unique<Ptv::Core::FileReadDevice>(path, MaxSevenZipFileBytes);
    d->device = d->file.get();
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
    // The unpack budget counts from here, the header included: a budget
    // set before `open` bounds what the header may unpack to.
    d->unpacked = 0;
    d->budgetExhausted = false;
    SevenZipDatabase::HeaderUnpack header;
    header.budget = d->unpackBudget;
    bool ok = d->source.bind(d->device) && d->database.read(d->source, d->memoryLimit, header);
    d->unpacked = header.unpacked;
    d->budgetExhausted = header.exhausted;
    if (ok) {
        try {
            const auto count = static_cast<quint32>(d->database.entries.size());
            d->names.reserve(static_cast<qsizetype>(count));
            // From the last entry down, so that a repeated name keeps its
            // lowest index.
            for (quint32 i = count; i-- > 0;)
                d->names.insert(d->database.entries[i].name, i);
            d->entriesPerFolder.assign(d->database.folders.size(), 0);
            for (const Impl::Entry& entry : d->database.entries) {
                if (entry.hasStream && entry.size != 0 && entry.folder >= 0
                    && static_cast<std::uint64_t>(entry.folder) < d->entriesPerFolder.size())
                    ++d->entriesPerFolder[static_cast<std::size_t>(entry.folder)];
            }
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
    return readEntryHead(index, std::numeric_limits<quint64>::max(), bytes);
}

bool SevenZipReader::readEntryHead(quint32 index, quint64 length, QByteArray& bytes)
{
    const Impl::Entry* entry = d->entryAt(index);
    if (entry == nullptr)
        return false;
    if (!entry->hasStream || entry->size == 0 || length == 0)
        return true;
    // The whole entry is read and checked against its CRC; a head alone is
    // unpacked as far as it reaches and no further.
    const bool whole = length >= entry->size;
    if (entry->folder < 0 || static_cast<std::uint64_t>(entry->folder) >= d->database.folders.size())
        return false;
    const SevenZipDatabase::Folder& folder = d->database.folders[static_cast<std::size_t>(entry->folder)];
    if (!SevenZipDatabase::isSupported(folder))
        return false;

    SevenZipFolderDecoder* decoder = d->cachedDecoder(entry->folder);
    if (decoder == nullptr) {
        try {
            d->cache.push_back({entry->folder,
                                std::make_unique<SevenZipFolderDecoder>(d->source, folder, d->database.packOffsets,
                                                                        d->database.packSizes, d->memoryLimit),
                                {}});
        } catch (const std::bad_alloc&) {
            return false;
        }
        decoder = d->cache.back().decoder.get();
    }
    const std::uint64_t end = entry->offset + (whole ? entry->size : length);
    const bool last = whole && end == decoder->unpackSize();
    const std::uint64_t before = decoder->decoded();
    if (end > before) {
        // Bytes still to unpack for this entry: refused at once when they
        // would take the reader beyond its budget.
        const std::uint64_t needed = (last ? decoder->unpackSize() : end) - before;
        if (d->unpackBudget != 0 && (d->unpacked > d->unpackBudget || needed > d->unpackBudget - d->unpacked)) {
            d->budgetExhausted = true;
            d->dropDecoder(entry->folder);
            return false;
        }
        d->makeRoomFor(end);
    }
    const bool decodedOk = last ? decoder->decodeAll() : decoder->decodeTo(end);
    // A read that fails is charged what it unpacked all the same: a folder
    // that fails near its end must not be unpacked again and again free.
    const std::uint64_t after = decodedOk ? decoder->decoded() : decoder->unpacked();
    d->unpacked += after > before ? after - before : 0;
    if (!decodedOk
        || (whole && entry->crcDefined && Crc32::of(decoder->data() + entry->offset, entry->size) != entry->crc)) {
        d->dropDecoder(entry->folder);
        return false;
    }
    try {
        if (whole && folder.streamCount == 1 && bytes.isEmpty()) {
            // The folder holds this entry alone: hand its buffer over.
            bytes = decoder->takeAll();
            d->dropDecoder(entry->folder);
        } else {
            bytes.append(decoder->data() + entry->offset, static_cast<qsizetype>(end - entry->offset));
            // Once every entry of the folder has been taken (in whole or as
            // far as it was wanted), it is unlikely to be read again: its
            // memory goes back at once.
            QSet<quint32>& taken = d->cache.back().taken;
            taken.insert(index);
            const auto at = static_cast<std::size_t>(entry->folder);
            if (at < d->entriesPerFolder.size() && quint64(taken.size()) >= d->entriesPerFolder[at])
                d->dropDecoder(entry->folder);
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

void SevenZipReader::setUnpackBudget(quint64 bytes)
{
    d->unpackBudget = bytes;
}

quint64 SevenZipReader::unpackBudget() const
{
    return d->unpackBudget;
}

quint64 SevenZipReader::unpackedBytes() const
{
    return d->unpacked;
}

bool SevenZipReader::isUnpackBudgetExhausted() const
{
    return d->budgetExhausted;
}

quint64 SevenZipReader::plausibleUnpackSize() const
{
    return d->opened ? d->plausibleSize() : 0;
}

} // namespace Ptv::Archive
