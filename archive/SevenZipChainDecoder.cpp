#include "archive/SevenZipChainDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "archive/LzmaBlob.h"
#include "archive/SevenZipFilter.h"
#include "archive/SevenZipMemoryBudget.h"
#include "archive/SevenZipSource.h"

extern "C" {
#include <lzma/LzmaDec.h>
// Defined by the SDK's decoder for its LZMA2 layer, not declared in its
// header: resets the range coder and, as asked, the dictionary and state.
void LzmaDec_InitDicAndState(CLzmaDec* p, Bool initDic, Bool initState);
}

namespace Ptv::Archive {

namespace SevenZipChainDecoding {

void* allocateBlock(void*, size_t size)
{
    return size == 0 ? nullptr : std::malloc(size);
}

void releaseBlock(void*, void* address)
{
    std::free(address);
}

ISzAlloc blockAllocator = {allocateBlock, releaseBlock};

// Bytes read from the packed stream at a time.
constexpr std::uint64_t inputPiece = 1 << 16;
// Smallest buffer worth allocating for unpacked bytes.
constexpr std::uint64_t smallestBuffer = 1 << 16;
// Largest lc + lp of an LZMA2 stream.
constexpr unsigned lzma2MaxLcLp = 4;
// Bytes a filter may hold back until it sees what follows them: an IA-64
// bundle is 16 bytes.
constexpr std::uint64_t filterLookahead = 16;
// A stream declaring more than its packed bytes can give cannot be sound.
bool plausibleLzmaSize(std::uint64_t packSize, std::uint64_t unpackSize)
{
    return unpackSize <= LzmaBlob::largestUnpackedSize(packSize);
}

} // namespace SevenZipChainDecoding

class SevenZipChainDecoder::Impl
{
public:
    Impl(SevenZipSource& source, const SevenZipDatabase::Folder& folder, const std::vector<std::size_t>& coders,
         std::uint64_t size, std::uint64_t packOffset, std::uint64_t packSize, SevenZipMemoryBudget& budget)
        : source(source), packOffset(packOffset), packSize(packSize), unpackSize(size), budget(budget)
    {
        LzmaDec_Construct(&lzma);
        if (coders.empty()) {
            // The packed stream as it is.
            method = Method::Copy;
            failed = packSize != unpackSize;
            return;
        }
        // The filters apply from the one next to the packed data outwards.
        for (std::size_t i = coders.size() - 1; i-- > 0;)
            filters.emplace_back(folder.coders[coders[i]]);
        const SevenZipDatabase::Coder& coder = folder.coders[coders.back()];
        method = methodOf(coder);
        failed = !start(coder);
    }

    ~Impl()
    {
        LzmaDec_FreeProbs(&lzma, &SevenZipChainDecoding::blockAllocator);
        budget.give(charged, charged);
    }

    bool start(const SevenZipDatabase::Coder& coder)
    {
        if ((method == Method::Lzma || method == Method::Lzma2)
            && !SevenZipChainDecoding::plausibleLzmaSize(packSize, unpackSize))
            return false;
        switch (method) {
        case Method::Copy:
            return packSize == unpackSize;
        case Method::Lzma: {
            const auto* props = reinterpret_cast<const Byte*>(coder.properties.constData());
            if (LzmaDec_AllocateProbs(&lzma, props, LZMA_PROPS_SIZE, &SevenZipChainDecoding::blockAllocator)
                != SZ_OK)
                return false;
            LzmaDec_Init(&lzma);
            return chargeProbabilities();
        }
        case Method::Lzma2: {
            const unsigned property = static_cast<unsigned char>(coder.properties.at(0));
            const std::uint32_t dictionary =
                property == 40 ? 0xFFFFFFFFu : (2u | (property & 1u)) << (property / 2 + 11);
            // Room for the largest lc + lp an LZMA2 chunk may choose.
            const Byte props[LZMA_PROPS_SIZE] = {SevenZipChainDecoding::lzma2MaxLcLp, 0, 0, 0, 0};
            if (LzmaDec_AllocateProbs(&lzma, props, LZMA_PROPS_SIZE, &SevenZipChainDecoding::blockAllocator)
                != SZ_OK)
                return false;
            lzma.prop.dicSize = dictionary;
            lzma.dicPos = 0;
            return chargeProbabilities();
        }
        case Method::Unsupported:
            break;
        }
        return false;
    }

