/*
 * Turns the coder graph of a 7z folder into a tree of stream decoders and runs it on demand.
 * `planFolder` walks the bind pairs back from the main out stream to the packed streams and yields
 * one `StreamPlan`, or four for BCJ2. `Impl` builds a chain decoder for each plan, joins four of
 * them under a BCJ2 decoder, and keeps the result as `top`, to which the public calls pass. The
 * decoders share one memory budget. A refused plan leaves `top` null and `failed` set, and
 * `failed` is never cleared.
 */
#include "archive/SevenZipFolderDecoder.h"

#include <algorithm>
#include <array>

#include "archive/Crc32.h"
#include "archive/SevenZipBcj2Decoder.h"
#include "archive/SevenZipChainDecoder.h"
#include "archive/SevenZipFilter.h"
#include "archive/SevenZipMemoryBudget.h"

namespace Ptv::Archive {

namespace SevenZipFolderPlanning {

/// One unpacked stream the folder decoder builds: a chain of coders over a
/// packed stream, or the packed stream as it is.
struct StreamPlan
{
    /// From the coder that writes the stream to the one reading the packed
    /// stream; empty for the packed stream itself.
    std::vector<std::size_t> coders;
    /// The packed stream, counted from the folder's first.
    std::size_t packIndex = 0;
    /// The unpacked size (of a chain; a packed stream has its packed size).
    std::uint64_t size = 0;
};

/// How a folder is unpacked: one chain, or the four inputs of BCJ2.
struct FolderPlan
{
    // One entry, or with `bcj2` four, in the order of the converter's in streams.
    std::vector<StreamPlan> streams;
    bool bcj2 = false;
};

// A coder with this method but other stream counts, or with properties, is left to `planChain`,
// which refuses whatever does not have one in and one out stream.
bool isBcj2(const SevenZipDatabase::Coder& coder)
{
    return coder.method == QByteArray("\x03\x03\x01\x1B", 4) && coder.inStreams == 4 && coder.outStreams == 1
           && coder.properties.isEmpty();
}

/// The streams of a folder and what binds them: which coder owns each in
/// and out stream, which out stream feeds each in stream, and which packed
/// stream.
class FolderGraph
{
public:
    // The reason the link tables are signed: 0 is a valid stream index, so "not linked" needs a
    // value outside the range.
    static constexpr std::int64_t none = -1;

    explicit FolderGraph(const SevenZipDatabase::Folder& folder) : m_folder(folder)
    {
        // Streams are numbered across the folder, coder after coder. A BCJ2 coder with 4 in
        // streams followed by a coder with 1 gives `m_inOwner` {0, 0, 0, 0, 1} and `m_firstIn` {0,
        // 4}.
        for (std::size_t c = 0; c < folder.coders.size(); ++c) {
            m_firstIn.push_back(m_inOwner.size());
            m_firstOut.push_back(m_outOwner.size());
            m_inOwner.insert(m_inOwner.end(), folder.coders[c].inStreams, c);
            m_outOwner.insert(m_outOwner.end(), folder.coders[c].outStreams, c);
        }
        m_boundOut.assign(m_inOwner.size(), none);
        m_pack.assign(m_inOwner.size(), none);
        // `planChain` indexes `outSizes` with out stream numbers, so there must be exactly one
        // size for each.
        m_valid = folder.outSizes.size() == m_outOwner.size();
        for (const auto& [in, out] : folder.bindPairs) {
            if (in >= m_inOwner.size() || out >= m_outOwner.size())
                m_valid = false;
            else
                m_boundOut[in] = static_cast<std::int64_t>(out);
        }
        for (std::size_t k = 0; k < folder.packedStreams.size(); ++k) {
            const std::uint64_t in = folder.packedStreams[k];
            if (in >= m_inOwner.size())
                m_valid = false;
            else
                m_pack[in] = static_cast<std::int64_t>(k);
        }
        m_used.assign(folder.coders.size(), false);
    }

    // To be asked before any planning: the other methods index the tables without checking, and
    // rely on the constructor having refused links out of range.
    bool valid() const { return m_valid; }

    /// The plan of everything that feeds in stream `in`.
    bool planInput(std::uint64_t in, StreamPlan& plan)
    {
        // A bound in stream is fed by another coder; an unbound one has to be a packed stream, and
        // its plan then keeps an empty coder list and size 0.
        if (m_boundOut[in] != none)
            return planChain(static_cast<std::uint64_t>(m_boundOut[in]), plan);
        if (m_pack[in] == none)
            return false;
        plan.packIndex = static_cast<std::size_t>(m_pack[in]);
        return true;
    }

