#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "archive/SevenZipDatabase.h"
#include "archive/SevenZipStreamDecoder.h"

namespace Ptv::Archive {

class SevenZipMemoryBudget;
class SevenZipSource;

/// One packed stream of a 7z folder unpacked by a chain of coders: a copy,
/// LZMA or LZMA2 coder reading the packed stream, then any of the branch and
/// delta filters (see `SevenZipFilter`) over its output. The buffer grows
/// with the bytes the data really produces, never beyond the stream's
/// declared size nor the folder's memory budget, so that a small archive
/// declaring a huge size costs nothing until it delivers. Bytes come out as
/// the packed ones come in, an LZMA2 chunk's too: a stream cut or damaged
/// within a chunk keeps what it unpacked before the fault.
class SevenZipChainDecoder final : public SevenZipStreamDecoder
{
public:
    enum class Method { Unsupported, Copy, Lzma, Lzma2 };

    /// The method of a coder that reads a packed stream, from its id and
    /// properties.
    static Method methodOf(const SevenZipDatabase::Coder& coder);

    /// `coders`: indices of the folder's coders, from the one that writes
    /// the stream to the one that reads the packed stream; none for the
    /// packed stream as it is. `size`: the stream's unpacked size.
    SevenZipChainDecoder(SevenZipSource& source, const SevenZipDatabase::Folder& folder,
                         const std::vector<std::size_t>& coders, std::uint64_t size, std::uint64_t packOffset,
                         std::uint64_t packSize, SevenZipMemoryBudget& budget);
    ~SevenZipChainDecoder() override;
    SevenZipChainDecoder(const SevenZipChainDecoder&) = delete;
    SevenZipChainDecoder& operator=(const SevenZipChainDecoder&) = delete;

    bool decodeTo(std::uint64_t end) override;
    bool decodeAll() override;
    const char* data() const override;
    std::uint64_t decoded() const override;
    std::uint64_t unpacked() const override;
    std::uint64_t reached() const override;
    std::uint64_t size() const override;
    QByteArray takeAll() override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace Ptv::Archive