    /// The decoder's probability tables count in the folder's budget: with
    /// the largest literal context the properties may ask for, 6 MiB.
    bool chargeProbabilities()
    {
        return budget.take(std::uint64_t(lzma.numProbs) * sizeof(CLzmaProb), charged);
    }

    /// Makes room for the first `needed` bytes of the stream; the buffer
    /// doubles, bounded by the stream's size and the folder's budget. Behind
    /// filters the stream is held twice: unpacked (the LZMA dictionary) and
    /// filtered.
    bool reserve(std::uint64_t needed)
    {
        if (!budget.grow(output, needed, unpackSize, filters.empty() ? 1 : 2, SevenZipChainDecoding::smallestBuffer,
                         charged))
            return false;
        lzma.dic = reinterpret_cast<Byte*>(output.data());
        lzma.dicBufSize = static_cast<SizeT>(output.size());
        return true;
    }

    /// Fills the input buffer when it is used up; false when the packed
    /// stream is exhausted or the device fails.
    bool refill()
    {
        if (inputPosition < inputLength)
            return true;
        const std::uint64_t left = packSize - packRead;
        if (left == 0)
            return false;
        const std::uint64_t length = std::min(left, SevenZipChainDecoding::inputPiece);
        if (input.size() < static_cast<qsizetype>(SevenZipChainDecoding::inputPiece))
            input.resize(static_cast<qsizetype>(SevenZipChainDecoding::inputPiece));
        if (!source.read(packOffset + packRead, input.data(), static_cast<qint64>(length))) {
            readError = true;
            return false;
        }
        packRead += length;
        inputPosition = 0;
        inputLength = length;
        return true;
    }

    bool takeBytes(char* target, std::uint64_t length)
    {
        while (length > 0) {
            if (!refill())
                return false;
            const std::uint64_t piece = std::min(length, inputLength - inputPosition);
            std::memcpy(target, input.constData() + inputPosition, piece);
            inputPosition += piece;
            target += piece;
            length -= piece;
        }
        return true;
    }

    bool takeByte(unsigned char& value) { return takeBytes(reinterpret_cast<char*>(&value), 1); }

    bool decodeCopy(std::uint64_t end)
    {
        if (!reserve(end))
            return false;
        if (!source.read(packOffset + decoded, output.data() + decoded, static_cast<qint64>(end - decoded)))
            return false;
        decoded = end;
        return true;
    }

    bool decodeLzma(std::uint64_t end)
    {
        while (decoded < end) {
            const std::uint64_t limit =
                std::min(end, std::max(static_cast<std::uint64_t>(output.size()), decoded + 1));
            if (!reserve(limit))
                return false;
            const std::uint64_t dicLimit = std::min(end, static_cast<std::uint64_t>(output.size()));
            const bool hasInput = refill();
            if (readError)
                return false;
            SizeT inLength = hasInput ? static_cast<SizeT>(inputLength - inputPosition) : 0;
            ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
            const ELzmaFinishMode finish = dicLimit == unpackSize ? LZMA_FINISH_END : LZMA_FINISH_ANY;
            const SRes result = LzmaDec_DecodeToDic(
                &lzma, static_cast<SizeT>(dicLimit),
                reinterpret_cast<const Byte*>(input.constData()) + inputPosition, &inLength, finish, &status);
            inputPosition += inLength;
            const std::uint64_t before = decoded;
            decoded = lzma.dicPos;
            if (result != SZ_OK)
                return false;
            if (status == LZMA_STATUS_FINISHED_WITH_MARK && decoded < unpackSize)
                return false; // the stream ends before the folder does
            if (decoded == before && inLength == 0)
                return false; // nothing more comes out
        }
        return true;
    }

