#pragma once

#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QString>

namespace Ptv::Archive {

class SevenZipSource;

/// The table of contents of a 7z archive as its header describes it: the
/// packed streams, the folders (chains of coders, each decoding some packed
/// streams into one run of bytes) and the entries, each a slice of one
/// folder or an empty file or directory. Everything is checked while it is
/// read: counts against the bytes that could hold them, sizes against each
/// other and packed streams against the archive's size, so that nothing
/// read later can index or allocate beyond what the archive declares
/// consistently.
class SevenZipDatabase
{
public:
    struct Coder
    {
        QByteArray method;     ///< method id bytes (empty or 00 for copy)
        QByteArray properties; ///< coder properties
        std::uint32_t inStreams = 1;
        std::uint32_t outStreams = 1;
    };

    struct Folder
    {
        std::vector<Coder> coders;
        /// Bind pairs: (in stream index, out stream index) over all coders.
        std::vector<std::pair<std::uint64_t, std::uint64_t>> bindPairs;
        /// In stream indices fed by packed streams, in pack order.
        std::vector<std::uint64_t> packedStreams;
        /// Unpacked size of every out stream, in coder order.
        std::vector<std::uint64_t> outSizes;
        /// Index of the first packed stream of the folder.
        std::uint64_t firstPackStream = 0;
        /// The out stream that no bind pair consumes: the folder's bytes.
        std::uint64_t mainOutStream = 0;
        bool crcDefined = false;
        std::uint32_t crc = 0;
        /// Number of entries (unpack streams) stored in the folder.
        std::uint64_t streamCount = 1;

        std::uint64_t unpackSize() const { return outSizes[mainOutStream]; }
    };

    struct Entry
    {
        QString name;
        std::uint64_t size = 0;
        bool hasStream = false; ///< false for directories and empty files
        bool isDirectory = false;
        bool crcDefined = false;
        std::uint32_t crc = 0;
        std::int64_t folder = -1;    ///< folder holding the bytes, -1 when none
        std::uint64_t offset = 0;    ///< offset of the bytes in the folder
    };

    /// Offset of every packed stream from the archive's start, and its size.
    std::vector<std::uint64_t> packOffsets;
    std::vector<std::uint64_t> packSizes;
    std::vector<Folder> folders;
    std::vector<Entry> entries;

    /// What unpacking an encoded header may take and what it took.
    struct HeaderUnpack
    {
        /// Bytes the headers may unpack to in all; 0: no bound beyond the
        /// memory limit.
        std::uint64_t budget = 0;
        /// Bytes unpacked.
        std::uint64_t unpacked = 0;
        /// Whether a header was refused because it declares more than the
        /// budget left.
        bool exhausted = false;
    };

    /// Reads the signature header and the header it points to (unpacking an
    /// encoded header first) from the source. `memoryLimit` bounds the size
    /// of the header, of an unpacked header and of the tables built from
    /// it; an encoded header is weighed by the size it declares against the
    /// limit, against what its packed bytes can give and against the budget
    /// of `unpack` before any of it is unpacked. False, with the database
    /// left empty, for anything that is not a sound 7z archive.
    bool read(SevenZipSource& source, std::uint64_t memoryLimit, HeaderUnpack& unpack);

    void clear();

    /// Whether the decoder can unpack the folder (copy, LZMA or LZMA2 fed by
    /// one packed stream, then the branch and delta filters; or BCJ2 over
    /// four such streams).
    static bool isSupported(const Folder& folder);

private:
    bool readFrom(SevenZipSource& source, std::uint64_t memoryLimit, HeaderUnpack& unpack);
};

} // namespace Ptv::Archive
