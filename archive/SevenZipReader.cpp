#include "archive/SevenZipReader.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <list>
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
        cacheIndex.clear();
        cacheMemory = 0;
        entryEnds.clear();
        soundUpTo.clear();
        names.clear();
        database.clear();
    }

    /// The kept decoder of the folder, or null; a found one becomes the most
    /// recently used (the last of the list).
    SevenZipFolderDecoder* cachedDecoder(std::int64_t folder)
    {
        const auto found = cacheIndex.constFind(folder);
        if (found == cacheIndex.constEnd())
            return nullptr;
        cache.splice(cache.end(), cache, found.value());
        return cache.back().decoder.get();
    }

    /// Keeps a new decoder as the most recently used.
    void keepDecoder(std::int64_t folder, std::unique_ptr<SevenZipFolderDecoder> decoder)
    {
        cache.push_back({folder, std::move(decoder), 0, {}, false});
        cacheIndex.insert(folder, std::prev(cache.end()));
    }

    /// Takes note of the memory the most recently used decoder holds now.
    void noteMemoryOfLast()
    {
        KeptFolder& last = cache.back();
        const std::uint64_t now = last.decoder->memory();
        cacheMemory = cacheMemory - last.memory + now;
        last.memory = now;
    }

    /// Notes that the entry of the most recently used folder was taken (in
    /// whole or as far as it was wanted); once every entry of the folder
    /// has been (every one before its fault, in a folder that met one), it
    /// is unlikely to be read again: its memory goes back at once.
    void markTaken(quint32 index, std::size_t folder)
    {
        cache.back().taken.insert(index);
        dropWhenAllTaken(folder);
    }

    /// The entries with bytes in the folder that it gives: those that end
    /// before its fault, all when it met none.
    std::uint64_t entriesGiven(std::size_t folder) const
    {
        const std::vector<std::uint64_t>& ends = entryEnds[folder];
        return std::uint64_t(std::upper_bound(ends.begin(), ends.end(), soundUpTo[folder]) - ends.begin());
    }

    /// Drops the most recently used decoder, the folder's, once every entry
    /// it gives has been taken.
    void dropWhenAllTaken(std::size_t folder)
    {
        if (folder < entryEnds.size() && quint64(cache.back().taken.size()) >= entriesGiven(folder))
            dropDecoder(std::int64_t(folder));
    }

    void dropDecoder(std::int64_t folder)
    {
        const auto found = cacheIndex.find(folder);
        if (found == cacheIndex.end())
            return;
        cacheMemory -= found.value()->memory;
        cache.erase(found.value());
        cacheIndex.erase(found);
    }

    /// Drops the least recently used decoders other than the last one until
    /// the memory they hold and `wanted` bytes of the last fit within the
    /// memory limit.
    void makeRoomFor(std::uint64_t wanted)
    {
        while (cache.size() >= 2) {
            const std::uint64_t held = cacheMemory - cache.back().memory;
            if (held <= memoryLimit && wanted <= memoryLimit - held)
                return;
            dropDecoder(cache.front().folder);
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

    /// After the folder's decoder failed on its way from `sound` (where it
    /// stood) to `failed`: finds the end of the last entry the folder
    /// unpacks to without a fault, the same whatever the order the entries
    /// were asked for, and keeps a decoder that holds the bytes up to it.
    /// When entries end between the two places, a new decoder unpacks the
    /// folder once more, from its start, an entry at a time to the first
    /// that fails (within the unpack budget; beyond it, `sound` stands).
    void settleFault(std::size_t folder, std::uint64_t sound, std::uint64_t failed)
    {
        const std::vector<std::uint64_t>& ends = entryEnds[folder];
        auto next = std::upper_bound(ends.begin(), ends.end(), sound);
        const auto key = static_cast<std::int64_t>(folder);
        if (next != ends.end() && *next < failed) {
            const std::uint64_t furthest = *std::prev(std::lower_bound(next, ends.end(), failed));
            if (unpacked <= budget && furthest <= budget - unpacked) {
                // The entries taken so far stay taken.
                QSet<quint32> taken;
                if (cachedDecoder(key) != nullptr)
                    taken = std::move(cache.back().taken);
                dropDecoder(key);
                try {
                    keepDecoder(key, std::make_unique<SevenZipFolderDecoder>(
                                         source, database.folders[folder], database.packOffsets,
                                         database.packSizes, memoryLimit));
                } catch (const std::bad_alloc&) {
                    soundUpTo[folder] = std::min(soundUpTo[folder], sound);
                    return;
                }
                cache.back().taken = std::move(taken);
                SevenZipFolderDecoder& again = *cache.back().decoder;
                makeRoomFor(furthest);
                if (sound == 0 || again.decodeTo(sound)) {
                    for (; next != ends.end() && *next < failed && again.decodeTo(*next); ++next)
                        sound = *next;
                } else {
                    sound = 0;
                }
                unpacked += again.unpacked();
                noteMemoryOfLast();
            } else {
                budgetExhausted = true;
            }
        }
        soundUpTo[folder] = std::min(soundUpTo[folder], sound);
        if (cachedDecoder(key) != nullptr) {
            cache.back().spent = true;
            dropWhenAllTaken(folder);
        }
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
    /// A folder being read: its decoder, the memory it held when last
    /// used and the entries taken from it.
    struct KeptFolder
    {
        std::int64_t folder = -1;
        std::unique_ptr<SevenZipFolderDecoder> decoder;
        std::uint64_t memory = 0;
        QSet<quint32> taken;
        /// The decoder met a fault: it only gives the bytes it holds.
        bool spent = false;
    };
    /// The folders read lately, least recently used first, found by their
    /// index; a folder is dropped once every entry with bytes in it has
    /// been taken. `cacheMemory` is what their decoders held when last used.
    std::list<KeptFolder> cache;
    QHash<std::int64_t, std::list<KeptFolder>::iterator> cacheIndex;
    std::uint64_t cacheMemory = 0;
    /// Where each entry with bytes in each folder ends in it, in rising
    /// order.
    std::vector<std::vector<std::uint64_t>> entryEnds;
    /// How far each folder decodes: the end of the last entry it unpacks
    /// to without a fault. A fault is final, so the entries behind it are
    /// refused without unpacking the folder again.
    std::vector<std::uint64_t> soundUpTo;
    /// The budget set by the caller (0: the reader's own), and the one in
    /// force.
    quint64 unpackBudget = 0;
    quint64 budget = 0;
    quint64 unpacked = 0;
    bool budgetExhausted = false;
};

namespace {

// A sound archive's header lists its entries in a hundred bytes or so
// each: it unpacks to this many times the archive's size at most, plus
// room for archives of many small entries. A few KiB of LZMA can declare,
// and deliver, a header of a GiB.
constexpr quint64 HeaderFactor = 64;
constexpr quint64 HeaderSlack = quint64(16) << 20;
// A sound reading unpacks every folder about once (the reader keeps those
// it has unpacked, within its memory limit); reading laid out to unpack the
// same folders again and again is stopped at this many times the bytes the
// folders may hold, plus room for small archives whose few entries are
// read twice.
constexpr quint64 FolderFactor = 4;
constexpr quint64 FolderSlack = quint64(1) << 20;

quint64 proportionalBudget(quint64 bytes, quint64 factor, quint64 slack)
{
    return bytes > (UINT64_MAX - slack) / factor ? UINT64_MAX : bytes * factor + slack;
}

} // namespace

quint64 SevenZipReader::defaultHeaderBudget(quint64 archiveBytes)
{
    return proportionalBudget(archiveBytes, HeaderFactor, HeaderSlack);
}

quint64 SevenZipReader::defaultFolderBudget(quint64 plausibleBytes)
{
    return proportionalBudget(plausibleBytes, FolderFactor, FolderSlack);
}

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
    // set before `open` bounds what the header may unpack to, and without
    // one the reader's own, in proportion to the archive.
    d->unpacked = 0;
    d->budgetExhausted = false;
    const qint64 archiveBytes = d->device->size() - d->device->pos();
    d->budget = d->unpackBudget != 0 ? d->unpackBudget
                                     : defaultHeaderBudget(archiveBytes > 0 ? quint64(archiveBytes) : 0);
    SevenZipDatabase::HeaderUnpack header;
    header.budget = d->budget;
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
            d->entryEnds.assign(d->database.folders.size(), {});
            d->soundUpTo.assign(d->database.folders.size(), UINT64_MAX);
            for (const Impl::Entry& entry : d->database.entries) {
                if (entry.hasStream && entry.size != 0 && entry.folder >= 0
                    && static_cast<std::uint64_t>(entry.folder) < d->entryEnds.size()) {
                    const auto folder = static_cast<std::size_t>(entry.folder);
                    d->entryEnds[folder].push_back(entry.offset + entry.size);
                }
            }
            for (std::vector<std::uint64_t>& ends : d->entryEnds)
                std::sort(ends.begin(), ends.end());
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
    // Then the folders, on top of what the header took.
    if (d->unpackBudget == 0)
        setUnpackBudget(0);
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
    const auto folderIndex = static_cast<std::size_t>(entry->folder);
    if (!SevenZipDatabase::isSupported(folder))
        return false;
    const std::uint64_t end = entry->offset + (whole ? entry->size : length);
    if (end > d->soundUpTo[folderIndex])
        return false;

    SevenZipFolderDecoder* decoder = d->cachedDecoder(entry->folder);
    if (decoder != nullptr && d->cache.back().spent && end > decoder->decoded()) {
        d->dropDecoder(entry->folder);
        decoder = nullptr;
    }
    if (decoder == nullptr) {
        try {
            d->keepDecoder(entry->folder,
                           std::make_unique<SevenZipFolderDecoder>(d->source, folder, d->database.packOffsets,
                                                                   d->database.packSizes, d->memoryLimit));
        } catch (const std::bad_alloc&) {
            return false;
        }
        decoder = d->cache.back().decoder.get();
    }
    const bool spent = d->cache.back().spent;
    const bool last = whole && end == decoder->unpackSize();
    const std::uint64_t before = decoder->decoded();
    if (!spent) {
        if (end > before) {
            // Bytes still to unpack for this entry: refused at once when
            // they would take the reader beyond its budget.
            const std::uint64_t needed = (last ? decoder->unpackSize() : end) - before;
            if (d->unpacked > d->budget || needed > d->budget - d->unpacked) {
                d->budgetExhausted = true;
                d->dropDecoder(entry->folder);
                return false;
            }
            d->makeRoomFor(end);
        }
        const bool decodedOk = last ? decoder->decodeAll() : decoder->decodeTo(end);
        d->noteMemoryOfLast();
        // A read that fails is charged what it unpacked all the same: a
        // folder that fails near its end must not be unpacked again and
        // again free.
        const std::uint64_t after = decodedOk ? decoder->decoded() : decoder->unpacked();
        d->unpacked += after > before ? after - before : 0;
        if (!decodedOk) {
            d->settleFault(folderIndex, before, last ? decoder->unpackSize() : end);
            return false;
        }
    }
    if (whole && entry->crcDefined && Crc32::of(decoder->data() + entry->offset, entry->size) != entry->crc) {
        // The bytes are damaged, not the decoding: the decoder keeps its
        // place for the folder's other entries, and the entry counts as
        // taken.
        d->markTaken(index, folderIndex);
        return false;
    }
    try {
        if (whole && folder.streamCount == 1 && bytes.isEmpty() && !spent) {
            // The folder holds this entry alone: hand its buffer over.
            bytes = decoder->takeAll();
            d->dropDecoder(entry->folder);
        } else {
            bytes.append(decoder->data() + entry->offset, static_cast<qsizetype>(end - entry->offset));
            d->markTaken(index, folderIndex);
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
    if (bytes != 0) {
        d->budget = bytes;
    } else if (d->opened) {
        const quint64 folders = defaultFolderBudget(d->plausibleSize());
        d->budget = folders > UINT64_MAX - d->unpacked ? UINT64_MAX : d->unpacked + folders;
    }
}

quint64 SevenZipReader::unpackBudget() const
{
    return d->opened || d->budgetExhausted ? d->budget : d->unpackBudget;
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