    bool decodeLzma2(std::uint64_t end)
    {
        while (decoded < end) {
            if (decoded < chunkEnd) {
                if (!decodeChunk(end))
                    return false;
                continue;
            }
            unsigned char control = 0;
            if (!takeByte(control))
                return false;
            if (control == 0x00)
                return false; // the end marker before the folder's end
            if (control == 0x01 || control == 0x02) {
                unsigned char size[2];
                if (!takeBytes(reinterpret_cast<char*>(size), 2))
                    return false;
                const std::uint64_t length = ((static_cast<std::uint64_t>(size[0]) << 8) | size[1]) + 1;
                if (control == 0x01) {
                    needDictionary = false;
                    needProperties = needState = true;
                } else if (needDictionary) {
                    return false;
                }
                LzmaDec_InitDicAndState(&lzma, control == 0x01, false);
                if (length > unpackSize - decoded || !reserve(decoded + length))
                    return false;
                // What the SDK's LZMA2 layer does for a stored chunk, a
                // piece of input at a time: a cut one keeps what came.
                for (std::uint64_t left = length; left > 0;) {
                    if (!refill())
                        return false;
                    const std::uint64_t piece = std::min(left, inputLength - inputPosition);
                    std::memcpy(output.data() + decoded, input.constData() + inputPosition, piece);
                    inputPosition += piece;
                    lzma.dicPos += static_cast<SizeT>(piece);
                    if (lzma.checkDicSize == 0 && lzma.prop.dicSize - lzma.processedPos <= piece)
                        lzma.checkDicSize = lzma.prop.dicSize;
                    lzma.processedPos += static_cast<UInt32>(piece);
                    decoded += piece;
                    left -= piece;
                }
                chunkEnd = decoded;
                continue;
            }
            if (control < 0x80)
                return false;
            unsigned char sizes[4];
            if (!takeBytes(reinterpret_cast<char*>(sizes), 4))
                return false;
            const std::uint64_t unpacked = ((static_cast<std::uint64_t>(control & 0x1F) << 16)
                                            | (static_cast<std::uint64_t>(sizes[0]) << 8) | sizes[1])
                                           + 1;
            const std::uint64_t packed = ((static_cast<std::uint64_t>(sizes[2]) << 8) | sizes[3]) + 1;
            const unsigned mode = (control >> 5) & 3;
            if (mode >= 2) {
                unsigned char properties = 0;
                if (!takeByte(properties) || properties >= 9 * 5 * 5)
                    return false;
                const unsigned lc = properties % 9;
                const unsigned lp = (properties / 9) % 5;
                const unsigned pb = properties / 45;
                if (lc + lp > SevenZipChainDecoding::lzma2MaxLcLp)
                    return false;
                lzma.prop.lc = lc;
                lzma.prop.lp = lp;
                lzma.prop.pb = pb;
                needProperties = false;
            } else if (needProperties) {
                return false;
            }
            const bool resetDictionary = mode == 3;
            const bool resetState = mode > 0;
            if ((!resetDictionary && needDictionary) || (!resetState && needState))
                return false;
            LzmaDec_InitDicAndState(&lzma, resetDictionary, resetState);
            needDictionary = needState = false;
            if (unpacked > unpackSize - decoded || !reserve(decoded + unpacked))
                return false;
            chunkEnd = decoded + unpacked;
            chunkPackedLeft = packed;
            if (!decodeChunk(end))
                return false;
        }
        return true;
    }