    /// The chain that writes out stream `out`: filters, each keeping the
    /// size, over a coder reading a packed stream.
    bool planChain(std::uint64_t out, StreamPlan& plan)
    {
        // Example: out 0 belongs to a filter, in 0 is bound to out 1 of an LZMA coder, and in 1 is
        // packed stream 0. The loop collects coders {0, 1}, and `packIndex` becomes 0.
        plan.size = m_folder.outSizes[out];
        for (;;) {
            const std::size_t coder = m_outOwner[out];
            const SevenZipDatabase::Coder& description = m_folder.coders[coder];
            if (m_used[coder] || description.inStreams != 1 || description.outStreams != 1)
                return false;
            // Marking the coder before following its input also ends the loop on circular
            // bindings: coming back to a marked coder answers false.
            m_used[coder] = true;
            plan.coders.push_back(coder);
            const std::uint64_t in = m_firstIn[coder];
            if (m_boundOut[in] == none)
                break;
            const auto next = static_cast<std::uint64_t>(m_boundOut[in]);
            // The chain is described by a single size, which holds only if each stage puts out as
            // many bytes as the one it reads from.
            if (m_folder.outSizes[next] != m_folder.outSizes[out])
                return false;
            out = next;
        }
        const std::uint64_t in = m_firstIn[plan.coders.back()];
        if (m_pack[in] == none)
            return false;
        plan.packIndex = static_cast<std::size_t>(m_pack[in]);
        // Every coder but the last must be a filter; the last, which reads the packed stream, must
        // be a method the chain decoder knows. A chain of one coder skips this loop.
        for (std::size_t i = 0; i + 1 < plan.coders.size(); ++i) {
            if (SevenZipFilter::kindOf(m_folder.coders[plan.coders[i]]) == SevenZipFilter::Kind::None)
                return false;
        }
        return SevenZipChainDecoder::methodOf(m_folder.coders[plan.coders.back()])
               != SevenZipChainDecoder::Method::Unsupported;
    }

    /// Claims a coder that is not part of a chain.
    bool claim(std::size_t coder)
    {
        if (m_used[coder])
            return false;
        m_used[coder] = true;
        return true;
    }

    // A coder that no path from the main out stream reached makes the folder unsupported, rather
    // than being silently ignored.
    bool allUsed() const { return std::find(m_used.begin(), m_used.end(), false) == m_used.end(); }

    std::size_t ownerOfOut(std::uint64_t out) const { return m_outOwner[out]; }
    std::uint64_t firstIn(std::size_t coder) const { return m_firstIn[coder]; }

private:
    const SevenZipDatabase::Folder& m_folder;
    std::vector<std::uint64_t> m_firstIn;
    std::vector<std::uint64_t> m_firstOut;
    std::vector<std::size_t> m_inOwner;
    std::vector<std::size_t> m_outOwner;
    std::vector<std::int64_t> m_boundOut;
    std::vector<std::int64_t> m_pack;
    std::vector<bool> m_used;
    bool m_valid = true;
};

bool planFolder(const SevenZipDatabase::Folder& folder, FolderPlan& plan)
{
    // Starts from an empty plan. When the answer is false the plan may be half filled and must not
    // be used.
    plan = FolderPlan();
    if (folder.coders.empty() || folder.packedStreams.empty())
        return false;
    FolderGraph graph(folder);
    if (!graph.valid() || folder.mainOutStream >= folder.outSizes.size())
        return false;
    const std::size_t main = graph.ownerOfOut(folder.mainOutStream);
    // BCJ2 is accepted only as the coder writing the main out stream; deeper in the graph its four
    // in streams make `planChain` refuse it.
    if (isBcj2(folder.coders[main])) {
        plan.bcj2 = true;
        plan.streams.resize(4);
        // Planning the inputs marks only the coders in their chains, so the converter is marked
        // here for `allUsed`.
        if (!graph.claim(main))
            return false;
        for (std::uint64_t i = 0; i < 4; ++i) {
            if (!graph.planInput(graph.firstIn(main) + i, plan.streams[i]))
                return false;
        }
    } else {
        plan.streams.resize(1);
        if (!graph.planChain(folder.mainOutStream, plan.streams.front()))
            return false;
    }
    return graph.allUsed();
}

} // namespace SevenZipFolderPlanning

class SevenZipFolderDecoder::Impl
{
public:
    Impl(SevenZipSource& source, const SevenZipDatabase::Folder& folder,
         const std::vector<std::uint64_t>& packOffsets, const std::vector<std::uint64_t>& packSizes,
         std::uint64_t memoryLimit)
        : budget(memoryLimit), unpackSize(folder.unpackSize()), crcDefined(folder.crcDefined), crc(folder.crc)
    {
        using namespace SevenZipFolderPlanning;
        FolderPlan plan;
        if (!planFolder(folder, plan)) {
            // The constructor reports nothing itself: the first decode call answers false because
            // of this flag.
            failed = true;
            return;
        }
        std::vector<std::unique_ptr<SevenZipStreamDecoder>> streams;
        for (const StreamPlan& stream : plan.streams) {
            // The plan counts packed streams from the folder's first, the tables from the
            // archive's: with `firstPackStream` 3, index 1 is entry 4.
            const std::uint64_t pack = folder.firstPackStream + stream.packIndex;
            if (pack >= packOffsets.size() || pack >= packSizes.size()) {
                failed = true;
                return;
            }
            // Without coders the bytes come through unchanged, so the packed size is the unpacked
            // size; the plan's own `size` is 0 there.
            const std::uint64_t size = stream.coders.empty() ? packSizes[pack] : stream.size;
            streams.push_back(std::make_unique<SevenZipChainDecoder>(source, folder, stream.coders, size,
                                                                     packOffsets[pack], packSizes[pack], budget));
        }
        if (!plan.bcj2) {
            top = std::move(streams.front());
        } else {
            std::array<std::unique_ptr<SevenZipStreamDecoder>, 4> inputs;
            for (std::size_t i = 0; i < inputs.size(); ++i)
                inputs[i] = std::move(streams[i]);
            top = std::make_unique<SevenZipBcj2Decoder>(std::move(inputs), unpackSize, budget);
        }
    }

