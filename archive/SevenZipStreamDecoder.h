#pragma once

#include <cstdint>

#include <QByteArray>

namespace Ptv::Archive {

/// One unpacked stream of a 7z folder, unpacked into memory as far as it is
/// asked to and no further: what has been unpacked stays available from the
/// stream's start. Any fault (bad data, early end, a failed device read, no
/// memory left in the folder's budget) is final: every later call answers
/// false.
class SevenZipStreamDecoder
{
public:
    virtual ~SevenZipStreamDecoder() = default;

    /// Unpacks until the first `end` bytes are available (`end` at most the
    /// stream's size); it may unpack a few bytes more.
    virtual bool decodeTo(std::uint64_t end) = 0;
    /// Unpacks the whole stream and checks that its data ends there.
    virtual bool decodeAll() = 0;

    /// The bytes unpacked so far.
    virtual const char* data() const = 0;
    virtual std::uint64_t decoded() const = 0;
    /// The bytes unpacked so far, those of a call that failed included:
    /// what the unpacking cost, at least `decoded`.
    virtual std::uint64_t unpacked() const = 0;
    /// How far the stream comes out in good order: after a fault, the end
    /// that a decoder of the same stream started anew reaches again, up to
    /// the place of the fault whatever the call that met it asked for.
    virtual std::uint64_t reached() const = 0;
    virtual std::uint64_t size() const = 0;

    /// The unpacked bytes, handed over without a copy; the decoder is spent
    /// afterwards.
    virtual QByteArray takeAll() = 0;
};

} // namespace Ptv::Archive