    /// Unpacks the LZMA chunk under way up to `end` (or its own end) as
    /// its packed bytes come in: what a cut or damaged chunk gave before
    /// the fault stays unpacked. A chunk ends where it says, all its packed
    /// bytes used and the range coder at rest.
    bool decodeChunk(std::uint64_t end)
    {
        while (decoded < chunkEnd && decoded < end) {
            const std::uint64_t dicLimit = std::min(end, chunkEnd);
            if (chunkPackedLeft > 0 && !refill())
                return false;
            SizeT inLength = static_cast<SizeT>(std::min(inputLength - inputPosition, chunkPackedLeft));
            ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
            const SRes result = LzmaDec_DecodeToDic(
                &lzma, static_cast<SizeT>(dicLimit), reinterpret_cast<const Byte*>(input.constData()) + inputPosition,
                &inLength, dicLimit == chunkEnd ? LZMA_FINISH_END : LZMA_FINISH_ANY, &status);
            inputPosition += inLength;
            chunkPackedLeft -= inLength;
            const std::uint64_t before = decoded;
            decoded = lzma.dicPos;
            if (result != SZ_OK)
                return false;
            if (decoded == chunkEnd)
                return status == LZMA_STATUS_MAYBE_FINISHED_WITHOUT_MARK && chunkPackedLeft == 0;
            if (decoded == before && inLength == 0 && chunkPackedLeft == 0)
                return false; // the chunk's packed bytes end before its unpacked ones
        }
        return true;
    }

    /// Unpacks the packed stream up to `end`.
    bool decodeBaseTo(std::uint64_t end)
    {
        if (end <= decoded)
            return true;
        switch (method) {
        case Method::Copy:
            return decodeCopy(end);
        case Method::Lzma:
            return decodeLzma(end);
        case Method::Lzma2:
            return decodeLzma2(end);
        case Method::Unsupported:
            break;
        }
        return false;
    }

    bool decodeTo(std::uint64_t end)
    {
        if (failed || end > unpackSize)
            return false;
        if (end <= ready)
            return true;
        // The filters lag behind the unpacked bytes by a few bytes each,
        // until the end of the stream.
        const std::uint64_t ahead = SevenZipChainDecoding::filterLookahead * filters.size();
        bool ok = decodeBaseTo(end > unpackSize - ahead ? unpackSize : end + ahead);
        if (ok && filters.empty())
            ready = decoded;
        else if (ok)
            ok = filterTo();
        ok = ok && ready >= end;
        failed = !ok;
        return ok;
    }

    /// Runs the filters over the bytes unpacked so far. They work on a copy:
    /// the unpacked bytes stay as they are, for the LZMA decoder reads back
    /// in them; once the whole stream is unpacked and filtered they go.
    bool filterTo()
    {
        try {
            if (filtered.size() < static_cast<qsizetype>(decoded))
                filtered.resize(output.size());
        } catch (const std::bad_alloc&) {
            return false;
        }
        std::memcpy(filtered.data() + copied, output.constData() + copied, static_cast<std::size_t>(decoded - copied));
        copied = decoded;
        std::uint64_t available = decoded;
        const bool atEnd = decoded == unpackSize;
        auto* bytes = reinterpret_cast<unsigned char*>(filtered.data());
        for (SevenZipFilter& filter : filters)
            available = filter.convert(bytes, available, atEnd);
        ready = available;
        if (atEnd) {
            budget.give(static_cast<std::uint64_t>(output.size()), charged);
            output = QByteArray();
        }
        return true;
    }

    /// The stream's bytes: the unpacked ones, or the filtered ones behind
    /// filters.
    QByteArray& bytes() { return filters.empty() ? output : filtered; }

    bool decodeAll()
    {
        if (!decodeTo(unpackSize))
            return false;
        if (!checked) {
            // An LZMA2 stream may end with its end marker, and nothing else.
            if (method == Method::Lzma2) {
                unsigned char control = 0;
                if (takeByte(control) && control != 0)
                    failed = true;
            }
            checked = true;
        }
        return !failed;
    }