    /// Whether the first `end` bytes can fit within the memory limit at
    /// all: a folder that cannot fails before anything is unpacked.
    bool fits(std::uint64_t end) const { return end <= budget.limit(); }

    bool decodeTo(std::uint64_t end)
    {
        // The order matters: `failed` is tested first because `top` may be null when it is set,
        // and the limit before `top` does any work.
        if (failed || !fits(end) || !top->decodeTo(end))
            failed = true;
        return !failed;
    }

    bool decodeAll()
    {
        if (failed || !fits(unpackSize) || !top->decodeAll())
            failed = true;
        // The CRC covers the whole folder, so it can be computed only once `decodeAll` has
        // succeeded; `checked` spares repeated calls the pass over all bytes.
        if (!failed && !checked) {
            if (crcDefined && Crc32::of(top->data(), unpackSize) != crc)
                failed = true;
            checked = true;
        }
        return !failed;
    }

    /// Declared first: the decoders give their memory back to it.
    SevenZipMemoryBudget budget;
    const std::uint64_t unpackSize;
    const bool crcDefined;
    const std::uint32_t crc;
    // The chain itself, or the BCJ2 decoder that owns its four inputs; null when construction
    // failed.
    std::unique_ptr<SevenZipStreamDecoder> top;
    bool failed = false;
    bool checked = false;
};

bool SevenZipFolderDecoder::supports(const SevenZipDatabase::Folder& folder)
{
    // Uses the same planning as the constructor, so both agree on the shapes. Pack table ranges
    // and the memory limit are not looked at here.
    SevenZipFolderPlanning::FolderPlan plan;
    return SevenZipFolderPlanning::planFolder(folder, plan);
}

SevenZipFolderDecoder::SevenZipFolderDecoder(SevenZipSource& source, const SevenZipDatabase::Folder& folder,
                                             const std::vector<std::uint64_t>& packOffsets,
                                             const std::vector<std::uint64_t>& packSizes, std::uint64_t memoryLimit)
    : d(std::make_unique<Impl>(source, folder, packOffsets, packSizes, memoryLimit))
{
}

// Defined here because destroying the `unique_ptr` needs the complete `Impl`.
SevenZipFolderDecoder::~SevenZipFolderDecoder() = default;

bool SevenZipFolderDecoder::decodeTo(std::uint64_t end)
{
    return d->decodeTo(end);
}

bool SevenZipFolderDecoder::decodeAll()
{
    return d->decodeAll();
}

const char* SevenZipFolderDecoder::data() const
{
    // Does not look at `failed`, so after a fault the bytes already unpacked can still be read.
    return d->top ? d->top->data() : nullptr;
}

std::uint64_t SevenZipFolderDecoder::decoded() const
{
    return d->top ? d->top->decoded() : 0;
}

std::uint64_t SevenZipFolderDecoder::unpacked() const
{
    return d->top ? d->top->unpacked() : 0;
}

std::uint64_t SevenZipFolderDecoder::reached() const
{
    return d->top ? d->top->reached() : 0;
}

std::uint64_t SevenZipFolderDecoder::memory() const
{
    return d->budget.used();
}

std::uint64_t SevenZipFolderDecoder::unpackSize() const
{
    return d->unpackSize;
}

QByteArray SevenZipFolderDecoder::takeAll()
{
    // Set before the buffer leaves, so that later decode calls are refused instead of running on a
    // decoder that gave its bytes away.
    d->failed = true;
    return d->top ? d->top->takeAll() : QByteArray();
}

} // namespace Ptv::Archive
