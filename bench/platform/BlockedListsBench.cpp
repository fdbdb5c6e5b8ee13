// Blocked lists of the platform layer on hostile shapes, at N and 10N:
//  - worn-blocks: a blocked sequence keeping hashes and weights filled to
//    10N entries, then erased down to N spread evenly (nine of every ten
//    taken out, front to back), then 20,000 searches of values held and
//    not held, n-th places of values, reads, weights before places and
//    places of weights; timed from the erasures on. The searches, and the
//    same searches over a sequence of the same N entries filled anew, are
//    timed beside it (not counted) and printed: the two take alike when
//    worn blocks are taken in;
//  - list-op-applied-whole: a list op of N items prepended, N appended and
//    N deleted, most of them met in the weaker list of 2N items it is
//    applied over, set whole and applied 4 times;
//  - list-op-offsets: the same shape of references to one prim of one layer
//    that differ in their offsets only, set whole and applied 4 times, and
//    each item of the op looked for in it.
// Limits: every case at 10N within 15 times N on instructions.
//
// Run: bench_blocked_lists                 (a summary)
//      bench_blocked_lists --once=CASE:N   (one run, for bench/instruction-ratios.sh)

#include "platform/BlockedSequence.h"
#include "platform/usd/SdfListOp.h"
#include "platform/usd/SdfReference.h"

#include "bench/support/BenchSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

/// Weighs the values divisible by three.
struct ThirdsWeigh
{
    std::size_t operator()(std::uint32_t value) const { return value % 3 == 0 ? 1 : 0; }
};

using Sequence = Ptv::Platform::BlockedSequence<std::uint32_t, Ptv::Platform::IntegerHash, ThirdsWeigh>;

void check(bool holds, const char* what, int n)
{
    if (!holds)
        Ptv::Bench::failAt(what, n);
}

/// Searches, places and reads over the sequence of the values `kept` (in
/// order); answers a sum of what was found, so that nothing is left out.
std::size_t search(const Sequence& sequence, const std::vector<std::uint32_t>& kept, int n)
{
    std::mt19937 random(17);
    std::size_t found = 0;
    const std::size_t weight = sequence.weightBefore(sequence.size());
    for (int i = 0; i < 20000; ++i) {
        const std::size_t at = random() % kept.size();
        check(sequence.positionOf(kept[at]) == at, "a search of a value held", n);
        found += sequence.positionOf(kept[at] + 1) == Sequence::npos ? 1 : 0;
        found += sequence.positionOf(kept[at], at / 2, 0) == at ? 1 : 0;
        found += sequence[random() % kept.size()];
        found += sequence.weightBefore(random() % kept.size());
        if (weight > 0)
            found += sequence.positionOfWeight(random() % weight);
    }
    return found;
}

double wornBlocks(int n)
{
    const std::size_t left = std::size_t(n);
    // Values ten apart: those erased and those one past a kept value are
    // not held.
    Sequence sequence;
    for (std::size_t i = 0; i < 10 * left; ++i)
        sequence.push_back(std::uint32_t(10 * i));
    std::vector<std::uint32_t> kept;
    for (std::size_t i = 0; i < left; ++i)
        kept.push_back(std::uint32_t(100 * i));
    Ptv::Bench::TimedRegion region;
    for (std::size_t i = 0; i < left; ++i)
        sequence.erase(i + 1, i + 10);
    check(sequence.size() == left, "erasing down", n);
    Ptv::Bench::TimedRegion searching(false);
    std::size_t found = search(sequence, kept, n);
    const double searchSeconds = searching.seconds();
    const double seconds = region.seconds();

    Ptv::Bench::TimedRegion fresh(false);
    Sequence anew;
    anew.assign(kept.begin(), kept.end());
    found -= search(anew, kept, n);
    const double freshSeconds = fresh.seconds();
    check(found == 0, "the same finds in a sequence filled anew", n);
    std::printf("worn-blocks N = %d: searches %.3f ms worn (%zu blocks), %.3f ms filled anew (%zu blocks)\n", n,
                searchSeconds * 1000, sequence.blockCount(), freshSeconds * 1000, anew.blockCount());
    std::fflush(stdout);
    return seconds;
}