    SevenZipSource& source;
    const std::uint64_t packOffset;
    const std::uint64_t packSize;
    const std::uint64_t unpackSize;
    SevenZipMemoryBudget& budget;
    /// What this stream's buffers hold of the budget.
    std::uint64_t charged = 0;
    Method method = Method::Unsupported;
    /// The filters over the unpacked bytes, in the order they apply.
    std::vector<SevenZipFilter> filters;

    QByteArray output;
    /// The bytes unpacked from the packed stream, and how many of them the
    /// filters have made final.
    std::uint64_t decoded = 0;
    std::uint64_t ready = 0;
    /// Behind filters: the filtered bytes, and how many unpacked bytes have
    /// been copied there.
    QByteArray filtered;
    std::uint64_t copied = 0;
    QByteArray input;
    std::uint64_t inputPosition = 0;
    std::uint64_t inputLength = 0;
    std::uint64_t packRead = 0;
    /// The LZMA2 chunk under way: where its unpacked bytes end, and its
    /// packed bytes not read yet.
    std::uint64_t chunkEnd = 0;
    std::uint64_t chunkPackedLeft = 0;

    CLzmaDec lzma;
    bool needDictionary = true;
    bool needState = true;
    bool needProperties = true;
    bool readError = false;
    bool failed = false;
    bool checked = false;
};

SevenZipChainDecoder::Method SevenZipChainDecoder::methodOf(const SevenZipDatabase::Coder& coder)
{
    const QByteArray& id = coder.method;
    if (coder.inStreams != 1 || coder.outStreams != 1)
        return Method::Unsupported;
    if (id.isEmpty() || id == QByteArray(1, '\0'))
        return Method::Copy;
    if (id == QByteArray("\x03\x01\x01", 3))
        return coder.properties.size() == LZMA_PROPS_SIZE ? Method::Lzma : Method::Unsupported;
    if (id == QByteArray(1, '\x21')) {
        return coder.properties.size() == 1 && static_cast<unsigned char>(coder.properties.at(0)) <= 40
                   ? Method::Lzma2
                   : Method::Unsupported;
    }
    return Method::Unsupported;
}

SevenZipChainDecoder::SevenZipChainDecoder(SevenZipSource& source, const SevenZipDatabase::Folder& folder,
                                           const std::vector<std::size_t>& coders, std::uint64_t size,
                                           std::uint64_t packOffset, std::uint64_t packSize,
                                           SevenZipMemoryBudget& budget)
    : d(std::make_unique<Impl>(source, folder, coders, size, packOffset, packSize, budget))
{
}

SevenZipChainDecoder::~SevenZipChainDecoder() = default;

bool SevenZipChainDecoder::decodeTo(std::uint64_t end)
{
    return d->decodeTo(end);
}

bool SevenZipChainDecoder::decodeAll()
{
    return d->decodeAll();
}

const char* SevenZipChainDecoder::data() const
{
    return d->bytes().constData();
}

std::uint64_t SevenZipChainDecoder::decoded() const
{
    return d->ready;
}

std::uint64_t SevenZipChainDecoder::unpacked() const
{
    return std::max(d->decoded, d->ready);
}

std::uint64_t SevenZipChainDecoder::reached() const
{
    // The bytes unpacked before a fault are sound; behind filters, those
    // a filter lets through once the bytes it looks ahead at are there.
    const std::uint64_t ahead = SevenZipChainDecoding::filterLookahead * d->filters.size();
    if (d->filters.empty() || d->decoded == d->unpackSize)
        return std::max(d->decoded, d->ready);
    return std::max(d->decoded > ahead ? d->decoded - ahead : 0, d->ready);
}

std::uint64_t SevenZipChainDecoder::size() const
{
    return d->unpackSize;
}

QByteArray SevenZipChainDecoder::takeAll()
{
    QByteArray result = std::move(d->bytes());
    result.resize(static_cast<qsizetype>(d->ready));
    d->output = QByteArray();
    d->filtered = QByteArray();
    d->decoded = d->ready = d->copied = 0;
    d->failed = true;
    return result;
}

} // namespace Ptv::Archive
