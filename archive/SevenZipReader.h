#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

class QIODevice;

namespace Ptv::Archive {

/// Reads 7z archives through a Qt device: lists the entries, finds one by
/// name and extracts its bytes. Entries are addressed by their index in
/// the archive, 0 to count - 1; directories and empty files are entries
/// too. LZMA, LZMA2 and stored folders are read, also behind the branch
/// converters (x86, PowerPC, IA-64, ARM, ARM Thumb, SPARC), the delta
/// filter and the four-stream x86 converter BCJ2; an entry of another
/// method fails to extract.
///
/// The reader keeps the folders it unpacked lately, as many as fit together
/// within the memory limit (the least recently used go first), so the
/// entries of solid folders are unpacked in one pass whatever the order
/// they are read in, and a name index, so lookups do not scan. Memory
/// grows only with the bytes the archive really delivers; a header or a
/// folder beyond the memory limit fails before any of it is unpacked. A
/// budget in proportion to the archive (or the caller's) bounds the bytes
/// one reader unpacks in all, its header included, for archives made to be
/// unpacked again and again. A damaged or cut folder gives every entry
/// that comes out whole before the fault and passes its CRC, whatever the
/// order the entries are read in: at the first fault the folder is
/// unpacked once more from its start, an entry at a time, to the end of
/// the last entry it gives without a fault, and not again past it; an
/// entry whose CRC fails leaves the folder's decoder where it is. Every
/// failure (not a 7z archive, damaged or truncated data, CRC mismatch,
/// failed device read) is a false result; nothing is logged or thrown.
class SevenZipReader
{
public:
    /// Largest folder (and header) unpacked by default: 2 GiB.
    static constexpr quint64 DefaultMemoryLimit = quint64(2) << 30;

    /// Reads the file at the path.
    explicit SevenZipReader(const QString& path);
    /// Reads the caller's device, which must outlive the reader. The
    /// archive starts at the device's position when `open` is called.
    explicit SevenZipReader(QIODevice* device);
    /// Closes the archive when it is open.
    ~SevenZipReader();
    SevenZipReader(const SevenZipReader&) = delete;
    SevenZipReader& operator=(const SevenZipReader&) = delete;

    /// Opens the device (read-only) when it is not open yet and reads the
    /// archive's table of contents. False when already open or when the
    /// data is not a sound 7z archive; a device the reader opened itself
    /// is closed again then, the caller's open device is left open.
    bool open();
    /// Forgets the archive and closes the device when the reader opened
    /// it. False when not open.
    bool close();
    bool isOpen() const;

    /// The number of entries; false when not open.
    bool getEntryCount(quint32& count) const;
    /// The stored name of the entry; false when not open or out of range.
    bool getEntryName(quint32 index, QString& name) const;
    /// The lowest index of an entry of exactly that name (case-sensitive);
    /// false when none.
    bool findEntry(const QString& name, quint32& index) const;
    /// Appends the entry's bytes to the array (nothing for a directory or
    /// an empty file); false when not open, out of range, or when the bytes
    /// cannot be extracted or fail their CRC.
    bool readEntry(quint32 index, QByteArray& bytes);
    /// Appends the first `length` bytes of the entry (all of it when it is
    /// shorter), unpacking its folder only as far as they reach; the CRC is
    /// checked only when the whole entry is read. False as `readEntry`.
    bool readEntryHead(quint32 index, quint64 length, QByteArray& bytes);

    /// The entry's size in bytes; false when not open or out of range.
    bool getEntrySize(quint32 index, quint64& size) const;
    /// Whether the entry is a directory (false when out of range).
    bool isDirectory(quint32 index) const;

    /// Bounds the size of a folder or header the reader unpacks, and that
    /// of the tables of folders and entries the header describes.
    void setMemoryLimit(quint64 bytes);
    quint64 memoryLimit() const;

    /// Bounds the bytes the reader unpacks in all, from `open` to `close`:
    /// the encoded header that `open` unpacks, then the folders. Set before
    /// `open`, it bounds the header, which is weighed by the size it
    /// declares before any of it is unpacked. An `open` or a read that
    /// would go beyond it fails, and `isUnpackBudgetExhausted` tells so.
    /// 0 (the default) takes the reader's own budget, in proportion to the
    /// archive: `defaultHeaderBudget` of the archive's size for the header,
    /// then, once open, `defaultFolderBudget` of `plausibleUnpackSize` on
    /// top of what the header took. No bound at all is UINT64_MAX.
    void setUnpackBudget(quint64 bytes);
    /// The budget in force while open (and after an `open` that ran out of
    /// it); else the one set.
    quint64 unpackBudget() const;
    /// What the header of an archive of that many bytes may unpack to
    /// without a budget of the caller's.
    static quint64 defaultHeaderBudget(quint64 archiveBytes);
    /// What the folders, of `plausibleUnpackSize` bytes, may unpack to
    /// without a budget of the caller's.
    static quint64 defaultFolderBudget(quint64 plausibleBytes);
    /// The bytes unpacked (header and folders) since `open`.
    quint64 unpackedBytes() const;
    /// Whether `open` or a read failed for want of unpack budget since
    /// `open` was called.
    bool isUnpackBudgetExhausted() const;
    /// The bytes all folders may unpack to: the sum of their declared
    /// sizes, each at most the memory limit and what its packed bytes could
    /// give at LZMA's highest ratio (saturated); 0 when not open.
    quint64 plausibleUnpackSize() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace Ptv::Archive