double listOpAppliedWhole(int n)
{
    // Items i: the weaker list holds 0 .. 2N - 1 (each twice over half of
    // it); the op prepends N of them and some new, appends N and deletes N.
    const auto item = [](std::size_t i) { return "/World/asset_" + std::to_string(i); };
    const std::size_t count = std::size_t(n);
    std::vector<std::string> weaker;
    for (std::size_t i = 0; i < 2 * count; ++i)
        weaker.push_back(item(i));
    for (std::size_t i = 0; i < count; ++i)
        weaker.push_back(item(2 * i));
    std::vector<std::string> prepended;
    std::vector<std::string> appended;
    std::vector<std::string> deleted;
    for (std::size_t i = 0; i < count; ++i) {
        prepended.push_back(item(i % 2 == 0 ? i : 3 * count + i));
        appended.push_back(item(count + i));
        deleted.push_back(item(i % 3 == 0 ? 2 * count - 1 - i : 5 * count + i));
    }
    Ptv::Bench::TimedRegion region;
    std::size_t total = 0;
    for (int round = 0; round < 4; ++round) {
        Ptv::Usd::SdfListOp<std::string> listOp;
        listOp.SetDeletedItems(deleted);
        listOp.SetPrependedItems(prepended);
        listOp.SetAppendedItems(appended);
        std::vector<std::string> items = weaker;
        listOp.ApplyOperations(&items);
        total += items.size();
    }
    const double seconds = region.seconds();
    check(total > 0, "applying", n);
    return seconds;
}

double listOpOffsets(int n)
{
    // As list-op-applied-whole, item i being the reference at offset i.
    using Ptv::Usd::SdfReference;
    const auto item = [](std::size_t i) {
        return SdfReference("asset.usda", Ptv::Usd::SdfPath("/Model"), Ptv::Usd::SdfLayerOffset(double(i)));
    };
    const std::size_t count = std::size_t(n);
    std::vector<SdfReference> weaker;
    for (std::size_t i = 0; i < 2 * count; ++i)
        weaker.push_back(item(i));
    for (std::size_t i = 0; i < count; ++i)
        weaker.push_back(item(2 * i));
    std::vector<SdfReference> prepended;
    std::vector<SdfReference> appended;
    std::vector<SdfReference> deleted;
    for (std::size_t i = 0; i < count; ++i) {
        prepended.push_back(item(i % 2 == 0 ? i : 3 * count + i));
        appended.push_back(item(count + i));
        deleted.push_back(item(i % 3 == 0 ? 2 * count - 1 - i : 5 * count + i));
    }
    Ptv::Bench::TimedRegion region;
    std::size_t total = 0;
    for (int round = 0; round < 4; ++round) {
        Ptv::Usd::SdfListOp<SdfReference> listOp;
        listOp.SetDeletedItems(deleted);
        listOp.SetPrependedItems(prepended);
        listOp.SetAppendedItems(appended);
        std::vector<SdfReference> items = weaker;
        listOp.ApplyOperations(&items);
        total += items.size();
        if (round == 0) {
            for (const std::vector<SdfReference>* list : {&prepended, &appended, &deleted}) {
                for (const SdfReference& listed : *list)
                    check(listOp.Holds(listed), "looking for an item", n);
            }
        }
    }
    const double seconds = region.seconds();
    check(total > 0, "applying", n);
    return seconds;
}

std::vector<Ptv::Bench::LinearCase> cases()
{
    return {{"worn-blocks", 8000, wornBlocks},
            {"list-op-applied-whole", 300, listOpAppliedWhole},
            {"list-op-offsets", 300, listOpOffsets}};
}

} // namespace

int main(int argc, char** argv)
{
    Ptv::Bench::runLinearCases(argc, argv, cases());
    return 0;
}
