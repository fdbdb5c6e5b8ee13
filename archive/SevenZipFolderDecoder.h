#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QByteArray>

#include "archive/SevenZipDatabase.h"

namespace Ptv::Archive {

class SevenZipSource;

/// Unpacks one folder of a 7z archive (copy, LZMA or LZMA2 over one packed
/// stream, followed by any of the branch and delta filters, see
/// `SevenZipFilter`) into memory, as far as it is asked to and no further: what has
/// been unpacked stays available, so that the entries of a solid folder are
/// read with one pass over it. The buffer grows with the bytes the data
/// really produces, never beyond the folder's declared size nor the memory
/// limit, so that a small archive declaring a huge size costs nothing
/// until it delivers. Any fault (bad data, early end, a failed device
/// read) is final: every later call answers false.
class SevenZipFolderDecoder
{
public:
    enum class Method { Unsupported, Copy, Lzma, Lzma2 };

    /// The method of a coder, from its id and properties.
    static Method methodOf(const SevenZipDatabase::Coder& coder);
    /// The folder's coders from the one that writes the folder's bytes to
    /// the one that reads the packed stream, when they make a chain the
    /// decoder unpacks: one packed stream read by a copy, LZMA or LZMA2
    /// coder, and filters over its output, each keeping the size. False
    /// for any other folder.
    static bool chainOf(const SevenZipDatabase::Folder& folder, std::vector<std::size_t>& chain);

    SevenZipFolderDecoder(SevenZipSource& source, const SevenZipDatabase::Folder& folder, std::uint64_t packOffset,
                          std::uint64_t packSize, std::uint64_t memoryLimit);
    ~SevenZipFolderDecoder();
    SevenZipFolderDecoder(const SevenZipFolderDecoder&) = delete;
    SevenZipFolderDecoder& operator=(const SevenZipFolderDecoder&) = delete;

    /// Unpacks until the first `end` bytes of the folder are available
    /// (`end` at most the folder's size).
    bool decodeTo(std::uint64_t end);
    /// Unpacks the whole folder and checks its end and, when the folder
    /// carries one, its CRC.
    bool decodeAll();

    /// The bytes unpacked so far.
    const char* data() const;
    std::uint64_t decoded() const;
    std::uint64_t unpackSize() const;

    /// The whole unpacked folder, handed over without a copy; the decoder
    /// is spent afterwards.
    QByteArray takeAll();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace Ptv::Archive
