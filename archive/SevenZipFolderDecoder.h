#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QByteArray>

#include "archive/SevenZipDatabase.h"

namespace Ptv::Archive {

class SevenZipSource;

/// Unpacks one folder of a 7z archive into memory, as far as it is asked to
/// and no further: what has been unpacked stays available, so that the
/// entries of a solid folder are read with one pass over it. A folder is a
/// chain of coders over one packed stream (copy, LZMA or LZMA2, then any of
/// the branch and delta filters, see `SevenZipChainDecoder`), or the BCJ2
/// converter over four such streams (`SevenZipBcj2Decoder`). All buffers of
/// the folder together stay within the memory limit and grow with the
/// bytes the data really produces; asked for more bytes than the limit
/// holds, it fails before unpacking any. Any fault (bad data, early end, a
/// failed device read) is final: every later call answers false.
class SevenZipFolderDecoder
{
public:
    /// Whether the decoder unpacks the folder: its coders make one of the
    /// shapes above, each coder and packed stream used once.
    static bool supports(const SevenZipDatabase::Folder& folder);

    /// `packOffsets` and `packSizes`: every packed stream of the archive;
    /// the folder's are those from its first one on.
    SevenZipFolderDecoder(SevenZipSource& source, const SevenZipDatabase::Folder& folder,
                          const std::vector<std::uint64_t>& packOffsets, const std::vector<std::uint64_t>& packSizes,
                          std::uint64_t memoryLimit);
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
    /// The bytes unpacked so far, those of a call that failed included.
    std::uint64_t unpacked() const;
    /// How far the folder comes out in good order: after a fault, where a
    /// decoder of the folder started anew meets it again.
    std::uint64_t reached() const;
    /// The memory the decoder holds: its buffers and its decoders' tables.
    std::uint64_t memory() const;
    std::uint64_t unpackSize() const;

    /// The whole unpacked folder, handed over without a copy; the decoder
    /// is spent afterwards.
    QByteArray takeAll();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace Ptv::Archive
